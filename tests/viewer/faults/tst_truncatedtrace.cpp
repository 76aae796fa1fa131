#include "node.h"
#include "project.h"
#include "tracefiles.h"
#include "tracegen.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Cuts fall on every 97th byte: over a few hundred events, with lines of 30
// to 110 bytes, they land inside every kind of line at changing offsets.
constexpr qsizetype CutStride = 97;
constexpr long GeneratedEvents = 300;

// Records the nodes it tells of, as the item tree learns of them.
class RecordingWorkspace : public Workspace
{
public:
    QList<Node *> told;

protected:
    void nodeOpened(Node *node) override { told.append(node); }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Every 97th position from the start, then the last bytes, where the end of
// the root element decides between a recording that ended early and a
// complete file.
QList<qsizetype> cutPositions(qsizetype size)
{
    QList<qsizetype> cuts;
    for (qsizetype cut = 0; cut < size - 3; cut += CutStride)
        cuts.append(cut);
    for (qsizetype cut = size - 3; cut <= size; ++cut)
        cuts.append(cut);
    return cuts;
}

// The type of the event on the line that holds `position`, or an empty text
// for any other line.
QByteArray eventTypeAt(const QByteArray &content, qsizetype position)
{
    static const QRegularExpression event(QStringLiteral("^\\s*<event type=\"(-?\\d+)\""));
    const qsizetype start = content.lastIndexOf('\n', position - 1) + 1;
    return event.match(QString::fromLatin1(content.mid(start, 40))).captured(1).toLatin1();
}

// The <event> elements complete in a file cut short, or -1 when the cut
// falls before the end of the <trace> tag: then nothing was recorded yet.
qint64 completeEvents(const QByteArray &truncated)
{
    const qsizetype trace = truncated.indexOf("<trace ");
    if (trace < 0 || truncated.indexOf('>', trace) < 0)
        return -1;
    qint64 events = 0;
    for (qsizetype at = truncated.indexOf("<event"); at >= 0; at = truncated.indexOf("<event", at + 1))
        events += truncated.indexOf("/>", at) >= 0 ? 1 : 0;
    return events;
}

struct NodeSummary
{
    qint32 id;
    QString name;
    qsizetype tasks;
    qsizetype hubs;
    qsizetype remoteHubs;
    qsizetype services;
    std::size_t events;
    quint32 totalTime;

    explicit NodeSummary(const Node &node)
        : id(node.id()), name(node.name()), tasks(node.tasks().size()), hubs(node.hubs().size()),
          remoteHubs(node.remoteHubs().size()), services(node.services().size()), events(node.events().size()),
          totalTime(node.totalTime())
    {
    }

    bool operator==(const NodeSummary &other) const
    {
        return id == other.id && name == other.name && tasks == other.tasks && hubs == other.hubs
               && remoteHubs == other.remoteHubs && services == other.services && events == other.events
               && totalTime == other.totalTime;
    }
};

}

class TestTruncatedTrace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCut_data();
    void everyCut();

private:
    // Opens the first `cut` bytes of `content` as `fileName` in a fresh
    // directory, after `partner` (a whole file) when one is given, and checks
    // the outcome against `whole`, the summary of the uncut file.
    void openCut(const QString &fileName, const QByteArray &content, qsizetype cut, const QString &partnerName,
                 const QByteArray &partner, const NodeSummary &whole);

    QTemporaryDir m_generated;
    std::unique_ptr<RecordingWorkspace> m_workspace;
    QStringList m_messages;
};

void TestTruncatedTrace::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_generated.isValid());
    const TraceGen::Result result = TraceGen::writeNodePair(m_generated.path().toStdString(), GeneratedEvents);
    QVERIFY2(result.error.empty(), result.error.c_str());
}

void TestTruncatedTrace::init()
{
    m_messages.clear();
    m_workspace = std::make_unique<RecordingWorkspace>();
    m_workspace->setMessageSink([this](const QString &message) { m_messages.append(message); });
}

void TestTruncatedTrace::cleanup()
{
    m_workspace.reset();
}

void TestTruncatedTrace::everyCut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("partnerPath");

    const QString fixture0 = TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"));
    const QString fixture1 = TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"));
    const QString generated0 = m_generated.filePath(QStringLiteral("Fennic_Node0.trace"));
    const QString generated1 = m_generated.filePath(QStringLiteral("Fennic_Node1.trace"));

    // Alone the file starts a project; after its partner it joins one.
    QTest::newRow("fixture node 0") << fixture0 << QString();
    QTest::newRow("fixture node 1") << fixture1 << QString();
    QTest::newRow("fixture node 0 joining node 1") << fixture0 << fixture1;
    QTest::newRow("fixture node 1 joining node 0") << fixture1 << fixture0;
    QTest::newRow("generated node 0") << generated0 << QString();
    QTest::newRow("generated node 1") << generated1 << QString();
    QTest::newRow("generated node 0 joining node 1") << generated0 << generated1;
    QTest::newRow("generated node 1 joining node 0") << generated1 << generated0;
}

