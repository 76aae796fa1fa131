/*
 * Checks what a node derives from the events of a small generated trace: how long each event
 * lasts, where it sits in linear and log time, how run time is credited to tasks, how timestamps
 * come from the counters, how arguments are decoded, and how undeclared tasks, hubs and packets
 * are indexed. Each test builds event lines, and load writes them into a trace document in a
 * temporary directory and reads it into a Node. The assertions then read events by index and tasks
 * by id. Counter settings and entity declarations can be passed to load, and the defaults apply
 * otherwise.
 */
#include "node.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using TraceFiles::eventLine;

namespace {

// Keeps the file, the workspace and the node alive together for as long as the test reads them.
struct Loaded
{
    QTemporaryDir dir;
    Workspace workspace;   // what the node is read with: outlives it
    // Declared last, so it is destroyed first, before the workspace and the directory that holds
    // its file.
    std::unique_ptr<Node> node;
    const NodeEvent &at(std::size_t i) const { return node->events().at(i); }
    // Dereferences without a check, so tests ask only for ids that the node holds, whether
    // declared or created from the events.
    Task &task(qint32 id) const { return *node->tasks().value(id); }
};

// At the default 1 MHz high counter with no low counter, the time field of an event line reads as
// microseconds.
std::unique_ptr<Loaded> load(const QByteArray &events, quint32 highCounterHz = 1000000, quint32 lowCounterHz = 0,
                             const QByteArray &entities = TraceFiles::standardEntities())
{
    auto loaded = std::make_unique<Loaded>();
    const QString path = TraceFiles::write(loaded->dir, QStringLiteral("t.trace"),
                                           TraceFiles::document(events, entities, highCounterHz, lowCounterHz));
    // Built directly rather than through openNode, so the unique_ptr is its only owner.
    loaded->node = std::make_unique<Node>(path, nullptr, Workspace::FROM_TRACER, loaded->workspace.loadContext());
    return loaded;
}

// The items listed under a node's "Tasks" (group 0) or "Hubs" (group 1).
QList<TracerItem *> listed(Node &node, int group)
{
    QList<TracerItem *> items;
    const TreeEntry nodeEntry = node.treeEntry();
    // Only the direct children of the group entry, in the tree's order, which unknownTaskIsCreated
    // checks.
    for (const TreeEntry &entry : nodeEntry.children.at(group).children)
        items.append(entry.item);
    return items;
}

// Calls the float overload of std::log, so expected values have the float precision of logPos and
// logDuration.
float ln(float value)
{
    return std::log(value);
}

}

class TestIntervals : public QObject
{
    Q_OBJECT

private slots:
    void intervalsAndCrediting();
    void markerSplitsCrediting();
    void logTotalStaysInItsRange_data();
    void logTotalStaysInItsRange();
    void leadingMarkers();
    void trailingMarkersAndSingleEvent();
    void timestamps_data();
    void timestamps();
    void decoding();
    void unknownTaskIsCreated();
    void hubRequests();
    void packetIndex();
};

void TestIntervals::intervalsAndCrediting()
{
    // A: switch to task 2 at 100 us, B: a request at 150, C: switch to task 3 at 400.
    const auto t = load(eventLine(0, 100, 1, 0x102) + eventLine(1, 150, 0x0, 0x103) + eventLine(0, 400, 1, 0x103));
    const NodeEvent &a = t->at(0), &b = t->at(1), &c = t->at(2);

    // Each event lasts until the next one: 150 - 100 = 50 and 400 - 150 = 250, and the last has
    // nothing after it, so 0. relTime counts from the first event (0, 50, 300), and logPos sums
    // the logs of the durations before it.
    QCOMPARE(a.duration, 50u);
    QCOMPARE(b.duration, 250u);
    QCOMPARE(c.duration, 0u);
    QCOMPARE(a.relTime, 0u);
    QCOMPARE(b.relTime, 50u);
    QCOMPARE(c.relTime, 300u);
    QCOMPARE(a.logPos, 0.0f);
    QCOMPARE(b.logPos, ln(50));
    QCOMPARE(c.logPos, ln(50) + ln(250));
    QCOMPARE(a.logDuration, ln(50));

    // Task 2 runs from the switch at 100 to the switch away at 400, so it is credited 400 - 100 =
    // 300.
    QCOMPARE(t->task(2).total(), 300u);
    QCOMPARE(b.timecut, 50u);
    QCOMPARE(c.timecut, 0u);
    QCOMPARE(t->task(2).logTotal(), 8u);   // trunc(trunc(ln 50) + ln 250)
    QCOMPARE(t->task(2).firstRunTime(), 150u);
    QCOMPARE(t->task(3).firstRunTime(), 400u);
    QCOMPARE(t->node->totalTime(), 300u);
    QCOMPARE(t->node->totalLogTime(), ln(50) + ln(250));
    // ln 50 + ln 250 is about 9.43, whose whole part is 9, while the task's logTotal comes to
    // trunc(3 + 5.52) = 8.
    QCOMPARE(t->node->totalLogTimeWhole(), 9);
    // Task 2 holds all 300 of the node's time; task 3 is switched to only at the last event and
    // gets none.
    QCOMPARE(t->task(2).share(), 100.0f);
    QCOMPARE(t->task(3).share(), 0.0f);
    QCOMPARE(c.argument4, 3);
}

