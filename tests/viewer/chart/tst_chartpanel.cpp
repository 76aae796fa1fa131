/*
 * Drives a ChartPanel, a chart with its time ruler and overview strip, through synthetic wheel,
 * mouse and key events. It checks the chart's axis frame, scroll bars, time cursors, ruler readout
 * and overview geometry. Each test writes a trace through LoadedTraces, adds the node to a
 * PanelHarness and shows the panel offscreen before acting on it. longNode gives a 40 ms trace
 * that needs scrolling; chartNode gives the short trace that fits 800 pixels at 2 px/us. For a
 * drag, press, dragTo and release send their events straight to the widget in that order.
 */
#include "chartpanel.h"
#include "chartsetup.h"
#include "eventchartcanvas.h"
#include "node.h"
#include "overviewstrip.h"
#include "timeruler.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// A chart inside its panel (the panel owns it), over its own rows and
// states, shown offscreen.
struct PanelHarness
{
    ViewRoot root;
    NodeViewStates states;
    EventChart *chart = new EventChart(&root, &states, QStringLiteral("P"));
    // Declared last, the panel is destroyed first, and with it the chart it owns, while root and
    // states, whose addresses the chart was given, still exist.
    ChartPanel panel{chart};

    void add(Node *node)
    {
        NodeViewState state;
        state.node = node;
        states.insert(node->fileName(), state);
        root.addNode(node);
        // Unlike ChartHarness::add, this also makes the node the root's current node.
        root.setCurrentNode(node);
    }

    void show(const QSize &size, bool externalHeader = false)
    {
        panel.resize(size);
        chart->setExternalHeader(externalHeader);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // relayout runs once the window is exposed, so the layout uses the viewport's real size.
        chart->relayout();
    }
};

void wheel(QWidget *target, const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers)
{
    // The delta goes into angleDelta, 120 per notch, with no pixel delta.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void press(QWidget *target, const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

void dragTo(QWidget *target, const QPoint &pos)
{
    // A move with the left button held, as a drag needs.
    QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

void release(QWidget *target, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, pos, target->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Ruler x of a viewport x of the chart.
int rulerX(const PanelHarness &harness, int viewportX)
{
    // Both points are mapped into the panel, and the ruler's left edge is subtracted.
    return harness.chart->viewport()->mapTo(&harness.panel, QPoint(viewportX, 0)).x()
        - harness.panel.ruler()->mapTo(&harness.panel, QPoint()).x();
}

// A node of 40 ms: task 2 and task 3 take turns every 100 us.
QByteArray longNode()
{
    QByteArray lines;
    // 400 switches, from 0 to 39900 us, alternating between the two tasks every 100 us.
    for (quint32 t = 0; t < 40000; t += 100)
        lines += ev(0, t, 1, (t / 100) % 2 ? 0x103 : 0x102);
    return nodeFile(1, lines);
}

}

class TestChartPanel : public QObject
{
    Q_OBJECT

private slots:
    void wheelZoomsAtTheMouse();
    void shiftWheelScrollsSideways();
    void keysNavigate();
    void zoomToFitShowsEverything_data();
    void zoomToFitShowsEverything();
    void zoomToSelection();
    void rulerSetsCursorsThatSnap();
    void rulerReadsTheTimeUnderTheMouse();
    void rulerIsLabelledAtEveryZoom();
    void overviewMovesAndZooms();
    void selectedRangeShowsItsLength();
};

void TestChartPanel::wheelZoomsAtTheMouse()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), longNode()));
    harness.show(QSize(900, 400), true);
    EventChart &chart = *harness.chart;
    chart.zoomToFit();

    // Several notches in and one out at x 600: the time there stays (up to
    // the pixel the scroll value is rounded to).
    const double before = chart.axisFrame().positionAt(600);
    const double scale = chart.axisFrame().scale;
    // Three notches with Ctrl zoom in by 1.2 each, so the scale grows by 1.2^3 = 1.728.
    wheel(chart.viewport(), QPoint(600, 50), 3 * 120, Qt::ControlModifier);
    QVERIFY(std::abs(chart.axisFrame().scale - scale * 1.2 * 1.2 * 1.2) < scale * 1e-6);
    // 1 / scale us is the time of one pixel, the step the rounded scroll value allows.
    QVERIFY(std::abs(chart.axisFrame().positionAt(600) - before) <= 1 / chart.axisFrame().scale);
    wheel(chart.viewport(), QPoint(600, 50), -120, Qt::ControlModifier);
    QVERIFY(std::abs(chart.axisFrame().positionAt(600) - before) <= 1 / chart.axisFrame().scale);

    // Zooming out ends with the whole trace in view.
    for (int i = 0; i < 10; ++i)
        wheel(chart.viewport(), QPoint(600, 50), -120, Qt::ControlModifier);
    // Ten notches out are more than the three in, so the zoom ends at a view scrolled to 0 with
    // the axis end inside it.
    QCOMPARE(chart.horizontalScrollBar()->value(), 0);
    QVERIFY(chart.axisFrame().xOf(chart.axisFrame().end) <= chart.viewport()->width());
}

