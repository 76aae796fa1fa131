/*
 * Tests SettingsWindow, the modal dialog whose category tree, pages and controls are built from an
 * XML layout file. Each test starts from cleared settings and a fresh Tracer that has read its
 * recent limits. Pressing Apply writes each control's value under "settings/" plus its id, and the
 * Tracer's settingsUpdatingNotify reports changed ids, which the apply helper collects in signal
 * order. Controls are looked up by setting id, and radio buttons also by value. They are checked
 * against stored values, defaults and range limits. ColorBox, which opens a colour dialog on a
 * right click, is tested directly.
 */
#include "shellfixture.h"

#include "colorbox.h"
#include "settingswindow.h"
#include "tracer.h"

#include <QAbstractItemModelTester>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAndCategories();
    void categoryNamesAreShownWhole();
    void controlsShowTheStore_data();
    void controlsShowTheStore();
    void firstApplyWritesAndAnnounces();
    void secondApplyAnnouncesNothing();
    void editsAreAnnouncedInDocumentOrder();
    void unmatchedStoredValues_data();
    void unmatchedStoredValues();
    void okSavesCancelDoesNot_data();
    void okSavesCancelDoesNot();
    void titlePositions();
    void unreadableLayoutGivesNoPages();
    void colorBoxDialog_data();
    void colorBoxDialog();

private:
    QStringList apply(SettingsWindow &window);

    ShellEnvironment m_environment;
    // Created in init() and destroyed in cleanup(), so every test spies on a new Tracer.
    std::unique_ptr<Tracer> m_tracer;
    QTemporaryDir m_dir;
};

void TestSettingsWindow::init()
{
    ShellEnvironment::clearSettings();
    m_tracer = std::make_unique<Tracer>();
    // Reads the limits before any window opens, so recentNodesMaxCount() starts from the cleared
    // store and a later change to 2 is visible.
    m_tracer->readRecentLimits();
}

void TestSettingsWindow::cleanup()
{
    m_tracer.reset();
}

// The category tree is as wide as its longest name ("EventChart Dis…").
void TestSettingsWindow::categoryNamesAreShownWhole()
{
    SettingsWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The loop visits every item after expandAll(). Each item's text must end inside the viewport
    // width. Counting more items than top-level ones proves the child rows were visited too.
    QTreeWidget *tree = window.pageTree();
    tree->expandAll();
    const int visible = tree->viewport()->width();
    int checked = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QRect rect = tree->visualItemRect(*it);
        QVERIFY2(!rect.isEmpty(), qPrintable((*it)->text(0)));
        const int textEnd = rect.left() + tree->fontMetrics().horizontalAdvance((*it)->text(0));
        QVERIFY2(textEnd < visible, qPrintable((*it)->text(0)));
        ++checked;
    }
    QVERIFY(checked > tree->topLevelItemCount());
}

QStringList TestSettingsWindow::apply(SettingsWindow &window)
{
    // The spy starts just before the click, so only this Apply's announcements are counted;
    // argument 0 of each signal is the setting id.
    QSignalSpy announced(m_tracer.get(), &Tracer::settingsUpdatingNotify);
    QTest::mouseClick(window.applyButton(), Qt::LeftButton);
    QStringList ids;
    for (const QList<QVariant> &arguments : announced)
        ids.append(arguments.at(0).toString());
    return ids;
}

void TestSettingsWindow::pagesAndCategories()
{
    SettingsWindow window;
    // The model tester checks the tree's model for consistency while this test runs.
    QAbstractItemModelTester tester(window.pageTree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(window.windowTitle(), QStringLiteral("Tessary Settings"));
    QVERIFY(window.isModal());
    QCOMPARE(window.size(), QSize(513, 370));
    QCOMPARE(window.pageTree()->headerItem()->text(0), QStringLiteral("Setting Categories"));
    QCOMPARE(window.okButton()->text(), QStringLiteral("OK"));

    QTreeWidget *tree = window.pageTree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Files"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("View"));
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("EventChart Look"));
    QCOMPARE(tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("EventChart Display"));
    // Each tree item has its own page: Files is 0, View is 1, its two children are 2 and 3.
    // Choosing "EventChart Display" shows page 3, which holds show_syncmarker_icons.
    QCOMPARE(window.pages()->count(), 4);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(window.pages()->currentIndex(), 0);

    tree->setCurrentItem(tree->topLevelItem(1)->child(1));
    QCOMPARE(window.pages()->currentIndex(), 3);
    QVERIFY(window.pages()->currentWidget()->isAncestorOf(window.control(QStringLiteral("show_syncmarker_icons"))));
}

