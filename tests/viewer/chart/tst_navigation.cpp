/*
 * Tests the pixel geometry behind chart navigation without any widget. Navigation functions take
 * an AxisFrame (scale, scroll, header width, view width and axis end) and return a new frame for
 * zooming at a point, fitting, showing a range and panning, with scaleLimits bounding every zoom.
 * OverviewFrame maps an axis span onto a strip of pixel columns, tells which grip a pointer column
 * hits, and moves, centres or resizes the span inside the axis. The checks pin the invariants that
 * callers rely on: the position under the pointer stays put, scales stay within limits and spans
 * stay within the axis.
 */
#include "navigation.h"
#include "overviewframe.h"

#include <QTest>

namespace {

// A view 1280 pixels wide with the 200-pixel header column, over an axis
// of 12 s.
AxisFrame wideFrame(double scale = 1.0, double scroll = 0)
{
    AxisFrame frame;
    frame.scale = scale;
    frame.scroll = scroll;
    frame.hdr = 200;
    frame.width = 1280;
    frame.end = 12e6;
    return frame;
}

}

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void zoomKeepsThePositionUnderThePoint_data();
    void zoomKeepsThePositionUnderThePoint();
    void zoomStaysWithinLimits();
    void fitShowsTheWholeAxis_data();
    void fitShowsTheWholeAxis();
    void showingARange_data();
    void showingARange();
    void panAndWheel();
    void overviewFrameColumns();
    void overviewGrips_data();
    void overviewGrips();
    void overviewDrags();
};

void TestNavigation::zoomKeepsThePositionUnderThePoint_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("scroll");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("factor");
    // Each row gives a starting scale and scroll, the pointer x and a zoom factor. Factor 1.44 is
    // two 1.2 notches, and the last row tests precision far into the axis.
    QTest::newRow("in at the middle") << 1.0 << 5000.0 << 700.0 << 1.2;
    QTest::newRow("out at the left edge of the content") << 0.5 << 100.0 << 200.0 << 1 / 1.2;
    QTest::newRow("in at the right edge, zoomed out") << 1e-4 << 0.0 << 1279.0 << 1.44;
    QTest::newRow("several notches deep in") << 20.0 << 1e8 << 333.0 << 8.0;
}

void TestNavigation::zoomKeepsThePositionUnderThePoint()
{
    QFETCH(double, scale);
    QFETCH(double, scroll);
    QFETCH(double, x);
    QFETCH(double, factor);
    const AxisFrame before = wideFrame(scale, scroll);
    // Limits of 1e-6 to 1000 are wide enough that none of the rows is clamped, e.g. 20 × 8 gives
    // 160.
    const AxisFrame after = Navigation::zoomedAt(before, x, factor, {1e-6, 1000});
    QCOMPARE(after.scale, scale * factor);
    // positionAt(x) is the axis position under pixel x. Equal values before and after mean the
    // zoom is anchored at the pointer.
    QCOMPARE(after.positionAt(x), before.positionAt(x));
}

void TestNavigation::zoomStaysWithinLimits()
{
    // Fitting 12 s into 1077 pixels; a trace that long reaches the end of
    // the scroll range before a nanosecond a pixel.
    const AxisFrame frame = wideFrame(1.0, 1000);
    const Navigation::ScaleLimits limits = Navigation::scaleLimits(frame);
    // 1280 wide minus the 200-pixel header minus FitMargin leaves 1077 pixels, as the fit test
    // confirms, so FitMargin is 3 here.
    QCOMPARE(limits.min, 1077 / 12e6);
    QCOMPARE(limits.max, Navigation::MaxContentWidth / 12e6);
    AxisFrame short3ms = frame;
    short3ms.end = 3000;
    // On a 3000-unit axis the content-width cap is not reached, so MaxPixelsPerUnit bounds the
    // zoom instead: the maximum is whichever cap is lower.
    QCOMPARE(Navigation::scaleLimits(short3ms).max, Navigation::MaxPixelsPerUnit);

    // A factor of a million is clamped to the maximum scale, yet the position under x 640 still
    // does not move.
    AxisFrame deep = Navigation::zoomedAt(frame, 640, 1e6, limits);
    QCOMPARE(deep.scale, limits.max);
    QCOMPARE(deep.positionAt(640), frame.positionAt(640));
    QCOMPARE(Navigation::zoomedAt(frame, 640, 1e-6, limits).scale, limits.min);

    // A frame already zoomed out beyond the fit is not zoomed in by a zoom
    // out, nor one zoomed in beyond the deepest out by a zoom in.
    const AxisFrame wider = wideFrame(limits.min / 2);
    QCOMPARE(Navigation::zoomedAt(wider, 640, 1 / 1.2, limits).scale, wider.scale);
    const AxisFrame deeper = wideFrame(limits.max * 2);
    QCOMPARE(Navigation::zoomedAt(deeper, 640, 1.2, limits).scale, deeper.scale);

    // A default frame, with no width or axis end, yields 0 for both limits.
    const Navigation::ScaleLimits none = Navigation::scaleLimits(AxisFrame());
    QCOMPARE(none.min, 0.0);
    QCOMPARE(none.max, 0.0);
}

