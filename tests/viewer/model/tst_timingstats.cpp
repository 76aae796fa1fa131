/*
 * Tests TimingStats and its RunTimeline, which turn a node's events into run slices per task,
 * service requests with outcomes, per-task and per-request-kind statistics, and range queries for
 * run, busy and covered time, load, load profiles and hub request counts. The helpers build event
 * lines for node 1 of the standard entities. load() writes them to a temporary file and constructs
 * a Node directly from the workspace's load context, with no project. describe() renders slices
 * and requests as compact strings, so data rows can list the expected results. The last test
 * checks the range queries against brute-force sums over a generated trace.
 */
#include "node.h"
#include "timingstats.h"
#include "tracefiles.h"
#include "tracegen.h"
#include "workspace.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TraceFiles::eventLine;

namespace {

// Node 1 of the standard entities: tasks 0 Kernel, 1 Idle, 2 Worker, 3 Logger;
// hub 3. Times are µs (highCounterHz 1 MHz).
constexpr quint32 SemSignal = 0x208;
constexpr quint32 SemTest = 0x209;
constexpr quint32 AnyPacket = 0x4;
constexpr quint32 Awake = 0x6;
constexpr quint32 Return = 0x7;
constexpr quint32 Hub3 = 0x103;         // hub 3 of node 1
constexpr quint32 RemoteHub3 = 0x003;   // hub 3 of node 0
// Target of a switch to task 0, since sw() ORs the task number into 0x100.
constexpr quint32 KernelTask = 0x100;

QByteArray sw(quint32 t, quint32 task)
{
    // A type 0 line is a switch to the given task of node 1.
    return eventLine(0, t, 1, 0x100 | task);
}
QByteArray req(quint32 t, quint32 service, quint32 target)
{
    // Types 1 and -1 are a task's request and completion, and 2 and -2 are the kernel's servicing
    // pair, as answered() combines them.
    return eventLine(1, t, service, target);
}
QByteArray done(quint32 t, quint32 service, quint32 target)
{
    return eventLine(-1, t, service, target);
}
QByteArray kreq(quint32 t, quint32 service, quint32 target)
{
    return eventLine(2, t, service, target);
}
QByteArray kdone(quint32 t, quint32 service, quint32 target)
{
    return eventLine(-2, t, service, target);
}
QByteArray marker(quint32 t, quint32 task, quint32 number)
{
    // Puts the task in the upper 16 bits and the marker number in the lower 16 bits.
    return eventLine(16, t, (task << 16) | number, 0);
}

// A request of task 2 answered `wait` µs after it was issued.
QByteArray answered(quint32 t, quint32 service, quint32 target, quint32 wait)
{
    // The request at t, a switch to the kernel, the servicing at t+2 and t+3, back to task 2 at
    // t+wait-1, and completion at t+wait. Times stay in order only for a wait of at least 4.
    return req(t, service, target) + sw(t + 1, 0) + kreq(t + 2, service, target) + kdone(t + 3, service, target)
         + sw(t + wait - 1, 2) + done(t + wait, service, target);
}

// A request of task 2 that waits in the idle time until the timer's awake
// packet answers it `wait` µs after it was issued.
QByteArray timedOut(quint32 t, quint32 service, quint32 target, quint32 wait)
{
    // After servicing, the kernel hands over to idle task 1 at t+4 and regains the CPU at t+wait-3
    // to service the awake. Times stay in order only for a wait of at least 7.
    return req(t, service, target) + sw(t + 1, 0) + kreq(t + 2, service, target) + kdone(t + 3, service, target)
         + sw(t + 4, 1) + sw(t + wait - 3, 0) + kreq(t + wait - 2, Awake, KernelTask)
         + kdone(t + wait - 2, Awake, KernelTask) + sw(t + wait - 1, 2) + done(t + wait, service, target);
}

// Members are destroyed in reverse order, so the node goes first, then the workspace, then the
// directory and its file.
struct Loaded
{
    QTemporaryDir dir;
    Workspace workspace;   // what the node is read with: outlives it
    std::unique_ptr<Node> node;
    const TimingStats &stats() const { return node->timingStats(); }
    const RunTimeline &timeline() const { return stats().timeline(); }
};

std::unique_ptr<Loaded> load(const QByteArray &events, quint32 highCounterHz = 1000000,
                             const QByteArray &entities = TraceFiles::standardEntities())
{
    auto loaded = std::make_unique<Loaded>();
    const QString path = TraceFiles::write(loaded->dir, QStringLiteral("t.trace"),
                                           TraceFiles::document(events, entities, highCounterHz));
    // The Node is built directly with a null project, so no Workspace project is created.
    loaded->node = std::make_unique<Node>(path, nullptr, Workspace::FROM_TRACER, loaded->workspace.loadContext());
    return loaded;
}

// "<" for a slice cut at its start, ">" for one cut at its end.
QString describe(const RunSlice &slice)
{
    // Reads, for example, "<0[0..0]0-20": an optional cut mark, the task, the first and last event
    // indices, and begin and end in µs on the axis.
    return QStringLiteral("%1%2[%3..%4]%5-%6%7")
        .arg(slice.cut & RunSlice::CutAtStart ? "<" : "")
        .arg(slice.task)
        .arg(slice.firstEvent)
        .arg(slice.lastEvent)
        .arg(slice.begin)
        .arg(slice.end)
        .arg(slice.cut & RunSlice::CutAtEnd ? ">" : "");
}

QString describe(const ServiceRequest &request)
{
    // Indexed by request.outcome, so this order must follow the values of that enumeration. A
    // missing request or completion event shows as -1.
    static const char *const outcomes[] = {"answered", "timed out", "open", "begun before"};
    const RequestKind &k = request.kind;
    return QStringLiteral("%1:%2>%3:%4 %5 [%6..%7] %8-%9")
        .arg(k.task)
        .arg(k.service)
        .arg(k.targetNode)
        .arg(k.target)
        .arg(outcomes[request.outcome])
        .arg(request.requestEvent)
        .arg(request.completionEvent)
        .arg(request.begin)
        .arg(request.end);
}

template<typename T>
QStringList describeAll(const std::vector<T> &items)
{
    QStringList lines;
    for (const T &item : items)
        lines << describe(item);
    return lines;
}

// Marker lead-in, tasks 2 and 3 with the kernel between them, one idle slice,
// markers inside slices; the trace ends inside a slice of task 3. On the axis
// (µs from the first event): lead-in 0-10, task 2 10-50, kernel 50-60, task 3
// 60-90, task 2 90-100, idle 100-200, task 2 200-220, kernel 220-230, task 2
// 230-260, task 3 260-270 (cut).
QByteArray taskFixture()
{
    return marker(100, 0, 1) + sw(110, 2) + sw(150, 0) + sw(160, 3) + sw(190, 2) + marker(195, 2, 5) + sw(200, 1)
         + sw(300, 2) + sw(320, 0) + sw(330, 2) + sw(360, 3) + marker(370, 3, 9);
}

}

