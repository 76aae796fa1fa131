#include "jsondocumentexport.h"
#include "node.h"
#include "project.h"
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

#include <memory>

using TraceFiles::eventLine;

namespace {

constexpr long GeneratedEvents = 300;

// Everything the viewer derives from a file, as the headless export writes
// it: every task, hub, service and event, and the timing statistics.
QByteArray exported(Workspace &workspace)
{
    QList<Project *> projects;
    for (const QSharedPointer<Project> &project : workspace.projects())
        projects.append(project.data());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!JsonDocumentExport::write(out, projects, {}))
        qFatal("export failed");
    return out.data();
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

    QFile generated(m_generated.filePath(QStringLiteral("Fennic_Node1.trace")));
    QVERIFY(generated.open(QIODevice::ReadOnly));
    QTest::newRow("generated node with packets") << generated.readAll();
    QTest::newRow("new tasks, losses, hubs, packets, markers") << mixedDocument();
}

// After every append, of whatever size and wherever it cuts a line, the
// followed node holds what a fresh load of the file as it stands holds,
// and tells of exactly the events it added.
void TestFollow::appendsGiveAFreshLoad()
{
    QFETCH(QByteArray, content);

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

    // Sizes that cut lines at changing places, one piece that holds many
    // lines, and the rest with the closing lines.
    const qsizetype pieces[] = {1, 7, 90, 13, 500, 2, 4096, 37, 211};
    qsizetype at = header;
    for (std::size_t step = 0; at < content.size(); ++step) {
        const qsizetype size = std::min(pieces[step % std::size(pieces)] * qsizetype(1 + step / 9), content.size() - at);
        append(path, content.mid(at, size));
        at += size;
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
        QVERIFY2(exported(workspace) == freshLoad(path), qPrintable(QStringLiteral("after byte %1").arg(at)));
    }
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
