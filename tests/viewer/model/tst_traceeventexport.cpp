#include "node.h"
#include "timingstats.h"
#include "traceeventexport.h"
#include "traceeventrules.h"
#include "tracefiles.h"
#include "tracegen.h"
#include "workspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using TraceFiles::eventLine;

namespace {

// Times are µs (highCounterHz 1 MHz); task and hub identifiers are
// (node << 8) | index.
QByteArray sw(quint32 t, quint32 task)
{
    return eventLine(0, t, 1, task);
}
QByteArray packet(int type, quint32 t, quint32 requester, quint32 sequence)
{
    return eventLine(type, t, requester, sequence);
}

// Packet events of task 2 of node 1 (sequence number 5) with the node
// idle in between, so that each falls in a kernel run of its own (the
// loader switches to the kernel for a packet event): type `out` leaves at
// `at`, type `back` arrives at `backAt`. idle is the node's idle task.
QByteArray exchange(int out, quint32 at, int back, quint32 backAt, quint32 idle, quint32 outSequence = 5,
                    quint32 backSequence = 5)
{
    return packet(out, at, 0x102, outSequence) + sw(at + 1, idle) + packet(back, backAt, 0x102, backSequence)
         + sw(backAt + 1, idle);
}
// Node 1 asks at `at` and has the answer at `backAt`; node 0 serves.
QByteArray asks(quint32 at, quint32 backAt)
{
    return exchange(4, at, -4, backAt, 0x101);
}
QByteArray serves(quint32 at, quint32 backAt)
{
    return exchange(6, at, -6, backAt, 0x001);
}

struct Loaded
{
    QTemporaryDir dir;
    Workspace workspace;   // what the nodes are read with: outlives them
    std::vector<std::unique_ptr<Node>> nodes;

    Node &add(const QString &path)
    {
        nodes.push_back(std::make_unique<Node>(path, nullptr, Workspace::FROM_CMDLINE, workspace.loadContext()));
        return *nodes.back();
    }
    Node &add(int nodeId, const QByteArray &name, const QByteArray &events)
    {
        return add(TraceFiles::write(dir, QStringLiteral("Fennic_Node%1.trace").arg(nodeId),
                                     TraceFiles::document(events, TraceFiles::standardEntities(nodeId, name))));
    }
};

QJsonArray exportGroups(const QList<TraceEventExport::NodeGroup> &groups)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!TraceEventExport::write(out, groups))
        qFatal("export failed");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out.data(), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("not JSON: %s", qPrintable(error.errorString()));
    return document.object().value("traceEvents").toArray();
}

QList<QJsonObject> eventsOf(const QJsonArray &events, const QString &phase)
{
    QList<QJsonObject> found;
    for (const QJsonValue &value : events) {
        if (value.toObject().value("ph").toString() == phase)
            found.append(value.toObject());
    }
    return found;
}

// "pid/tid name" of every thread, in the order of their sort index.
QStringList threadNames(const QJsonArray &events, qint64 pid)
{
    QMap<qint64, QString> names;
    QMap<qint64, qint64> order;
    for (const QJsonObject &event : eventsOf(events, "M")) {
        if (event.value("pid").toInteger() != pid)
            continue;
        const qint64 tid = event.value("tid").toInteger();
        if (event.value("name") == QLatin1String("thread_name"))
            names[tid] = event.value("args").toObject().value("name").toString();
        else if (event.value("name") == QLatin1String("thread_sort_index"))
            order[event.value("args").toObject().value("sort_index").toInteger()] = tid;
    }
    QStringList listed;
    for (qint64 tid : std::as_const(order))
        listed << QStringLiteral("%1 %2").arg(tid).arg(names.value(tid));
    return listed;
}