void TestChartPanel::shiftWheelScrollsSideways()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), longNode()));
    harness.show(QSize(900, 200));
    EventChart &chart = *harness.chart;
    // At 200 pixels high the rows scroll, so the unchanged vertical value checked below is
    // meaningful.
    QVERIFY(chart.verticalScrollBar()->maximum() > 0);
    const int contentWidth = chart.axisFrame().contentWidth();

    // Towards oneself goes on in time, a tenth of the view per notch.
    wheel(chart.viewport(), QPoint(400, 50), -2 * 120, Qt::ShiftModifier);
    // Two notches towards the user give 2 * 0.1 of the content width, rounded.
    QCOMPARE(chart.horizontalScrollBar()->value(), int(std::round(0.2 * contentWidth)));
    QCOMPARE(chart.verticalScrollBar()->value(), 0);

    // Without a modifier the wheel scrolls the rows.
    wheel(chart.viewport(), QPoint(400, 50), -120, Qt::NoModifier);
    QVERIFY(chart.verticalScrollBar()->value() > 0);
    QCOMPARE(chart.horizontalScrollBar()->value(), int(std::round(0.2 * contentWidth)));
}

void TestChartPanel::keysNavigate()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), longNode()));
    harness.show(QSize(900, 400));
    EventChart &chart = *harness.chart;
    // The mouse far from the chart: W and S zoom at the middle of the view.
    QCursor::setPos(harness.panel.mapToGlobal(QPoint(-500, -500)));
    QScrollBar *scroll = chart.horizontalScrollBar();
    // One D or arrow press moves a tenth of the content width.
    const int step = int(std::round(chart.axisFrame().contentWidth() * 0.1));

    scroll->setValue(1000);
    QTest::keyClick(&chart, Qt::Key_D);
    QCOMPARE(scroll->value(), 1000 + step);
    QTest::keyClick(&chart, Qt::Key_Left);
    QCOMPARE(scroll->value(), 1000);
    QTest::keyClick(&chart, Qt::Key_PageDown);
    // PageDown moves by a whole content width.
    QCOMPARE(scroll->value(), 1000 + chart.axisFrame().contentWidth());
    QTest::keyClick(&chart, Qt::Key_End);
    // End and Home go to the scroll bar's limits.
    QCOMPARE(scroll->value(), scroll->maximum());
    QTest::keyClick(&chart, Qt::Key_Home);
    QCOMPARE(scroll->value(), 0);

    scroll->setValue(5000);
    // The content's centre in viewport x: the header plus half the content width.
    const int middle = chart.axisFrame().hdr + chart.axisFrame().contentWidth() / 2;
    const double atMiddle = chart.axisFrame().positionAt(middle);
    const double scale = chart.axisFrame().scale;
    QTest::keyClick(&chart, Qt::Key_W);
    // The stored scale equals scale * 1.2 rounded to float precision, which the comparison
    // reproduces.
    QCOMPARE(chart.axisFrame().scale, double(float(scale * 1.2)));
    QVERIFY(std::abs(chart.axisFrame().positionAt(middle) - atMiddle) <= 1 / chart.axisFrame().scale);
    QTest::keyClick(&chart, Qt::Key_S);
    // S divides by the same factor and returns to the old scale, within rounding.
    QVERIFY(std::abs(chart.axisFrame().scale - scale) < scale * 1e-6);
}