void TestSettingsWindow::controlsShowTheStore_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("spin box, empty store") << "packet_arrow_width" << QVariant() << QVariant(1);
    // A stored 7 is shown as 3, so the spin box's range cuts the value on display.
    QTest::newRow("spin box, above range") << "packet_arrow_width" << QVariant(7) << QVariant(3);
    QTest::newRow("recent limit") << "recent_nodes_max_count" << QVariant(12) << QVariant(12);
    QTest::newRow("select box default") << "packet_transmit_arrow_style" << QVariant() << QVariant("solid");
    QTest::newRow("select box stored") << "packet_receive_arrow_style" << QVariant("dashdotted") << QVariant("dashdotted");
    QTest::newRow("colour default") << "syncmarker_color" << QVariant() << QVariant(QColor(0xFF, 0x00, 0x80));
    // The top byte of a stored colour is ignored: 0x12345678 shows as red 0x34, green 0x56, blue
    // 0x78.
    QTest::newRow("colour stored with any top byte") << "usermarker_color" << QVariant(0x12345678u) << QVariant(QColor(0x34, 0x56, 0x78));
}

void TestSettingsWindow::controlsShowTheStore()
{
    QFETCH(QString, id);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);

    if (stored.isValid())
        QSettings().setValue(QLatin1String("settings/") + id, stored);
    SettingsWindow window;
    QWidget *control = window.control(id);
    QVERIFY(control);
    // Every control tested here has a fixed horizontal size.
    QCOMPARE(control->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    if (auto *spinBox = qobject_cast<QSpinBox *>(control))
        QCOMPARE(QVariant(spinBox->value()), shown);
    else if (auto *comboBox = qobject_cast<QComboBox *>(control))
        QCOMPARE(comboBox->currentData(), shown);
    else if (auto *colorBox = qobject_cast<ColorBox *>(control))
        QCOMPARE(QVariant(colorBox->colour()), shown);
    else
        QFAIL("unexpected control");
}

void TestSettingsWindow::firstApplyWritesAndAnnounces()
{
    SettingsWindow window;
    const QStringList ids = apply(window);
    // On the first Apply nothing matches the store, and the list is compared exactly, so any id
    // left out here must not be announced.
    QCOMPARE(ids, (QStringList{QStringLiteral("packet_arrow_width"), QStringLiteral("packet_transmit_arrow_style"),
                               QStringLiteral("packet_receive_arrow_style"), QStringLiteral("syncmarker_color"),
                               QStringLiteral("usermarker_color"), QStringLiteral("packet_transmit_arrow_color"),
                               QStringLiteral("packet_receive_arrow_color"), QStringLiteral("show_syncmarker_icons")}));
    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("settings/packet_arrow_width")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("settings/packet_transmit_arrow_style")).toString(), QStringLiteral("solid"));
    // Colours are stored as unsigned numbers with FF as top byte: the default red FF, green 00,
    // blue 80 is written as 0xFFFF0080.
    QCOMPARE(settings.value(QStringLiteral("settings/syncmarker_color")).toUInt(), 0xFFFF0080u);
}

void TestSettingsWindow::secondApplyAnnouncesNothing()
{
    SettingsWindow window;
    apply(window);
    // With no edits between them, the second Apply finds every value already stored and announces
    // nothing.
    QCOMPARE(apply(window), QStringList());
}

void TestSettingsWindow::editsAreAnnouncedInDocumentOrder()
{
    SettingsWindow window;
    apply(window);
    // control(id, 1) is the radio button standing for value 1 of that setting.
    qobject_cast<QRadioButton *>(window.control(QStringLiteral("event_bar_filling"), 1))->setChecked(true);
    qobject_cast<QSpinBox *>(window.control(QStringLiteral("recent_nodes_max_count")))->setValue(2);
    qobject_cast<QComboBox *>(window.control(QStringLiteral("show_syncmarker_icons")))->setCurrentIndex(1);

    // The edits were made as radio, spin box, combo box, but are announced as spin box, radio,
    // combo box, so the order follows the layout and not the edits.
    QCOMPARE(apply(window), (QStringList{QStringLiteral("recent_nodes_max_count"), QStringLiteral("event_bar_filling"),
                                         QStringLiteral("show_syncmarker_icons")}));
    // The Tracer picks up the new recent limit during this Apply.
    QCOMPARE(m_tracer->recentNodesMaxCount(), 2);
    QCOMPARE(QSettings().value(QStringLiteral("settings/event_bar_filling")).toInt(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("settings/show_syncmarker_icons")).toString(), QStringLiteral("hide"));
}

void TestSettingsWindow::unmatchedStoredValues_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("announced");

    QTest::newRow("select value of no option") << "show_syncmarker_icons" << QVariant("blink") << true;
    QTest::newRow("radio value of no radio") << "node_swimlines_schema" << QVariant(9) << false;
    // A colour stored with top byte 00 differs from the FF form the control writes back, so the
    // test expects Apply to announce it.
    QTest::newRow("colour with a top byte other than FF") << "usermarker_color" << QVariant(0x00FF8000u) << true;
}