class TestTimingStats : public QObject
{
    Q_OBJECT

private slots:
    void runSlices_data();
    void runSlices();
    void requests_data();
    void requests();
    void taskStatistics();
    void requestStatistics();
    void loadWithoutIdleTime_data();
    void loadWithoutIdleTime();
    void timelineRanges_data();
    void timelineRanges();
    void loadAndProfile();
    void hubRequests();
    void agreesWithLoaderAndBruteForce();
};

void TestTimingStats::runSlices_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<quint32>("highCounterHz");
    QTest::addColumn<QStringList>("slices");

    // The axis starts at the first switch (100 becomes 0). The trailing idle slice at 170 has no
    // later event, so it is zero-length and cut at its end.
    QTest::newRow("preempted in the middle of a run, marker inside")
        << sw(100, 2) + marker(130, 2, 7) + sw(160, 0) + kreq(170, Awake, KernelTask) + kdone(180, Awake, KernelTask)
               + sw(200, 2) + sw(260, 0) + sw(270, 1)
        << 1000000u
        << QStringList{"2[0..1]0-60", "0[2..4]60-100", "2[5..5]100-160", "0[6..6]160-170", "1[7..7]170-170>"};
    // Events before the first switch fall into a slice of task 0 that is cut at its start. The
    // kernel slice that follows is kept separate rather than merged with it.
    QTest::newRow("trace starts and ends inside slices")
        << req(100, SemTest, Hub3) + sw(120, 0) + kreq(130, SemTest, Hub3) + kdone(140, SemTest, Hub3) + sw(150, 2)
               + done(170, SemTest, Hub3)
        << 1000000u << QStringList{"<0[0..0]0-20", "0[1..3]20-50", "2[4..5]50-70>"};
    // Without any switch, the whole trace is one slice of task 0, cut at both ends.
    QTest::newRow("no task switches") << marker(100, 3, 1) + req(150, SemSignal, Hub3) << 1000000u
                                      << QStringList{"<0[0..1]0-50>"};
    // The loader puts the first switch at relTime 0 after leading markers;
    // the slice keeps its real 50 µs.
    QTest::newRow("leading markers") << marker(100, 2, 1) + eventLine(3, 120, 0x102, 4) + sw(150, 2) + sw(200, 0)
                                     << 1000000u << QStringList{"<0[0..1]0-50", "2[2..2]50-100", "0[3..3]100-100>"};
    QTest::newRow("empty trace") << QByteArray() << 1000000u << QStringList{};
    // At 1 kHz a tick is 1000 µs: 4.4e9 µs lies past the 32-bit wrap of relTime.
    QTest::newRow("relTime wraps after 2^32 us")
        << sw(0, 2) + sw(4000000, 0) + sw(4400000, 2) + sw(4400010, 1) << 1000u
        << QStringList{"2[0..0]0-4000000000", "0[1..1]4000000000-4400000000", "2[2..2]4400000000-4400010000",
                       "1[3..3]4400010000-4400010000>"};
    // The switch at 250 comes after one at 300 and is held at 200 on the axis. The event at 400
    // then lands at 300, 100 µs after the event at 300.
    QTest::newRow("a clock step back holds the time") << sw(100, 2) + sw(300, 0) + sw(250, 2) + sw(400, 1)
                                                      << 1000000u
                                                      << QStringList{"2[0..0]0-200", "0[1..1]200-200", "2[2..2]200-300",
                                                                     "1[3..3]300-300>"};
}

