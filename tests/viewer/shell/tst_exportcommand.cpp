/*
 * Runs the built executable named by TESSARY_EXECUTABLE as a child process with its export
 * options, as a user would from a terminal with no display. Every run gets a fresh temporary
 * directory as working directory and an environment from sandboxEnvironment(), then waits up to a
 * minute for the process. The tests check exit status and code, messages on standard error, and
 * the JSON, Trace Event or CSV output read from standard output or from the file named after the
 * option. One test compares the document byte for byte with a stored earlier document after
 * removing what was added since.
 */
#include "csvtext.h"
#include "traceeventrules.h"
#include "tracefiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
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
    void documentOfVersion1Unchanged();
    void unwritableOutput();
    void traceEventFormat();
    void eventListsAsCsv();
};

namespace {

// Removing DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the child no display to connect to,
// so the export must work without one; config and runtime directories inside the temporary
// directory keep its settings apart from the user's.
QProcessEnvironment sandboxEnvironment(const QTemporaryDir &dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    return environment;
}

}

void TestExportCommand::commandLine_data()
{
    // toFile picks an output file over "-"; withAbsent adds a trace that doesn't exist; exitCode
    // is what the process must return.
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("withAbsent");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("standard output") << false << false << 0;
    QTest::newRow("file") << true << false << 0;
    // A file that can't be opened fails the run with exit code 1, yet a document is still written
    // and names the error.
    QTest::newRow("a file fails") << false << true << 1;
}

