/*
 * Tests RowFilter, which hides tasks or hubs, shows one task only, collapses or expands the task
 * and hub blocks, and shows all again, for one node row of one ViewRoot. The tests check what
 * follows from the filter: the row order and visible count, the list of hidden task ids, id
 * lookups that skip rows not shown, separate filters for separate roots, and a canvas height that
 * follows the visible rows. init opens a fresh standard node before each test and data row, so no
 * filter state carries over. The last test checks that legendEntries follows the chart settings.
 */
#include "chartsetup.h"
#include "eventchartcanvas.h"
#include "legend.h"
#include "node.h"
#include "rowfilter.h"
#include "viewroot.h"

namespace {

// Labels of the rows in their vertical order, the root left out.
QStringList rowLabels(ViewRoot &root)
{
    // Row 0 is the root; rows are read from 1 until itemAtRow returns null.
    QStringList labels;
    for (int row = 1; ViewItem *item = ViewItem::itemAtRow(&root, row); ++row)
        labels.append(item->label());
    return labels;
}

// The labels of the standard node with nothing filtered, in row order: the node, the Tasks block
// with tasks 0 to 3, and the Hubs block with hub 3.
const QStringList AllRows = {QStringLiteral("[1] Station1"), QStringLiteral("Tasks"),
                             QStringLiteral("[0] Kernel Task"), QStringLiteral("[1] Idle Task"),
                             QStringLiteral("[2] Worker"), QStringLiteral("[3] Logger"),
                             QStringLiteral("Hubs"), QStringLiteral("[3] Sema2")};

}

class TestRowFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hideAndShow_data();
    void hideAndShow();
    void hiddenRowsAreNotFoundByTheirIds();
    void eachRootKeepsItsOwnRows();
    void chartShrinksAndGrows();
    void legendFollowsTheSettings();

private:
    // The test adds only one node, so it is the root's first child.
    ViewNode *nodeRow(ViewRoot &root) { return static_cast<ViewNode *>(root.child(0)); }

    // This is recreated by init, so each test function and each data row starts from a newly
    // loaded node.
    std::unique_ptr<LoadedTraces> m_traces;
    Node *m_node = nullptr;
};

void TestRowFilter::init()
{
    m_traces = std::make_unique<LoadedTraces>();
    m_node = m_traces->open(QStringLiteral("n.trace"), chartNode());
    QVERIFY(m_node);
}

void TestRowFilter::cleanup()
{
    m_traces.reset();
}

void TestRowFilter::hideAndShow_data()
{
    // steps is a space-separated script. Where a step needs an id, the id follows the step's last
    // '-'.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<qint32>>("hiddenTasks");

    // Removing labels from AllRows keeps the remaining rows in their display order.
    const auto without = [](const QStringList &gone) {
        QStringList rows = AllRows;
        for (const QString &label : gone)
            rows.removeAll(label);
        return rows;
    };
    QTest::newRow("hide a task") << "hide-task-2" << without({"[2] Worker"}) << QList<qint32>{2};
    QTest::newRow("hide two tasks") << "hide-task-2 hide-task-0" << without({"[2] Worker", "[0] Kernel Task"})
                                    << QList<qint32>{0, 2};
    // Hidden hubs are not listed among the task ids, so the expected list is empty.
    QTest::newRow("hide the hub") << "hide-hub-3" << without({"[3] Sema2"}) << QList<qint32>{};
    QTest::newRow("show only one task")
        << "show-only-task-3" << without({"[0] Kernel Task", "[1] Idle Task", "[2] Worker"})
        << QList<qint32>{0, 1, 2};
    // Showing only task 3 also unhides it after it was hidden.
    QTest::newRow("show only after hiding it") << "hide-task-3 show-only-task-3"
                                               << without({"[0] Kernel Task", "[1] Idle Task", "[2] Worker"})
                                               << QList<qint32>{0, 1, 2};
    // Collapsing leaves the Tasks header row and hides its children without adding them to the
    // hidden ids.
    QTest::newRow("collapse tasks")
        << "collapse-tasks" << without({"[0] Kernel Task", "[1] Idle Task", "[2] Worker", "[3] Logger"})
        << QList<qint32>{};
    QTest::newRow("collapse hubs") << "collapse-hubs" << without({"[3] Sema2"}) << QList<qint32>{};
    // Expanding restores only the rows that were not hidden before the collapse.
    QTest::newRow("hidden stay hidden when expanded") << "hide-task-1 collapse-tasks expand-tasks"
                                                      << without({"[1] Idle Task"}) << QList<qint32>{1};
    // show-all clears both the hidden ids and the collapsed blocks.
    QTest::newRow("show all") << "hide-task-1 hide-hub-3 collapse-tasks show-all" << AllRows << QList<qint32>{};
}