void TestTimingStats::runSlices()
{
    QFETCH(QByteArray, events);
    QFETCH(quint32, highCounterHz);
    const auto t = load(events, highCounterHz);
    QTEST(describeAll(t->timeline().slices()), "slices");
}

void TestTimingStats::requests_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QStringList>("requests");

    // Request at 110 and completion at 160 become 10 and 60 on the axis; its events are indices 1
    // to 6.
    QTest::newRow("answered at once")
        << sw(100, 2) + req(110, SemSignal, Hub3) + sw(120, 0) + kreq(130, SemSignal, Hub3)
               + kdone(140, SemSignal, Hub3) + sw(150, 2) + done(160, SemSignal, Hub3)
        << QStringList{"2:8>1:3 answered [1..6] 10-60"};
    // The request waited through idle time until the awake servicing answered it, which makes it
    // timed out. Its ten events span indices 1 to 10.
    QTest::newRow("answered after its time limit") << sw(100, 2) + timedOut(110, SemTest, Hub3, 1080)
                                                   << QStringList{"2:9>1:3 timed out [1..10] 10-1090"};
    QTest::newRow("waiting for a packet times out") << sw(100, 2) + timedOut(110, AnyPacket, 0x102, 330)
                                                    << QStringList{"2:4>1:2 timed out [1..10] 10-340"};
    // The awake at 510 does not free task 2. Task 3's signal does, so task 2's request is answered
    // at 590 (490 on the axis). Task 3's own request has no completion and stays open until the
    // last event.
    QTest::newRow("signalled after another request's time-out")
        << sw(100, 2) + req(110, SemTest, Hub3) + sw(120, 0) + kreq(130, SemTest, Hub3) + kdone(140, SemTest, Hub3)
               + sw(150, 1) + sw(500, 0) + kreq(510, Awake, KernelTask) + kdone(520, Awake, KernelTask) + sw(530, 3)
               + req(540, SemSignal, Hub3) + sw(550, 0) + kreq(560, SemSignal, Hub3) + kdone(570, SemSignal, Hub3)
               + sw(580, 2) + done(590, SemTest, Hub3)
        << QStringList{"2:9>1:3 answered [1..15] 10-490", "3:8>1:3 open [10..-1] 440-490"};
    // An awake serviced before the request's own kernel servicing does not make the request time
    // out.
    QTest::newRow("time-out before its own servicing")
        << sw(100, 2) + req(110, SemTest, Hub3) + sw(120, 0) + kreq(130, Awake, KernelTask)
               + kdone(140, Awake, KernelTask) + kreq(150, SemTest, Hub3) + kdone(160, SemTest, Hub3) + sw(170, 2)
               + done(180, SemTest, Hub3)
        << QStringList{"2:9>1:3 answered [1..8] 10-80"};
    // Woken by task 3's signal, then preempted by a timer interrupt before it
    // could write its completion: the wake-up decides, not the later awake.
    QTest::newRow("preempted between wake-up and completion")
        << sw(100, 2) + req(110, SemTest, Hub3) + sw(120, 0) + kreq(130, SemTest, Hub3) + kdone(140, SemTest, Hub3)
               + sw(150, 3) + req(160, SemSignal, Hub3) + sw(170, 0) + kreq(180, SemSignal, Hub3)
               + kdone(190, SemSignal, Hub3) + sw(200, 2) + sw(205, 0) + kreq(210, Awake, KernelTask)
               + kdone(220, Awake, KernelTask) + sw(230, 2) + done(240, SemTest, Hub3)
        << QStringList{"2:9>1:3 answered [1..15] 10-140", "3:8>1:3 open [6..-1] 60-140"};
    // The awake at 640 falls inside the wait, yet the outcome stays answered because the hub is on
    // node 0.
    QTest::newRow("a time-out on another node is not seen here")
        << sw(100, 2) + req(110, SemTest, RemoteHub3) + sw(120, 0) + eventLine(4, 130, 0x102, 5) + sw(140, 1)
               + sw(600, 0) + kreq(610, Return, 0x102) + eventLine(-4, 620, 0x102, 5) + kdone(630, Return, 0x102)
               + kreq(640, Awake, KernelTask) + kdone(650, Awake, KernelTask) + sw(660, 2)
               + done(670, SemTest, RemoteHub3)
        << QStringList{"2:9>0:3 answered [1..12] 10-570"};
    // A completion with no request, after the first switch, becomes "begun before": it has no
    // request index and begins at 0. The later request has no completion and stays open until the
    // trace ends at 40.
    QTest::newRow("begun before the trace, open at its end")
        << kdone(100, SemTest, Hub3) + sw(110, 2) + done(120, SemTest, Hub3) + req(130, SemSignal, Hub3) + sw(140, 0)
        << QStringList{"2:9>1:3 begun before [-1..2] 0-20", "2:8>1:3 open [3..-1] 30-40"};
    QTest::newRow("issued before the first switch")
        << req(100, SemTest, Hub3) + sw(110, 0) + kreq(120, SemTest, Hub3) + kdone(130, SemTest, Hub3) + sw(140, 2)
               + done(150, SemTest, Hub3)
        << QStringList{"2:9>1:3 answered [0..5] 0-50"};
    // A completion that comes first, before any switch, yields no request at all.
    QTest::newRow("completion before the first switch is left out")
        << done(100, SemTest, Hub3) + sw(110, 2) + marker(120, 2, 1) << QStringList{};
}