void TestTruncatedTrace::everyCut()
{
    QFETCH(QString, path);
    QFETCH(QString, partnerPath);

    const QString fileName = QFileInfo(path).fileName();
    const QByteArray content = readAll(path);
    const QByteArray partner = partnerPath.isEmpty() ? QByteArray() : readAll(partnerPath);
    const QString partnerName = QFileInfo(partnerPath).fileName();
    const NodeSummary whole{Node(path, nullptr, Workspace::FROM_TRACER, m_workspace->loadContext())};

    // The cuts must reach the line of every event type the file has, or the
    // file no longer tests what it is here for.
    const QList<qsizetype> cuts = cutPositions(content.size());
    QSet<QByteArray> missed;
    for (qsizetype line = 0; line < content.size(); line = content.indexOf('\n', line) + 1) {
        missed.insert(eventTypeAt(content, line));
        if (content.indexOf('\n', line) < 0)
            break;
    }
    for (qsizetype cut : cuts)
        missed.remove(eventTypeAt(content, cut));
    missed.remove(QByteArray());
    if (path.startsWith(m_generated.path()))
        QVERIFY2(missed.isEmpty(), QList<QByteArray>(missed.values()).join(", ").constData());

    for (qsizetype cut : cuts) {
        openCut(fileName, content, cut, partnerName, partner, whole);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at byte %1 of %2").arg(cut).arg(content.size())));
    }
}

void TestTruncatedTrace::openCut(const QString &fileName, const QByteArray &content, qsizetype cut,
                                 const QString &partnerName, const QByteArray &partner, const NodeSummary &whole)
{
    const QByteArray truncated = content.left(cut);
    // Only the last line break (and the carriage return before it) may go.
    const bool complete = truncated.trimmed() == content.trimmed();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString directory = QDir(dir.path()).absolutePath();
    Project *project = nullptr;
    if (!partner.isEmpty()) {
        QVERIFY(m_workspace->openNode(TraceFiles::write(dir, partnerName, partner), Workspace::FROM_TRACER));
        project = m_workspace->projects().value(directory).data();
        QVERIFY(project);
    }
    const qsizetype projectsBefore = m_workspace->projects().size();
    const QList<Node *> toldBefore = m_workspace->told;
    m_messages.clear();

    const QString path = TraceFiles::write(dir, fileName, truncated);
    Node *node = m_workspace->openNode(path, Workspace::FROM_TRACER);
    const qint64 recorded = completeEvents(truncated);

    if (complete) {
        QVERIFY2(node, qPrintable(m_messages.join(QLatin1Char('\n'))));
        QVERIFY(m_messages.isEmpty());
        QVERIFY(NodeSummary(*node) == whole);
        project = m_workspace->projects().value(directory).data();
        QVERIFY(project);
        QCOMPARE(project->nodes().value(fileName).data(), node);
        QCOMPARE(m_workspace->told.constLast(), node);
    } else if (recorded >= 0) {
        // Cut after the recording began: what was recorded opens, and the
        // message list says the recording ended early.
        QVERIFY2(node, qPrintable(m_messages.join(QLatin1Char('\n'))));
        QCOMPARE(m_messages, QStringList{TraceReader::endedEarly(fileName, recorded)});
        QVERIFY(node->endedEarly());
        QCOMPARE(node->eventsInFile(), recorded);
        QVERIFY(node->events().size() >= std::size_t(recorded));
        QCOMPARE(m_workspace->told.constLast(), node);
    } else {
        QVERIFY(!node);
        QCOMPARE(m_messages.size(), 1);
        const QString &message = m_messages.constFirst();
        if (truncated.isEmpty()) {
            QCOMPARE(message, QStringLiteral("Tracefile '%1' is empty.").arg(fileName));
        } else {
            // The file, the reader's reason and the place where the text runs out.
            const QRegularExpression place(QStringLiteral("^Tracefile '%1' can't be read: \\S.*\nLine: (\\d+), column: (\\d+)$")
                                               .arg(QRegularExpression::escape(fileName)));
            const QRegularExpressionMatch match = place.match(message);
            QVERIFY2(match.hasMatch(), qPrintable(message));
            const qsizetype lastLine = truncated.count('\n') + 1;
            QVERIFY2(match.captured(1).toLongLong() >= lastLine - 1 && match.captured(1).toLongLong() <= lastLine,
                     qPrintable(message));
        }
        // Nothing of the file stays: no project it started, no node in the
        // project it was to join, nothing told to the item tree.
        QCOMPARE(m_workspace->projects().size(), projectsBefore);
        QCOMPARE(m_workspace->told, toldBefore);
        QCOMPARE(m_workspace->projects().value(directory).data(), project);
        if (project) {
            QCOMPARE(project->nodes().keys(), QStringList{partnerName});
        }

        // The whole file then opens in the same place.
        TraceFiles::write(dir, fileName, content);
        node = m_workspace->openNode(path, Workspace::FROM_TRACER);
        QVERIFY2(node, qPrintable(m_messages.join(QLatin1Char('\n'))));
        QVERIFY(NodeSummary(*node) == whole);
    }
    m_workspace->removeProject(m_workspace->projects().value(directory).data());
}

QTEST_MAIN(TestTruncatedTrace)
#include "tst_truncatedtrace.moc"