void TestRowFilter::hideAndShow()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, rows);
    QFETCH(QList<qint32>, hiddenTasks);

    ViewRoot root;
    root.addNode(m_node);
    ViewNode *node = nodeRow(root);
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        // For collapse and expand steps the text after the last '-' is not a number, so toInt
        // gives 0, and those branches ignore it.
        const qint32 id = step.section(QLatin1Char('-'), -1).toInt();
        if (step.startsWith(QLatin1String("hide-task")))
            RowFilter::hideRow(root, *node, ViewItem::TASK, id);
        else if (step.startsWith(QLatin1String("hide-hub")))
            RowFilter::hideRow(root, *node, ViewItem::HUB, id);
        else if (step.startsWith(QLatin1String("show-only-task")))
            RowFilter::showOnly(root, *node, ViewItem::TASK, id);
        else if (step == QLatin1String("collapse-tasks") || step == QLatin1String("expand-tasks"))
            RowFilter::setCollapsed(root, *node, ViewItem::TASKS, step.startsWith(QLatin1String("collapse")));
        else if (step == QLatin1String("collapse-hubs"))
            RowFilter::setCollapsed(root, *node, ViewItem::HUBS, true);
        else if (step == QLatin1String("show-all"))
            RowFilter::showAll(root, *node);
    }
    QCOMPARE(rowLabels(root), rows);
    QCOMPARE(ViewItem::visibleRowCount(&root), rows.size());
    // Hiding 2 and then 0 gives {0, 2}, so the ids come back in ascending order, not in the order
    // they were hidden.
    QCOMPARE(RowFilter::hiddenIds(*node, ViewItem::TASK), hiddenTasks);
}

// Connectors, hub arrows and tool tips look rows up by id: a row not shown
// must not be found, or they would draw at its stale place.
void TestRowFilter::hiddenRowsAreNotFoundByTheirIds()
{
    ViewRoot root;
    root.addNode(m_node);
    ViewNode *node = nodeRow(root);
    RowFilter::hideRow(root, *node, ViewItem::TASK, 2);
    QVERIFY(!node->taskTrain->childById(2));
    // With task 2 hidden, task 3 moves up from row 6 to row 5.
    QCOMPARE(node->taskTrain->childById(3)->row, 5);
    RowFilter::setCollapsed(root, *node, ViewItem::HUBS, true);
    QVERIFY(!node->hubTrain->childById(3));
    // A collapsed hub block exposes no children, not even by position.
    QVERIFY(!node->hubTrain->child(0));
    // nodeRowOf climbs from a task row to the node row that owns it.
    QCOMPARE(RowFilter::nodeRowOf(node->taskTrain->childById(3)), node);
}

// Two views of one node: hiding in one leaves the other alone.
void TestRowFilter::eachRootKeepsItsOwnRows()
{
    ViewRoot first;
    ViewRoot second;
    first.addNode(m_node);
    second.addNode(m_node);
    RowFilter::hideRow(first, *nodeRow(first), ViewItem::TASK, 2);
    QCOMPARE(rowLabels(second), AllRows);
    // Only the first root lost a row, so it has seven labels.
    QCOMPARE(rowLabels(first).size(), AllRows.size() - 1);
}