// The slices: the complete events, and each begin event with the "dur" up
// to its end event, in the order they begin.
QList<QJsonObject> slicesOf(const QJsonArray &events)
{
    QList<QJsonObject> slices;
    QMap<QPair<qint64, qint64>, QList<qsizetype>> open;   // by thread, innermost last
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        const auto thread = qMakePair(event.value("pid").toInteger(), event.value("tid").toInteger());
        if (event.value("ph") == QLatin1String("X")) {
            slices.append(event);
        } else if (event.value("ph") == QLatin1String("B")) {
            open[thread].append(slices.size());
            slices.append(event);
        } else if (event.value("ph") == QLatin1String("E") && !open[thread].isEmpty()) {
            QJsonObject &slice = slices[open[thread].takeLast()];
            const double tenths = (event.value("ts").toDouble() - slice.value("ts").toDouble()) * 10;
            slice.insert("dur", double(std::llround(tenths)) / 10);
        }
    }
    return slices;
}

// A time or duration as written, fractions of a µs included.
QString number(const QJsonObject &event, const char *key)
{
    return QString::number(event.value(QLatin1String(key)).toDouble());
}

// "tid:ts+dur" of the complete events on the threads of tasks (below 1000).
QStringList taskSlices(const QJsonArray &events, qint64 pid)
{
    QStringList slices;
    for (const QJsonObject &event : slicesOf(events)) {
        if (event.value("pid").toInteger() == pid && event.value("tid").toInteger() < 1000)
            slices << QStringLiteral("%1:%2+%3").arg(event.value("tid").toInteger()).arg(number(event, "ts"), number(event, "dur"));
    }
    return slices;
}

// "tid:ts+dur outcome" of the complete events on hub threads (1000 on).
QStringList hubRequests(const QJsonArray &events)
{
    QStringList requests;
    for (const QJsonObject &event : slicesOf(events)) {
        if (event.value("tid").toInteger() >= 1000) {
            requests << QStringLiteral("%1:%2+%3 %4")
                            .arg(event.value("tid").toInteger())
                            .arg(number(event, "ts"), number(event, "dur"),
                                 event.value("args").toObject().value("outcome").toString());
        }
    }
    return requests;
}

// Every flow as "pid/tid@ts -> pid/tid@ts", from its start to its end, by id.
QMap<qint64, QString> flowsById(const QJsonArray &events)
{
    QMap<qint64, QString> out;
    QMap<qint64, QString> in;
    for (const char *phase : {"s", "f"}) {
        for (const QJsonObject &event : eventsOf(events, QLatin1String(phase))) {
            (phase == QByteArrayView("s") ? out : in)[event.value("id").toInteger()] =
                QStringLiteral("%1/%2@%3")
                    .arg(event.value("pid").toInteger())
                    .arg(event.value("tid").toInteger())
                    .arg(number(event, "ts"));
        }
    }
    QMap<qint64, QString> joined;
    for (auto it = out.cbegin(); it != out.cend(); ++it)
        joined[it.key()] = it.value() + QStringLiteral(" -> ") + in.value(it.key());
    return joined;
}

QSet<QString> flows(const QJsonArray &events)
{
    const QList<QString> joined = flowsById(events).values();
    return QSet<QString>(joined.begin(), joined.end());
}

