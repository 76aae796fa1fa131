/*
 * Tests ChartAxis's arithmetic from events to pixels and back. It covers the event at an axis time
 * on the linear and the log axis, the x of starts and bar ends under offset, scale and scroll, and
 * the time at a pixel. It also covers span and loss rectangles, arrow heads, content width and
 * whether the view shows the end. Where an int would overflow, the result must be INT_MAX.
 * sharedStarts has three events starting at 10, so ties are covered.
 */
#include "chartaxis.h"

#include <QTest>

#include <climits>
#include <cmath>

namespace {

NodeEvent makeEvent(quint32 relTime, quint32 duration, float logPos = 0, float logDuration = 0, qint32 task = 0)
{
    NodeEvent e;
    e.relTime = relTime;
    e.duration = duration;
    e.logPos = logPos;
    e.logDuration = logDuration;
    // The task id goes in argument4, which eventAt matches against its taskId argument.
    e.argument4 = task;
    return e;
}

// Starts 0, 10, 10, 10, 30 (three events share 10); log starts 0 .. 4.
std::vector<NodeEvent> sharedStarts()
{
    // The log starts are 0, 1, 1, 1 and 3.5; the fourth event spans 1 to 3.5 on the log axis.
    return {makeEvent(0, 10, 0.0f, 1.0f, 1), makeEvent(10, 0, 1.0f, 0.0f, 2), makeEvent(10, 0, 1.0f, 0.0f, 2),
            makeEvent(10, 20, 1.0f, 2.5f, 3), makeEvent(30, 0, 3.5f, 0.0f, 3)};
}

}

class TestChartAxis : public QObject
{
    Q_OBJECT

private slots:
    void eventIndexAt_data();
    void eventIndexAt();
    void eventAt_data();
    void eventAt();
    void eventX();
    void nodeTimeAt();
    void spanRect();
    void arrowHead();
    void contentWidth();
    void lossRect_data();
    void lossRect();
    void showsEnd();
};

void TestChartAxis::eventIndexAt_data()
{
    QTest::addColumn<bool>("logMode");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("index");

    QTest::newRow("negative time counts as 0") << false << -5.0 << 0;
    QTest::newRow("first start") << false << 0.0 << 0;
    QTest::newRow("inside the first event") << false << 9.9 << 0;
    // Several events start at 10: the last of them is the answer.
    QTest::newRow("shared start gives the last") << false << 10.0 << 3;
    QTest::newRow("before the last start") << false << 29.0 << 3;
    QTest::newRow("last start") << false << 30.0 << 4;
    // Past the last start there is no event, so the answer is -1.
    QTest::newRow("after the last start") << false << 31.0 << -1;
    // The log time is taken in whole units: 3.9 counts as 3, before the last start 3.5, so the
    // answer is index 3; 4.0 is past it.
    QTest::newRow("log: whole units") << true << 3.9 << 3;
    QTest::newRow("log: last start passed") << true << 4.0 << -1;
    QTest::newRow("log: shared start") << true << 1.0 << 3;
}

void TestChartAxis::eventIndexAt()
{
    QFETCH(bool, logMode);
    QFETCH(double, t);
    QFETCH(int, index);
    QCOMPARE(ChartAxis::eventIndexAt(sharedStarts(), t, logMode), index);
    QCOMPARE(ChartAxis::eventIndexAt({}, t, logMode), -1);
}

void TestChartAxis::eventAt_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("taskId");
    QTest::addColumn<bool>("logMode");
    QTest::addColumn<int>("index");

    // eventAt scans from first up to but not including last for an event covering t, with the
    // start included and the end excluded; taskId -1 accepts any task. At 10 the first event has
    // ended and the two events of no length cover nothing, so the one from 10 to 30 is found.
    QTest::newRow("covered") << 0 << 4 << 5.0 << -1 << false << 0;
    QTest::newRow("end is outside") << 0 << 4 << 10.0 << -1 << false << 3;
    QTest::newRow("truncated time") << 0 << 4 << 29.7 << -1 << false << 3;
    QTest::newRow("own task") << 0 << 4 << 15.0 << 3 << false << 3;
    QTest::newRow("other task") << 0 << 4 << 15.0 << 1 << false << -1;
    // With last 3, the only event covering 15, index 3, lies outside the scan.
    QTest::newRow("stop index not scanned") << 0 << 3 << 15.0 << -1 << false << -1;
    // At 30 the event from 10 has ended and the one at 30 has no length.
    QTest::newRow("nothing covers") << 0 << 5 << 30.0 << -1 << false << -1;
    QTest::newRow("log axis") << 0 << 4 << 2.0 << -1 << true << 3;
    QTest::newRow("negative first") << -1 << 4 << 5.0 << -1 << false << -1;
    QTest::newRow("empty range") << 2 << 2 << 5.0 << -1 << false << -1;
    // A range past the five events is refused, not clamped, even though event 0 covers 5.
    QTest::newRow("range beyond the events") << 0 << 6 << 5.0 << -1 << false << -1;
}