void TestTimingStats::requests()
{
    QFETCH(QByteArray, events);
    const auto t = load(events);
    QTEST(describeAll(t->stats().requests()), "requests");
}

void TestTimingStats::taskStatistics()
{
    const auto t = load(taskFixture());
    const TimingStats &stats = t->stats();

    QList<qint32> listed;
    for (const TaskTiming &task : stats.tasks())
        listed << task.task;
    QCOMPARE(listed, (QList<qint32>{0, 1, 2, 3}));

    // Worker's slices are 40, 10, 20 and 30 µs. Sorted, that gives min 10, median 20 (the lower of
    // the two middle values), p95 and max 40, and an average of 25.
    const TaskTiming &worker = *stats.task(2);
    QCOMPARE(worker.slices.count, 4);
    QCOMPARE(worker.cutSlices, 0);
    QCOMPARE(worker.slices.min, 10);
    QCOMPARE(worker.slices.median, 20);
    QCOMPARE(worker.slices.p95, 40);
    QCOMPARE(worker.slices.max, 40);
    QCOMPARE(worker.slices.average, 25.0);
    QCOMPARE(worker.slices.total, 100);
    QCOMPARE(worker.runTime, 100);
    // The items lead to the slices, for a click on the maximum.
    QCOMPARE(describe(stats.timeline().slices()[std::size_t(worker.slices.maxItem)]), QStringLiteral("2[1..1]10-50"));
    QCOMPARE(describe(stats.timeline().slices()[std::size_t(worker.slices.minItem)]), QStringLiteral("2[4..5]90-100"));
    QList<qint64> lengths;
    QList<qint32> items;
    for (const TimedItem &item : stats.wholeSlices(2)) {
        lengths << item.length;
        items << item.item;
    }
    // wholeSlices lists the slices in timeline order, not sorted by length.
    QCOMPARE(lengths, (QList<qint64>{40, 10, 20, 30}));
    QCOMPARE(items, (QList<qint32>{1, 4, 6, 8}));

    // A cut slice stays out of the lengths but its time counts.
    const TaskTiming &logger = *stats.task(3);
    QCOMPARE(logger.slices.count, 1);
    QCOMPARE(logger.cutSlices, 1);
    QCOMPARE(logger.slices.max, 30);
    QCOMPARE(logger.runTime, 40);
    // The kernel's lead-in 0-10 is cut at its start, while 50-60 and 220-230 are whole, so its run
    // time is 30.
    const TaskTiming &kernel = *stats.task(0);
    QCOMPARE(kernel.slices.count, 2);
    QCOMPARE(kernel.cutSlices, 1);
    QCOMPARE(kernel.runTime, 30);
    QCOMPARE(stats.task(1)->runTime, 100);
    // An id with no task gives nullptr.
    QCOMPARE(stats.task(7), nullptr);
}