void TestSettingsWindow::unmatchedStoredValues()
{
    QFETCH(QString, id);
    QFETCH(QVariant, stored);
    QFETCH(bool, announced);

    {
        // The first Apply stores every value, so any later announcement comes only from the
        // unmatched value written next.
        SettingsWindow first;
        apply(first);
    }
    QSettings().setValue(QLatin1String("settings/") + id, stored);
    SettingsWindow window;
    if (auto *comboBox = qobject_cast<QComboBox *>(window.control(id)))
        QCOMPARE(comboBox->currentIndex(), -1);
    for (int value = 0; value < 3; ++value) {
        if (auto *radio = qobject_cast<QRadioButton *>(window.control(id, value)))
            QVERIFY(!radio->isChecked());
    }
    // The combo box and the colour are expected to be announced, while a radio group with nothing
    // checked is not.
    QCOMPARE(apply(window).contains(id), announced);
}

void TestSettingsWindow::okSavesCancelDoesNot_data()
{
    QTest::addColumn<bool>("ok");

    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestSettingsWindow::okSavesCancelDoesNot()
{
    QFETCH(bool, ok);

    QWidget parent;
    // QPointer turns null once the window is deleted. WA_DeleteOnClose makes OK and Cancel delete
    // it, and sending deferred deletes runs that deletion before the check.
    QPointer<SettingsWindow> window = new SettingsWindow(&parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    qobject_cast<QSpinBox *>(window->control(QStringLiteral("recent_nodes_max_count")))->setValue(9);
    QTest::mouseClick(ok ? window->okButton() : window->cancelButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(!window);
    // The test expects 9 in the store after OK and 5 after Cancel, so Cancel leaves the spin box
    // edit unsaved.
    QCOMPARE(QSettings().value(QStringLiteral("settings/recent_nodes_max_count")).toInt(), ok ? 9 : 5);
}

void TestSettingsWindow::titlePositions()
{
    SettingsWindow window;
    // "position" "right": the title stands left of the control.
    QWidget *arrowWidth = window.control(QStringLiteral("packet_arrow_width"));
    QWidget *recent = window.control(QStringLiteral("recent_nodes_max_count"));
    for (QWidget *control : {arrowWidth, recent}) {
        QLayout *row = nullptr;
        // The last layout that contains the control is taken as its row; that row must hold
        // exactly the control and its label.
        for (QLayout *candidate : control->parentWidget()->findChildren<QLayout *>()) {
            if (candidate->indexOf(control) >= 0)
                row = candidate;
        }
        QVERIFY(row);
        QCOMPARE(row->count(), 2);
        const int controlIndex = row->indexOf(control);
        // The arrow width sits at index 1 with its title at 0, while the recent limit sits at 0
        // with its title at 1.
        QCOMPARE(controlIndex, control == arrowWidth ? 1 : 0);
        QVERIFY(qobject_cast<QLabel *>(row->itemAt(1 - controlIndex)->widget()));
    }
}

void TestSettingsWindow::unreadableLayoutGivesNoPages()
{
    // Given a layout path that does not exist, the window is built with no pages, no categories
    // and no current item, and Apply announces nothing.
    SettingsWindow window(nullptr, m_dir.filePath(QStringLiteral("missing.xml")));
    QCOMPARE(window.pages()->count(), 0);
    QCOMPARE(window.pageTree()->topLevelItemCount(), 0);
    QVERIFY(!window.pageTree()->currentItem());
    QCOMPARE(apply(window), QStringList());
}

void TestSettingsWindow::colorBoxDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("after");

    QTest::newRow("chosen") << true << QColor(Qt::red);
    QTest::newRow("cancelled") << false << QColor(0x12, 0x34, 0x56);
}

void TestSettingsWindow::colorBoxDialog()
{
    QFETCH(bool, accept);
    QFETCH(QColor, after);

    QWidget parent;
    auto *box = new ColorBox(QColor(0x12, 0x34, 0x56), &parent);
    // The box's text is only spaces.
    QCOMPARE(box->text(), QStringLiteral("         "));
    QString title;
    QColor initial;
    // The callback records the dialog's title and starting colour, then either chooses red and
    // accepts or rejects.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        title = dialog->windowTitle();
        initial = dialog->currentColor();
        if (accept) {
            dialog->setCurrentColor(Qt::red);
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            QMetaObject::invokeMethod(dialog, "reject");
        }
    });
    // A right click opens the colour dialog modally, so the callback has run by the time this
    // returns.
    QTest::mouseClick(box, Qt::RightButton);

    QCOMPARE(title, QStringLiteral("Color Selection"));
    QCOMPARE(initial, QColor(0x12, 0x34, 0x56));
    // A rejected dialog leaves the colour the box was created with.
    QCOMPARE(box->colour(), after);
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