void TestChartPanel::zoomToFitShowsEverything_data()
{
    QTest::addColumn<bool>("externalHeader");
    QTest::addColumn<int>("height");
    QTest::newRow("external header") << true << 400;
    QTest::newRow("internal header") << false << 400;
    // The vertical scroll bar takes width from the view.
    QTest::newRow("internal header, scrolling rows") << false << 150;
    QTest::newRow("external header, scrolling rows") << true << 150;
}

void TestChartPanel::zoomToFitShowsEverything()
{
    QFETCH(bool, externalHeader);
    QFETCH(int, height);
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), longNode()));
    harness.show(QSize(900, height), externalHeader);
    EventChart &chart = *harness.chart;
    // Zoomed in 30 times at x 500 and scrolled to 3000, so the fit has to undo both.
    chart.zoomAt(500, 30);
    chart.horizontalScrollBar()->setValue(3000);

    chart.zoomToFit();
    const AxisFrame frame = chart.axisFrame();
    QCOMPARE(chart.horizontalScrollBar()->value(), 0);
    // Time 0 sits at the content's left edge, hdr, and the axis end lies at most 2 * FitMargin
    // pixels short of the right edge.
    QCOMPARE(frame.xOf(0), double(frame.hdr));
    const double end = frame.xOf(frame.end);
    QVERIFY2(end <= frame.width && end >= frame.width - 2 * Navigation::FitMargin, qPrintable(QString::number(end)));
    // The fit is the widest view, so there is no further zoom out.
    QVERIFY(!chart.canZoomOut());
    // A layout keeps the fit.
    chart.relayout();
    QCOMPARE(chart.axisFrame().scale, frame.scale);
}

void TestChartPanel::zoomToSelection()
{
    LoadedTraces traces;
    PanelHarness harness;
    Node *node = traces.open(QStringLiteral("n.trace"), longNode());
    harness.add(node);
    harness.show(QSize(900, 400));
    EventChart &chart = *harness.chart;
    // With no events selected and no cursors set there is nothing to zoom to.
    QVERIFY(!chart.zoomToSelection());

    // Events 100 to 109 run from 10000 to 11000 us.
    harness.states[node->fileName()].selFirst = 109;
    harness.states[node->fileName()].selLast = 100;
    QVERIFY(chart.zoomToSelection());
    AxisFrame frame = chart.axisFrame();
    // The range fills the content width, with 5 % of it left on each side, to within a pixel.
    QVERIFY(std::abs(frame.xOf(10000) - (frame.hdr + 0.05 * frame.contentWidth())) <= 1);
    QVERIFY(std::abs(frame.xOf(11000) - (frame.width - 0.05 * frame.contentWidth())) <= 1);

    // Without selected events the cursors' span is shown.
    harness.states[node->fileName()].selFirst = -1;
    chart.setTimeCursor(TimeCursor::A, 30000);
    // A after B, reversed like the selection above.
    chart.setTimeCursor(TimeCursor::B, 20000);
    QVERIFY(chart.zoomToSelection());
    frame = chart.axisFrame();
    QVERIFY(std::abs(frame.xOf(20000) - (frame.hdr + 0.05 * frame.contentWidth())) <= 1);
    QVERIFY(std::abs(frame.xOf(30000) - (frame.width - 0.05 * frame.contentWidth())) <= 1);
}