void TestNavigation::fitShowsTheWholeAxis_data()
{
    QTest::addColumn<int>("hdr");
    QTest::addColumn<double>("end");
    QTest::newRow("external header, 12 s") << 200 << 12e6;
    QTest::newRow("internal header, 12 s") << 0 << 12e6;
    QTest::newRow("internal header, 3 us") << 0 << 3.0;
}

void TestNavigation::fitShowsTheWholeAxis()
{
    QFETCH(int, hdr);
    QFETCH(double, end);
    // It starts from an arbitrary scale and scroll, so the fit must reset both. The axis start
    // lands on the header edge and the end lands FitMargin pixels before the right edge.
    AxisFrame frame = wideFrame(0.37, 12345);
    frame.hdr = hdr;
    frame.end = end;
    const AxisFrame fitted = Navigation::fitted(frame);
    QCOMPARE(fitted.scroll, 0.0);
    QCOMPARE(fitted.xOf(0), double(hdr));
    QCOMPARE(fitted.xOf(end), double(frame.width - Navigation::FitMargin));
}

void TestNavigation::showingARange_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("left");    // expected x of from (or of the earlier end)
    QTest::addColumn<double>("right");
    // 1080 content pixels, 54 free on either side.
    QTest::newRow("a range") << 1000.0 << 1972.0 << 254.0 << 1226.0;
    QTest::newRow("reversed") << 1972.0 << 1000.0 << 254.0 << 1226.0;
    // Narrower than the deepest zoom allows: centred at that zoom.
    QTest::newRow("beyond the deepest zoom") << 5000.0 << 5000.1 << 690.0 << 790.0;
}

void TestNavigation::showingARange()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, left);
    QFETCH(double, right);
    const AxisFrame shown = Navigation::showing(wideFrame(), from, to, {1e-6, 1000});
    QCOMPARE(shown.xOf(std::min(from, to)), left);
    QCOMPARE(shown.xOf(std::max(from, to)), right);

    // An empty range keeps the scale and centres the position.
    const AxisFrame centred = Navigation::showing(wideFrame(2.0), 300, 300, {1e-6, 1000});
    QCOMPARE(centred.scale, 2.0);
    // 740 is the middle of the content area, 200 + 540.
    QCOMPARE(centred.xOf(300), 740.0);
}

void TestNavigation::panAndWheel()
{
    // Panning shifts the scroll by a fraction of 1080, the content width at scale 1. So 0.1 adds
    // 108 to 500, and −1.0 takes off 1080, leaving −580 with no clamp.
    QCOMPARE(Navigation::panned(wideFrame(1.0, 500), 0.1).scroll, 608.0);
    QCOMPARE(Navigation::panned(wideFrame(1.0, 500), -1.0).scroll, -580.0);
    // One 120-unit wheel step zooms by 1.2, and the delta is an exponent in steps: −240 gives
    // 1.2⁻², and 60 gives 1.2^½.
    QCOMPARE(Navigation::wheelFactor(120), 1.2);
    QCOMPARE(Navigation::wheelFactor(-240), 1 / 1.44);
    QCOMPARE(Navigation::wheelFactor(60), std::sqrt(1.2));
}

