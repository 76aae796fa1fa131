/*
 * Builds a modal settings dialog from an XML layout. The constructor reads the layout and the
 * QSettings store once, and the build methods walk the elements recursively: each section gets a
 * tree item and a stacked page, each group a group box, and each setting a control registered in
 * m_controls by id and radio value. Apply rereads the layout and walks it again in save, looking
 * each control up by the same id and value. It writes only values that differ from the store and
 * passes the changed ids to the Tracer.
 */
#include "settingswindow.h"

#include "colorbox.h"
#include "shellresources.h"
#include "tracer.h"

#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The category tree is at least this wide, wider when a category's name
// needs it.
constexpr int MinimumTreeWidth = 150;

// Every setting id is stored under this prefix, both when building and when saving.
QString keyOf(const QString &id)
{
    return QLatin1String("settings/") + id;
}

// The layout document; empty when it cannot be read.
QDomElement readLayout(const QString &path)
{
    // On an open or parse failure, the null element makes every walk below do nothing, which
    // leaves a dialog without pages.
    QFile file(path);
    QDomDocument settingsLayout(QStringLiteral("settingsLayout"));
    if (!file.open(QIODevice::ReadOnly) || !settingsLayout.setContent(&file))
        return QDomElement();
    return settingsLayout.documentElement();
}

// Colours are stored as 0xAARRGGBB and read as 0xRRGGBB: always opaque.
QColor storedColour(quint32 value)
{
    // Drops the stored alpha: 0x80FF0000 reads as opaque red, 0xFF0000.
    return QColor(QRgb(value & 0xFFFFFFu));
}

quint32 colourValue(const QColor &colour)
{
    // Forces the alpha byte to 0xFF, so opaque red is written as 0xFFFF0000.
    return colour.rgb() | 0xFF000000u;
}

quint32 colourDefault(const QDomElement &element)
{
    const QString text = element.attribute(QStringLiteral("default"));
    // Base 0 accepts hex with 0x, octal with a leading 0, or decimal; a missing or unparsable
    // default gives 0.
    return text.isEmpty() ? 0u : text.toUInt(nullptr, 0);
}

}

SettingsWindow::SettingsWindow(QWidget *parent, const QString &layoutPath)
    : QDialog(parent), m_layoutPath(layoutPath)
{
    initShellResources();
    setWindowTitle(QStringLiteral("Tessary Settings"));
    setModal(true);
    setWindowIcon(QIcon(QStringLiteral(":/interface/resources/settings_16.png")));
    resize(513, 370);

    m_pageTree = new QTreeWidget;
    // The fixed horizontal policy keeps the tree from sharing spare width with the pages;
    // fitPageTree later replaces this maximum with a fixed width.
    m_pageTree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    m_pageTree->setMaximumWidth(MinimumTreeWidth);
    m_pageTree->setHeaderLabel(QStringLiteral("Setting Categories"));

    m_okButton = new QPushButton(tr("OK"));
    m_applyButton = new QPushButton(tr("Apply"));
    m_cancelButton = new QPushButton(tr("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_cancelButton);

    m_pages = new QStackedWidget;

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    grid->addWidget(m_pageTree, 0, 0);
    grid->addWidget(m_pages, 0, 1);
    grid->addLayout(buttons, 1, 1, Qt::AlignRight);

    const QSettings settings;
    const QDomElement root = readLayout(m_layoutPath);
    // With no layout and no parent item, only sections are built at the top level, and controls
    // standing there are skipped.
    buildPages(root, nullptr, nullptr, settings);

    // Runs after every section exists, so the width covers all titles.
    fitPageTree();

    const QString primary = root.attribute(QStringLiteral("primary_section"));
    // Only top-level titles are compared, and the first match wins; if none matches, no item is
    // made current here.
    for (int i = 0; i < m_pageTree->topLevelItemCount(); ++i) {
        if (m_pageTree->topLevelItem(i)->text(0) == primary) {
            m_pageTree->setCurrentItem(m_pageTree->topLevelItem(i));
            break;
        }
    }

    connect(m_pageTree, &QTreeWidget::currentItemChanged, this, &SettingsWindow::on_pageTree_currentItemChanged);
    // The main window sets destroy-on-close: a dialog put away is gone.
    connect(m_cancelButton, &QPushButton::pressed, this, &QWidget::close);
    connect(m_applyButton, &QPushButton::pressed, this, &SettingsWindow::on_settings_Apply_pressed);
    connect(m_okButton, &QPushButton::pressed, this, &SettingsWindow::on_settings_OK_pressed);
}

// An unknown id or value yields null through the default values of both maps.
QWidget *SettingsWindow::control(const QString &id, int value) const
{
    return m_controls.value(id).value(value);
}

void SettingsWindow::buildPages(const QDomElement &element, QBoxLayout *layout, QTreeWidgetItem *parentItem,
                                const QSettings &settings)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        // A section at any depth, even inside a group, gets its own page and tree item rather than
        // a place in the enclosing page's layout.
        if (name == QLatin1String("section"))
            buildSection(child, parentItem, settings);
        else if (!layout)
            continue;   // groups and controls stand inside sections only
        else if (name == QLatin1String("group"))
            buildGroup(child, layout, parentItem, settings);
        else
            buildControl(child, layout, settings);
    }
}

