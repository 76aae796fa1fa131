/*
 * Tests finding events in a node. EventQuery::parse turns typed text into terms or an error
 * message, EventMatcher applies the terms to a Node, and findEvent walks the rows of an EventRows
 * list forwards or backwards, wrapping at the ends. EventRows maps rows to event indices under an
 * EventFilter, parseTraceTime reads a typed time with its unit, and eventAtTime picks the event in
 * effect at a time. One Node, loaded in initTestCase from eight fixture events, serves every slot.
 * Expected values are rows of the list, which equal event indices when nothing is hidden.
 */
#include "eventlocate.h"
#include "eventquery.h"
#include "eventrows.h"
#include "node.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TraceFiles::eventLine;

namespace {

// Type and service codes as the fixture writes them; type:16 finds the two marker lines.
constexpr quint32 Switch = 0, Request = 1, Marker = 16;
constexpr quint32 StartTask = 0x0, SendToHub = 0x8;

// Node 1 with tasks 1 "Idle Task", 2 "Worker", 3 "Logger" and hub 3 "Sema2".
QByteArray fixtureEvents()
{
    // The counters run from 100 to 400, and the times in eventAtATime_data are these values less
    // the first. A marker's first value holds the marker number in its low 16 bits and the task
    // above them, as in 7 | (2 << 16) for marker 7 by Worker.
    return eventLine(Switch, 100, 1, 0x102)                  // 0 Worker runs
           + eventLine(Request, 150, SendToHub, 0x103)       // 1 Worker sends to Sema2
           + eventLine(Marker, 160, 7 | (2 << 16), 1234)     // 2 marker 7 = 1234 by Worker
           + eventLine(Switch, 200, 1, 0x103)                // 3 Logger runs
           + eventLine(Request, 250, StartTask, 0x102)       // 4 Logger starts Worker
           + eventLine(Switch, 300, 1, 0x101)                // 5 Idle runs
           + eventLine(Marker, 310, 8 | (1 << 16), 99)       // 6 marker 8 = 99 by Idle
           + eventLine(Switch, 400, 1, 0x102);               // 7 Worker runs
}

}

class TestEventQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachKindOfQuery_data();
    void eachKindOfQuery();
    void refusedQueries_data();
    void refusedQueries();
    void wrapsAroundBothWays();
    void rowsOfAFilteredList();
    void findsWithinTheFilteredList();
    void timesTyped_data();
    void timesTyped();
    void eventAtATime_data();
    void eventAtATime();

private:
    QList<int> allFound(const QString &query, const EventRows &rows) const;

    QTemporaryDir m_dir;
    Workspace m_workspace;
    // Built once in initTestCase and shared by every slot. m_dir keeps the trace file for as long
    // as the test object lives.
    std::unique_ptr<Node> m_node;
};

void TestEventQuery::initTestCase()
{
    const QString path = TraceFiles::write(m_dir, QStringLiteral("n.trace"), TraceFiles::document(fixtureEvents()));
    m_node = std::make_unique<Node>(path, nullptr, Workspace::FROM_TRACER, m_workspace.loadContext());
    // All eight lines must load, or every expected row below would point at a different event.
    QCOMPARE(m_node->events().size(), std::size_t(8));
}

// Every row the query finds, in order, by Next from the top until it wraps.
QList<int> TestEventQuery::allFound(const QString &text, const EventRows &rows) const
{
    const EventQuery query = EventQuery::parse(text);
    // A refused query gives {-2}, which no expected list holds, so the row fails visibly.
    if (!query.isValid())
        return {-2};
    const EventMatcher matcher(*m_node, query);
    QList<int> found;
    // Row -1 lies before the first row, so the first Next finds the first match.
    FindResult result = findEvent(*m_node, rows, matcher, -1, FindDirection::Next);
    // The walk stops when nothing matches, when it wraps back to the start, or after more finds
    // than rows. For example, task:worker finds 0, 1, 2 and 7, and Next from 7 wraps to 0 and ends
    // the list.
    while (result.row >= 0 && !result.wrapped && found.size() <= rows.count()) {
        found.append(result.row);
        result = findEvent(*m_node, rows, matcher, result.row, FindDirection::Next);
    }
    return found;
}