// Station2 (node 1) and Station1 (node 0) of the fixtures.
std::unique_ptr<Loaded> fixtures()
{
    auto loaded = std::make_unique<Loaded>();
    loaded->add(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")));
    loaded->add(TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace")));
    return loaded;
}

// Node 1's tasks 2 and 3 wait on hub 3 at the same time (110-300 and
// 160-400); task 2 waits once more later (500-520).
QByteArray overlappingWaits()
{
    const quint32 test = 0x209;
    const quint32 hub = 0x103;
    return sw(100, 0x102) + eventLine(1, 110, test, hub) + sw(120, 0x100) + eventLine(2, 125, test, hub)
         + eventLine(-2, 130, test, hub) + sw(140, 0x103) + eventLine(1, 160, test, hub) + sw(170, 0x100)
         + eventLine(2, 175, test, hub) + eventLine(-2, 180, test, hub) + sw(190, 0x101) + sw(280, 0x100)
         + sw(290, 0x102) + eventLine(-1, 300, test, hub) + sw(340, 0x100) + sw(390, 0x103)
         + eventLine(-1, 400, test, hub) + sw(450, 0x102) + eventLine(1, 500, test, hub) + sw(505, 0x100)
         + eventLine(2, 506, test, hub) + eventLine(-2, 507, test, hub) + sw(510, 0x102)
         + eventLine(-1, 520, test, hub) + sw(600, 0x101);
}

}

class TestTraceEventExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void slicesMarkersAndHubRequests();
    void flowsJoinTheEndsOfEachPacket_data();
    void flowsJoinTheEndsOfEachPacket();
    void overlappingRequestsGetThreadsOfTheirOwn();
    void requestLeftWithoutCompletionEndsAtTheNext();
    void timesKeepTheClocksTenths();
    void sliceEndingWhereTheNextBeginsHasAnEndOfItsOwn();
    void generatedPairFollowsTheRules();
    void flowIdsStayUniqueAcrossProjects();
    void projectsOfOneRunNumberTheirFlowsTogether();
    void rulesRejectWhatViewersCannotOpen_data();
    void rulesRejectWhatViewersCannotOpen();
    void offsetsAreShiftedTogether();
    void processIdsStayDistinct();
};

// The fixtures, Station1 placed 500 µs later; times worked out by hand on
// each node's axis (µs from its first event).
void TestTraceEventExport::slicesMarkersAndHubRequests()
{
    const auto loaded = fixtures();
    const Node &station2 = *loaded->nodes[0];
    const Node &station1 = *loaded->nodes[1];
    const QJsonArray events = exportGroups({{{&station2, 0}, {&station1, 500}}});
    QCOMPARE(TraceEventRules::violations(events), QStringList());

    QStringList processes;
    for (const QJsonObject &event : eventsOf(events, "M")) {
        if (event.value("name") == QLatin1String("process_name"))
            processes << QStringLiteral("%1 %2").arg(event.value("pid").toInteger()).arg(
                event.value("args").toObject().value("name").toString());
    }
    QCOMPARE(processes, (QStringList{"1 [1] Station2", "0 [0] Station1"}));
    QCOMPARE(threadNames(events, 1),
             (QStringList{"0 [0] Kernel Task", "1 [1] Idle Task", "2 [2] SemaphoreLoop2", "1000 [0] Sema2"}));

    // Station2: task 2 0-100, the kernel 100-200, idle 200-800, the kernel
    // 800-830, task 2 830-860, the kernel 860-900, task 2 900-910 (cut).
    QCOMPARE(taskSlices(events, 1), (QStringList{"2:0+100", "0:100+100", "1:200+600", "0:800+30", "2:830+30",
                                                 "0:860+40", "2:900+10"}));
    // Station1, 500 µs on: idle 0-350, the kernel 350-390, task 2 at 390.
    QCOMPARE(taskSlices(events, 0), (QStringList{"1:500+350", "0:850+40", "2:890+0"}));

    const QList<QJsonObject> slices = slicesOf(events);
    QCOMPARE(slices.first().value("name").toString(), QStringLiteral("SemaphoreLoop2"));
    QCOMPARE(slices.first().value("args").toObject(), (QJsonObject{{"firstEvent", 1}, {"lastEvent", 2}}));
    QCOMPARE(slices.at(6).value("args").toObject().value("cut").toString(), QStringLiteral("at end"));

    // The marker task 2 set while the kernel ran.
    const QList<QJsonObject> markers = eventsOf(events, "i");
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.first().value("name").toString(), QStringLiteral("marker 7"));
    QCOMPARE(markers.first().value("tid").toInteger(), 0);
    QCOMPARE(number(markers.first(), "ts"), QStringLiteral("890"));
    QCOMPARE(markers.first().value("args").toObject().value("value").toInteger(), 42);
    QCOMPARE(markers.first().value("args").toObject().value("task").toString(), QStringLiteral("[2] SemaphoreLoop2"));

    // Each hub's requests on its own node's thread, on the requester's clock.
    QStringList requests;
    for (const QJsonObject &event : slices) {
        if (event.value("tid").toInteger() >= 1000) {
            requests << QStringLiteral("%1/%2 %3 %4+%5 %6")
                            .arg(event.value("pid").toInteger())
                            .arg(event.value("tid").toInteger())
                            .arg(event.value("name").toString(), number(event, "ts"), number(event, "dur"),
                                 event.value("args").toObject().value("task").toString());
        }
    }
    QCOMPARE(requests, (QStringList{"1/1000 L1_SID_SEND_TO_HUB 850+60 [2] SemaphoreLoop2",
                                       "0/1000 L1_SID_RECEIVE_FROM_HUB 50+790 [2] SemaphoreLoop2"}));
}

