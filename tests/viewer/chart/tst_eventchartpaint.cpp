#include "chartaxis.h"
#include "chartsetup.h"
#include "node.h"

#include <QScrollBar>

namespace {

// Rows of a node with the standard entities: node 1, "Tasks" 2, tasks 0..3
// at 3..6, "Hubs" 7, hub 3 at 8.
constexpr int TasksRow = 2;
constexpr int HubsRow = 7;

int rowTop(int row)
{
    return row * 18;
}

// The middle line of the event bars of a task row.
int barMiddle(int row)
{
    return row * 18 + 8;
}

bool sameColour(QRgb pixel, const QColor &colour)
{
    return QColor(pixel).rgb() == colour.rgb();
}

bool anyPixel(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (sameColour(image.pixel(x, y), colour))
                return true;
        }
    }
    return false;
}

QRect around(const QPointF &point)
{
    return QRect(point.toPoint() - QPoint(1, 1), QSize(3, 3));
}

}

class TestEventChartPaint : public QObject
{
    Q_OBJECT

private slots:
    void barColours_data();
    void barColours();
    void userMarkerAcrossTheTaskRows();
    void packetArrowBetweenNodes();
    void hubRequestArrow();
    void hatching_data();
    void hatching();
    void denseColumnsKeepTheirLastBar();
    void stripedSwimlines();
    void chartWindowOfThePaint();
};

void TestEventChartPaint::barColours_data()
{
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("task");
    QTest::addColumn<QColor>("flatColour");

    // Task 2 runs from the switch at 0 and through two requests until the
    // switch to task 3 at 300.
    QTest::newRow("task switch, flat") << false << 50 << 2 << QColor(0x80, 0xff, 0x80);
    QTest::newRow("first bar after the switch") << false << 150 << 2 << QColor(0xff, 0x80, 0x80);
    QTest::newRow("bar before another task") << false << 250 << 2 << QColor(0x80, 0x80, 0xff);
    QTest::newRow("task switch, gradient") << true << 50 << 2 << QColor();
}

void TestEventChartPaint::barColours()
{
    QFETCH(bool, gradient);
    QFETCH(int, time);
    QFETCH(int, task);
    QFETCH(QColor, flatColour);
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300));
    changeSetting(harness.chart, QStringLiteral("event_bar_filling"), gradient ? 1 : 0);
    QCOMPARE(harness.chart.scale(), 2.0f);

    const QImage image = harness.paint();
    const QColor pixel = image.pixelColor(time * 2, barMiddle(3 + task));
    if (!gradient) {
        QCOMPARE(pixel, flatColour);
        return;
    }
    // Blue for a task switch with gradient filling.
    QVERIFY2(pixel.blue() > pixel.red() + 40 && pixel.blue() > pixel.green() + 40, qPrintable(pixel.name()));
}

void TestEventChartPaint::userMarkerAcrossTheTaskRows()
{
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300));
    const QImage image = harness.paint();
    const QColor marker(0xff, 0x80, 0x00);
    // Set by task 3 at 350 us, the line crosses every task row of the node.
    for (int row = 3; row <= 6; ++row)
        QVERIFY2(sameColour(image.pixel(700, row * 18 + 4), marker), qPrintable(QString::number(row)));
    QVERIFY(sameColour(image.pixel(698, rowTop(TasksRow) + 14), marker));
    QVERIFY(!sameColour(image.pixel(700, rowTop(HubsRow) + 9), marker));
}

void TestEventChartPaint::packetArrowBetweenNodes()
{
    LoadedTraces traces;
    // S (node 1) sends at relTime 10 and R (node 2) receives at 120; the
    // estimate puts S 100 us later, so the axis ends at 150.
    Node *s = traces.open(QStringLiteral("s.trace"),
                          nodeFile(1, events({ev(0, 1000, 1, 0x100), ev(4, 1010, 0x0203, 5), ev(-4, 1040, 0x0203, 5),
                                              ev(1, 1050, 0x109, 0x3)})));
    Node *r = traces.open(QStringLiteral("r.trace"),
                          nodeFile(2, events({ev(0, 5000, 1, 0x200), ev(6, 5120, 0x0203, 5), ev(-6, 5130, 0x0203, 5),
                                              ev(1, 5140, 0x109, 0x3)})));
    ChartHarness harness;
    harness.add(s);
    harness.add(r);
    harness.state(s).listLast = 100;
    harness.state(r).listLast = 100;
    harness.show(QSize(750, 400));
    changeSetting(harness.chart, QStringLiteral("show_syncmarker_icons"), QStringLiteral("hide"));
    QCOMPARE(harness.chart.scale(), 5.0f);
    const QImage image = harness.paint();

    // From S's send (task 0 row of S, row 3) down to the top of R's "Tasks"
    // block (row 10): x 550 to 600.
    const QLineF line(550, rowTop(3) + 17 + 3, 600, rowTop(10) + 15);
    const QColor sync(0xff, 0x00, 0x80);
    QVERIFY(anyPixel(image, around(line.pointAt(0.5)), sync));
    const std::vector<QLineF> head = ChartAxis::arrowHead(line);
    QCOMPARE(head.size(), std::size_t(2));
    for (const QLineF &stroke : head)
        QVERIFY(anyPixel(image, around(stroke.pointAt(11.0 / 12.0)), sync));
    // Nothing beside the head.
    QVERIFY(!anyPixel(image, around(QPointF(line.p2().x() + 8, line.p2().y() - 8)), sync));
}