void TestChartAxis::eventAt()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(double, t);
    QFETCH(int, taskId);
    QFETCH(bool, logMode);
    QFETCH(int, index);
    QCOMPARE(ChartAxis::eventAt(sharedStarts(), first, last, t, taskId, logMode), index);
}

void TestChartAxis::eventX()
{
    const NodeEvent e = makeEvent(100, 50, 4.0f, 2.0f);
    // Linear: (100 + 20) * 2 - 30 = 210, and barRight is the last pixel before the end at 150:
    // (150 + 20) * 2 - 30 - 1 = 309. On the log axis eventX gives 18, which is (4 + 20) * 2 - 30,
    // while startX and barRight come out without the offset: 4 * 2 - 30 = -22 and (4 + 2) * 2 - 30
    // - 1 = -19.
    QCOMPARE(ChartAxis::eventX(e, 20, 2.0, 30, false), 210);
    QCOMPARE(ChartAxis::eventX(e, 20, 2.0, 30, true), 18);
    QCOMPARE(ChartAxis::startX(e.relTime, e.logPos, 20, 2.0, 30, true), -22);
    QCOMPARE(ChartAxis::startX(e.relTime, e.logPos, 20, 2.0, 30, false), 210);
    QCOMPARE(ChartAxis::barRight(e, 20, 2.0, 30, false), 309);
    QCOMPARE(ChartAxis::barRight(e, 20, 2.0, 30, true), -19);
    // Far beyond the screen an x stays far beyond it.
    QCOMPARE(ChartAxis::eventX(makeEvent(4000000000u, 0), 0, 1000.0, 0, false), INT_MAX);
}

void TestChartAxis::nodeTimeAt()
{
    // (300 + 100 - 200) / 2 - 50 = 50; the second call gives (10 - 200) / 1 = -190, so times
    // before the start are not clamped.
    QCOMPARE(ChartAxis::nodeTimeAt(300, 100, 200, 2.0, 50), 50.0);
    QCOMPARE(ChartAxis::nodeTimeAt(10, 0, 200, 1.0, 0), -190.0);
}

void TestChartAxis::spanRect()
{
    const NodeEvent a = makeEvent(10, 5);
    const NodeEvent b = makeEvent(40, 20);
    const QRect row(0, 36, 500, 90);
    // From a's start to the end of b, the one further right.
    const QRect span = ChartAxis::spanRect(a, b, 0, 2.0, 0, false, row);
    // a starts at x 20 and b ends at (40 + 20) * 2 = 120, an inclusive width of 101; the span
    // leaves the row's top 18 pixels free: y 36 + 18 = 54, height 90 - 18 = 72.
    QCOMPARE(span, QRect(20, 54, 40 + 60 + 1, 72));
    QCOMPARE(ChartAxis::spanRect(b, a, 0, 2.0, 0, false, row), span);
    QCOMPARE(ChartAxis::spanRect(a, a, 0, 2.0, 0, false, row), QRect(20, 54, 11, 72));
}