void TestChartPanel::rulerSetsCursorsThatSnap()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 400));
    EventChart &chart = *harness.chart;
    TimeRuler *ruler = harness.panel.ruler();
    const double scale = chart.axisFrame().scale;
    QCOMPARE(scale, 2.0);
    const int y = ruler->height() - 3;

    // 3 pixels right of the event at 100 us: A lands on it.
    press(ruler, QPoint(rulerX(harness, 203), y));
    // x 203 is 101.5 us, snapped down to 100.
    QCOMPARE(chart.timeCursors().a, std::optional<double>(100));
    // Shift: cursor B, on the start of the event at 300 us.
    press(ruler, QPoint(rulerX(harness, 596), y), Qt::ShiftModifier);
    // x 596 is 298 us, 4 pixels short of 300; A keeps its place.
    QCOMPARE(chart.timeCursors().b, std::optional<double>(300));
    QCOMPARE(chart.timeCursors().a, std::optional<double>(100));
    QVERIFY2(ruler->readout().contains(QStringLiteral("B − A 200 µs")), qPrintable(ruler->readout()));

    // Too far from any edge, or with Alt held: where the mouse is.
    press(ruler, QPoint(rulerX(harness, 500), y));
    // x 500 is 250 us, 100 pixels from the edges at 200 and 300, so there is no snap.
    QCOMPARE(chart.timeCursors().a, std::optional<double>(250));
    press(ruler, QPoint(rulerX(harness, 598), y), Qt::ShiftModifier | Qt::AltModifier);
    // x 598 is 299 us, taken as it is under Alt; B - A is 299 - 250 = 49.
    QCOMPARE(chart.timeCursors().b, std::optional<double>(299));
    QVERIFY2(ruler->readout().contains(QStringLiteral("B − A 49 µs")), qPrintable(ruler->readout()));

    // Both drawn over every row of the chart.
    const QImage image = chart.viewport()->grab().toImage();
    for (int y2 : {20, 100, 150})
        QCOMPARE(image.pixelColor(500, y2), cursorColour(TimeCursor::A));
    chart.clearTimeCursors();
    QVERIFY(!chart.timeCursors().a && !chart.timeCursors().b);
}

void TestChartPanel::rulerReadsTheTimeUnderTheMouse()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 400));
    TimeRuler *ruler = harness.panel.ruler();
    // No readout before the mouse has been over the chart.
    QVERIFY(ruler->readout().isEmpty());

    // Over the chart at 150 us, with the node's own stamp.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 60), harness.chart->canvas()->mapToGlobal(QPoint(300, 60)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(harness.chart->canvas(), &move);
    // x 300 at 2 px/us is 150 us; the bracket names node 1 as nodeFile builds it, with its stamp
    // at that time.
    QCOMPARE(ruler->readout(), QStringLiteral("150.0 µs ([1] Station1: Ts 150 µs)"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(harness.chart->canvas(), &leave);
    // Leaving the canvas clears the readout.
    QVERIFY(ruler->readout().isEmpty());
}

// From the whole trace to the deepest zoom, the ruler shows labelled ticks.
void TestChartPanel::rulerIsLabelledAtEveryZoom()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), longNode()));
    harness.show(QSize(900, 400), true);
    EventChart &chart = *harness.chart;
    TimeRuler *ruler = harness.panel.ruler();
    chart.zoomToFit();
    const QFontMetrics metrics = ruler->fontMetrics();
    // The label band runs from one font height above the ruler's bottom down to 8 pixels above it.
    const int labelTop = ruler->height() - 1 - metrics.height();
    // Up to 40 zooms by 1.7 at x 700, stopping once the maximum scale is reached.
    for (int zoom = 0; zoom < 40 && chart.axisFrame().scale < chart.scaleLimits().max; ++zoom) {
        const QImage image = ruler->grab().toImage();
        int textPixels = 0;
        for (int y = labelTop; y < ruler->height() - 8; ++y) {
            // Only columns right of the header, where the content starts, are counted.
            for (int x = rulerX(harness, chart.axisFrame().hdr); x < image.width(); ++x)
                textPixels += qGray(image.pixel(x, y)) < 128;
        }
        // More than 20 dark pixels count as a drawn label.
        QVERIFY2(textPixels > 20, qPrintable(QStringLiteral("scale %1").arg(chart.axisFrame().scale)));
        chart.zoomAt(700, 1.7);
    }
}