void SettingsWindow::buildSection(const QDomElement &section, QTreeWidgetItem *parentItem, const QSettings &settings)
{
    const QString title = section.attribute(QStringLiteral("title"));
    auto *page = new QWidget;
    // The page's stack index is stored in the item's UserRole data, and
    // on_pageTree_currentItemChanged switches to that index.
    const int index = m_pages->addWidget(page);

    auto *item = new QTreeWidgetItem(QStringList(title));
    item->setData(0, Qt::UserRole, index);
    if (parentItem)
        parentItem->addChild(item);
    else
        m_pageTree->addTopLevelItem(item);

    auto *header = new QLabel(title);
    QFont font(QStringLiteral("MS Shell Dlg 2"), 18);
    font.setWeight(QFont::Normal);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    header->setFont(font);
    header->setFrameShape(QFrame::NoFrame);
    header->setAlignment(Qt::AlignRight);
    header->setIndent(10);

    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header, 0, Qt::AlignRight | Qt::AlignTop);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(5);
    outer->addLayout(inner);
    // The trailing stretch keeps the controls packed at the top of a tall page.
    outer->addStretch(1);

    buildPages(section, inner, item, settings);
}

void SettingsWindow::buildGroup(const QDomElement &group, QBoxLayout *layout, QTreeWidgetItem *parentItem,
                                const QSettings &settings)
{
    auto *box = new QGroupBox(group.attribute(QStringLiteral("title")));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(5, 5, 5, 5);
    boxLayout->setSpacing(5);
    layout->addWidget(box);
    // The enclosing section's item is passed on, so a section inside a group nests under that
    // section in the tree.
    buildPages(group, boxLayout, parentItem, settings);
}

void SettingsWindow::buildControl(const QDomElement &element, QBoxLayout *layout, const QSettings &settings)
{
    const QString name = element.tagName();
    const QString id = element.attribute(QStringLiteral("id"));
    const QString key = keyOf(id);

    if (name == QLatin1String("spinbox")) {
        auto *spinBox = new QSpinBox;
        // QSpinBox's own 0 to 99 range applies where an attribute is missing, and the stored
        // value, set after the range, is clamped into it: a stored 150 with no maxvalue shows as
        // 99.
        if (element.hasAttribute(QStringLiteral("minvalue")))
            spinBox->setMinimum(element.attribute(QStringLiteral("minvalue")).toInt());
        if (element.hasAttribute(QStringLiteral("maxvalue")))
            spinBox->setMaximum(element.attribute(QStringLiteral("maxvalue")).toInt());
        spinBox->setValue(settings.value(key, 0).toInt());
        enterControl(id, 0, spinBox);
        addTitled(spinBox, element, layout);
    } else if (name == QLatin1String("radio")) {
        const int value = element.attribute(QStringLiteral("value")).toInt();
        auto *radio = new QRadioButton(element.attribute(QStringLiteral("title")));
        // Each radio of one id is registered separately under its own value; the radio whose value
        // equals the stored number starts checked, and none does if none matches.
        radio->setChecked(settings.value(key, 0).toInt() == value);
        enterControl(id, value, radio);
        layout->addWidget(radio);
    } else if (name == QLatin1String("selectbox")) {
        auto *comboBox = new QComboBox;
        QString defaultValue;
        for (QDomElement option = element.firstChildElement(); !option.isNull(); option = option.nextSiblingElement()) {
            const QString value = option.attribute(QStringLiteral("value"));
            comboBox->addItem(option.attribute(QStringLiteral("title")), value);
            if (option.attribute(QStringLiteral("default")) == QLatin1String("true"))
                defaultValue = value;
        }
        // An absent key falls back to the option marked default, or to an empty value if none is
        // marked; a value that no option carries leaves the box at index -1.
        comboBox->setCurrentIndex(comboBox->findData(settings.value(key, defaultValue).toString()));
        enterControl(id, 0, comboBox);
        addTitled(comboBox, element, layout);
    } else if (name == QLatin1String("colorbox")) {
        // The stored number, or the layout's default when the key is absent, is shown opaque
        // whatever its alpha.
        auto *colorBox = new ColorBox(storedColour(settings.value(key, colourDefault(element)).toUInt()));
        colorBox->resize(100, 50);
        enterControl(id, 0, colorBox);
        addTitled(colorBox, element, layout);
    }
}

