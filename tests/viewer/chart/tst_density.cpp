#include "chartsetup.h"
#include "density.h"
#include "node.h"
#include "timingstats.h"

#include <QScrollBar>

namespace {

// Rows of a node with the standard entities: tasks 0..3 at rows 3..6, hub 3
// at row 8.
constexpr int Task2Row = 5;
constexpr int Task3Row = 6;
constexpr int HubRow = 8;
constexpr int TasksRow = 2;
const QColor Band(0xf8, 0xf8, 0xf8);

// A 64th of a second: times the loader converts to microseconds exactly.
constexpr quint32 Unit = 15625;
constexpr quint32 Turn = 4 * Unit;
constexpr int Turns = 250;

// Tasks 2 and 3 take turns: task 2 runs task2Units of every four units,
// task 3 the rest. With requests, task 2 asks for hub 3 once in each of its
// turns during the first half. With a marker turn, task 3 sets user marker
// 7 in that turn's last unit.
QByteArray takingTurns(quint32 task2Units, bool requests, int markerTurn = -1)
{
    QByteArray lines;
    for (quint32 t = 0; t < Turns * Turn; t += Turn) {
        lines += ev(0, t, 1, 0x102);
        if (requests && t < Turns * Turn / 2)
            lines += ev(1, t + Unit / 2, 0x108, 0x103);
        lines += ev(0, t + task2Units * Unit, 1, 0x103);
        if (markerTurn >= 0 && t == quint32(markerTurn) * Turn)
            lines += ev(16, t + 3 * Unit, 0x30007, 42);
    }
    return nodeFile(1, lines + ev(0, Turns * Turn, 1, 0x101));
}

// A chart of the node at one turn a pixel, monochrome bands and flat bars.
void showATurnAPixel(ChartHarness &harness, Node *node)
{
    harness.add(node);
    harness.show(QSize(255, 300));
    changeSetting(harness.chart, QStringLiteral("node_swimlines_schema"), 1);
    changeSetting(harness.chart, QStringLiteral("event_bar_filling"), 0);
    AxisFrame frame = harness.chart.axisFrame();
    frame.scale = 1.0 / Turn;
    frame.scroll = 0;
    harness.chart.showFrame(frame);
    QCOMPARE(harness.chart.scale(), 1.0f / Turn);
}

// The bar area of a row: its pixels from one below the row's top to two
// above its bottom, as the event bars take them.
constexpr int AreaHeight = 16;

// How high the column's density bar stands in the row, from the area's
// bottom up; every pixel above it must still show the band.
int barHeightAt(const QImage &image, int x, int row)
{
    const int bottom = row * 18 + AreaHeight;
    int height = 0;
    while (height < AreaHeight && image.pixelColor(x, bottom - height) == Density::fullColour())
        ++height;
    for (int y = bottom - height; y > bottom - AreaHeight; --y) {
        if (image.pixelColor(x, y) != Band)
            return -1;
    }
    return height;
}
}

class TestDensity : public QObject
{
    Q_OBJECT

private slots:
    void denseColumns_data();
    void denseColumns();
    void shares();
    void columnsCuttingSlices_data();
    void columnsCuttingSlices();
    void barHeights_data();
    void barHeights();
    void tasksTakingEqualTurnsGetEqualBars();
    void theBusierTaskHasTheTallerBar();
    void hubRowShowsItsTraffic();
    void markerInACrowdedColumnLeavesTheBars();
};

void TestDensity::denseColumns_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<QList<int>>("dense");
    QTest::newRow("none: a column each") << QList<int>{0, 1, 2, 5} << QList<int>{0, 10, 20, 50} << QList<int>{};
    QTest::newRow("several starts in one column") << QList<int>{0, 3, 3, 3, 5} << QList<int>{0, 30, 31, 32, 50}
                                                  << QList<int>{3};
    // Events at one instant are no crowd: their column keeps its bar.
    QTest::newRow("one instant") << QList<int>{0, 0, 1} << QList<int>{0, 0, 10} << QList<int>{};
    QTest::newRow("every column") << QList<int>{0, 0, 1, 1} << QList<int>{0, 1, 10, 11} << QList<int>{0, 1};
}

void TestDensity::denseColumns()
{
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, dense);
    const std::vector<int> found = Density::denseColumns(
        0, std::size_t(columns.size()), [&](std::size_t i) { return columns[qsizetype(i)]; },
        [&](std::size_t i) { return starts[qsizetype(i)]; });
    QCOMPARE(QList<int>(found.begin(), found.end()), dense);
}

void TestDensity::shares()
{
    LoadedTraces traces;
    const RunTimeline &timeline = traces.open(QStringLiteral("n.trace"), takingTurns(3, true))->timingStats().timeline();
    QCOMPARE(Density::runShare(timeline, 2, 0, Turn), 0.75);
    QCOMPARE(Density::runShare(timeline, 3, 0, Turn), 0.25);
    QCOMPARE(Density::runShare(timeline, 3, 2 * Unit, Turn), 0.5);
    // Outside the trace nothing ran; half outside counts the inside only.
    QCOMPARE(Density::runShare(timeline, 2, 2 * Turns * Turn, 2 * Turns * Turn + Turn), 0.0);
    QCOMPARE(Density::runShare(timeline, 2, -TraceTime(Turn), Turn), 0.75);

    // 125 requests to hub 3 over the trace: one per two turns on average.
    const double average = Density::averageRequestRate(timeline, 1, 3);
    QCOMPARE(average, 125.0 / (Turns * Turn));
    QCOMPARE(Density::trafficShare(1, 0, 2 * Turn, average), 0.5);
    QCOMPARE(Density::trafficShare(0, 0, 2 * Turn, average), 0.0);
    QVERIFY(Density::trafficShare(10, 0, 2 * Turn, average) > 0.9);
    QCOMPARE(Density::trafficShare(3, 0, 2 * Turn, 0.0), 1.0);
}