void TestTimingStats::requestStatistics()
{
    // Events: the switch is 0, the requests are 1, 7 and 13, the signal request is 23, and the
    // open request is 29. So the requests are the 20 and 40 µs answers, the time-out, the 10 µs
    // signal and the open one, numbered 0 to 4.
    const auto t = load(sw(100, 2) + answered(110, SemTest, Hub3, 20) + answered(140, SemTest, Hub3, 40)
                        + timedOut(200, SemTest, Hub3, 500) + answered(710, SemSignal, Hub3, 10)
                        + req(730, SemTest, Hub3) + sw(731, 0));
    const TimingStats &stats = t->stats();
    QCOMPARE(describeAll(stats.requests()).size(), 5);

    const std::vector<RequestKindTiming> &kinds = stats.requestKinds();
    QCOMPARE(kinds.size(), 2u);
    // The service-8 kind comes first, although the first request is of service 9, so kinds are not
    // listed in order of first appearance.
    const RequestKindTiming &signal = kinds[0];
    QCOMPARE(signal.kind, (RequestKind{2, 8, 1, 3}));
    QCOMPARE(signal.answered.count, 1);
    QCOMPARE(signal.answered.max, 10);
    QCOMPARE(signal.requests, (std::vector<qint32>{3}));

    const RequestKindTiming &test = kinds[1];
    QCOMPARE(test.kind, (RequestKind{2, 9, 1, 3}));
    QVERIFY(test.timeOutsVisible);
    QCOMPARE(test.answered.count, 2);
    QCOMPARE(test.answered.min, 20);
    // Only the two answered requests count toward the lengths: (20 + 40) / 2 = 30. The timed-out
    // and open requests are counted separately.
    QCOMPARE(test.answered.average, 30.0);
    QCOMPARE(test.answered.p95, 40);
    QCOMPARE(test.answered.max, 40);
    QCOMPARE(test.answered.maxItem, 1);
    QCOMPARE(test.timedOut, 1);
    QCOMPARE(test.open, 1);
    QCOMPARE(test.begunBeforeTrace, 0);
    QCOMPARE(test.requests, (std::vector<qint32>{0, 1, 2, 4}));
    QCOMPARE(stats.answeredRequests(test).size(), 2u);

    // A request to another node's hub cannot show its time-out here.
    const auto remote = load(sw(100, 2) + req(110, SemTest, RemoteHub3) + sw(120, 0));
    // A request to node 0's hub cannot show a time-out on this node's trace.
    QVERIFY(!remote->stats().requestKinds().front().timeOutsVisible);
}