void TestRowFilter::chartShrinksAndGrows()
{
    ChartHarness harness;
    harness.add(m_node);
    harness.show(QSize(800, 400));
    const int fullHeight = harness.chart.canvas()->height();
    RowFilter::setCollapsed(harness.root, *nodeRow(harness.root), ViewItem::TASKS, true);
    harness.chart.relayout();
    // relayout runs after each filter change and before the height is read. Collapsing the four
    // 18-pixel task rows takes 72 pixels off.
    QCOMPARE(harness.chart.canvas()->height(), fullHeight - 4 * 18);
    RowFilter::showAll(harness.root, *nodeRow(harness.root));
    harness.chart.relayout();
    QCOMPARE(harness.chart.canvas()->height(), fullHeight);
}

void TestRowFilter::legendFollowsTheSettings()
{
    // These settings differ from the defaults where the legend must follow them: flat bars,
    // striped rows, dashed transmit arrows and a custom marker colour.
    ChartSettings settings;
    settings.gradientBars = false;
    settings.swimlineSchema = ChartSettings::StripedSwimlines;
    settings.transmitArrowStyle = Qt::DashLine;
    settings.userMarkerColor = QColor(0x12, 0x34, 0x56);
    const QList<LegendEntry> entries = legendEntries(settings);

    // Returns the first entry whose text starts with the prefix, or a default entry, so a missing
    // text fails on the checks that follow.
    const auto find = [&entries](const QString &start) {
        for (const LegendEntry &entry : entries) {
            if (entry.text.startsWith(start))
                return entry;
        }
        return LegendEntry{};
    };
    // Flat bars: the task switch bar is the light green the chart fills.
    QCOMPARE(find(QStringLiteral("Task switch")).brush.color(), QColor(0x80, 0xff, 0x80));
    QVERIFY(find(QStringLiteral("Task and hub rows striped")).sample == LegendEntry::Band);
    QCOMPARE(find(QStringLiteral("User marker")).pen.color(), QColor(0x12, 0x34, 0x56));
    // Packet arrows are drawn thin and solid in the sync marker colour; the
    // transmit pen is the hub request arrows'.
    const LegendEntry packet = find(QStringLiteral("A packet between nodes"));
    QCOMPARE(packet.pen.color(), settings.syncMarkerColor);
    // The dashed transmit style set above does not reach the packet pen, which stays solid and one
    // pixel wide.
    QCOMPARE(packet.pen.style(), Qt::SolidLine);
    QCOMPARE(packet.pen.width(), 1);
    const LegendEntry send = find(QStringLiteral("A task's request to send to a hub"));
    QCOMPARE(send.pen.style(), Qt::DashLine);
    QCOMPARE(send.pen.color(), settings.transmitArrowColor);
    // The request-to-send entry takes both the dash style and the colour from the transmit
    // settings.
    QVERIFY(send.sample == LegendEntry::HubArrow);
    QCOMPARE(find(QStringLiteral("A task's request to receive")).pen.color(), settings.receiveArrowColor);
    // A bar's colour tells the kind of event; the task's is the row's.
    QVERIFY(find(QStringLiteral("Zoomed out")).sample == LegendEntry::DensityBars);

    settings.gradientBars = true;
    settings.swimlineSchema = ChartSettings::ColourSwimlines;
    const QList<LegendEntry> gradient = legendEntries(settings);
    // With gradient bars on, the first entry's brush becomes a linear gradient, and the colour
    // schema adds an entry about row backgrounds.
    QCOMPARE(gradient.first().brush.style(), Qt::LinearGradientPattern);
    QVERIFY(std::any_of(gradient.begin(), gradient.end(),
                        [](const LegendEntry &e) { return e.text.startsWith(QLatin1String("Each task and hub row's background")); }));
}

QTEST_MAIN(TestRowFilter)
#include "tst_rowfilter.moc"
