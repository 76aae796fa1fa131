/*
 * Drives an EventChart through a ChartHarness, using traces loaded from generated node files. The
 * tests check the fit scale and layout, zoom steps and their limits, per-key settings rereads,
 * mouse selection, node dragging, tool tips, and scroll synchronisation with an event list. Each
 * test builds its own LoadedTraces and harness and adds nodes before showing the chart. Tests that
 * hit-test the canvas paint it first. State changes arrive as an EventChartState argument, which
 * is registered so that signal spies can record it.
 */
#include "chartsetup.h"
#include "eventchartcanvas.h"
#include "node.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>

// Lets a QVariant hold the enum. Together with the registration in initTestCase, this lets spies
// store the signal argument and value<>() read it back.
Q_DECLARE_METATYPE(EventChart::EventChartState)

namespace {

// Rows of the chart node: node 1, "Tasks" 2, tasks 0..3 at 3..6.
constexpr int TaskRow2 = 5;
constexpr int TaskRow3 = 6;

// Rows are 18 pixels high, so adding 9 hits a row's vertical middle: row 5 gives y 99.
int rowY(int row)
{
    return row * 18 + 9;
}

// A mouse move without buttons, as the pointer gives it while hovering.
void hover(QWidget *canvas, const QPoint &pos)
{
    // The event is built with no buttons held and sent synchronously, so the canvas handles it as
    // a hover rather than a drag before the next check runs.
    QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}

}

class TestEventChart : public QObject
{
    Q_OBJECT

private slots:
    // Must run before any spy connects to eventChartStateChanged, or the spy could not store the
    // enum argument.
    void initTestCase() { qRegisterMetaType<EventChart::EventChartState>(); }
    void relayoutFits_data();
    void relayoutFits();
    void zoom();
    void zoomOutUntilTheWholeAxisShows_data();
    void zoomOutUntilTheWholeAxisShows();
    void settingsRereadPerKey();
    void selectWithTheMouse();
    void dragNodeTimeline();
    void toolTipOverOwnTaskOnly();
    void headerColumnIgnoresHover();
    void scrollSynchronisation();
    void selectionFromOutside();
};

// The four rows cross the axis mode with where the header column sits.
void TestEventChart::relayoutFits_data()
{
    QTest::addColumn<bool>("logMode");
    QTest::addColumn<bool>("externalHeader");
    QTest::newRow("linear, internal header") << false << false;
    QTest::newRow("linear, external header") << false << true;
    QTest::newRow("logarithmic, internal header") << true << false;
    QTest::newRow("logarithmic, external header") << true << true;
}

void TestEventChart::relayoutFits()
{
    QFETCH(bool, logMode);
    QFETCH(bool, externalHeader);
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(900, 300), externalHeader);
    QSignalSpy states(&harness.chart, &EventChart::eventChartStateChanged);
    harness.chart.setLinearMode(!logMode);

    // An external header takes 200 pixels of width away from the content.
    const int hdr = externalHeader ? 200 : 0;
    if (logMode) {
        // The logarithmic fit divides the remaining width, 900 less 3 less the header, by the log
        // axis end. Switching emits SCALE_CHANGED before MODE_CHANGED.
        QCOMPARE(harness.chart.scale(), float(900 - 3 - hdr) / float(harness.root.endLogPos()));
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(0).at(0).value<EventChart::EventChartState>(), EventChart::SCALE_CHANGED);
        QCOMPARE(states.at(1).at(0).value<EventChart::EventChartState>(), EventChart::MODE_CHANGED);
    } else {
        // The linear fit takes the whole width, header or not.
        QCOMPARE(harness.chart.scale(), 900.0f / 400.0f);
        // The chart is already linear, so switching to linear emits nothing.
        QCOMPARE(states.count(), 0);
    }
    QCOMPARE(harness.chart.canvas()->pos(), QPoint(0, 0));
    // Ten rows of 18 pixels plus one pixel: 181.
    QCOMPARE(harness.chart.canvas()->height(), (8 + 2) * 18 + 1);

    // Once the content fills the widget, a layout keeps the scale.
    states.clear();
    const float scale = harness.chart.scale();
    // An explicit relayout still announces LAYOUT_CHANGED although the scale stays put.
    harness.chart.relayout();
    QCOMPARE(harness.chart.scale(), scale);
    QCOMPARE(states.at(0).at(0).value<EventChart::EventChartState>(), EventChart::LAYOUT_CHANGED);
}