void TestIntervals::markerSplitsCrediting()
{
    const auto t = load(eventLine(0, 100, 1, 0x102) + eventLine(16, 130, 0x20005, 9) + eventLine(0, 200, 1, 0x103));
    const NodeEvent &a = t->at(0), &m = t->at(1);

    // A marker takes no time of its own. The switch's duration runs over it to the next switch
    // (200 - 100 = 100), the marker sits 30 into it, and the next switch's logPos is ln 100, as if
    // the marker were absent.
    QCOMPARE(a.duration, 100u);
    QCOMPARE(m.duration, 0u);
    QCOMPARE(m.relTime, 30u);
    QCOMPARE(m.logPos, ln(30));
    QCOMPARE(m.timecut, 30u);
    QCOMPARE(t->at(2).logPos, ln(100));
    QCOMPARE(t->task(2).total(), 100u);
    // In numbers: trunc(ln 30) = 3, plus ln 100 - ln 30, about 1.20, gives 4.20, so the total is
    // 4.
    QCOMPARE(t->task(2).logTotal(), 4u);   // trunc(trunc(ln 30) + ln 100 - ln 30)
    QCOMPARE(t->node->totalTime(), 100u);
}

void TestIntervals::logTotalStaysInItsRange_data()
{
    QTest::addColumn<QList<float>>("steps");
    QTest::addColumn<quint32>("expected");
    // Negative steps come only from files whose times run backwards.
    QTest::newRow("negative step from nothing") << QList<float>{-5.5f} << 0u;
    QTest::newRow("negative step below the total") << QList<float>{3.5f, -10.0f} << 0u;
    QTest::newRow("negative step within the total") << QList<float>{7.5f, -2.0f} << 5u;
    // The steps sum to 5.0e9, which is beyond 2^32 - 1, so the expected total is held at
    // 4294967295.
    QTest::newRow("step beyond the largest total") << QList<float>{4.0e9f, 1.0e9f} << 4294967295u;
}

void TestIntervals::logTotalStaysInItsRange()
{
    QFETCH(QList<float>, steps);
    QFETCH(quint32, expected);
    // A task with no node is enough here; each credit adds its step to the log total, and logTotal
    // is read after all of them.
    Task task(2, QStringLiteral("T"), nullptr, Task::USER_TASK, QColor(Qt::white));
    for (float step : steps)
        task.credit(0, step);
    QCOMPARE(task.logTotal(), expected);
}

void TestIntervals::leadingMarkers()
{
    const auto t = load(eventLine(16, 100, 1, 1) + eventLine(3, 120, 0x102, 4) + eventLine(0, 150, 1, 0x102)
                        + eventLine(0, 200, 1, 0x100));
    // Events before the first switch get relTime 0 and no log position. The later switch at 200
    // still counts its 100 from the leading marker at 100, and task 2 and the node are credited
    // that whole 100.
    QCOMPARE(t->at(1).relTime, 0u);
    QCOMPARE(t->at(2).relTime, 0u);
    QCOMPARE(t->at(2).logPos, 0.0f);
    QCOMPARE(t->at(2).duration, 50u);
    QCOMPARE(t->at(3).relTime, 100u);   // counted from the first marker
    QCOMPARE(t->task(2).total(), 100u);
    QCOMPARE(t->task(0).total(), 0u);
    QCOMPARE(t->node->totalTime(), 100u);
}

void TestIntervals::trailingMarkersAndSingleEvent()
{
    const auto trailing = load(eventLine(0, 100, 1, 0x102) + eventLine(16, 130, 1, 1) + eventLine(16, 170, 1, 2));
    // Markers don't end the run: the switch at 100 lasts to the last event at 170, and that last
    // event lasts 0.
    QCOMPARE(trailing->at(0).duration, 70u);
    QCOMPARE(trailing->at(2).duration, 0u);

    const auto single = load(eventLine(0, 100, 1, 0x102));
    // With a single event there is nothing to measure. Every time is 0, and share is 0 even though
    // the total it would divide by is 0.
    QCOMPARE(single->at(0).relTime, 0u);
    QCOMPARE(single->at(0).duration, 0u);
    QCOMPARE(single->node->totalTime(), 0u);
    QCOMPARE(single->task(2).total(), 0u);
    QCOMPARE(single->task(2).share(), 0.0f);
}