void TestChartPanel::overviewMovesAndZooms()
{
    LoadedTraces traces;
    PanelHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), longNode()));
    harness.show(QSize(1000, 400), true);
    EventChart &chart = *harness.chart;
    OverviewStrip *overview = harness.panel.overview();
    chart.zoomToFit();
    // After the fit, ten times closer at the content's left edge, so the frame covers only part of
    // the strip.
    chart.zoomAt(chart.axisFrame().hdr, 10);
    const OverviewFrame::Geometry strip = overview->stripGeometry();
    // The last event starts at 39900 us.
    QCOMPARE(strip.end, 39900.0);
    const int y = overview->height() / 2;

    // A click beside the frame centres the view there, at the same scale.
    const double scale = chart.axisFrame().scale;
    // The click at 30000 us lies outside the frame, which covers the start.
    press(overview, QPoint(int(strip.xOf(30000)), y));
    release(overview, QPoint(int(strip.xOf(30000)), y));
    OverviewFrame::Span span = overview->visibleSpan();
    // The view's centre lands within 100 us of the click.
    QVERIFY(std::abs((span.from + span.to) / 2 - 30000) < 100);
    QCOMPARE(chart.axisFrame().scale, scale);

    // Dragging the frame moves the view by as much.
    const int inside = int(strip.xOf((span.from + span.to) / 2));
    press(overview, QPoint(inside, y));
    dragTo(overview, QPoint(inside - 100, y));
    release(overview, QPoint(inside - 100, y));
    const OverviewFrame::Span moved = overview->visibleSpan();
    // strip.positionAt(strip.left + 100) is the time 100 strip pixels from its left edge, which
    // the check takes as the length of the 100-pixel drag.
    QVERIFY(std::abs((span.from - moved.from) - strip.positionAt(strip.left + 100)) < 100);
    QCOMPARE(chart.axisFrame().scale, scale);

    // Dragging the right edge out zooms out; the left edge stays.
    const OverviewFrame::Columns frame = OverviewFrame::frameColumns(strip, moved);
    // A press on the frame's right column grabs that edge.
    press(overview, QPoint(frame.right, y));
    dragTo(overview, QPoint(frame.right + 200, y));
    release(overview, QPoint(frame.right + 200, y));
    const OverviewFrame::Span zoomed = overview->visibleSpan();
    QVERIFY(chart.axisFrame().scale < scale);
    QVERIFY(std::abs(zoomed.from - moved.from) < 100);
    // The new right end is the time under the release point.
    QVERIFY(std::abs(zoomed.to - strip.positionAt(frame.right + 200)) < 100);

    // Each node's load: this one never idles.
    const std::vector<double> loads = overview->laneLoads(*harness.root.nodeOrder().front(), strip.width);
    // One load value per strip pixel.
    QCOMPARE(int(loads.size()), strip.width);
    // Tasks run back to back, so the middle pixel is fully loaded.
    QCOMPARE(loads[std::size_t(strip.width / 2)], 1.0);
}

void TestChartPanel::selectedRangeShowsItsLength()
{
    LoadedTraces traces;
    PanelHarness harness;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    harness.add(node);
    harness.show(QSize(800, 400));
    // Events 1 to 2 run from 100 to 300 us (x 200 to 600): their length
    // stands on a light label in the node's "Tasks" row, which is grey and,
    // selected, shaded blue.
    const auto lightPixels = [&harness] {
        const QImage image = harness.chart->viewport()->grab().toImage();
        int light = 0;
        for (int x = 200; x < 600; ++x)
            light += qGray(image.pixel(x, 2 * 18 + 9)) > 220;
        return light;
    };
    QCOMPARE(lightPixels(), 0);
    // Selecting events 1 and 2 from outside brings up the label over x 200 to 600.
    harness.chart->on_selectionWasChangedOutside(1, 2);
    QVERIFY(lightPixels() > 20);
    // One selected event has no range to measure.
    harness.chart->on_selectionWasChangedOutside(2, 2);
    QCOMPARE(lightPixels(), 0);
}

QTEST_MAIN(TestChartPanel)
#include "tst_chartpanel.moc"