// The title stands left of the control with "position" "right", else right of it.
void SettingsWindow::addTitled(QWidget *control, const QDomElement &element, QBoxLayout *layout)
{
    auto *title = new QLabel(element.attribute(QStringLiteral("title")));
    title->setFrameShape(QFrame::NoFrame);
    auto *row = new QHBoxLayout;
    const bool titleFirst = element.attribute(QStringLiteral("position")) == QLatin1String("right");
    row->addWidget(titleFirst ? static_cast<QWidget *>(title) : control, 0, Qt::AlignVCenter);
    row->addWidget(titleFirst ? control : static_cast<QWidget *>(title), 0, Qt::AlignVCenter);
    layout->addLayout(row);
}

void SettingsWindow::enterControl(const QString &id, int value, QWidget *control)
{
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A second control with the same id and value replaces the first in the map, so only the later
    // one is saved.
    m_controls[id][value] = control;
}

void SettingsWindow::on_pageTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (current)
        m_pages->setCurrentIndex(current->data(0, Qt::UserRole).toInt());
}

void SettingsWindow::on_settings_Apply_pressed()
{
    QSettings settings;
    QStringList changedIds;
    // The layout is read again rather than kept, and the Tracer is notified even when no id
    // changed.
    save(readLayout(m_layoutPath), settings, changedIds);
    Tracer::instance()->notifySettingsChanged(changedIds);
}

void SettingsWindow::on_settings_OK_pressed()
{
    // Applies before closing, so the controls still exist while their values are written.
    on_settings_Apply_pressed();
    close();
}

void SettingsWindow::save(const QDomElement &element, QSettings &settings, QStringList &changedIds) const
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        // Sections and groups carry no value; their children are walked in the same order the
        // build used.
        if (name == QLatin1String("section") || name == QLatin1String("group")) {
            save(child, settings, changedIds);
            continue;
        }
        const QString id = child.attribute(QStringLiteral("id"));
        const QString key = keyOf(id);
        // Controls other than radios were entered under value 0, so this lookup matches
        // enterControl's key.
        const int value = name == QLatin1String("radio") ? child.attribute(QStringLiteral("value")).toInt() : 0;
        QWidget *widget = control(id, value);
        if (!widget)
            continue;

        // The tag must also match the widget type, so a control entered under a different tag with
        // the same id is skipped.
        if (const auto *spinBox = qobject_cast<QSpinBox *>(widget); spinBox && name == QLatin1String("spinbox")) {
            if (spinBox->value() != settings.value(key, 0).toInt()) {
                settings.setValue(key, spinBox->value());
                changedIds.append(id);
            }
        } else if (const auto *radio = qobject_cast<QRadioButton *>(widget); radio && name == QLatin1String("radio")) {
            // Only a checked radio writes, and only when its value differs from the stored number;
            // unchecked radios of the same id are passed over.
            if (radio->isChecked() && value != settings.value(key, 0).toInt()) {
                settings.setValue(key, value);
                changedIds.append(id);
            }
        } else if (const auto *comboBox = qobject_cast<QComboBox *>(widget); comboBox && name == QLatin1String("selectbox")) {
            // With no current item, an empty string is compared and written.
            const QString current = comboBox->currentIndex() < 0 ? QString() : comboBox->currentData().toString();
            if (current != settings.value(key, QString()).toString()) {
                settings.setValue(key, current);
                changedIds.append(id);
            }
        } else if (const auto *colorBox = qobject_cast<ColorBox *>(widget); colorBox && name == QLatin1String("colorbox")) {
            const quint32 current = colourValue(colorBox->colour());
            // The stored number is compared whole, alpha included: a stored 0x00FF0000 against the
            // written 0xFFFF0000 counts as a change and is rewritten.
            if (current != settings.value(key, 0u).toUInt()) {
                settings.setValue(key, current);
                changedIds.append(id);
            }
        }
    }
}

// As wide as its longest category, and never narrower than before.
void SettingsWindow::fitPageTree()
{
    // Expanding first lets nested category titles count toward the column width.
    m_pageTree->expandAll();
    m_pageTree->resizeColumnToContents(0);
    const int content = m_pageTree->columnWidth(0) + 2 * m_pageTree->frameWidth()
        + m_pageTree->verticalScrollBar()->sizeHint().width();
    // A content width of 180 gives 180 and one of 120 gives the 150 floor; this fixed width
    // replaces the earlier maximum.
    m_pageTree->setFixedWidth(std::max(MinimumTreeWidth, content));
}