void TestTraceEventExport::flowsJoinTheEndsOfEachPacket_data()
{
    QTest::addColumn<QByteArray>("first");    // node 1
    QTest::addColumn<QByteArray>("second");   // node 0
    QTest::addColumn<QByteArray>("third");    // node 2; empty: no third node
    QTest::addColumn<QStringList>("expected");   // the flows

    // Node 1's task 2 asks node 0, which answers; both files start at 100.
    // Every end is on the kernel's thread.
    const QByteArray send = sw(100, 0x102) + asks(200, 400);
    const QByteArray serve = sw(100, 0x001) + serves(250, 350);
    QTest::newRow("request and answer") << send << serve << QByteArray()
                                        << QStringList{"1/0@100 -> 0/0@150", "0/0@250 -> 1/0@300"};
    // Node 0 answers in the kernel run in which the request came: the
    // answer's start is bound at that run's start.
    QTest::newRow("answered in the same kernel run")
        << send << sw(100, 0x001) + packet(6, 250, 0x102, 5) + packet(-6, 350, 0x102, 5) << QByteArray()
        << QStringList{"1/0@100 -> 0/0@150", "0/0@150 -> 1/0@300"};
    // The 16-bit sequence number comes round again: each packet pairs with
    // the nearest of its kind.
    QTest::newRow("sequence number used again")
        << send + asks(100000, 100300) << serve + serves(100100, 100200) << QByteArray()
        << QStringList{"1/0@100 -> 0/0@150", "0/0@250 -> 1/0@300", "1/0@99900 -> 0/0@100000", "0/0@100100 -> 1/0@100200"};
    // Node 0's trace begins after the first exchange: its ends have no
    // partner and get no flow.
    QTest::newRow("an end outside the other trace")
        << send + asks(100000, 100300) << sw(100, 0x001) + serves(100100, 100200) << QByteArray()
        << QStringList{"1/0@99900 -> 0/0@100000", "0/0@100100 -> 1/0@100200"};
    // Node 1 asks node 2 through node 0, which raises the hop count each
    // time it passes the packet on: four links, four flows.
    QTest::newRow("routed through a third node")
        << sw(100, 0x102) + exchange(4, 130, -4, 620, 0x101, 5, 0x20005)
        << sw(100, 0x001) + exchange(5, 200, -5, 500, 0x001, 0x10005, 0x20005)
        << sw(100, 0x201) + exchange(6, 300, -6, 330, 0x201, 0x10005, 0x10005)
        << QStringList{"1/0@30 -> 0/0@100", "0/0@100 -> 2/0@200", "2/0@230 -> 0/0@400", "0/0@400 -> 1/0@520"};
}

void TestTraceEventExport::flowsJoinTheEndsOfEachPacket()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, third);
    Loaded loaded;
    TraceEventExport::NodeGroup group{{&loaded.add(1, "A", first), 0}, {&loaded.add(0, "B", second), 0}};
    if (!third.isEmpty())
        group.append({&loaded.add(2, "C", third), 0});
    const QJsonArray events = exportGroups({group});
    QCOMPARE(TraceEventRules::violations(events), QStringList());
    QFETCH(QStringList, expected);
    QCOMPARE(flows(events), QSet<QString>(expected.begin(), expected.end()));
}