void TestIntervals::timestamps_data()
{
    QTest::addColumn<quint32>("highCounterHz");
    QTest::addColumn<quint32>("lowCounterHz");
    QTest::addColumn<quint32>("low1");
    QTest::addColumn<quint32>("high1");
    QTest::addColumn<quint32>("low2");
    QTest::addColumn<quint32>("high2");
    QTest::addColumn<quint32>("timestamp1");
    QTest::addColumn<quint32>("timestamp2");
    QTest::addColumn<quint32>("duration");

    // At 10 MHz, 4294967000 ticks is 429496700 us. The second reading, 1000, is taken as 2^32 +
    // 1000 ticks after a wrap, so it is 429496829 us, 129 later.
    QTest::newRow("high counter wraps at 10 MHz")
        << 10000000u << 0u << 0u << 4294967000u << 0u << 1000u << 429496700u << 429496829u << 129u;
    // At 1 Hz, 4294 s is 4294000000 us, and 4295 s overflows 32 bits to 4295000000 - 2^32 = 32704.
    // The duration, taken in unsigned arithmetic, is still 1000000.
    QTest::newRow("microseconds wrap after 2^32")
        << 1u << 0u << 0u << 4294u << 0u << 4295u << 4294000000u << 32704u << 1000000u;
    // A step from 500 back to 400 counts as no wrap, so the duration is 400 - 500 taken modulo
    // 2^32.
    QTest::newRow("small step back is no wrap")
        << 10000000u << 0u << 0u << 5000u << 0u << 4000u << 500u << 400u << 4294967196u;
    QTest::newRow("high counter frequency 0") << 0u << 0u << 0u << 500u << 0u << 900u << 0u << 0u << 0u;
    // Here the low value adds low × lowCounterHz: 2 × 1000 + 10 = 2010 and 3 × 1000 + 10 = 3010.
    QTest::newRow("low counter adds to the time") << 1000000u << 1000u << 2u << 10u << 3u << 10u << 2010u << 3010u << 1000u;
    // The low reading goes from 500 back to 100, so the second time is 100 × 1000 + 1000 = 101000.
    // The duration wraps to 2^32 - 399000.
    QTest::newRow("step back gets lowCounterHz added")
        << 0u << 1000u << 500u << 0u << 100u << 0u << 500000u << 101000u << 4294568296u;
}

void TestIntervals::timestamps()
{
    QFETCH(quint32, highCounterHz);
    QFETCH(quint32, lowCounterHz);
    QFETCH(quint32, low1);
    QFETCH(quint32, high1);
    QFETCH(quint32, low2);
    QFETCH(quint32, high2);
    QFETCH(quint32, timestamp1);
    QFETCH(quint32, timestamp2);
    QFETCH(quint32, duration);

    const auto t = load(eventLine(0, high1, 1, 0x102, low1) + eventLine(0, high2, 1, 0x100, low2), highCounterHz, lowCounterHz);
    QCOMPARE(t->at(0).timestamp, timestamp1);
    QCOMPARE(t->at(1).timestamp, timestamp2);
    QCOMPARE(t->at(0).duration, duration);
    // The task is credited the unsigned difference, even when that difference wrapped.
    QCOMPARE(t->task(2).total(), quint32(timestamp2 - timestamp1));
}

void TestIntervals::decoding()
{
    const auto t = load(eventLine(0, 1, 1, 0x102) + eventLine(-1, 2, 0x208, 0x203) + eventLine(16, 3, 0x2002a, 0xdeadbeef)
                        + eventLine(8, 4, 0x1ff, 0x12345) + eventLine(-6, 5, 0x205, 0x10009));
    // The packet gets a switch to the kernel task before it: index 5.
    const NodeEvent &sw = t->at(0), &done = t->at(1), &marker = t->at(2), &unknown = t->at(3), &packet = t->at(5);

    // argument4 is 2 on every event after the switch to task 2, the switch itself included.
    QCOMPARE((QList<qint32>{sw.argument1, sw.argument2, sw.argument3, sw.argument4}), (QList<qint32>{1, 2, 1, 2}));
    QVERIFY(isDecoded(sw));
    QCOMPARE((QList<qint32>{done.argument1, done.argument2, done.argument3}), (QList<qint32>{8, 3, 2}));
    QCOMPARE((QList<qint32>{marker.argument1, marker.argument2, marker.argument3, marker.argument4}),
             (QList<qint32>{42, qint32(0xdeadbeef), 1, 2}));
    QCOMPARE(marker.isMarker, 1u);
    QCOMPARE((QList<qint32>{unknown.argument1, unknown.argument2, unknown.argument3, unknown.argument4}),
             (QList<qint32>{0xff, 0x12345, 0, 2}));
    // Type 0x1ff keeps its raw 0xff and 0x12345. It is filled but not known, so isDecoded is
    // false, and it is not a marker.
    QVERIFY(!unknown.known);
    QVERIFY(unknown.filled);
    QVERIFY(!isDecoded(unknown));
    QCOMPARE(unknown.isMarker, 0u);
    QCOMPARE((QList<qint32>{packet.argument1, packet.argument2, packet.argument3}), (QList<qint32>{5, 0x10009, 2}));
    QVERIFY(isDecoded(packet));
}

