/*
 * Checks the pixel arithmetic the statistics plots share: how many bins fit a width, where each
 * bar stands and how tall it is, which bin or load bucket lies under an x, where a length or time
 * falls on the axis, and which time labels fit. Most cases use the fixed Plot rectangle and the
 * three-bin stairs histogram, so each expected number can be worked out by hand. Data rows probe
 * both sides of every edge, including one pixel outside the plot on either side.
 */
#include "plotgeometry.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Lengths 1, 2, 2, 3, 3, 3 in three bins of 1 µs: counts 1, 2 and 3.
Histogram stairs()
{
    std::vector<TimedItem> items;
    qint32 item = 0;
    for (TraceTime length : {1, 2, 2, 3, 3, 3})
        items.push_back({length, item++});
    return makeHistogram(items, 3);
}

const QRect Plot(10, 20, 300, 100);   // x 10 to 309, y 20 to 119

}

class TestPlotGeometry : public QObject
{
    Q_OBJECT

private slots:
    void binsForWidth_data();
    void binsForWidth();
    void barsToScaleOfTheFullest();
    void columnsUnderX_data();
    void columnsUnderX();
    void lengthsAlongTheAxis();
    void loadBuckets_data();
    void loadBuckets();
    void timeAxisInTheRulersUnits_data();
    void timeAxisInTheRulersUnits();
};

void TestPlotGeometry::binsForWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bins");
    // The rows pin the narrow end to MinBins, one bar per 10 pixels in the middle (300 gives 30)
    // and the wide end to MaxBins.
    QTest::newRow("narrow: the fewest") << 30 << PlotGeometry::MinBins;
    QTest::newRow("a bar per 10 pixels") << 300 << 30;
    QTest::newRow("wide: the most") << 2000 << PlotGeometry::MaxBins;
}

void TestPlotGeometry::binsForWidth()
{
    QFETCH(int, width);
    QTEST(PlotGeometry::binsFor(width), "bins");
}

void TestPlotGeometry::barsToScaleOfTheFullest()
{
    const Histogram histogram = stairs();
    QCOMPARE(histogram.bins(), 3);
    // Side by side, a pixel apart, standing on the plot's bottom.
    QCOMPARE(PlotGeometry::barRect(histogram, 0, Plot), QRect(10, 87, 99, 33));
    QCOMPARE(PlotGeometry::barRect(histogram, 1, Plot), QRect(110, 53, 99, 67));
    QCOMPARE(PlotGeometry::barRect(histogram, 2, Plot), QRect(210, 20, 99, 100));

    // One item among thousands still shows.
    std::vector<TimedItem> many(5000, TimedItem{10, 0});
    many.push_back({500, 1});
    const Histogram tall = makeHistogram(many, 5);
    const int last = tall.bins() - 1;
    QCOMPARE(tall.count(last), 1);
    // A count of 1 scaled against thousands is far below a pixel, yet the bar keeps a height of 1.
    QCOMPARE(PlotGeometry::barRect(tall, last, Plot).height(), 1);
}

void TestPlotGeometry::columnsUnderX_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("bin");
    QTest::newRow("left of the plot") << 9 << -1;
    QTest::newRow("first pixel") << 10 << 0;
    // The gap pixel right of the first bar still belongs to its column, 10 to 109.
    QTest::newRow("gap after the first bar") << 109 << 0;
    QTest::newRow("second column") << 110 << 1;
    QTest::newRow("last pixel") << 309 << 2;
    QTest::newRow("right of the plot") << 310 << -1;
}

void TestPlotGeometry::columnsUnderX()
{
    QFETCH(int, x);
    QTEST(PlotGeometry::binAt(stairs(), Plot, x), "bin");
}

void TestPlotGeometry::lengthsAlongTheAxis()
{
    const Histogram histogram = stairs();
    // Bins start at the shortest length, 1, and are 1 µs wide over 100-pixel columns, so a length
    // maps to 10 + (length - 1) * 100, and 4 lands one past the last pixel.
    QCOMPARE(PlotGeometry::xOfLength(histogram, Plot, 1), 10);
    QCOMPARE(PlotGeometry::xOfLength(histogram, Plot, 3), 210);   // the longest: its bar's left edge
    QCOMPARE(PlotGeometry::xOfLength(histogram, Plot, 4), 310);
    // With an empty histogram, any length sits at the plot's left edge.
    QCOMPARE(PlotGeometry::xOfLength(Histogram(), Plot, 4), 10);
}

void TestPlotGeometry::loadBuckets_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("bucket");
    QTest::newRow("left of the plot") << 9 << -1;
    // Ten buckets over 300 pixels make each 30 wide, so 10 to 39 is bucket 0 and 40 starts bucket
    // 1.
    QTest::newRow("first") << 10 << 0;
    QTest::newRow("end of the first") << 39 << 0;
    QTest::newRow("second") << 40 << 1;
    QTest::newRow("last") << 309 << 9;
    QTest::newRow("right of the plot") << 310 << -1;
}

void TestPlotGeometry::loadBuckets()
{
    QFETCH(int, x);
    QTEST(PlotGeometry::bucketAt(10, Plot, x), "bucket");
    // A load is the fraction of the plot's 100-pixel height, held between 0 and the full height
    // when it lies outside 0 to 1.
    QCOMPARE(PlotGeometry::loadHeight(0.5, Plot), 50);
    QCOMPARE(PlotGeometry::loadHeight(1.5, Plot), 100);
    QCOMPARE(PlotGeometry::loadHeight(-1, Plot), 0);
}

void TestPlotGeometry::timeAxisInTheRulersUnits_data()
{
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("unit");
    // End times are in microseconds, so 33298077 is about 33 s.
    QTest::newRow("a 33 s trace") << qint64(33298077) << "s";
    QTest::newRow("milliseconds") << qint64(45000) << "ms";
    QTest::newRow("microseconds") << qint64(800) << "µs";
}

// The load graph's axis reads like the chart's ruler: a few short labels in
// a unit that suits the trace, never one raw count of microseconds.
void TestPlotGeometry::timeAxisInTheRulersUnits()
{
    QFETCH(qint64, end);
    QFETCH(QString, unit);
    const QRect plot(44, 16, 600, 80);
    // Labels are 7 pixels per character here, so the test needs no font.
    const auto width = [](const QString &text) { return 7 * int(text.size()); };
    const TimeTicks::Ticks ticks = PlotGeometry::timeAxis(end, plot, width);
    QVERIFY(ticks.labelled.size() >= 3);
    const QRegularExpression label(QStringLiteral("^\\d+(\\.\\d+)? ") + unit + QLatin1Char('$'));
    int previousRight = plot.left() - 1;
    for (const TimeTicks::Tick &tick : ticks.labelled) {
        QVERIFY2(label.match(tick.label).hasMatch(), qPrintable(tick.label));
        QVERIFY(tick.position >= 0 && tick.position <= end);
        const int x = PlotGeometry::xOfTime(tick.position, end, plot);
        QVERIFY2(x > previousRight, qPrintable(tick.label));
        // This is the label's right end; the next label must start past it, so labels never
        // overlap.
        previousRight = x + width(tick.label);
    }
    // The trace's end maps one past the last pixel, 44 + 600 = 644.
    QCOMPARE(PlotGeometry::xOfTime(double(end), end, plot), plot.left() + plot.width());
    QVERIFY(PlotGeometry::timeAxis(0, plot, width).labelled.empty());
}

QTEST_MAIN(TestPlotGeometry)
#include "tst_plotgeometry.moc"