void TestTraceEventExport::overlappingRequestsGetThreadsOfTheirOwn()
{
    Loaded loaded;
    const QJsonArray events = exportGroups({{{&loaded.add(1, "N", overlappingWaits()), 0}}});
    QCOMPARE(TraceEventRules::violations(events), QStringList());
    QCOMPARE(threadNames(events, 1).mid(4),
             (QStringList{"1000 [3] Sema2", "1001 [3] Sema2 (2)"}));
    // Relative to the first event at 100 µs.
    QCOMPARE(hubRequests(events),
             (QStringList{"1000:10+190 answered", "1001:60+240 answered", "1000:400+20 answered"}));
}

// Task 2 of node 1 sends to hub 3 and the trace goes on at once with a
// task the node does not declare; back in task 2, a second send comes
// without the first one's completion, and a third is still open at the end.
// The file starts at 15 µs. The first request ends where the second begins:
// it must not keep the default end, the node's first event.
void TestTraceEventExport::requestLeftWithoutCompletionEndsAtTheNext()
{
    const quint32 send = 0x208;
    const quint32 hub = 0x103;
    const QByteArray events = sw(15, 0x102) + eventLine(1, 20, send, hub) + sw(25, 0x109) + sw(40, 0x102)
                            + eventLine(1, 50, send, hub) + sw(60, 0x100) + eventLine(2, 62, send, hub)
                            + eventLine(-2, 63, send, hub) + sw(70, 0x102) + eventLine(-1, 80, send, hub)
                            + eventLine(1, 90, send, hub) + sw(95, 0x101) + sw(100, 0x100);
    Loaded loaded;
    const QJsonArray exported = exportGroups({{{&loaded.add(1, "N", events), 0}}});
    QCOMPARE(TraceEventRules::violations(exported), QStringList());
    QCOMPARE(hubRequests(exported), (QStringList{"1000:5+30 answered", "1000:35+30 answered", "1000:75+10 open"}));
    // Task 3 never runs: no thread for it; the undeclared task 9 has one.
    QCOMPARE(threadNames(exported, 1), (QStringList{"0 [0] Kernel Task", "1 [1] Idle Task", "2 [2] Worker",
                                                     "9 [9] [unknown]", "1000 [3] Sema2"}));
}

// A 10 MHz clock: times keep their tenths of a µs, exactly. 2490 and 4890
// ticks are counts whose quotient by the frequency, taken in binary
// floating point, falls just below the whole number.
void TestTraceEventExport::timesKeepTheClocksTenths()
{
    const QByteArray events = sw(2490, 0x102) + sw(2513, 0x100) + sw(4890, 0x101) + sw(4891, 0x102)
                            + eventLine(1, 4897, 0x208, 0x103) + sw(4899, 0x100);
    Loaded loaded;
    const Node &node = loaded.add(TraceFiles::write(
        loaded.dir, QStringLiteral("Fennic_Node1.trace"), TraceFiles::document(events, TraceFiles::standardEntities(), 10000000)));
    const QJsonArray exported = exportGroups({{{&node, 0}}});
    QCOMPARE(TraceEventRules::violations(exported), QStringList());
    QCOMPARE(taskSlices(exported, 1),
             (QStringList{"2:0+2.3", "0:2.3+237.7", "1:240+0.1", "2:240.1+0.8", "0:240.9+0"}));
    QCOMPARE(hubRequests(exported), (QStringList{"1000:240.7+0.2 open"}));
}