void TestEventChartPaint::hubRequestArrow()
{
    LoadedTraces traces;
    // The kernel task serves a SEND_TO_HUB request to hub 3 of its own node
    // from 100 to 300 us: the bar spans x 200 to 599, the arrow leaves its
    // middle downwards into the hub's row (row 8, y 144).
    const QByteArray lines = ev(0, 0, 1, 0x100) + ev(2, 100, 0x108, 0x103) + ev(0, 300, 1, 0x102)
        + ev(1, 400, 0x108, 0x103);
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), nodeFile(1, lines)));
    harness.show(QSize(800, 300));
    QCOMPARE(harness.chart.scale(), 2.0f);
    const QImage image = harness.paint();
    const QColor transmit(0x00, 0x80, 0x00);
    QCOMPARE(image.pixelColor(400, rowTop(6) + 2), transmit);
    QCOMPARE(image.pixelColor(400, rowTop(HubsRow) + 9), transmit);
    QCOMPARE(image.pixelColor(396, rowTop(8) + 8), transmit);
    QVERIFY(!anyPixel(image, QRect(380, rowTop(6), 10, 18), transmit));
}

void TestEventChartPaint::hatching_data()
{
    QTest::addColumn<int>("listFirst");
    QTest::addColumn<bool>("firstHatched");
    QTest::newRow("list from event 0") << 0 << false;
    QTest::newRow("list from event 1") << 1 << true;
}

void TestEventChartPaint::hatching()
{
    QFETCH(int, listFirst);
    QFETCH(bool, firstHatched);
    LoadedTraces traces;
    // 100 events 4 us apart: at 2 px/us, event i starts at x = 8i.
    QByteArray lines = ev(0, 0, 1, 0x102);
    for (int i = 1; i < 100; ++i)
        lines += ev(1, quint32(4 * i), 0x108, 0x103);
    Node *node = traces.open(QStringLiteral("n.trace"), nodeFile(1, lines));
    ChartHarness harness;
    harness.add(node);
    harness.state(node).listFirst = listFirst;
    harness.state(node).listLast = 40;
    harness.root.setCurrentNode(node);
    harness.show(QSize(792, 300));
    QCOMPARE(harness.chart.scale(), 2.0f);
    const QImage image = harness.paint();

    const QColor hatch(0x80, 0x80, 0x80);
    const int y = rowTop(HubsRow) + 9;
    QCOMPARE(anyPixel(image, QRect(0, y, 9, 1), hatch), firstHatched);
    QVERIFY(!anyPixel(image, QRect(8 * 10, y, 16, 1), hatch));
    QVERIFY(!anyPixel(image, QRect(8 * 40 + 1, y, 7, 1), hatch));
    QVERIFY(anyPixel(image, QRect(8 * 70, y, 16, 1), hatch));
}

void TestEventChartPaint::denseColumnsKeepTheirLastBar()
{
    LoadedTraces traces;
    // Task 2 makes 500 requests in its first 500 us, then waits until 40000
    // without events: at 0.02 px/us the requests share the first ten pixel
    // columns, and the last of them runs on across the chart.
    QByteArray lines = ev(0, 0, 1, 0x102);
    for (int i = 1; i <= 500; ++i)
        lines += ev(1, quint32(i), 0x108, 0x103);
    lines += ev(0, 40000, 1, 0x103) + ev(1, 40010, 0x108, 0x103);
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), nodeFile(1, lines)));
    harness.show(QSize(800, 300));
    // Zoom out stops once the content fits: 40010 us do not fit the width
    // in whole pixels per microsecond, so the fit leaves a fraction.
    int zoomOuts = 0;
    while (harness.chart.zoomOut())
        QVERIFY(++zoomOuts < 100);
    changeSetting(harness.chart, QStringLiteral("event_bar_filling"), 0);
    QVERIFY(harness.chart.scale() < 0.021f);
    const QImage image = harness.paint();
    QCOMPARE(image.pixelColor(400, barMiddle(5)), QColor(0x80, 0x80, 0xff));
    QCOMPARE(image.pixelColor(790, barMiddle(5)), QColor(0x80, 0x80, 0xff));
}

void TestEventChartPaint::stripedSwimlines()
{
    LoadedTraces traces;
    ChartHarness harness;
    // Tasks 0 and 1 (rows 3 and 4) have no bars in the first half: their
    // bands show.
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300));
    changeSetting(harness.chart, QStringLiteral("node_swimlines_schema"), 2);
    const QImage image = harness.paint();
    QCOMPARE(image.pixelColor(300, rowTop(3) + 9), QColor(0xf8, 0xf8, 0xf8));
    QCOMPARE(image.pixelColor(300, rowTop(4) + 9), QColor(0xe8, 0xe8, 0xe8));
    changeSetting(harness.chart, QStringLiteral("node_swimlines_schema"), 1);
    QCOMPARE(harness.paint().pixelColor(300, rowTop(4) + 9), QColor(0xf8, 0xf8, 0xf8));
}

void TestEventChartPaint::chartWindowOfThePaint()
{
    LoadedTraces traces;
    ChartHarness harness;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    harness.add(node);
    harness.show(QSize(400, 300));
    for (int i = 0; i < 8; ++i)
        harness.chart.zoomIn();
    harness.paint();
    const NodeViewState &state = harness.state(node);
    QCOMPARE(state.chartFirst, 0);
    QVERIFY(state.chartLast > 0 && state.chartLast < 5);

    // Scrolled to 250 us, the paint starts at the event running there and
    // stops at the first event right of the view.
    const double scale = harness.chart.scale();
    harness.chart.horizontalScrollBar()->setValue(int(250 * scale));
    harness.paint();
    QCOMPARE(state.chartFirst, 2);
    const int right = int((harness.chart.viewport()->width() + 250 * scale) / scale);
    QCOMPARE(state.chartLast, right < 300 ? 3 : right < 350 ? 4 : 5);
}

QTEST_MAIN(TestEventChartPaint)
#include "tst_eventchartpaint.moc"
