#include "tracefiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Tessary --export as a user runs it: a program without a display.
class TestExportCommand : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

void TestExportCommand::commandLine_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("withAbsent");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("standard output") << false << false << 0;
    QTest::newRow("file") << true << false << 0;
    QTest::newRow("a file fails") << false << true << 1;
}

void TestExportCommand::commandLine()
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
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(output, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root.value("projects").toArray().size(), 1);
    QCOMPARE(root.value("errors").toArray().size(), withAbsent ? 1 : 0);
}

QTEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