// Task 2 is switched in again while it runs: its first slice ends where
// its second begins, and is written with an end event of its own, so that
// no viewer's sum of start and duration overlaps the two; the other slices
// are complete events.
void TestTraceEventExport::sliceEndingWhereTheNextBeginsHasAnEndOfItsOwn()
{
    Loaded loaded;
    const QByteArray events = sw(100, 0x102) + sw(105, 0x102) + sw(110, 0x100) + sw(120, 0x101);
    const QJsonArray exported = exportGroups({{{&loaded.add(1, "N", events), 0}}});
    QCOMPARE(TraceEventRules::violations(exported), QStringList());
    QStringList slices;
    for (const QJsonValue &value : exported) {
        const QJsonObject event = value.toObject();
        if (event.value("cat") == QLatin1String("run")) {
            slices << QStringLiteral("%1 %2@%3")
                          .arg(event.value("ph").toString())
                          .arg(event.value("tid").toInteger())
                          .arg(number(event, "ts"));
        }
    }
    QCOMPARE(slices, (QStringList{"B 2@0", "E 2@5", "X 2@5", "X 0@10", "X 1@20"}));
}

// A realistic pair: requests between the nodes in both directions, with the
// offset the chart would compute. Every packet that went out and came back
// within both traces is one flow there and one back.
void TestTraceEventExport::generatedPairFollowsTheRules()
{
    Loaded loaded;
    const TraceGen::Result written = TraceGen::writeNodePair(loaded.dir.path().toStdString(), 3000);
    QVERIFY2(written.error.empty(), written.error.c_str());
    const Node &node0 = loaded.add(loaded.dir.filePath(QStringLiteral("Fennic_Node0.trace")));
    const Node &node1 = loaded.add(loaded.dir.filePath(QStringLiteral("Fennic_Node1.trace")));
    const QJsonArray events = exportGroups({{{&node0, 0}, {&node1, 250}}});
    QCOMPARE(TraceEventRules::violations(events), QStringList());

    qint64 sent = 0;
    for (const Node *node : {&node0, &node1}) {
        for (const NodeEvent &event : node->events())
            sent += event.type == 4 ? 1 : 0;
    }
    QCOMPARE(flows(events).size(), 2 * sent);

    // Every run slice of each node is there, and no more.
    for (const Node *node : {&node0, &node1})
        QCOMPARE(taskSlices(events, node->id()).size(), qsizetype(node->timingStats().timeline().slices().size()));
}

// Two projects of one export, each a pair that exchanges a packet both
// ways: each flow has an id of its own.
void TestTraceEventExport::flowIdsStayUniqueAcrossProjects()
{
    const QByteArray send = sw(100, 0x102) + asks(200, 400);
    const QByteArray serve = sw(100, 0x001) + serves(250, 350);
    Loaded first;
    Loaded second;
    const QJsonArray events = exportGroups({{{&first.add(1, "A", send), 0}, {&first.add(0, "B", serve), 0}},
                                            {{&second.add(1, "A", send), 0}, {&second.add(0, "B", serve), 0}}});
    QCOMPARE(TraceEventRules::violations(events), QStringList());
    // The second project's nodes become processes 2 and 3.
    const QList<QString> joined = flowsById(events).values();
    QCOMPARE(joined, (QList<QString>{"1/0@100 -> 0/0@150", "0/0@250 -> 1/0@300", "2/0@100 -> 3/0@150",
                                     "3/0@250 -> 2/0@300"}));
}

// The command line's way: two folders, each a project of two nodes that
// exchange packets (the fixtures, and a pair of their own), opened and
// exported in one run. Every flow has an id of its own, and its start and
// end lie on the two nodes of one project.
void TestTraceEventExport::projectsOfOneRunNumberTheirFlowsTogether()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fixtures")));
    const auto copied = [&dir](const QString &name) {
        const QString path = dir.filePath(QStringLiteral("fixtures/") + name);
        return QFile::copy(TraceFiles::fixture(name), path) ? path : QString();
    };
    const QStringList traces{
        copied(QStringLiteral("Fennic_Node1.trace")),
        copied(QStringLiteral("Fennic_Node0.trace")),
        TraceFiles::write(dir, QStringLiteral("pair/Fennic_Node1.trace"),
                          TraceFiles::document(sw(100, 0x102) + asks(200, 400), TraceFiles::standardEntities(1, "A"))),
        TraceFiles::write(dir, QStringLiteral("pair/Fennic_Node0.trace"),
                          TraceFiles::document(sw(100, 0x001) + serves(250, 350), TraceFiles::standardEntities(0, "B"))),
    };
    Workspace workspace;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QBuffer errors;
    errors.open(QIODevice::WriteOnly);
    QVERIFY(TraceEventExport::run(workspace, traces, out, errors));
    const QJsonArray events = QJsonDocument::fromJson(out.data()).object().value("traceEvents").toArray();
    QCOMPARE(TraceEventRules::violations(events), QStringList());

    // The fixtures' nodes are processes 1 and 0, the pair's 2 and 3; each
    // project has a request and its answer.
    QStringList processPairs;
    for (const QString &flow : flowsById(events)) {
        const QStringList ends = flow.split(QStringLiteral(" -> "));
        processPairs << ends.first().section(QLatin1Char('/'), 0, 0) + QLatin1String("->")
                            + ends.last().section(QLatin1Char('/'), 0, 0);
    }
    processPairs.sort();
    QCOMPARE(processPairs, (QStringList{"0->1", "1->0", "2->3", "3->2"}));
}

