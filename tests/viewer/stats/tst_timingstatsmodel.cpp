/*
 * Tests the table model of timing statistics against the Station2 fixture, whose slices and waits
 * are worked out by hand in init's comment. There is one row per task and measure, run slices
 * first and then hub requests. Each row's cells give the count, minimum, mean and further figures
 * in µs, with a separate SortRole for sorting. The model also hands out a row's single lengths for
 * the histogram, and the first and last event of each item.
 */
#include "node.h"
#include "timingstats.h"
#include "timingstatsmodel.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Every displayed cell of a row, column by column.
QStringList rowTexts(const QAbstractItemModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

}

class TestTimingStatsModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void passesTheModelTester();
    void rowsShowTheStatistics();
    void sortsByNumbers();
    void lengthsAndTheirEvents();

private:
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<Node> m_node;
};

// Station2's fixture; worked out by hand (µs from the first event): task 2
// runs 0-100, 830-860 and 900-910 (cut by the end), the kernel 100-200,
// 800-830 and 860-900, the idle task 200-800. Task 2 waits 50-840 for hub 3
// of node 0 (event 1 to event 10) and 850-910 for its own hub 0.
void TestTimingStatsModel::init()
{
    m_workspace = std::make_unique<Workspace>();
    // The node is built straight from the fixture file with the workspace's load context, so
    // cleanup destroys it before the workspace.
    m_node = std::make_unique<Node>(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), nullptr,
                                    Workspace::FROM_CMDLINE, m_workspace->loadContext());
}

void TestTimingStatsModel::cleanup()
{
    m_node.reset();
    m_workspace.reset();
}

void TestTimingStatsModel::passesTheModelTester()
{
    TimingStatsModel model(m_node.get());
    // The testers check the model's consistency while it is used, the second one through a proxy
    // sorting by SortRole; sorting last also exercises the layout change it causes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(TimingStatsModel::SortRole);
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorted.sort(TimingStatsModel::MaxColumn, Qt::DescendingOrder);
}

void TestTimingStatsModel::rowsShowTheStatistics()
{
    const TimingStatsModel model(m_node.get());
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.headerData(TimingStatsModel::MaxColumn, Qt::Horizontal).toString(), QStringLiteral("Max (µs)"));
    QCOMPARE(rowTexts(model, 0),
             (QStringList{"[0] Kernel Task", "run slices", "3", "30", "56.7", "40", "100", "100", "170", "", "0"}));
    QCOMPARE(rowTexts(model, 1),
             (QStringList{"[1] Idle Task", "run slices", "1", "600", "600.0", "600", "600", "600", "600", "", "0"}));
    // Task 2's slice 900-910 is cut by the trace's end and not counted, leaving 100 and 30, so the
    // mean is 65.0 and the total 130.
    QCOMPARE(rowTexts(model, 2), (QStringList{"[2] SemaphoreLoop2", "run slices", "2", "30", "65.0", "30", "100",
                                              "100", "130", "", "1"}));
    // The wait on its own hub, 850-910, lasts 60 µs.
    QCOMPARE(rowTexts(model, 3), (QStringList{"[2] SemaphoreLoop2", "L1_SID_SEND_TO_HUB to [0] Sema2", "1", "60",
                                              "60.0", "60", "60", "60", "60", "0", "0"}));
    // A request that waits on another node: its time-out cannot be told here.
    QCOMPARE(rowTexts(model, 4), (QStringList{"[2] SemaphoreLoop2", "L1_SID_RECEIVE_FROM_HUB to hub 3 of node 0",
                                              "1", "790", "790.0", "790", "790", "790", "790", "", "0"}));
    // The empty time-out cell carries a tooltip.
    QVERIFY(!model.index(4, TimingStatsModel::TimedOutColumn).data(Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(model.isRequestRow(3));
    QVERIFY(!model.isRequestRow(2));
    QCOMPARE(model.itemNoun(2), QStringLiteral("slice"));
    QCOMPARE(model.itemNoun(4), QStringLiteral("request"));
}

// Numbers sort as numbers (790 after 100), rows without a measure first.
void TestTimingStatsModel::sortsByNumbers()
{
    TimingStatsModel model(m_node.get());
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(TimingStatsModel::SortRole);
    // SortRole compares numbers; compared as text, the order would be 790, 600, 60, 100, 100.
    sorted.sort(TimingStatsModel::MaxColumn, Qt::DescendingOrder);
    QStringList maxima;
    for (int row = 0; row < sorted.rowCount(); ++row)
        maxima << sorted.index(row, TimingStatsModel::MaxColumn).data().toString();
    QCOMPARE(maxima, (QStringList{"790", "600", "100", "100", "60"}));
}

// What the histogram counts and where a chosen one is in the event list.
void TestTimingStatsModel::lengthsAndTheirEvents()
{
    const TimingStatsModel model(m_node.get());
    // Slices come in trace order: the 100 µs one at 0, then the 30 µs one at 830.
    const std::vector<TimedItem> slices = model.lengths(2);
    QCOMPARE(slices.size(), 2u);
    QCOMPARE(slices[0].length, 100);
    QCOMPARE(slices[1].length, 30);
    // eventsOf gives an item's first and last event index, here events 0 and 1 around 0-100.
    QCOMPARE(model.eventsOf(2, slices[0].item), std::make_pair(0, 1));
    QCOMPARE(model.eventsOf(2, slices[1].item), std::make_pair(9, 11));
    // The summary's longest item is the same item as the 100 µs slice.
    QCOMPARE(model.summary(2).maxItem, slices[0].item);

    const std::vector<TimedItem> requests = model.lengths(4);
    QCOMPARE(requests.size(), 1u);
    QCOMPARE(requests[0].length, 790);
    QCOMPARE(model.eventsOf(4, requests[0].item), std::make_pair(1, 10));
}

QTEST_MAIN(TestTimingStatsModel)
#include "tst_timingstatsmodel.moc"