void TestEventQuery::eachKindOfQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("found");

    // A bare word matches part of a task, service, hub or type name in any case: "logger" finds
    // Logger, and "sema" finds Sema2.
    QTest::newRow("word: task name") << "logger" << QList<int>{3, 4};
    QTest::newRow("word: service name") << "SEND_TO" << QList<int>{1};
    QTest::newRow("word: hub name") << "sema" << QList<int>{1};
    QTest::newRow("word: event type name") << "USER_MARKER" << QList<int>{2, 6};
    // task: follows the task an event is by. Row 4, where Logger starts Worker, belongs to Logger,
    // not to Worker.
    QTest::newRow("task by name") << "task:worker" << QList<int>{0, 1, 2, 7};
    // A number after task: is an id: task 1 is Idle Task, which runs at row 5 and sets a marker at
    // row 6.
    QTest::newRow("task by id") << "task:1" << QList<int>{5, 6};
    QTest::newRow("task name in quotes") << "task:\"Idle Task\"" << QList<int>{5, 6};
    QTest::newRow("hub by name") << "hub:Sema2" << QList<int>{1};
    QTest::newRow("hub by id") << "hub:3" << QList<int>{1};
    QTest::newRow("service by name") << "service:start" << QList<int>{4};
    QTest::newRow("service by id") << "service:8" << QList<int>{1};
    QTest::newRow("type by name") << "type:switch" << QList<int>{0, 3, 5, 7};
    QTest::newRow("type by code") << "type:16" << QList<int>{2, 6};
    QTest::newRow("marker value") << "marker:1234" << QList<int>{2};
    // 0x63 is 99, marker 8's value.
    QTest::newRow("marker value in hex") << "marker:0x63" << QList<int>{6};
    QTest::newRow("either argument") << "arg:7" << QList<int>{2};
    QTest::newRow("argument 2") << "arg2:1234" << QList<int>{2};
    // Every term must match, and a leading minus turns a term into one that must not match.
    QTest::newRow("terms all match") << "task:worker type:switch" << QList<int>{0, 7};
    QTest::newRow("negated term") << "task:worker -type:switch" << QList<int>{1, 2};
    QTest::newRow("nothing found") << "task:nobody" << QList<int>{};
    QTest::newRow("marker of no such value") << "marker:5" << QList<int>{};
}

void TestEventQuery::eachKindOfQuery()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, found);
    QCOMPARE(allFound(query, EventRows(*m_node, {})), found);
}

void TestEventQuery::refusedQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("error");

    // A blank query is refused with an empty message.
    QTest::newRow("empty") << "   " << "";
    QTest::newRow("nothing after the field") << "task:" << "Nothing follows \"task:\".";
    QTest::newRow("unknown field") << "colour:red"
                                   << "Unknown field \"colour:\"; use task, hub, service, type, marker, arg, arg1 or arg2.";
    QTest::newRow("marker value not a number") << "marker:abc" << "\"abc\" after \"marker:\" is not a number.";
    QTest::newRow("open quote") << "task:\"Idle" << "A double quote is not closed.";
}

void TestEventQuery::refusedQueries()
{
    QFETCH(QString, query);
    QFETCH(QString, error);
    const EventQuery parsed = EventQuery::parse(query);
    QVERIFY(!parsed.isValid());
    QCOMPARE(parsed.error, error);
}

void TestEventQuery::wrapsAroundBothWays()
{
    const EventRows rows(*m_node, {});
    const EventMatcher worker(*m_node, EventQuery::parse(QStringLiteral("task:worker")));

    const FindResult afterLast = findEvent(*m_node, rows, worker, 7, FindDirection::Next);
    QCOMPARE(afterLast.row, 0);
    QVERIFY(afterLast.wrapped);
    // Previous from the first match wraps to the last.
    const FindResult beforeFirst = findEvent(*m_node, rows, worker, 0, FindDirection::Previous);
    QCOMPARE(beforeFirst.row, 7);
    QVERIFY(beforeFirst.wrapped);
    // Going back from 7, the match before it is 2, with no wrap.
    const FindResult back = findEvent(*m_node, rows, worker, 7, FindDirection::Previous);
    QCOMPARE(back.row, 2);
    QVERIFY(!back.wrapped);
    // The only match, searched from itself, is found again after a full turn.
    const EventMatcher logger(*m_node, EventQuery::parse(QStringLiteral("service:start")));
    const FindResult self = findEvent(*m_node, rows, logger, 4, FindDirection::Next);
    QCOMPARE(self.row, 4);
    QVERIFY(self.wrapped);
    // From no row, the last match going backwards, not a wrap.
    const FindResult fromNothing = findEvent(*m_node, rows, worker, -1, FindDirection::Previous);
    QCOMPARE(fromNothing.row, 7);
    QVERIFY(!fromNothing.wrapped);
}

