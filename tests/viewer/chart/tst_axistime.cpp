/*
 * Tests the conversions between axis positions and node times on the linear and the logarithmic
 * axis, the node stamp at an axis time, CursorSnap's choice of the nearest event edge and its
 * snapping, and the B minus A delta of TimeCursors. In withMarker, relTime counts from the first
 * event and each logPos is the sum of the natural logarithms of the durations before it. A marker
 * adds nothing to that sum.
 */
#include "axistime.h"
#include "cursors.h"

#include <QTest>

#include <cmath>

namespace {

NodeEvent makeEvent(quint32 timestamp, quint32 relTime, quint32 duration, float logPos, bool marker = false)
{
    NodeEvent e;
    e.timestamp = timestamp;
    e.relTime = relTime;
    e.duration = duration;
    e.logPos = logPos;
    // A zero duration gets a log length of 0 instead of log(0), so zero-length events add nothing
    // to later log positions.
    e.logDuration = duration ? std::log(float(duration)) : 0.0f;
    e.isMarker = marker;
    return e;
}

// An interval of 10 us with a marker at 5 us in it, one of 90 us, and the
// last event at 100 us; logPos as the loader gives it.
std::vector<NodeEvent> withMarker()
{
    // The marker's logPos, ln 5, lies inside the first interval [0, ln 10], and the next interval
    // still starts at ln 10, as if the marker were absent.
    return {makeEvent(1000, 0, 10, 0.0f), makeEvent(1005, 5, 0, std::log(5.0f), true),
            makeEvent(1010, 10, 90, std::log(10.0f)), makeEvent(1100, 100, 0, std::log(10.0f) + std::log(90.0f))};
}

// Starts 0, 10, 30, 100 (lengths 10, 20, 70, 0).
std::vector<NodeEvent> fourEvents()
{
    return {makeEvent(0, 0, 10, 0.0f), makeEvent(10, 10, 20, 1.0f), makeEvent(30, 30, 70, 2.0f),
            makeEvent(100, 100, 0, 3.0f)};
}

}

class TestAxisTime : public QObject
{
    Q_OBJECT

private slots:
    void linearAxisIsTimePlusOffset();
    void logAxis_data();
    void logAxis();
    void stamps_data();
    void stamps();
    void nearestEdge_data();
    void nearestEdge();
    void snapping();
    void cursorDelta();
};

void TestAxisTime::linearAxisIsTimePlusOffset()
{
    const std::vector<NodeEvent> events = withMarker();
    // Linear: time is position minus offset, 150.5 - 50 = 100.5, and back again; a negative offset
    // adds, 20 + 30 = 50.
    QCOMPARE(AxisTime::nodeTimeAt(events, 150.5, 50, false), 100.5);
    QCOMPARE(AxisTime::axisPositionOf(events, 100.5, 50, false), 150.5);
    QCOMPARE(AxisTime::nodeTimeAt(events, 20, -30, false), 50.0);
}

void TestAxisTime::logAxis_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("time");
    const double ln10 = std::log(10.0);
    const double ln90 = std::log(90.0);
    QTest::newRow("start") << 0.0 << 0.0;
    QTest::newRow("before the start") << -1.0 << 0.0;
    // Within the first interval even past the marker's position: the marker
    // has no length of its own.
    QTest::newRow("first interval, before the marker") << ln10 * 0.1 << 1.0;
    QTest::newRow("first interval, past the marker") << ln10 * 0.9 << 9.0;
    // Inside an interval the position maps proportionally: ln 10 + 0.5 * ln 90 is halfway through
    // the 90 us interval that starts at 10, so 10 + 45 = 55.
    QTest::newRow("second interval") << ln10 + ln90 * 0.5 << 55.0;
    QTest::newRow("last event") << ln10 + ln90 << 100.0;
    // Positions before the start or past the last event are clamped to 0 and 100 us.
    QTest::newRow("past the last event") << ln10 + ln90 + 5 << 100.0;
}