void TestTimingStats::loadWithoutIdleTime_data()
{
    QTest::addColumn<QByteArray>("entities");
    QTest::addColumn<bool>("hasIdleTask");

    QTest::newRow("idle task never runs") << TraceFiles::standardEntities() << true;
    QTest::newRow("no idle task") << QByteArray("<node id=\"1\" name=\"N\">\n<tasks>\n<task id=\"0\" name=\"Kernel\"/>\n"
                                                "<task id=\"2\" name=\"Worker\"/>\n</tasks>\n<hubs>\n</hubs>\n")
                                  << false;
}

void TestTimingStats::loadWithoutIdleTime()
{
    QFETCH(QByteArray, entities);
    // Only task 2 and the kernel ever run, on an axis from 0 to 100.
    const auto t = load(sw(100, 2) + sw(150, 0) + sw(160, 2) + sw(200, 0), 1000000, entities);
    const RunTimeline &timeline = t->timeline();

    QTEST(timeline.hasIdleTask(), "hasIdleTask");
    // With no idle time, load is 1.0 both when the idle task exists but never runs and when the
    // entities lack one.
    QCOMPARE(timeline.load(0, 100), 1.0);
    QCOMPARE(timeline.loadProfile(0, 100, 2), (std::vector<double>{1.0, 1.0}));
    QCOMPARE(timeline.busyTime(0, 100), 100);
    if (timeline.hasIdleTask()) {
        QVERIFY(t->stats().task(1));
        QCOMPARE(t->stats().task(1)->slices.count, 0);
        QCOMPARE(t->stats().task(1)->runTime, 0);
    }
}

void TestTimingStats::timelineRanges_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qint32>("task");
    QTest::addColumn<qint64>("t0");
    QTest::addColumn<qint64>("t1");
    QTest::addColumn<qint64>("expected");

    // On taskFixture(): task 2 runs 10-50, 90-100, 200-220, 230-260; idle 100-200.
    QTest::newRow("run: whole trace and beyond") << "run" << 2 << -50ll << 1000ll << 100ll;
    // Inside the 10-50 slice, 20-30 gives 10.
    QTest::newRow("run: inside one slice") << "run" << 2 << 20ll << 30ll << 10ll;
    // From 40 to 210: 40-50, 90-100 and 200-210, 10 µs each, for 30.
    QTest::newRow("run: across slices") << "run" << 2 << 40ll << 210ll << 30ll;
    // Slices are half-open, so a range ending at 50 and starting at 90 touches no run of task 2.
    QTest::newRow("run: between slices, edges exact") << "run" << 2 << 50ll << 90ll << 0ll;
    // Task 3's cut slice is 260-270, and the query is clipped at the trace end, so 265-1000 gives
    // 5.
    QTest::newRow("run: into the cut last slice") << "run" << 3 << 265ll << 1000ll << 5ll;
    // The lead-in slice counts as task 0's run time.
    QTest::newRow("run: the lead-in") << "run" << 0 << 0ll << 5ll << 5ll;
    QTest::newRow("run: a task that never ran") << "run" << 5 << 0ll << 270ll << 0ll;
    // A reversed range is not swapped and gives 0.
    QTest::newRow("run: reversed range") << "run" << 2 << 210ll << 40ll << 0ll;
    // Task 2's 90-100 and 200-210 count, while idle 100-200 does not: 20.
    QTest::newRow("busy: across the idle slice") << "busy" << 0 << 90ll << 210ll << 20ll;
    // 270 µs of trace minus 100 µs of idle is 170.
    QTest::newRow("busy: whole trace") << "busy" << 0 << 0ll << 270ll << 170ll;
    QTest::newRow("busy: after the trace") << "busy" << 0 << 300ll << 400ll << 0ll;
    QTest::newRow("busy: before the trace") << "busy" << 0 << -100ll << 0ll << 0ll;
    // Only the part of a range within 0 to 270 is covered.
    QTest::newRow("covered: half before the trace") << "covered" << 0 << -10ll << 10ll << 10ll;
    QTest::newRow("covered: past the end") << "covered" << 0 << 260ll << 400ll << 10ll;
}

void TestTimingStats::timelineRanges()
{
    QFETCH(QString, query);
    QFETCH(qint32, task);
    QFETCH(qint64, t0);
    QFETCH(qint64, t1);
    const auto t = load(taskFixture());
    const RunTimeline &timeline = t->timeline();
    // The last event at 370 minus the first at 100 gives 270.
    QCOMPARE(timeline.traceEnd(), 270);

    const qint64 result = query == "run"    ? timeline.runTime(task, t0, t1)
                        : query == "busy" ? timeline.busyTime(t0, t1)
                                          : timeline.coveredTime(t0, t1);
    QTEST(result, "expected");
}

