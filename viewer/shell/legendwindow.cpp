/*
 * Shows the chart legend as a read-only tree: each section title in bold with its entries beneath,
 * each entry an icon painted by paintLegendSample beside its text. refresh rebuilds everything
 * from the chart settings in the default QSettings store, and fitTexts then widens the window
 * until the longest text fits; the window grows but never shrinks.
 */
#include "legendwindow.h"

#include "chartsettings.h"
#include "legend.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Pixel size of each sample icon; it is also the tree's icon size, so samples appear unscaled.
const QSize SampleSize(40, 18);
// The window's size before it fits its texts; it never starts narrower.
const QSize StartSize(520, 460);

QIcon sampleIcon(const LegendEntry &entry)
{
    QPixmap pixmap(SampleSize);
    // Transparent so that only what paintLegendSample draws shows over the row.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintLegendSample(painter, pixmap.rect(), entry);
    return QIcon(pixmap);
}

}

LegendWindow::LegendWindow(QWidget *parent) : QWidget(parent, Qt::Tool), m_entries(new QTreeWidget)
{
    setWindowTitle(QStringLiteral("Legend"));
    m_entries->setColumnCount(1);
    m_entries->setHeaderHidden(true);
    m_entries->setRootIsDecorated(false);
    m_entries->setIconSize(SampleSize);
    m_entries->setWordWrap(true);
    m_entries->setSelectionMode(QAbstractItemView::NoSelection);
    m_entries->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_entries);
    resize(StartSize);
    refresh();
}

void LegendWindow::refresh()
{
    ChartSettings settings;
    settings.read(QSettings(), QString());
    m_entries->clear();
    QTreeWidgetItem *section = nullptr;
    for (const LegendEntry &entry : legendEntries(settings)) {
        // Sections are grouped by adjacency only: a section name that comes back after a different
        // one gets a second heading.
        if (!section || section->text(0) != entry.section) {
            section = new QTreeWidgetItem(m_entries, QStringList(entry.section));
            QFont bold = section->font(0);
            bold.setBold(true);
            section->setFont(0, bold);
            section->setFirstColumnSpanned(true);
            section->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(section, QStringList(entry.text));
        item->setIcon(0, sampleIcon(entry));
        item->setToolTip(0, entry.text);
    }
    m_entries->expandAll();
    fitTexts();
}

// Wide enough for the longest explanation, so that none ends in "...".
void LegendWindow::fitTexts()
{
    m_entries->resizeColumnToContents(0);
    const QMargins margins = layout()->contentsMargins();
    const int needed = m_entries->columnWidth(0) + 2 * m_entries->frameWidth()
        + m_entries->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    // Only ever widens: a 600-pixel column, a 1-pixel frame on each side, a 15-pixel scroll bar
    // and the 4+4 margins need 625, which is above the 520 start.
    if (width() < needed)
        resize(needed, height());
}