void TestTraceEventExport::rulesRejectWhatViewersCannotOpen_data()
{
    QTest::addColumn<QByteArray>("events");   // after a named process 1 with thread 1 holding a slice 0-10
    QTest::addColumn<QString>("broken");      // part of every violation expected; empty: none

    const QByteArray flowOut = R"({"ph":"s","cat":"run","name":"p","id":1,"pid":1,"tid":1,"ts":0})";
    const QByteArray later = R"({"ph":"X","cat":"run","name":"r","pid":1,"tid":1,"ts":20.5,"dur":1},)";
    QTest::newRow("follows the rules")
        << later + flowOut + R"(,{"ph":"f","bp":"e","cat":"run","name":"p","id":1,"pid":1,"tid":1,"ts":20.5})"
        << QString();
    QTest::newRow("no category") << QByteArray(R"({"ph":"i","s":"t","name":"m","pid":1,"tid":1,"ts":3})")
                                 << "no category";
    QTest::newRow("negative duration")
        << QByteArray(R"({"ph":"X","cat":"run","name":"r","pid":1,"tid":1,"ts":20,"dur":-20})") << "no duration";
    QTest::newRow("binary rounding in a time")
        << QByteArray(R"({"ph":"i","s":"t","cat":"m","name":"m","pid":1,"tid":1,"ts":0.30000000000000004})")
        << "whole tenths";
    QTest::newRow("overlap") << QByteArray(R"({"ph":"X","cat":"run","name":"r","pid":1,"tid":1,"ts":5,"dur":10})")
                             << "overlap";
    QTest::newRow("complete event ends where the next begins")
        << QByteArray(R"({"ph":"X","cat":"run","name":"r","pid":1,"tid":1,"ts":10,"dur":2})") << "ends where another";
    QTest::newRow("zero-length slice on another's start")
        << QByteArray(R"({"ph":"B","cat":"run","name":"z","pid":1,"tid":1,"ts":0},)"
                      R"({"ph":"E","cat":"run","name":"z","pid":1,"tid":1,"ts":0})")
        << "zero-length";
    QTest::newRow("named thread without events")
        << QByteArray(R"({"ph":"M","cat":"__metadata","name":"thread_name","pid":1,"tid":2,"args":{"name":"t"}})")
        << "no events";
    QTest::newRow("flow end not bound to the enclosing slice")
        << later + flowOut + R"(,{"ph":"f","cat":"run","name":"p","id":1,"pid":1,"tid":1,"ts":20.5})" << "not bound";
    // Inside a slice, but a browser's panel binds it to nothing.
    QTest::newRow("flow end inside a slice, not at its start")
        << later + flowOut + R"(,{"ph":"f","bp":"e","cat":"run","name":"p","id":1,"pid":1,"tid":1,"ts":21})"
        << "not at the start";
    QTest::newRow("flow at slices of another category")
        << later + R"({"ph":"s","cat":"flow","name":"p","id":1,"pid":1,"tid":1,"ts":0},)"
                   R"({"ph":"f","bp":"e","cat":"flow","name":"p","id":1,"pid":1,"tid":1,"ts":20.5})"
        << "not at the start of a slice of its category";
    QTest::newRow("flow without its end") << flowOut << "1 starts and 0 ends";
    QTest::newRow("end without a begin")
        << QByteArray(R"({"ph":"E","cat":"run","name":"r","pid":1,"tid":1,"ts":12})") << "without a begin";
    QTest::newRow("slice never ended")
        << QByteArray(R"({"ph":"B","cat":"run","name":"r","pid":1,"tid":1,"ts":12})") << "never ends";
    // A task switched in again at once: one slice ends where the next
    // begins; ended in the wrong order, a stack-based viewer takes the
    // second for the first.
    QTest::newRow("ends crossed")
        << QByteArray(R"({"ph":"B","cat":"run","name":"r","pid":1,"tid":1,"ts":12,"args":{"n":1}},)"
                      R"({"ph":"B","cat":"run","name":"r","pid":1,"tid":1,"ts":13,"args":{"n":2}},)"
                      R"({"ph":"E","cat":"run","name":"r","pid":1,"tid":1,"ts":13,"args":{"n":1}},)"
                      R"({"ph":"E","cat":"run","name":"r","pid":1,"tid":1,"ts":14,"args":{"n":2}})")
        << "another slice than the innermost";
    QTest::newRow("flow ends before it starts")
        << later + R"({"ph":"f","bp":"e","cat":"run","name":"p","id":1,"pid":1,"tid":1,"ts":20.5},)" + flowOut
        << "ends before it starts";
    QTest::newRow("flow ends under another name")
        << later + flowOut + R"(,{"ph":"f","bp":"e","cat":"run","name":"q","id":1,"pid":1,"tid":1,"ts":20.5})"
        << "another name";
}