void TestTimingStats::loadAndProfile()
{
    const auto t = load(taskFixture());
    const RunTimeline &timeline = t->timeline();

    // 20 µs busy out of 120 µs covered.
    QCOMPARE(timeline.load(90, 210), 20.0 / 120.0);
    QCOMPARE(timeline.load(0, 1000), 170.0 / 270.0);   // over the covered part only
    QCOMPARE(timeline.load(150, 150), 0.0);            // an instant in the idle slice
    QCOMPARE(timeline.load(50, 50), 1.0);              // the kernel's slice begins there
    // With no covered time, load is 0.
    QCOMPARE(timeline.load(300, 400), 0.0);
    QCOMPARE(timeline.load(400, 400), 0.0);

    // The third bucket, 200-300, is covered only up to 270, and all of that is busy, so its load
    // is 1.0.
    QCOMPARE(timeline.loadProfile(0, 300, 3), (std::vector<double>{1.0, 0.0, 1.0}));
    // Edges 0, 67, 135, 202, 270: idle 100-200 splits the middle buckets.
    QCOMPARE(timeline.loadProfile(0, 270, 4), (std::vector<double>{1.0, 33.0 / 68.0, 2.0 / 67.0, 1.0}));
    // Narrower than a µs: edges 99, 99, 100, 100, 101; empty buckets give the
    // instant, and idle begins at 100.
    QCOMPARE(timeline.loadProfile(99, 101, 4), (std::vector<double>{1.0, 1.0, 0.0, 0.0}));
    // Zero buckets give an empty profile, and a reversed range gives one zero per bucket.
    QVERIFY(timeline.loadProfile(0, 270, 0).empty());
    QCOMPARE(timeline.loadProfile(200, 100, 2), (std::vector<double>{0.0, 0.0}));
}

void TestTimingStats::hubRequests()
{
    // Requests to hub 3 of this node at 10 and 30 (the task's and the
    // kernel's event), an awake servicing that is no hub request, and a
    // request to hub 3 of node 0 at 80.
    const auto t = load(sw(100, 2) + req(110, SemTest, Hub3) + sw(120, 0) + kreq(130, SemTest, Hub3)
                        + kdone(140, SemTest, Hub3) + kreq(150, Awake, KernelTask) + kdone(160, Awake, KernelTask)
                        + sw(170, 3) + req(180, SemSignal, RemoteHub3) + done(190, SemSignal, RemoteHub3));
    const RunTimeline &timeline = t->timeline();

    // The requests at 10 and 30 are the task's and the kernel's lines. Completions and the awake
    // servicing are not counted.
    QCOMPARE(timeline.hubRequests(1, 3, 0, 100), 2);
    // Windows are half-open: 10-30 counts the request at 10 but not the one at 30.
    QCOMPARE(timeline.hubRequests(1, 3, 10, 30), 1);
    QCOMPARE(timeline.hubRequests(1, 3, 11, 31), 1);
    QCOMPARE(timeline.hubRequests(1, 3, 30, 30), 0);
    // Node 0's hub 3 has only task 3's signal request, at 80.
    QCOMPARE(timeline.hubRequests(0, 3, 0, 100), 1);
    QCOMPARE(timeline.hubRequests(0, 3, 80, 81), 1);
    QCOMPARE(timeline.hubRequests(1, 5, 0, 100), 0);
    QCOMPARE(timeline.hubRequests(1, 3, 100, 0), 0);

    const Hub &hub = *t->node->hubs().value(3);
    // traceEnd() + 1 is needed because the end is exclusive; this way an event at the very end
    // still counts. The total must equal the sum of the hub's four request counters.
    QCOMPARE(timeline.hubRequests(hub.hubNode(), hub.id(), 0, timeline.traceEnd() + 1),
             qint64(hub.sendRequests() + hub.receiveRequests() + hub.kernelSendRequests() + hub.kernelReceiveRequests()));
}