void TestExportCommand::commandLine()
{
    QFETCH(bool, toFile);
    QFETCH(bool, withAbsent);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    const QString outPath = dir.filePath(QStringLiteral("out.json"));
    // "-" as the output path sends the document to standard output.
    QStringList arguments{QStringLiteral("--export"), toFile ? outPath : QStringLiteral("-"),
                          TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"))};
    if (withAbsent)
        arguments.append(QStringLiteral("absent.trace"));

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(sandboxEnvironment(dir));
    process.start(QStringLiteral(TESSARY_EXECUTABLE), arguments);
    // waitForFinished returns false after 60000 ms, failing the test rather than hanging it.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);

    const QByteArray errors = process.readAllStandardError();
    // The message must appear only in the row that names the absent file.
    QCOMPARE(errors.contains("Tracefile 'absent.trace' is not exist.\n"), withAbsent);
    QByteArray output = process.readAllStandardOutput();
    if (toFile) {
        // With a file as target, standard output stays empty and the document is read back from
        // the file.
        QVERIFY(output.isEmpty());
        QFile file(outPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        output = file.readAll();
    }
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(output, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // One fixture gives one project; the errors array holds one entry per file that failed.
    QCOMPARE(root.value("projects").toArray().size(), 1);
    QCOMPARE(root.value("errors").toArray().size(), withAbsent ? 1 : 0);
}

// The document is written as it is made, not built as a tree first; what
// the earlier version held stays the same to the byte: the fixtures' export
// of version 1 (a file opened, one missing, the other opened) is the new
// document without the timing statistics. And the whole new document is
// exactly what a document tree would write for it, keys in order.
void TestExportCommand::documentOfVersion1Unchanged()
{
    QTemporaryDir dir;
    // The fixtures are copied and named relatively, so every path in the document lies under this
    // temporary directory.
    for (const char *name : {"Fennic_Node0.trace", "Fennic_Node1.trace"})
        QVERIFY(QFile::copy(TraceFiles::fixture(QLatin1String(name)), dir.filePath(QLatin1String(name))));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(sandboxEnvironment(dir));
    // The missing file sits between the two fixtures, so the document must record the error and
    // still open the file named after it.
    process.start(QStringLiteral(TESSARY_EXECUTABLE),
                  {QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("Fennic_Node1.trace"),
                   QStringLiteral("absent.trace"), QStringLiteral("Fennic_Node0.trace")});
    QVERIFY(process.waitForFinished(60000));
    // One missing file is enough for exit code 1, although both fixtures opened.
    QCOMPARE(process.exitCode(), 1);
    const QByteArray output = process.readAllStandardOutput();

    QJsonParseError error;
    QJsonObject root = QJsonDocument::fromJson(output, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // QJsonObject keeps keys sorted, so comparing with its compact re-serialisation plus one
    // newline proves the output has the same key order and no extra whitespace.
    QCOMPARE(output, QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n');

    QJsonArray projects = root.value("projects").toArray();
    QJsonObject project = projects.at(0).toObject();
    QJsonArray nodes = project.value("nodes").toArray();
    // QJsonArray and QJsonObject hand out copies, so each edited node is put back into the array,
    // the array into the project, and the project into the root.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QJsonObject node = nodes.at(i).toObject();
        QVERIFY(node.contains("timing"));
        node.remove("timing");
        nodes.replace(i, node);
    }
    project.insert("nodes", nodes);
    projects.replace(0, project);
    root.insert("projects", projects);
    // The new document must say version 2; it is set back to 1 for the comparison with the stored
    // document.
    QCOMPARE(root.value("version").toInt(), 2);
    root.insert("version", 1);

    QFile golden(TraceFiles::fixture(QStringLiteral("export_version1.json")));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    // The stored document holds @FIXTURES@ where the absolute path of the temporary directory
    // goes.
    const QByteArray expected = golden.readAll().replace("@FIXTURES@", QDir(dir.path()).absolutePath().toUtf8());
    QCOMPARE(QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n', expected);
}

// A full disk: the export says so and fails, although every file opened.
void TestExportCommand::unwritableOutput()
{
    // /dev/full opens, but every write to it fails with "No space left on device"; systems without
    // it skip the test.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(sandboxEnvironment(dir));
    process.start(QStringLiteral(TESSARY_EXECUTABLE),
                  {QStringLiteral("--export"), QStringLiteral("/dev/full"),
                   TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"))});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    // The message names both the path and the system's reason for the failed write.
    QVERIFY(process.readAllStandardError().contains("Can't write '/dev/full': No space left on device."));
}

// The fixtures' nodes side by side as the chart lines them up (Station1
// 120 µs later), with a flow for the request and one for its answer.
void TestExportCommand::traceEventFormat()
{
    QTemporaryDir dir;
    const QString outPath = dir.filePath(QStringLiteral("out.json"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(sandboxEnvironment(dir));
    process.start(QStringLiteral(TESSARY_EXECUTABLE),
                  {QStringLiteral("--export-trace-event"), outPath, TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                   TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QFile file(outPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray events = QJsonDocument::fromJson(file.readAll()).object().value("traceEvents").toArray();
    QCOMPARE(TraceEventRules::violations(events), QStringList());

    // Only the first complete ("X") event of each pid is kept, in the order events appear in the
    // array.
    QMap<qint64, qint64> firstSlice;   // pid -> ts of its first complete event
    int flowEnds = 0;
    for (const QJsonValue &value : events) {
        const QJsonObject event = value.toObject();
        const QString phase = event.value("ph").toString();
        // Flow starts ("s") and finishes ("f") are counted together: two flows, each with a start
        // and a finish, make 4.
        flowEnds += phase == QLatin1String("s") || phase == QLatin1String("f") ? 1 : 0;
        if (phase != QLatin1String("X"))
            continue;
        if (!firstSlice.contains(event.value("pid").toInteger()))
            firstSlice.insert(event.value("pid").toInteger(), event.value("ts").toInteger());
    }
    // The map must hold exactly these two pids: pid 0's first slice at ts 120 and pid 1's at 0.
    QCOMPARE(firstSlice, (QMap<qint64, qint64>{{0, 120}, {1, 0}}));
    QCOMPARE(flowEnds, 4);
}

// Every node's list under one header, in the order the files were named.
void TestExportCommand::eventListsAsCsv()
{
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(sandboxEnvironment(dir));
    process.start(QStringLiteral(TESSARY_EXECUTABLE),
                  {QStringLiteral("--export-csv"), QStringLiteral("-"),
                   TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                   TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const CsvText::Table table = CsvText::parse(process.readAllStandardOutput());
    QCOMPARE(table.error, QString());
    // One shared header row, then 18 rows for the first file named and 7 for the second.
    QCOMPARE(table.rows.size(), 1 + 18 + 7);
    QCOMPARE(table.rows.at(0).first(), QStringLiteral("Node"));
    // Row 18 is the first node's last event, numbered 18 in the second column; the count restarts
    // at 1 for the next node's first row.
    QCOMPARE(table.rows.at(18).mid(0, 2), (QStringList{"[1] Station2", "18"}));
    QCOMPARE(table.rows.at(19).mid(0, 4), (QStringList{"[0] Station1", "1", "50", "L1_TASK_SWITCH"}));
}

QTEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
