/*
 * Generates a node pair trace of at least a million events in a temporary folder, then memory-maps
 * the node 1 file and reads two things straight from its text: the count of event lines of each
 * type and the last highCounter value. It then opens the same file through a Workspace and checks
 * the loaded node against those figures. The workspace's messages are collected in a list. The
 * list must stay empty, and its text is shown if the open fails.
 */
#include "node.h"
#include "project.h"
#include "tracegen.h"
#include "workspace.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The generator may write more than this, since the test only requires written.events[1] to be at
// least this value.
constexpr long EventsInFile = 1000000;

// Counts the event lines of each type in the file's text.
QMap<qint32, qint64> typesInText(QByteArrayView text)
{
    QMap<qint32, qint64> counts;
    const QByteArrayView key = "<event type=\"";
    // Each search starts just past the previous match. For example, on `<event type="-4"` the
    // position moves past the opening quote, end finds the closing quote, and the slice "-4" is
    // counted under -4.
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at)) {
        at += key.size();
        const qsizetype end = text.indexOf('"', at);
        ++counts[text.sliced(at, end - at).toInt()];
    }
    return counts;
}

// The last highCounter value in the file.
quint32 lastHighCounter(QByteArrayView text)
{
    const QByteArrayView key = "highCounter=\"";
    // Uses lastIndexOf so that the value comes from the final highCounter attribute in the file.
    const qsizetype at = text.lastIndexOf(key) + key.size();
    return text.sliced(at, text.indexOf('"', at) - at).toUInt();
}

}

class TestLargeTrace : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test-only locations, so the run leaves the user's own
    // settings alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void millionEventsLoad();
};

void TestLargeTrace::millionEventsLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const TraceGen::Result written = TraceGen::writeNodePair(dir.path().toStdString(), EventsInFile);
    QVERIFY2(written.error.empty(), written.error.c_str());
    QVERIFY(written.events[1] >= EventsInFile);
    const QString path = dir.filePath(QStringLiteral("Fennic_Node1.trace"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Both scans below run over the mapped bytes, so a file of a million events is never copied
    // into a QByteArray.
    const uchar *mapped = file.map(0, file.size());
    QVERIFY(mapped);
    const QByteArrayView text(reinterpret_cast<const char *>(mapped), file.size());
    const QMap<qint32, qint64> inFile = typesInText(text);
    const quint32 highCounter = lastHighCounter(text);
    file.close();

    // These are exactly the types the generated file holds, so a type added to or dropped from the
    // generator fails here.
    QCOMPARE(inFile.keys(), (QList<qint32>{-6, -4, -2, -1, 0, 1, 2, 4, 6, 16}));
    qint64 total = 0;
    for (qint64 count : inFile)
        total += count;
    // Matching the generator's own count shows that each event line was counted exactly once.
    QCOMPARE(total, qint64(written.events[1]));

    Workspace workspace;
    QStringList messages;
    workspace.setMessageSink([&messages](const QString &message) { messages.append(message); });
    const Node *node = workspace.openNode(path, Workspace::FROM_CMDLINE);
    QVERIFY2(node, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(messages.isEmpty());
    // The project is keyed by the folder's absolute path and must hold just this one node.
    QCOMPARE(workspace.projects().value(QDir(dir.path()).absolutePath())->nodes().size(), 1);

    // Every event of the file is there: the loader only adds switches to the
    // kernel task before the kernel's own work (type 0), and drops none here.
    QMap<qint32, qint64> loaded;
    for (const NodeEvent &event : node->events())
        ++loaded[event.type];
    for (auto it = inFile.cbegin(); it != inFile.cend(); ++it) {
        if (it.key() == 0)
            QVERIFY(loaded.value(0) > it.value());
        else
            QCOMPARE(loaded.value(it.key()), it.value());
    }
    // Equal sizes mean the loader produced no event type that is absent from the file.
    QCOMPARE(loaded.size(), inFile.size());

    QCOMPARE(node->id(), 1);
    QCOMPARE(node->tasks().size(), 6);
    QCOMPARE(node->hubs().size(), 4);
    QCOMPARE(node->remoteHubs().size(), 4);
    // The last event carries the file's last counter value (10 MHz counter,
    // microsecond timestamps), so nothing was cut short.
    QVERIFY(qAbs(qint64(node->events().back().timestamp) - qint64(highCounter / 10)) <= 1);
}

QTEST_MAIN(TestLargeTrace)
#include "tst_largetrace.moc"