void TestTimingStats::agreesWithLoaderAndBruteForce()
{
    QTemporaryDir dir;
    const TraceGen::Result written = TraceGen::writeNodePair(dir.path().toStdString(), 3000);
    QVERIFY2(written.error.empty(), written.error.c_str());
    Workspace workspace;
    // Opens the generated node's file directly, with no project.
    Node node(dir.filePath(QStringLiteral("Fennic_Node1.trace")), nullptr, Workspace::FROM_TRACER, workspace.loadContext());
    const TimingStats &stats = node.timingStats();
    const RunTimeline &timeline = stats.timeline();
    const std::vector<RunSlice> &slices = timeline.slices();

    // The slices tile the trace, and each task's run time is what the loader
    // credited to it.
    QCOMPARE(slices.front().begin, 0);
    for (std::size_t i = 1; i < slices.size(); ++i)
        QCOMPARE(slices[i].begin, slices[i - 1].end);
    QCOMPARE(slices.back().end, TraceTime(node.events().back().relTime));
    // Each task's run time must equal the Task total that the loader computed.
    for (const TaskTiming &task : stats.tasks())
        QCOMPARE(task.runTime, TraceTime(node.tasks().value(task.task)->total()));

    // Every request of the generated trace is completed and none times out.
    qint64 requestEvents = 0;
    for (const NodeEvent &event : node.events())
        requestEvents += event.type == EventType::ServiceRequest;
    // There must be exactly one request per ServiceRequest event, and every one of them answered.
    QCOMPARE(qint64(stats.requests().size()), requestEvents);
    for (const ServiceRequest &request : stats.requests())
        QCOMPARE(request.outcome, ServiceRequest::Answered);

    // Range queries against sums over the slices and a count over the events.
    std::vector<TraceTime> eventTimes;
    TraceClock clock;
    // advance is called once per event, in order, giving each event's axis time for the
    // brute-force hub count.
    for (const NodeEvent &event : node.events())
        eventTimes.push_back(clock.advance(event));
    // Length of the intersection of a slice with [t0, t1), or 0 when they do not meet.
    const auto overlap = [](const RunSlice &s, TraceTime t0, TraceTime t1) {
        return std::max<TraceTime>(0, std::min(s.end, t1) - std::max(s.begin, t0));
    };
    // The fixed seed makes the 300 rounds the same on every run.
    QRandomGenerator random(13);
    const TraceTime end = timeline.traceEnd();
    for (int round = 0; round < 300; ++round) {
        // Bounds reach 100 µs past both ends of the trace to exercise clipping.
        TraceTime t0 = random.bounded(-100ll, end + 100);
        TraceTime t1 = random.bounded(-100ll, end + 100);
        // Every third round uses real slice edges, to test exact boundaries.
        if (round % 3 == 0) {   // exact slice edges
            t0 = slices[random.bounded(quint32(slices.size()))].begin;
            t1 = slices[random.bounded(quint32(slices.size()))].end;
        }
        // Reversed ranges give 0 in the timeline, so the range is ordered before the brute-force
        // sums are compared.
        if (t0 > t1)
            std::swap(t0, t1);
        const qint32 task = qint32(random.bounded(6));
        TraceTime run = 0, busy = 0;
        for (const RunSlice &slice : slices) {
            run += slice.task == task ? overlap(slice, t0, t1) : 0;
            // Busy time counts every slice that is not task 1's.
            busy += slice.task != 1 ? overlap(slice, t0, t1) : 0;
        }
        const qint32 hubNode = qint32(random.bounded(2)), hubId = qint32(random.bounded(4));
        qint64 hubRequests = 0;
        for (std::size_t i = 0; i < node.events().size(); ++i) {
            const NodeEvent &e = node.events()[i];
            // Counts task requests and kernel servicings (types 1 and 2) of services 8 and 9, the
            // values the request kinds show for SemSignal and SemTest. argument3 must match the
            // hub node, argument2 the hub id, and the time must fall inside [t0, t1).
            hubRequests += (e.type == 1 || e.type == 2) && (e.argument1 == 8 || e.argument1 == 9)
                        && e.argument3 == hubNode && e.argument2 == hubId && eventTimes[i] >= t0 && eventTimes[i] < t1;
        }
        QCOMPARE(timeline.runTime(task, t0, t1), run);
        QCOMPARE(timeline.busyTime(t0, t1), busy);
        QCOMPARE(timeline.hubRequests(hubNode, hubId, t0, t1), hubRequests);
    }
}

QTEST_MAIN(TestTimingStats)
#include "tst_timingstats.moc"