void TestChartAxis::arrowHead()
{
    // Both lines are 15 long and get no head; 16 gets one.
    QVERIFY(ChartAxis::arrowHead(QLineF(0, 0, 15, 0)).empty());
    QVERIFY(ChartAxis::arrowHead(QLineF(0, 0, 9, 12)).empty());

    // A head is two strokes 12 long from the tip, 20 degrees off the line on either side.
    const std::vector<QLineF> head = ChartAxis::arrowHead(QLineF(0, 0, 16, 0));
    QCOMPARE(head.size(), std::size_t(2));
    const double dx = 12 * std::cos(qDegreesToRadians(20.0));
    const double dy = 12 * std::sin(qDegreesToRadians(20.0));
    for (const QLineF &stroke : head) {
        QCOMPARE(stroke.p1(), QPointF(16, 0));
        QVERIFY(qAbs(stroke.length() - 12) < 1e-9);
        QVERIFY(qAbs(stroke.p2().x() - (16 - dx)) < 1e-9);
        QVERIFY(qAbs(qAbs(stroke.p2().y()) - dy) < 1e-9);
    }
    QVERIFY(head[0].p2().y() * head[1].p2().y() < 0);
}

void TestChartAxis::contentWidth()
{
    // 1000 * 0.5 = 500, plus the 200 passed and 3 more pixels, makes 703.
    QCOMPARE(ChartAxis::contentWidth(1000, 0.5f, 200), 703);
    QCOMPARE(ChartAxis::contentWidth(1000, 0.5f, 0), 503);
    QCOMPARE(ChartAxis::contentWidth(2000000000, 100.0f, 200), INT_MAX);
}

void TestChartAxis::lossRect_data()
{
    QTest::addColumn<quint32>("lostFor");
    QTest::addColumn<qint32>("offset");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<bool>("logMode");
    QTest::addColumn<QRect>("expected");

    // Events at 0, 10, 10, 10, 30 and the loss at 50 (log 5.0); scale 2;
    // rows 100 to 190: the mark leaves the node's own row (18 pixels) free.
    QTest::newRow("linear") << 15u << 0 << 0 << false << QRect(70, 118, 30, 72);
    // (35 + 5) * 2 - 20 = 60, and the width stays 30.
    QTest::newRow("offset and scroll move it whole") << 15u << 5 << 20 << false << QRect(60, 118, 30, 72);
    // 50 - 500 would lie before 0, so the mark starts at the first event.
    QTest::newRow("never before the first event") << 500u << 0 << 0 << false << QRect(0, 118, 100, 72);
    QTest::newRow("a loss of no time still shows") << 0u << 0 << 0 << false
                                                   << QRect(100 - ChartAxis::MinLossWidth, 118, ChartAxis::MinLossWidth, 72);
    // Log axis: from the first event at or after the first lost one (the
    // one at 30, log 3.5).
    QTest::newRow("log, from the next event") << 25u << 0 << 0 << true << QRect(7, 118, 3, 72);
    // 40 lost reaches back to 10, where event 1 starts at log 1, so x runs from 2 to 10.
    QTest::newRow("log, lost since the shared start") << 40u << 0 << 0 << true << QRect(2, 118, 8, 72);
}

// The loss mark spans the node's rows from the first lost event's time to
// the loss event.
void TestChartAxis::lossRect()
{
    QFETCH(quint32, lostFor);
    QFETCH(qint32, offset);
    QFETCH(int, scroll);
    QFETCH(bool, logMode);
    QFETCH(QRect, expected);

    std::vector<NodeEvent> events = sharedStarts();
    NodeEvent loss = makeEvent(50, 0, 5.0f);
    loss.type = 7;
    // argument2 carries the lost time of the loss event.
    loss.argument2 = qint32(lostFor);
    events.push_back(loss);
    // Index 5 is the loss event appended last.
    QCOMPARE(ChartAxis::lossRect(events, 5, offset, 2.0, scroll, logMode, QRect(0, 100, 400, 90)), expected);
}

void TestChartAxis::showsEnd()
{
    QVERIFY(ChartAxis::showsEnd(1000, 1000));
    // Within EndSlack of the end still counts as showing it; one pixel less does not; 0 of 0
    // counts as well.
    QVERIFY(ChartAxis::showsEnd(1000 - ChartAxis::EndSlack, 1000));
    QVERIFY(!ChartAxis::showsEnd(1000 - ChartAxis::EndSlack - 1, 1000));
    QVERIFY(ChartAxis::showsEnd(0, 0));
}

QTEST_MAIN(TestChartAxis)
#include "tst_chartaxis.moc"
