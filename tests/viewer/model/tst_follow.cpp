#include "jsondocumentexport.h"
#include "node.h"
#include "project.h"
#include "timingstats.h"
#include "tracefiles.h"
#include "tracefollower.h"
#include "tracegen.h"
#include "workspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>

using TraceFiles::eventLine;

namespace {

constexpr long GeneratedEvents = 300;

// What the chart and the statistics windows read from a node besides the
// export: the packet index's order, every slice and request, each task's
// slices, and the running sums over parts of the trace.
void writeIndexes(QTextStream &out, const Node &node)
{
    for (const auto &[key, packet] : node.packetIndex())
        out << "packet " << key << ' ' << packet.eventIndex << '\n';
    const TimingStats &stats = node.timingStats();
    const RunTimeline &timeline = stats.timeline();
    for (const RunSlice &slice : timeline.slices())
        out << "slice " << slice.task << ' ' << slice.begin << ' ' << slice.end << ' ' << slice.firstEvent << ' '
            << slice.lastEvent << ' ' << slice.cut << '\n';
    for (const ServiceRequest &request : stats.requests())
        out << "request " << request.kind.task << ' ' << request.kind.service << ' ' << request.kind.targetNode << ' '
            << request.kind.target << ' ' << request.requestEvent << ' ' << request.completionEvent << ' '
            << request.endEvent << ' ' << request.begin << ' ' << request.end << ' ' << request.outcome << '\n';
    // Parts of the trace that end inside slices, between and on events.
    constexpr int Parts = 7;
    constexpr qint32 TasksShown = 8;
    const TraceTime end = timeline.traceEnd();
    for (double load : timeline.loadProfile(0, end, Parts))
        out << "load " << load << '\n';
    for (int part = 0; part <= Parts; ++part) {
        const TraceTime t = end * part / Parts;
        out << "until " << t << " busy " << timeline.busyTime(0, t) << " hub " << timeline.hubRequests(node.id(), 3, 0, t);
        for (qint32 task = 0; task < TasksShown; ++task)
            out << ' ' << timeline.runTime(task, 0, t);
        out << '\n';
    }
    for (qint32 task = 0; task < TasksShown; ++task) {
        out << "task " << task << ':';
        for (qint32 slice : timeline.slicesOf(task))
            out << ' ' << slice;
        out << '\n';
    }
}

// Everything the viewer derives from a file: what the headless export
// writes (every task, hub, service and event, and the timing summaries),
// and the indexes behind them.
QByteArray exported(Workspace &workspace)
{
    QList<Project *> projects;
    for (const QSharedPointer<Project> &project : workspace.projects())
        projects.append(project.data());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!JsonDocumentExport::write(out, projects, {}))
        qFatal("export failed");
    QByteArray timing;
    QTextStream text(&timing);
    for (const Project *project : std::as_const(projects)) {
        for (const QSharedPointer<Node> &node : project->nodes())
            writeIndexes(text, *node);
    }
    text.flush();
    return out.data() + timing;
}

// A fresh load of the file as it stands.
QByteArray freshLoad(const QString &path)
{
    Workspace workspace;
    workspace.setMessageSink([](const QString &) {});
    if (!workspace.openNode(path, Workspace::FROM_TRACER))
        qFatal("fresh load of %s failed", qPrintable(path));
    return exported(workspace);
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size())
        qFatal("cannot append to %s", qPrintable(path));
}

// Tasks met first in the events, losses, hub requests and packets, so that
// appends extend every index the node has.
QByteArray mixedDocument()
{
    QByteArray events;
    for (quint32 i = 0; i < 60; ++i) {
        const quint32 t = 100 + 10 * i;
        switch (i % 6) {
        case 0: events += eventLine(0, t, 1, 0x100 | (2 + i % 5)); break;   // tasks 5 and 6 are not declared
        case 1: events += eventLine(1, t, 0x208, 0x103); break;
        case 2: events += eventLine(-1, t, 0x208, 0x103); break;
        case 3: events += eventLine(7, t, i, t - 25); break;
        case 4: events += eventLine(6, t, 0x205, 0x10000 | (60 - i)); break;
        default: events += eventLine(16, t, 0x20000 | i, i); break;
        }
    }
    return TraceFiles::document(events);
}

