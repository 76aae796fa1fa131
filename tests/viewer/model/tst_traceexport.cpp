/*
 * Runs TraceExport over trace files into in-memory buffers and checks the JSON it writes. One test
 * mixes two directories and a missing file to check the error channel, the order of projects and
 * nodes, and per-node content down to single event cells. The other runs the same export twice and
 * requires identical bytes.
 */
#include "traceexport.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A parse error stops the whole run through qFatal rather than failing one comparison; valid JSON
// whose top level is not an object yields an empty object.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("export is not JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

}

class TestTraceExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void document();
    void sameOutputEveryRun();
};

void TestTraceExport::document()
{
    // A second directory holds a one-event copy under a fixture's file name, plus a path that is
    // never written, so the export sees two projects and one missing file.
    QTemporaryDir other;
    const QString copy = TraceFiles::write(other, QStringLiteral("Fennic_Node1.trace"),
                                           TraceFiles::document(TraceFiles::eventLine(0, 100, 1, 0x102)));
    const QString absent = other.filePath(QStringLiteral("absent.trace"));

    Workspace workspace;
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    // Node1 is listed before Node0 and the missing file sits between the directories, so the
    // checks below show that output order does not follow argument order.
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), copy, absent,
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    // One missing file makes run() return false, yet the export is still written. The message goes
    // to the error device with a newline and into the JSON errors array without one, and the
    // workspace keeps no projects.
    QVERIFY(!TraceExport::run(workspace, traces, out, errors));
    QCOMPARE(errors.data(), QByteArray("Tracefile 'absent.trace' is not exist.\n"));
    QVERIFY(workspace.projects().isEmpty());

    const QJsonObject root = parse(out.data());
    QCOMPARE(root.value("format").toString(), QStringLiteral("tessary-export"));
    QCOMPARE(root.value("version").toInt(), 1);
    QCOMPARE(root.value("errors").toArray(), QJsonArray{QStringLiteral("Tracefile 'absent.trace' is not exist.")});

    // Projects in the order created, nodes in file-name order.
    const QJsonArray projects = root.value("projects").toArray();
    // The fixture directory comes first because its file is listed first; within it Node0 precedes
    // Node1.
    QCOMPARE(projects.size(), 2);
    QCOMPARE(projects.at(0).toObject().value("path").toString(), QDir(TraceFiles::fixture(QString())).absolutePath());
    QCOMPARE(projects.at(1).toObject().value("path").toString(), QDir(other.path()).absolutePath());
    const QJsonArray nodes = projects.at(0).toObject().value("nodes").toArray();
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.at(0).toObject().value("file").toString(), QStringLiteral("Fennic_Node0.trace"));

    const QJsonObject station2 = nodes.at(1).toObject();
    QCOMPARE(station2.value("title").toString(), QStringLiteral("[1] Station2"));
    QCOMPARE(station2.value("source").toInt(), 1);
    QCOMPARE(station2.value("highCounterHz").toInteger(), 10000000);
    QCOMPARE(station2.value("packetKeys").toArray(), QJsonArray{0x10005});
    QCOMPARE(station2.value("packetIndexSize").toInt(), 2);
    QCOMPARE(station2.value("remoteHubs").toArray().at(0).toObject().value("key").toInt(), 3);
    QCOMPARE(station2.value("services").toArray().size(), 13);
    const QJsonObject service = station2.value("services").toArray().at(8).toObject();
    QCOMPARE(service, (QJsonObject{{"id", 8}, {"name", "L1_SID_SEND_TO_HUB"}, {"catalogKey", 7}, {"targetsTask", false}}));
    const QJsonObject kernel = station2.value("tasks").toArray().at(0).toObject();
    QCOMPARE(kernel.value("role").toString(), QStringLiteral("KERNEL"));
    QCOMPARE(kernel.value("colour").toString(), QStringLiteral("#ffffff"));

    // Each event is a row array with one cell per eventFields entry, here 14.
    const QJsonArray fields = station2.value("eventFields").toArray();
    QCOMPARE(fields.size(), 14);
    const QJsonArray events = station2.value("events").toArray();
    QCOMPARE(events.size(), 18);
    const QJsonArray second = events.at(1).toArray();
    QCOMPARE(second.size(), fields.size());
    QCOMPARE(second.at(0).toInteger(), 150);   // timestamp
    // The cell comes back as a double, so it is narrowed to float before comparing with the float
    // logarithm.
    QCOMPARE(float(second.at(2).toDouble()), std::log(50.0f));   // logPos reads back as the same float
    QCOMPARE(second.at(12), QJsonValue(true));
    QCOMPARE(events.at(15).toArray().at(5).toInt(), 16);   // user marker
    QCOMPARE(events.at(15).toArray().at(11).toInt(), 1);
}

void TestTraceExport::sameOutputEveryRun()
{
    // Both files exist, so each run must succeed, and two fresh workspaces over the same files
    // must give byte-identical output.
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    QByteArray outputs[2];
    for (QByteArray &output : outputs) {
        Workspace workspace;
        QBuffer out(&output);
        QBuffer errors;
        out.open(QIODevice::WriteOnly);
        errors.open(QIODevice::WriteOnly);
        QVERIFY(TraceExport::run(workspace, traces, out, errors));
    }
    QCOMPARE(outputs[0], outputs[1]);
}

QTEST_MAIN(TestTraceExport)
#include "tst_traceexport.moc"