void TestEventChart::zoom()
{
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300));
    EventChart &chart = harness.chart;
    // 800 pixels over the 400-long axis: 2 pixels per unit.
    QCOMPARE(chart.scale(), 2.0f);

    // The automatic fit takes the widget's whole width, so the axis's last
    // pixels lie under the frame: one zoom out brings them into view, at
    // Fit's scale. Then the whole axis shows and there is nothing to zoom
    // out of.
    QVERIFY(chart.canZoomOut());
    QVERIFY(chart.zoomOut());
    // After that step the scale sits at the lower limit, which is the fit scale.
    QCOMPARE(chart.scale(), float(chart.scaleLimits().min));
    QVERIFY(!chart.canZoomOut());
    QVERIFY(!chart.zoomOut());
    QCOMPARE(chart.scale(), float(chart.scaleLimits().min));

    // Five steps in make the content wider than the view, so the scroll bar can reach 500.
    for (int i = 0; i < 5; ++i)
        QVERIFY(chart.zoomIn());
    QVERIFY(chart.canZoomOut());
    chart.horizontalScrollBar()->setValue(500);
    QSignalSpy states(&chart, &EventChart::eventChartStateChanged);
    QVERIFY(chart.zoomIn());
    // One linear step multiplies the scale by 1.2, and the scroll value scales with it: 500 × 1.2
    // = 600, so the time at the left edge stays where it was.
    QCOMPARE(chart.horizontalScrollBar()->value(), 600);
    QCOMPARE(states.last().at(0).value<EventChart::EventChartState>(), EventChart::SCALE_CHANGED);

    const float before = chart.scale();
    QVERIFY(chart.zoomOut());
    // Zooming out divides by the same factor of 1.2.
    QCOMPARE(chart.scale(), before / 1.2f);

    // Zooming out ends where Fit does: the whole axis right of the header
    // column, so the last step may be shorter than the others.
    int zoomOuts = 0;
    while (chart.zoomOut())
        QVERIFY(++zoomOuts < 20);
    QCOMPARE(chart.scale(), float(chart.scaleLimits().min));
    QVERIFY(!chart.canZoomOut());

    chart.setLinearMode(false);
    const float logBefore = chart.scale();
    QVERIFY(chart.zoomIn());
    // In logarithmic mode one step is a factor of 1.1, and zooming does not switch the chart back
    // to linear.
    QCOMPARE(chart.scale(), logBefore * 1.1f);
    QVERIFY(!chart.isLinearMode());
}

void TestEventChart::zoomOutUntilTheWholeAxisShows_data()
{
    QTest::addColumn<bool>("externalHeader");
    QTest::addColumn<bool>("linear");
    QTest::newRow("internal header") << false << true;
    QTest::newRow("external header") << true << true;
    QTest::newRow("external header, logarithmic") << true << false;
}

// One zoom in from Fit hides the axis's end, so Zoom Out must be possible;
// it stays possible until the whole axis shows again.
void TestEventChart::zoomOutUntilTheWholeAxisShows()
{
    QFETCH(bool, externalHeader);
    QFETCH(bool, linear);
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(900, 300), externalHeader);
    EventChart &chart = harness.chart;
    chart.setLinearMode(linear);
    // The whole axis shows when the visible range starts at or before 0 and reaches the axis end.
    const auto wholeAxisShows = [&chart] {
        const AxisFrame frame = chart.axisFrame();
        return frame.visibleFrom() <= 0 && frame.visibleTo() >= frame.end;
    };

    chart.zoomToFit();
    QVERIFY(wholeAxisShows());
    QVERIFY(!chart.canZoomOut());
    QVERIFY(chart.zoomIn());
    QVERIFY(!wholeAxisShows());
    QVERIFY(chart.canZoomOut());
    int zoomOuts = 0;
    while (chart.zoomOut()) {
        QVERIFY(++zoomOuts < 20);
        // After every step, Zoom Out must be possible exactly while part of the axis is hidden.
        QCOMPARE(chart.canZoomOut(), !wholeAxisShows());
    }
    QVERIFY(wholeAxisShows());
}

void TestEventChart::settingsRereadPerKey()
{
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300));
    // The sync colour is written straight into the store without being announced. The chart must
    // not pick it up when another key is announced.
    QSettings store(QStringLiteral("Valdane"), QStringLiteral("Tessary"));
    store.setValue(QStringLiteral("settings/syncmarker_color"), 0x123456);
    QSignalSpy states(&harness.chart, &EventChart::eventChartStateChanged);

    changeSetting(harness.chart, QStringLiteral("usermarker_color"), 0x00ff00);
    QCOMPARE(harness.chart.settings().userMarkerColor, QColor(0x00, 0xff, 0x00));
    QCOMPARE(harness.chart.settings().syncMarkerColor, QColor(0xff, 0x00, 0x80));
    // Announcing one key emits exactly one state change.
    QCOMPARE(states.count(), 1);

    // An unknown key is ignored and emits no state change.
    harness.chart.on_settingsUpdatingNotify(QStringLiteral("no_such_setting"));
    QCOMPARE(states.count(), 1);
}

