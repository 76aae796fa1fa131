#include "traceexport.h"
#include "tracefiles.h"
#include "tracer.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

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
    void commandLine_data();
    void commandLine();
};

void TestTraceExport::document()
{
    QTemporaryDir other;
    const QString copy = TraceFiles::write(other, QStringLiteral("Fennic_Node1.trace"),
                                           TraceFiles::document(TraceFiles::eventLine(0, 100, 1, 0x102)));
    const QString absent = other.filePath(QStringLiteral("absent.trace"));

    Tracer tracer;
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), copy, absent,
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    QVERIFY(!TraceExport::run(tracer, traces, out, errors));
    QCOMPARE(errors.data(), QByteArray("Tracefile 'absent.trace' is not exist.\n"));
    QVERIFY(tracer.projects().isEmpty());

    const QJsonObject root = parse(out.data());
    QCOMPARE(root.value("format").toString(), QStringLiteral("tessary-export"));
    QCOMPARE(root.value("version").toInt(), 1);
    QCOMPARE(root.value("errors").toArray(), QJsonArray{QStringLiteral("Tracefile 'absent.trace' is not exist.")});

    // Projects in the order created, nodes in file-name order.
    const QJsonArray projects = root.value("projects").toArray();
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

    const QJsonArray fields = station2.value("eventFields").toArray();
    QCOMPARE(fields.size(), 14);
    const QJsonArray events = station2.value("events").toArray();
    QCOMPARE(events.size(), 18);
    const QJsonArray second = events.at(1).toArray();
    QCOMPARE(second.size(), fields.size());
    QCOMPARE(second.at(0).toInteger(), 150);   // timestamp
    QCOMPARE(float(second.at(2).toDouble()), std::log(50.0f));   // logPos reads back as the same float
    QCOMPARE(second.at(12), QJsonValue(true));
    QCOMPARE(events.at(15).toArray().at(5).toInt(), 16);   // user marker
    QCOMPARE(events.at(15).toArray().at(11).toInt(), 1);
}

void TestTraceExport::sameOutputEveryRun()
{
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    QByteArray outputs[2];
    for (QByteArray &output : outputs) {
        Tracer tracer;
        QBuffer out(&output);
        QBuffer errors;
        out.open(QIODevice::WriteOnly);
        errors.open(QIODevice::WriteOnly);
        QVERIFY(TraceExport::run(tracer, traces, out, errors));
    }
    QCOMPARE(outputs[0], outputs[1]);
}

void TestTraceExport::commandLine_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("withAbsent");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("standard output") << false << false << 0;
    QTest::newRow("file") << true << false << 0;
    QTest::newRow("a file fails") << false << true << 1;
}

void TestTraceExport::commandLine()
{
    QFETCH(bool, toFile);
    QFETCH(bool, withAbsent);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    const QString outPath = dir.filePath(QStringLiteral("out.json"));
    QStringList arguments{QStringLiteral("--export"), toFile ? outPath : QStringLiteral("-"),
                          TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"))};
    if (withAbsent)
        arguments.append(QStringLiteral("absent.trace"));

    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSARY_EXECUTABLE), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);

    const QByteArray errors = process.readAllStandardError();
    QCOMPARE(errors.contains("Tracefile 'absent.trace' is not exist.\n"), withAbsent);
    QByteArray output = process.readAllStandardOutput();
    if (toFile) {
        QVERIFY(output.isEmpty());
        QFile file(outPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        output = file.readAll();
    }
    const QJsonObject root = parse(output);
    QCOMPARE(root.value("projects").toArray().size(), 1);
    QCOMPARE(root.value("errors").toArray().size(), withAbsent ? 1 : 0);
}

QTEST_MAIN(TestTraceExport)
#include "tst_traceexport.moc"