void TestDensity::columnsCuttingSlices_data()
{
    // In fifths of a unit, so that every share is an exact quotient.
    constexpr TraceTime Fifth = Unit / 5;
    constexpr TraceTime TurnFifths = Turn / Fifth;
    constexpr TraceTime EndFifths = Turns * TurnFifths;
    QTest::addColumn<qint32>("task");
    QTest::addColumn<TraceTime>("from");   // the column, in fifths
    QTest::addColumn<TraceTime>("to");
    QTest::addColumn<TraceTime>("ran");        // of it inside the trace,
    QTest::addColumn<TraceTime>("covered");    // in fifths

    // Task 2 runs the first three units of every turn, task 3 the fourth.
    QTest::newRow("inside one slice") << 2 << TraceTime(5) << TraceTime(10) << TraceTime(5) << TraceTime(5);
    QTest::newRow("over a slice's end") << 2 << TraceTime(10) << TurnFifths << TraceTime(5) << TraceTime(10);
    QTest::newRow("over a slice's start") << 3 << TraceTime(16) << TraceTime(25) << TraceTime(4) << TraceTime(9);
    QTest::newRow("both ends inside slices, a turn between")
        << 2 << TraceTime(10) << 2 * TurnFifths + 5 << TraceTime(25) << TraceTime(35);
    QTest::newRow("inside the trace's last slice, past its end")
        << 3 << EndFifths - 1 << EndFifths + TurnFifths << TraceTime(1) << TraceTime(1);
    QTest::newRow("a whole slice, its neighbours cut") << 3 << TraceTime(14) << TraceTime(21) << TraceTime(5)
                                                       << TraceTime(7);
}

// A density column rarely begins or ends where a slice does: only the part
// of a slice inside the column counts.
void TestDensity::columnsCuttingSlices()
{
    constexpr TraceTime Fifth = Unit / 5;
    QFETCH(qint32, task);
    QFETCH(TraceTime, from);
    QFETCH(TraceTime, to);
    QFETCH(TraceTime, ran);
    QFETCH(TraceTime, covered);

    LoadedTraces traces;
    const RunTimeline &timeline = traces.open(QStringLiteral("n.trace"), takingTurns(3, false))->timingStats().timeline();
    QCOMPARE(Density::runShare(timeline, task, from * Fifth, to * Fifth), double(ran) / double(covered));
}

void TestDensity::barHeights_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<int>("height");
    QTest::newRow("nothing") << 0.0 << 0;
    QTest::newRow("a trace of a run still shows") << 0.01 << 1;
    QTest::newRow("11% of 16 pixels") << 0.11 << 2;
    QTest::newRow("half") << 0.5 << 8;
    QTest::newRow("all") << 1.0 << AreaHeight;
    QTest::newRow("beyond all") << 1.5 << AreaHeight;
    QTest::newRow("negative") << -0.5 << 0;
}

void TestDensity::barHeights()
{
    QFETCH(double, share);
    QFETCH(int, height);
    QCOMPARE(Density::barHeight(share, AreaHeight), height);
}

// The bars used to be shades of one colour, and a task at a tenth of the
// time was barely tinted; their heights now carry the share.
void TestDensity::tasksTakingEqualTurnsGetEqualBars()
{
    LoadedTraces traces;
    ChartHarness harness;
    showATurnAPixel(harness, traces.open(QStringLiteral("n.trace"), takingTurns(2, false)));
    const QImage image = harness.paint();
    // Right of the rows' labels.
    for (int x : {150, 200, 240}) {
        QCOMPARE(barHeightAt(image, x, Task2Row), 8);
        QCOMPARE(barHeightAt(image, x, Task3Row), 8);
        // The tasks that never run keep their band.
        QCOMPARE(barHeightAt(image, x, 3), 0);
    }
}

void TestDensity::theBusierTaskHasTheTallerBar()
{
    LoadedTraces traces;
    ChartHarness harness;
    showATurnAPixel(harness, traces.open(QStringLiteral("n.trace"), takingTurns(3, false)));
    const QImage image = harness.paint();
    QCOMPARE(barHeightAt(image, 150, Task2Row), 12);
    QCOMPARE(barHeightAt(image, 150, Task3Row), 4);
}

void TestDensity::hubRowShowsItsTraffic()
{
    LoadedTraces traces;
    ChartHarness harness;
    showATurnAPixel(harness, traces.open(QStringLiteral("n.trace"), takingTurns(2, true)));
    const QImage image = harness.paint();
    // One request in each column of the first half (right of the row's
    // label), twice the average rate: two thirds of 16 pixels.
    QCOMPARE(barHeightAt(image, 110, HubRow), 11);
    QCOMPARE(barHeightAt(image, 200, HubRow), 0);
}

void TestDensity::markerInACrowdedColumnLeavesTheBars()
{
    LoadedTraces traces;
    ChartHarness harness;
    showATurnAPixel(harness, traces.open(QStringLiteral("n.trace"), takingTurns(2, false, 200)));
    const QImage image = harness.paint();
    const QColor marker(0xff, 0x80, 0x00);
    // Its line would cross the task rows and hide their bars: only the
    // square in the "Tasks" row tells where the marker is.
    for (int row : {Task2Row, Task3Row})
        QVERIFY2(barHeightAt(image, 200, row) == 8, qPrintable(QString::number(row)));
    QCOMPARE(image.pixelColor(200, TasksRow * 18 + 15), marker);
}

QTEST_MAIN(TestDensity)
#include "tst_density.moc"