void TestAxisTime::logAxis()
{
    QFETCH(double, position);
    QFETCH(double, time);
    const std::vector<NodeEvent> events = withMarker();
    QVERIFY(std::abs(AxisTime::nodeTimeAt(events, position, 0, true) - time) < 1e-4);
    // Only positions on the axis with a time before the last event are mapped back, since a
    // clamped position cannot be recovered from its time.
    if (position >= 0 && time < 100)
        QVERIFY(std::abs(AxisTime::axisPositionOf(events, time, 0, true) - position) < 1e-5);
}

void TestAxisTime::stamps_data()
{
    QTest::addColumn<quint32>("firstStamp");
    QTest::addColumn<double>("time");
    QTest::addColumn<quint32>("stamp");
    QTest::newRow("inside an interval") << 1000u << 7.0 << 1007u;
    QTest::newRow("at an event") << 1000u << 10.0 << 1010u;
    QTest::newRow("before the first event") << 1000u << -3.0 << 997u;
    // The node's clock wraps at 2^32 microseconds; so does its stamp.
    QTest::newRow("across the wrap") << 4294967290u << 12.0 << 6u;
}

void TestAxisTime::stamps()
{
    QFETCH(quint32, firstStamp);
    QFETCH(double, time);
    QFETCH(quint32, stamp);
    std::vector<NodeEvent> events = withMarker();
    // Stamps are rebased so that each still lies relTime after the first; the wrap row gives
    // 4294967290 + 12 = 2^32 + 6, kept as 6.
    for (NodeEvent &event : events)
        event.timestamp = firstStamp + event.relTime;
    QCOMPARE(AxisTime::stampAt(events, time), stamp);
    // Without events the result is 0.
    QCOMPARE(AxisTime::stampAt({}, time), 0u);
}

void TestAxisTime::nearestEdge_data()
{
    QTest::addColumn<bool>("logMode");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("edge");
    QTest::newRow("start of the event running") << false << 12.0 << 10.0;
    QTest::newRow("start of the next event") << false << 27.0 << 30.0;
    // 64 lies in the event from 30 to 100: 34 us from its start and 36 from its end.
    QTest::newRow("the nearer of start and end") << false << 64.0 << 30.0;
    QTest::newRow("before the trace") << false << -5.0 << 0.0;
    QTest::newRow("after the trace") << false << 500.0 << 100.0;
    // 1.4 lies nearest the second event's log start, 1.0.
    QTest::newRow("logarithmic") << true << 1.4 << 1.0;
}

void TestAxisTime::nearestEdge()
{
    QFETCH(bool, logMode);
    QFETCH(double, position);
    QFETCH(double, edge);
    const std::optional<double> found = CursorSnap::nearestEdge(fourEvents(), position, logMode);
    QVERIFY(found);
    QCOMPARE(*found, edge);
    QVERIFY(!CursorSnap::nearestEdge({}, position, logMode));
}

void TestAxisTime::snapping()
{
    // 2 us at 2 px/us are 4 pixels: near enough; at 3 px/us, 6 are not.
    QCOMPARE(CursorSnap::snapped(12, 10.0, 2), 10.0);
    QCOMPARE(CursorSnap::snapped(12, 10.0, 3), 12.0);
    // Without an edge the position stays as given, whatever the scale.
    QCOMPARE(CursorSnap::snapped(12, std::nullopt, 100), 12.0);
}

void TestAxisTime::cursorDelta()
{
    TimeCursors cursors;
    // delta is B - A and exists only once both cursors are set: 2 - 5 = -3.
    QVERIFY(!cursors.delta());
    cursors[TimeCursor::A] = 5.0;
    QVERIFY(!cursors.delta());
    cursors[TimeCursor::B] = 2.0;
    QCOMPARE(*cursors.delta(), -3.0);
    QCOMPARE(*cursors.a, 5.0);
}

QTEST_MAIN(TestAxisTime)
#include "tst_axistime.moc"
