/*
 * Tests the timing statistics window and its histogram view on the Station2 fixture, opened into a
 * workspace from a copy in a temporary directory. The window shows the statistics in a sortable
 * table. After a row is selected, choosing one of its items in the histogram, or its longest one,
 * emits eventsChosen with the node and that item's first and last event. The tests also cover CSV
 * export in the table's sorted order, the window closing itself when its node or project goes, and
 * the window's starting width.
 */
#include "csvtext.h"
#include "histogramview.h"
#include "node.h"
#include "plotgeometry.h"
#include "project.h"
#include "timingstatsmodel.h"
#include "timingstatswindow.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Where a click hits the middle of a bar.
QPoint middleOf(const HistogramView &view, int bin)
{
    return PlotGeometry::barRect(view.histogram(), bin, PlotGeometry::plotArea(view.rect())).center();
}

QList<qint32> chosen(const QSignalSpy &spy)
{
    QList<qint32> items;
    // Each emission of itemChosen contributes its first argument, the item number.
    for (const QList<QVariant> &arguments : spy)
        items << arguments.at(0).toInt();
    return items;
}

}

class TestTimingStatsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void barsChooseTheirItemsInTurn();
    void chosenOnesLeadToTheirEvents();
    void exportsTheTableAsSorted();
    void closesWhenItsNodeGoes_data();
    void closesWhenItsNodeGoes();
    void opensWideEnoughForEveryColumn();

private:
    void selectRow(TimingStatsWindow &window, int modelRow);

    std::unique_ptr<Workspace> m_workspace;
    Node *m_node = nullptr;
    QTemporaryDir m_dir;
};

void TestTimingStatsWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // This lets QSignalSpy record the Node * that eventsChosen carries, and lets a QVariant hold
    // one.
    qRegisterMetaType<Node *>();
}

// Station2's fixture in a project of its own.
void TestTimingStatsWindow::init()
{
    m_workspace = std::make_unique<Workspace>();
    // The workspace opens a copy in the temporary directory, which cleanup deletes.
    QVERIFY(QFile::copy(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                        m_dir.filePath(QStringLiteral("Fennic_Node1.trace"))));
    m_node = m_workspace->openNode(m_dir.filePath(QStringLiteral("Fennic_Node1.trace")),
                                   Workspace::FROM_TRACER);
    QVERIFY(m_node);
}

void TestTimingStatsWindow::cleanup()
{
    m_workspace.reset();
    QFile::remove(m_dir.filePath(QStringLiteral("Fennic_Node1.trace")));
}

void TestTimingStatsWindow::selectRow(TimingStatsWindow &window, int modelRow)
{
    QTableView *table = window.table();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        // The table may be sorted, so its row is found by matching the model row's task and
        // measure, not by index.
        if (table->model()->index(row, 0).data().toString() == window.model()->index(modelRow, 0).data().toString()
            && table->model()->index(row, 1).data() == window.model()->index(modelRow, 1).data()) {
            table->selectRow(row);
            return;
        }
    }
    QFAIL("row not shown");
}

// Lengths 10 (items 5 and 7), 20 (item 6) and 95 (item 8), in 10 µs bins:
// each click on a bar chooses its next item, round and round; the mark at
// the longest chooses it.
void TestTimingStatsWindow::barsChooseTheirItemsInTurn()
{
    HistogramView view;
    // A plot 100 pixels wide: room for ten bins.
    view.resize(PlotGeometry::LeftMargin + 100 + PlotGeometry::RightMargin, 200);
    view.setLengths({{10, 5}, {20, 6}, {10, 7}, {95, 8}}, QStringLiteral("slice"));
    QCOMPARE(view.histogram().binWidth, 10);
    QCOMPARE(view.longestItem(), 8);
    QSignalSpy spy(&view, &HistogramView::itemChosen);

    const QPoint firstBar = middleOf(view, view.histogram().binOf(10));
    // Three clicks on the bar of length 10 cycle through its items 5, 7 and back to 5.
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, firstBar);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, middleOf(view, view.histogram().binOf(20)));
    // An empty bin and the space beside the plot choose nothing.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, middleOf(view, view.histogram().binOf(50)));
    // x 2 is left of the plot area, in the margin.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 100));
    const QRect plot = PlotGeometry::plotArea(view.rect());
    // Just right of the longest length's x, near the top, is the mark that chooses item 8.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      QPoint(PlotGeometry::xOfLength(view.histogram(), plot, 95) + 2, plot.top() + 2));
    QCOMPARE(chosen(spy), (QList<qint32>{5, 7, 5, 6, 8}));
}