void TestEventChart::selectWithTheMouse()
{
    LoadedTraces traces;
    ChartHarness harness;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    harness.add(node);
    harness.show(QSize(800, 300));
    harness.paint();
    QWidget *canvas = harness.chart.canvas();
    QSignalSpy selection(&harness.chart, &EventChart::selectionWasChanged);

    // A click in task 3's row at a time of task 2's event still selects it.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(250, rowY(TaskRow3)));
    QCOMPARE(harness.root.currentNode(), node);
    QCOMPARE(harness.state(node).selFirst, 1);
    QCOMPARE(harness.state(node).selLast, 1);
    // The selection signal carries the first and last selected events.
    QCOMPARE(selection.last(), (QList<QVariant>{1, 1}));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(250, rowY(TaskRow3)));

    // Shift extends from the earlier first event.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(650, rowY(TaskRow2)));
    // x 650 is time 325. Shift keeps the first event at 1 and moves the last to event 3.
    QCOMPARE(selection.last(), (QList<QVariant>{1, 3}));
    // Moving with the button held moves the last event, either way.
    QTest::mouseMove(canvas, QPoint(50, rowY(TaskRow2)));
    // Dragging left of the first event gives last 0 and first 1: the pair is not reordered.
    QCOMPARE(harness.state(node).selLast, 0);
    QCOMPARE(selection.last(), (QList<QVariant>{1, 0}));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, rowY(TaskRow2)));

    // After the release a move only hovers.
    selection.clear();
    hover(canvas, QPoint(450, rowY(TaskRow2)));
    QCOMPARE(selection.count(), 0);

    // Other buttons and the root row do nothing.
    QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, QPoint(450, rowY(TaskRow2)));
    // Row 0 is the root row, at y 9.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(450, rowY(0)));
    QCOMPARE(selection.count(), 0);
}

void TestEventChart::dragNodeTimeline()
{
    LoadedTraces traces;
    ChartHarness harness;
    Node *a = traces.open(QStringLiteral("a.trace"), chartNode());
    Node *b = traces.open(QStringLiteral("b.trace"), nodeFile(2, ev(0, 0, 1, 0x201) + ev(1, 400, 0x108, 0x203)));
    harness.add(a);
    harness.add(b);
    harness.show(QSize(800, 400));
    QCOMPARE(harness.chart.scale(), 2.0f);
    QWidget *canvas = harness.chart.canvas();
    // childById gives back the base type, so the rows are cast to ViewNode to read their offsets.
    auto *aRow = static_cast<ViewNode *>(harness.root.childById(1));
    auto *bRow = static_cast<ViewNode *>(harness.root.childById(2));

    // 120 pixels right at 2 px/us: 60 us later.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, rowY(1)));
    QCOMPARE(canvas->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(canvas, QPoint(220, rowY(1)));
    QCOMPARE(aRow->offset, 60);
    QCOMPARE(bRow->offset, 0);
    // The chart end grows by the 60 units that node a was moved: 400 + 60.
    QCOMPARE(harness.root.endTime(), 460);
    // Further left than the other node: the smallest offset becomes 0.
    QTest::mouseMove(canvas, QPoint(-20, rowY(1)));
    QCOMPARE(aRow->offset, 0);
    QCOMPARE(bRow->offset, 60);
    // Released outside every row, the drag ends all the same.
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(-20, 390));
    // Releasing outside every row still ends the drag and restores the arrow cursor.
    QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
    hover(canvas, QPoint(300, rowY(1)));
    QCOMPARE(bRow->offset, 60);
    // Hovering a node row shows the open hand, which offers a drag, and leaves the offsets as the
    // drag set them.
    QCOMPARE(canvas->cursor().shape(), Qt::OpenHandCursor);

    // A double click on a node row restores the computed offsets.
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, rowY(1)));
    QCOMPARE(aRow->offset, 0);
    QCOMPARE(bRow->offset, 0);
}