void TestNavigation::overviewFrameColumns()
{
    using namespace OverviewFrame;
    // The strip starts at column 200, is 1000 columns wide and covers 10000 units. So 2500 maps to
    // 200 + 2500 × 1000 / 10000 = 450.
    const Geometry strip{200, 1000, 10000};
    QCOMPARE(strip.xOf(2500), 450.0);
    QCOMPARE(strip.positionAt(450), 2500.0);
    Columns frame = frameColumns(strip, {2500, 5000});
    QCOMPARE(frame.left, 450);
    // The right column is the one before the span's end: 5000 maps to 700, so the frame ends at
    // 699.
    QCOMPARE(frame.right, 699);
    // However deep the zoom, the frame stays visible.
    frame = frameColumns(strip, {5000, 5000.5});
    // Half a unit is 0.05 of a column, so the frame is widened to MinWidth columns around column
    // 700.
    QCOMPARE(frame.right - frame.left + 1, MinWidth);
    QVERIFY(frame.left <= 700 && frame.right >= 700);
}

void TestNavigation::overviewGrips_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("grip");
    using OverviewFrame::Grip;
    // The frame [2500, 5000] covers columns 450 to 699.
    QTest::newRow("left edge") << 2500.0 << 5000.0 << 447 << int(Grip::LeftEdge);
    QTest::newRow("right edge") << 2500.0 << 5000.0 << 703 << int(Grip::RightEdge);
    QTest::newRow("inside") << 2500.0 << 5000.0 << 600 << int(Grip::Inside);
    QTest::newRow("outside") << 2500.0 << 5000.0 << 300 << int(Grip::Outside);
    // A narrow frame (columns 698 to 702) is moved from inside and resized
    // from beside it.
    QTest::newRow("narrow, inside") << 5000.0 << 5000.5 << 700 << int(Grip::Inside);
    QTest::newRow("narrow, left") << 5000.0 << 5000.5 << 696 << int(Grip::LeftEdge);
    QTest::newRow("narrow, right") << 5000.0 << 5000.5 << 704 << int(Grip::RightEdge);
}

void TestNavigation::overviewGrips()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, x);
    QFETCH(int, grip);
    // The grip enum is compared through int, the type the data column holds.
    QCOMPARE(int(OverviewFrame::gripAt({200, 1000, 10000}, {from, to}, x)), grip);
}

void TestNavigation::overviewDrags()
{
    using namespace OverviewFrame;
    const Span span{2500, 5000};
    // Moving keeps the length of 2500. A move past either end is stopped there: +9000 stops at the
    // end 10000, and −9000 stops at 0.
    Span result = moved(span, 1000, 10000);
    QCOMPARE(result.from, 3500.0);
    QCOMPARE(result.to, 6000.0);
    result = moved(span, 9000, 10000);
    QCOMPARE(result.from, 7500.0);
    QCOMPARE(result.to, 10000.0);
    result = moved(span, -9000, 10000);
    QCOMPARE(result.from, 0.0);
    // Centring keeps the length, so 8000 − 1250 gives 6750.
    result = centredAt(span, 8000, 10000);
    QCOMPARE(result.from, 6750.0);
    QCOMPARE(result.length(), 2500.0);

    // Resizing keeps the other edge and a shortest length, inside the axis.
    result = resized(span, Grip::LeftEdge, 1000, 10, 10000);
    QCOMPARE(result.from, 1000.0);
    QCOMPARE(result.to, 5000.0);
    // Dragging the left edge past the right edge at 5000 stops 10 units short of it.
    result = resized(span, Grip::LeftEdge, 6000, 10, 10000);
    QCOMPARE(result.from, 4990.0);
    result = resized(span, Grip::LeftEdge, -50, 10, 10000);
    QCOMPARE(result.from, 0.0);
    result = resized(span, Grip::RightEdge, 12000, 10, 10000);
    QCOMPARE(result.to, 10000.0);
    QCOMPARE(result.from, 2500.0);
    // Dragging the right edge down to 100 stops at 2500 + 10.
    result = resized(span, Grip::RightEdge, 100, 10, 10000);
    QCOMPARE(result.to, 2510.0);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