// The longest slice of task 2 (0-100 µs: events 0 and 1), the other one
// through its bar (830-860: events 9 to 11), and the one request to another
// node (events 1 to 10).
void TestTimingStatsWindow::chosenOnesLeadToTheirEvents()
{
    TimingStatsWindow window(m_node);
    window.resize(900, 640);
    window.show();
    QSignalSpy spy(&window, &TimingStatsWindow::eventsChosen);

    // Model row 2 is task 2's run slices; its longest is the 0-100 slice.
    selectRow(window, 2);
    window.chooseLongest();
    HistogramView *histogram = window.histogram();
    // The bar of length 30 holds only the 830-860 slice, so one click chooses it.
    QTest::mouseClick(histogram, Qt::LeftButton, Qt::NoModifier, middleOf(*histogram, histogram->histogram().binOf(30)));
    selectRow(window, 4);
    window.chooseLongest();

    QCOMPARE(spy.size(), 3);
    // Only the event columns of these rows are compared; the node is checked against m_node
    // directly.
    const QList<QList<QVariant>> expected{{QVariant::fromValue(m_node), 0, 1},
                                          {QVariant::fromValue(m_node), 9, 11},
                                          {QVariant::fromValue(m_node), 1, 10}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(spy.at(i).at(0).value<Node *>(), m_node);
        QCOMPARE(spy.at(i).at(1).toInt(), expected.at(i).at(1).toInt());
        QCOMPARE(spy.at(i).at(2).toInt(), expected.at(i).at(2).toInt());
    }
}

void TestTimingStatsWindow::exportsTheTableAsSorted()
{
    TimingStatsWindow window(m_node);
    // Sorting by the maximum puts the 790 µs request first, so the first data row shows whether
    // the export follows the view's order.
    window.table()->sortByColumn(TimingStatsModel::MaxColumn, Qt::DescendingOrder);
    const QString path = m_dir.filePath(QStringLiteral("timing.csv"));
    QVERIFY(window.exportCsv(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const CsvText::Table table = CsvText::parse(file.readAll());
    QCOMPARE(table.error, QString());
    // The file holds a header row plus the five statistics rows, and the export adds a Node column
    // ahead of the model's columns.
    QCOMPARE(table.rows.size(), 1 + 5);
    QCOMPARE(table.rows.at(0).mid(0, 4), (QStringList{"Node", "Task", "Measures", "Count"}));
    QCOMPARE(table.rows.at(1), (QStringList{"[1] Station2", "[2] SemaphoreLoop2",
                                            "L1_SID_RECEIVE_FROM_HUB to hub 3 of node 0", "1", "790", "790.0", "790",
                                            "790", "790", "790", "", "0"}));
    // A path in a directory that does not exist makes the export return false.
    QVERIFY(!window.exportCsv(m_dir.filePath(QStringLiteral("missing/timing.csv"))));
}

void TestTimingStatsWindow::closesWhenItsNodeGoes_data()
{
    QTest::addColumn<bool>("wholeProject");
    QTest::newRow("node closed") << false;
    QTest::newRow("project closed") << true;
}

void TestTimingStatsWindow::closesWhenItsNodeGoes()
{
    QFETCH(bool, wholeProject);
    // The QPointer becomes null once the window is deleted, so the window can be watched without a
    // dangling pointer.
    QPointer<TimingStatsWindow> window = new TimingStatsWindow(m_node);
    window->show();
    Project *project = m_node->project();
    if (wholeProject)
        m_workspace->removeProject(project);
    else
        project->removeNode(m_node);
    // The check is retried while events run, so a deletion queued on the event loop still counts.
    QTRY_VERIFY(window.isNull());
}

// Every column in view, within the screen: where the screen is too narrow
// for all of them, the window takes the screen's whole width.
void TestTimingStatsWindow::opensWideEnoughForEveryColumn()
{
    TimingStatsWindow window(m_node);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QTableView &table = *window.table();
    const int room = window.screen()->availableGeometry().width();
    QVERIFY2(window.frameGeometry().width() <= room, qPrintable(QStringLiteral("%1 > %2").arg(window.frameGeometry().width()).arg(room)));
    // A window as wide as the screen may hide columns, so the column checks apply only below that
    // width.
    if (window.frameGeometry().width() == room)
        return;
    const QHeaderView &header = *table.horizontalHeader();
    for (int column = 0; column < header.count(); ++column) {
        QVERIFY2(header.sectionViewportPosition(column) + header.sectionSize(column) <= table.viewport()->width(),
                 qPrintable(table.model()->headerData(column, Qt::Horizontal).toString()));
        // No column may be squeezed below its size hint.
        QVERIFY(header.sectionSize(column) >= header.sectionSizeHint(column));
    }
}

QTEST_MAIN(TestTimingStatsWindow)
#include "tst_timingstatswindow.moc"