// Requests open across appends: one waits on hub 3 and times out (an
// AWAKE_TASK servicing before its task runs again), one stays open until
// the task's next request, and the last is open at the end.
QByteArray waitingRequestsDocument()
{
    QByteArray events;
    for (quint32 i = 0; i < 48; ++i) {
        const quint32 t = 100 + 10 * i;
        switch (i % 8) {
        case 0: events += eventLine(0, t, 1, 0x102); break;      // task 2 runs
        case 1: events += eventLine(1, t, 0x109, 0x103); break;  // RECEIVE_FROM_HUB hub 3
        case 2: events += eventLine(0, t, 1, 0x103); break;      // task 3 runs
        case 3: events += eventLine(2, t, 0x106, 0x102); break;  // AWAKE_TASK for task 2
        case 4: events += eventLine(0, t, 1, 0x102); break;
        case 5: events += eventLine(-1, t, 0x109, 0x103); break;
        case 6: events += eventLine(1, t, 0x108, 0x103); break;  // SEND_TO_HUB hub 3, never completed
        default: events += eventLine(0, t, 1, 0x101); break;     // the idle task runs
        }
    }
    return TraceFiles::document(events);
}

// Where the appends of content after its header end: pieces of changing
// sizes that cut lines at changing places (one holding many lines), or
// whole lines one at a time as the host server writes them.
std::vector<qsizetype> appendEnds(const QByteArray &content, qsizetype header, bool wholeLines)
{
    std::vector<qsizetype> ends;
    if (wholeLines) {
        for (qsizetype at = content.indexOf('\n', header); at >= 0; at = content.indexOf('\n', at + 1))
            ends.push_back(at + 1);
        return ends;
    }
    const qsizetype pieces[] = {1, 7, 90, 13, 500, 2, 4096, 37, 211};
    qsizetype at = header;
    for (std::size_t step = 0; at < content.size(); ++step) {
        at += std::min(pieces[step % std::size(pieces)] * qsizetype(1 + step / 9), content.size() - at);
        ends.push_back(at);
    }
    return ends;
}

}

class TestFollow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void appendsGiveAFreshLoad_data();
    void appendsGiveAFreshLoad();
    void readsInBoundedChunks();
    void followerStops_data();
    void followerStops();

private:
    QTemporaryDir m_generated;
};

void TestFollow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_generated.isValid());
    const TraceGen::Result result = TraceGen::writeNodePair(m_generated.path().toStdString(), GeneratedEvents);
    QVERIFY2(result.error.empty(), result.error.c_str());
}

void TestFollow::appendsGiveAFreshLoad_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("wholeLines");
    QTest::addColumn<int>("askEvery");

    QFile generated(m_generated.filePath(QStringLiteral("Fennic_Node1.trace")));
    QVERIFY(generated.open(QIODevice::ReadOnly));
    const QByteArray mixed = mixedDocument();
    const QByteArray waiting = waitingRequestsDocument();
    QTest::newRow("generated node with packets") << generated.readAll() << false << 1;
    QTest::newRow("new tasks, losses, hubs, packets, markers") << mixed << false << 1;
    QTest::newRow("switches and losses last in an append") << mixed << true << 1;
    QTest::newRow("statistics asked for after several appends") << mixed << false << 4;
    QTest::newRow("requests open and timing out across appends") << waiting << true << 1;
    QTest::newRow("requests, cut lines, asked for now and then") << waiting << false << 3;
}

// After every append, of whatever size and wherever it cuts a line, the
// followed node holds what a fresh load of the file as it stands holds,
// and tells of exactly the events it added. Its statistics, asked for
// after every askEvery appends, are those of the fresh load.
void TestFollow::appendsGiveAFreshLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, wholeLines);
    QFETCH(int, askEvery);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qsizetype header = content.indexOf('\n', content.indexOf("<trace ")) + 1;
    const QString path = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), content.left(header));

    Workspace workspace;
    QStringList messages;
    workspace.setMessageSink([&messages](const QString &message) { messages.append(message); });
    Node *node = workspace.openNode(path, Workspace::FROM_TRACER, Node::Reading::Following);
    QVERIFY(node);
    QVERIFY(node->isFollowing());
    QVERIFY(messages.isEmpty());
    QSignalSpy appended(node, &Node::eventsAppended);

    const std::vector<qsizetype> ends = appendEnds(content, header, wholeLines);
    qsizetype at = header;
    for (std::size_t step = 0; step < ends.size(); ++step) {
        const qsizetype size = ends[step] - at;
        append(path, content.mid(at, size));
        at = ends[step];
        const int before = int(node->events().size());
        appended.clear();
        QVERIFY(node->readAppended(std::numeric_limits<qint64>::max()) == size);
        const int added = int(node->events().size()) - before;
        if (added > 0) {
            QCOMPARE(appended.size(), 1);
            QCOMPARE(appended.at(0), (QList<QVariant>{before, added}));
        } else {
            QVERIFY(appended.isEmpty());
        }
        if ((step + 1) % std::size_t(askEvery) == 0 || step + 1 == ends.size())
            QVERIFY2(exported(workspace) == freshLoad(path), qPrintable(QStringLiteral("after byte %1").arg(at)));
    }
    QCOMPARE(at, content.size());
    QVERIFY(node->recordingComplete());
    QVERIFY(messages.isEmpty());
}