void TestEventChart::toolTipOverOwnTaskOnly()
{
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300));
    harness.paint();
    QWidget *canvas = harness.chart.canvas();

    // A tool tip appears only over the row of the task that owns the event at that time. The same
    // time in task 3's row or in the "Tasks" row gives no text.
    QVERIFY(harness.chart.toolTipAt(QPoint(250, rowY(TaskRow2))).contains(QStringLiteral("#2<")));
    QVERIFY(harness.chart.toolTipAt(QPoint(250, rowY(TaskRow3))).isEmpty());
    QVERIFY(harness.chart.toolTipAt(QPoint(250, rowY(2))).isEmpty());

    hover(canvas, QPoint(250, rowY(TaskRow2)));
    QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
    // The tool tip is shown through the event loop, so QTRY_VERIFY keeps processing events until
    // the text appears or the wait times out.
    QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("L1_SID_SEND_TO_HUB")));
    hover(canvas, QPoint(250, rowY(1)));
    QCOMPARE(canvas->cursor().shape(), Qt::OpenHandCursor);
    QTRY_VERIFY(QToolTip::text().isEmpty());
}

void TestEventChart::headerColumnIgnoresHover()
{
    LoadedTraces traces;
    ChartHarness harness;
    harness.add(traces.open(QStringLiteral("n.trace"), chartNode()));
    harness.show(QSize(800, 300), true);
    harness.paint();
    QWidget *canvas = harness.chart.canvas();
    // A wait cursor is set first, so any change made by the hover would show. Over the header
    // column (x below 200) the cursor must stay as it was.
    canvas->setCursor(Qt::WaitCursor);
    hover(canvas, QPoint(150, rowY(1)));
    QCOMPARE(canvas->cursor().shape(), Qt::WaitCursor);
    QVERIFY(harness.chart.toolTipAt(QPoint(150, rowY(TaskRow2))).isEmpty());
    // Right of the header the content starts at its time 0.
    QVERIFY(!harness.chart.toolTipAt(QPoint(200 + 10, rowY(TaskRow2))).isEmpty());
}

void TestEventChart::scrollSynchronisation()
{
    LoadedTraces traces;
    ChartHarness harness;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    harness.add(node);
    harness.show(QSize(400, 300));
    EventChart &chart = harness.chart;
    QSignalSpy scrolled(&chart, &EventChart::eventChartScrolled);
    // Eight steps in make the content far wider than the 400-pixel view, so it can scroll.
    for (int i = 0; i < 8; ++i)
        chart.zoomIn();

    // Without a current node the chart says nothing.
    scrolled.clear();
    // With no current node, scrolling emits nothing.
    chart.horizontalScrollBar()->setValue(10);
    QCOMPARE(scrolled.count(), 0);

    harness.root.setCurrentNode(node);
    // With the left edge at time 250, the chart reports event 2.
    chart.horizontalScrollBar()->setValue(int(250 * chart.scale()));
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(scrolled.last().at(0).toInt(), 2);

    // The list shows event 3 first: the chart follows without echoing.
    harness.paint();
    scrolled.clear();
    chart.on_eventListScrolled(3);
    // Following event 3 scrolls to its time of 300 times the scale, without emitting
    // eventChartScrolled back to the list.
    QCOMPARE(chart.horizontalScrollBar()->value(), int(300.0 * double(chart.scale())));
    QCOMPARE(scrolled.count(), 0);
    chart.horizontalScrollBar()->setValue(0);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(scrolled.last().at(0).toInt(), 0);

    // With sync off, neither direction propagates: the chart stays silent and ignores the list's
    // position.
    chart.setScrollSync(false);
    scrolled.clear();
    chart.horizontalScrollBar()->setValue(int(250 * chart.scale()));
    chart.on_eventListScrolled(1);
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(chart.horizontalScrollBar()->value(), int(250 * chart.scale()));
}

void TestEventChart::selectionFromOutside()
{
    LoadedTraces traces;
    ChartHarness harness;
    Node *node = traces.open(QStringLiteral("n.trace"), chartNode());
    harness.add(node);
    // With no current node, a selection made elsewhere is ignored, and the first event stays at
    // -1.
    harness.chart.on_selectionWasChangedOutside(1, 2);
    QCOMPARE(harness.state(node).selFirst, -1);
    harness.root.setCurrentNode(node);
    harness.chart.on_selectionWasChangedOutside(1, 2);
    QCOMPARE(harness.state(node).selFirst, 1);
    QCOMPARE(harness.state(node).selLast, 2);
    // A reversed pair leaves the first selected event at 1.
    harness.chart.on_selectionWasChangedOutside(2, 1);
    QCOMPARE(harness.state(node).selFirst, 1);
}

QTEST_MAIN(TestEventChart)
#include "tst_eventchart.moc"