void TestEventQuery::rowsOfAFilteredList()
{
    const EventRows all(*m_node, {});
    // With an empty filter every event has a row, and row numbers equal event indices.
    QVERIFY(all.showsEveryEvent());
    QCOMPARE(all.count(), 8);
    QCOMPARE(all.rowOf(5), 5);

    EventFilter filter;
    // Hiding Worker's events and every marker leaves events 3, 4 and 5.
    filter.hiddenTasks = {2};
    filter.hiddenTypes = {qint32(Marker)};
    const EventRows rows(*m_node, filter);
    QCOMPARE(rows.count(), 3);
    QCOMPARE((QList<int>{rows.eventAt(0), rows.eventAt(1), rows.eventAt(2)}), (QList<int>{3, 4, 5}));
    QCOMPARE(rows.rowOf(4), 1);
    // A hidden event has no row.
    QCOMPARE(rows.rowOf(6), -1);
    // rowAtOrAfter gives the row of the first shown event at or after the index. Event 0 is
    // hidden, so the answer is event 3's row, 0. Past the last shown event it gives 3, the count
    // of rows.
    QCOMPARE(rows.rowAtOrAfter(0), 0);
    QCOMPARE(rows.rowAtOrAfter(6), 3);
}

// Find goes through the rows the list shows; what it returns is a row.
void TestEventQuery::findsWithinTheFilteredList()
{
    EventFilter filter;
    filter.hiddenTasks = {2};
    const EventRows rows(*m_node, filter);
    // With Worker hidden, the rows hold events 3, 4, 5 and 6, so the switches at events 3 and 5
    // are rows 0 and 2.
    QCOMPARE(allFound(QStringLiteral("type:switch"), rows), (QList<int>{0, 2}));
    QCOMPARE(rows.eventAt(2), 5);
    // Every Worker event is hidden, so nothing is found.
    QCOMPARE(allFound(QStringLiteral("task:worker"), rows), QList<int>{});
}

void TestEventQuery::timesTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("microseconds");   // -1: refused
    QTest::addColumn<QString>("error");

    // A number with no unit counts as microseconds.
    QTest::newRow("no unit") << "1500" << qint64(1500) << "";
    QTest::newRow("us") << "1500 us" << qint64(1500) << "";
    QTest::newRow("micro sign") << QString::fromUtf8("3 \xc2\xb5s") << qint64(3) << "";
    QTest::newRow("ms with fraction") << "2.5 ms" << qint64(2500) << "";
    QTest::newRow("s without blank") << "1.2s" << qint64(1200000) << "";
    // 800 ns is 0.8 µs, which rounds to 1.
    QTest::newRow("ns rounds") << "800ns" << qint64(1) << "";
    QTest::newRow("upper case") << " 7 MS " << qint64(7000) << "";
    QTest::newRow("no number") << "soon" << qint64(-1)
                               << "\"soon\" is not a time; write a number and a unit, as in 2.5 ms.";
    QTest::newRow("unknown unit") << "5 min" << qint64(-1) << "Unknown unit \"min\"; use ns, us, ms or s.";
    // A negative time is refused as not being a time at all.
    QTest::newRow("negative") << "-5" << qint64(-1) << "\"-5\" is not a time; write a number and a unit, as in 2.5 ms.";
}

void TestEventQuery::timesTyped()
{
    QFETCH(QString, text);
    QFETCH(qint64, microseconds);
    QFETCH(QString, error);
    QString reason;
    // reason stays empty when the text reads as a time.
    const std::optional<qint64> time = parseTraceTime(text, &reason);
    QCOMPARE(time.value_or(-1), microseconds);
    QCOMPARE(reason, error);
}

void TestEventQuery::eventAtATime_data()
{
    QTest::addColumn<qint64>("relTime");
    QTest::addColumn<int>("event");

    // The fixture's events start at 0, 50, 60, 100, 150, 200, 210 and 300 µs.
    QTest::newRow("before the trace") << qint64(-5) << 0;
    QTest::newRow("at the first event") << qint64(0) << 0;
    // 55 falls between the events at 50 and 60 and gives the earlier one, event 1. Before the
    // first event the answer is event 0, and after the last it is event 7.
    QTest::newRow("inside an interval") << qint64(55) << 1;
    QTest::newRow("exactly at an event") << qint64(100) << 3;
    QTest::newRow("after the last event") << qint64(1000) << 7;
}

void TestEventQuery::eventAtATime()
{
    QFETCH(qint64, relTime);
    QFETCH(int, event);
    QCOMPARE(eventAtTime(*m_node, relTime), event);
}

QTEST_MAIN(TestEventQuery)
#include "tst_eventquery.moc"