void TestIntervals::unknownTaskIsCreated()
{
    // Declared out of id order: the tree lists tasks in the order they came.
    const QByteArray entities = "<node id=\"1\" name=\"N\">\n"
                                "<tasks><task id=\"7\" name=\"Seven\"/><task id=\"4\" name=\"Four\"/></tasks>\n";
    const auto t = load(eventLine(0, 1, 1, 0x109), 1000000, 0, entities);
    // The switch to 0x109 names task 9, which is not declared, so the node creates it as a
    // light-coloured user task named "[unknown]".
    Task &task = t->task(9);
    QCOMPARE(task.name(), QStringLiteral("[unknown]"));
    QCOMPARE(task.role(), int(Task::USER_TASK));
    QVERIFY(task.colour().red() >= 191 && task.colour().green() >= 191 && task.colour().blue() >= 191);
    QCOMPARE(listed(*t->node, 0), (QList<TracerItem *>{&t->task(7), &t->task(4), &task}));
    QCOMPARE(task.treeEntry().text, QStringLiteral("[unknown]"));
}

void TestIntervals::hubRequests()
{
    const auto t = load(eventLine(1, 1, 0x208, 0x205) + eventLine(1, 2, 0x308, 0x206) + eventLine(1, 3, 0x208, 0x205)
                        + eventLine(1, 4, 0x109, 0x103) + eventLine(2, 5, 0x208, 0x105) + eventLine(-2, 6, 0x208, 0x105)
                        + eventLine(1, 7, 0x200, 0x104) + eventLine(1, 8, 0x22, 0x104));
    const Node &node = *t->node;

    // Remote hubs are kept apart and keyed by the full target value; 0x205 reads as hub 5 on node
    // 2, sent to twice.
    QCOMPARE(node.remoteHubs().keys(), (QList<qint32>{0x205, 0x206}));
    Hub &remote = *node.remoteHubs().value(0x205);
    QCOMPARE(remote.id(), 5);
    QCOMPARE(remote.hubNode(), 2);
    QCOMPARE(remote.category(), int(TracerItem::REMOTE_HUB));
    QCOMPARE(remote.sendRequests(), 2u);
    QVERIFY(!listed(*t->node, 1).contains(&remote));

    QCOMPARE(node.hubs().keys(), (QList<qint32>{3, 5}));
    QCOMPARE(node.hubs().value(3)->receiveRequests(), 1u);
    QCOMPARE(node.hubs().value(3)->name(), QStringLiteral("Sema2"));
    // Hub 5 is undeclared and was only sent to by a type 2 event, so it is created with no name
    // and counts that send as a kernel request, not a user one.
    Hub &created = *node.hubs().value(5);
    QVERIFY(created.name().isEmpty());
    QCOMPARE(created.kernelSendRequests(), 1u);
    QCOMPARE(created.sendRequests(), 0u);
    QCOMPARE(listed(*t->node, 1), (QList<TracerItem *>{node.hubs().value(3).data(), &created}));
}

void TestIntervals::packetIndex()
{
    const auto t = load(eventLine(3, 1, 0x102, 0x10000) + eventLine(4, 2, 0x102, 7) + eventLine(6, 3, 0x205, 0x10003)
                        + eventLine(-4, 4, 0x102, 7));
    const Node &node = *t->node;

    QCOMPARE(node.packetIndex().size(), std::size_t(4));
    QCOMPARE(node.packetKeys(), (std::set<quint32>{0x10000, 0x10007, 0x20003}));
    // A std::multimap keeps equal keys in insertion order, so the type 4 entry (event 1) comes
    // before the type -4 entry (event 3).
    const auto [first, last] = node.packetIndex().equal_range(0x10007);
    QCOMPARE(std::distance(first, last), 2);
    QCOMPARE(first->second.eventIndex, 1);
    QCOMPARE(first->second.type, 4);
    QCOMPARE(std::next(first)->second.eventIndex, 3);
    QCOMPARE(std::next(first)->second.type, -4);
    QCOMPARE(node.packetIndex().find(0x20003)->second.hopCount, quint16(1));
    // Sequence number 0 (the first packet) does not stay in the range.
    QCOMPARE(node.firstSequenceNumber(), 3u);
    QCOMPARE(node.lastSequenceNumber(), 7u);
}

QTEST_MAIN(TestIntervals)
#include "tst_intervals.moc"