void TestTraceEventExport::rulesRejectWhatViewersCannotOpen()
{
    QFETCH(QByteArray, events);
    QFETCH(QString, broken);
    const QByteArray named = R"({"ph":"M","cat":"__metadata","name":"process_name","pid":1,"args":{"name":"p"}},)"
                             R"({"ph":"M","cat":"__metadata","name":"thread_name","pid":1,"tid":1,"args":{"name":"t"}},)"
                             R"({"ph":"X","cat":"run","name":"r","pid":1,"tid":1,"ts":0,"dur":10},)";
    const QJsonArray array = QJsonDocument::fromJson("[" + named + events + "]").array();
    QVERIFY(!array.isEmpty());
    const QStringList found = TraceEventRules::violations(array);
    if (broken.isEmpty())
        QCOMPARE(found, QStringList());
    else
        QVERIFY2(!found.isEmpty() && found.filter(broken).size() == found.size(), qPrintable(found.join('\n')));
}

// Offsets below zero move the whole group up; the distances stay.
void TestTraceEventExport::offsetsAreShiftedTogether()
{
    const auto loaded = fixtures();
    const QJsonArray events = exportGroups({{{loaded->nodes[0].get(), -300}, {loaded->nodes[1].get(), 200}}});
    QCOMPARE(taskSlices(events, 1).first(), QStringLiteral("2:0+100"));
    QCOMPARE(taskSlices(events, 0).first(), QStringLiteral("1:500+350"));
}

// The same node in two projects: two processes.
void TestTraceEventExport::processIdsStayDistinct()
{
    const auto loaded = fixtures();
    const QJsonArray events = exportGroups({{{loaded->nodes[0].get(), 0}}, {{loaded->nodes[0].get(), 0}}});
    QCOMPARE(TraceEventRules::violations(events), QStringList());
    QSet<qint64> pids;
    for (const QJsonObject &event : eventsOf(events, "M")) {
        if (event.value("name") == QLatin1String("process_name"))
            pids << event.value("pid").toInteger();
    }
    QCOMPARE(pids, (QSet<qint64>{1, 2}));
}

QTEST_MAIN(TestTraceEventExport)
#include "tst_traceeventexport.moc"