// A backlog is read a bounded piece at a time.
void TestFollow::readsInBoundedChunks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray content = mixedDocument();
    const qsizetype header = content.indexOf('\n', content.indexOf("<trace ")) + 1;
    const QString path = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), content.left(header));
    Workspace workspace;
    Node *node = workspace.openNode(path, Workspace::FROM_TRACER, Node::Reading::Following);
    QVERIFY(node);
    append(path, content.mid(header));

    constexpr qint64 Chunk = 1000;
    QCOMPARE(node->readAppended(Chunk), Chunk);
    QCOMPARE(node->bytesRead(), header + Chunk);
    QVERIFY(!node->recordingComplete());
    while (node->readAppended(Chunk) > 0) {
    }
    QCOMPARE(node->bytesRead(), content.size());
    QVERIFY(node->recordingComplete());
}

void TestFollow::followerStops_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");

    const QString name = QStringLiteral("Fennic_Node1.trace");
    QTest::newRow("truncated") << "truncate" << TraceFollower::truncatedMessage(name);
    QTest::newRow("replaced") << "replace" << TraceFollower::replacedMessage(name);
    QTest::newRow("removed") << "remove" << TraceFollower::replacedMessage(name);
    QTest::newRow("recording complete") << "complete" << TraceFollower::completeMessage(name);
    QTest::newRow("malformed line") << "malformed"
        << QStringLiteral("Tracefile 'Fennic_Node1.trace' can't be read: mismatched tag\nLine: 35, column: 3");
    QTest::newRow("stopped by the user") << "user" << TraceFollower::stoppedByUser(name);
}

// Following stops once, with the message, and the node keeps what it read;
// until then every look at the file reads what came.
void TestFollow::followerStops()
{
    QFETCH(QString, change);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray content = mixedDocument();
    const qsizetype firstEvents = content.indexOf('\n', content.indexOf("<event") + 300) + 1;
    const QString path = TraceFiles::write(dir, QStringLiteral("Fennic_Node1.trace"), content.left(firstEvents));
    Workspace workspace;
    Node *node = workspace.openNode(path, Workspace::FROM_TRACER, Node::Reading::Following);
    QVERIFY(node);
    auto *follower = new TraceFollower(node);
    QSignalSpy stopped(follower, &TraceFollower::stopped);
    QSignalSpy progressed(follower, &TraceFollower::progressed);

    const qsizetype more = content.indexOf('\n', firstEvents + 200) + 1;
    append(path, content.mid(firstEvents, more - firstEvents));
    follower->poll();
    QCOMPARE(progressed.size(), 1);
    QCOMPARE(follower->bytesBehind(), 0);
    const std::size_t events = node->events().size();
    QVERIFY(events > 0);

    if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(path, firstEvents));
    } else if (change == QLatin1String("replace")) {
        const QString other = TraceFiles::write(dir, QStringLiteral("new.trace"), content);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("complete")) {
        append(path, content.mid(more));
    } else if (change == QLatin1String("malformed")) {
        append(path, "</event>\n");
    }
    if (change == QLatin1String("user"))
        follower->stop(TraceFollower::stoppedByUser(node->fileName()));
    else
        follower->poll();

    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.at(0).at(0).toString(), message);
    QVERIFY(!follower->isFollowing());
    QVERIFY(!node->isFollowing());
    QVERIFY(node->events().size() >= events);
    follower->poll();
    QCOMPARE(stopped.size(), 1);
}

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
