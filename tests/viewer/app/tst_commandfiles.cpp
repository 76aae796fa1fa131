#include "tessaryprocess.h"
#include "tracefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString Program = QStringLiteral(TESSARY_EXECUTABLE);
const QByteArray UsageHint = "Try 'Tessary --help' for more information.\n";

// Smaller than every output of the fixtures: a write past it fails as on a
// full disk, though the disk has room.
constexpr rlim_t FileSizeLimit = 256;

// Every file of the folder with a checksum of its content; links by what
// they point to.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> result;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        const QString link = file.symLinkTarget();
        if (!link.isEmpty())
            result.insert(name, "-> " + QFileInfo(link).fileName().toUtf8());
        else if (file.open(QIODevice::ReadOnly))
            result.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return result;
}

// The two fixture traces, a symbolic link and a hard link to node 1, and an
// earlier output of each command.
void makeFiles(const QTemporaryDir &dir)
{
    for (const char *name : {"Fennic_Node0.trace", "Fennic_Node1.trace"})
        QFile::copy(TraceFiles::fixture(QLatin1String(name)), dir.filePath(QLatin1String(name)));
    QFile::link(QStringLiteral("Fennic_Node1.trace"), dir.filePath(QStringLiteral("symlink.json")));
    ::link(QFile::encodeName(dir.filePath(QStringLiteral("Fennic_Node1.trace"))).constData(),
           QFile::encodeName(dir.filePath(QStringLiteral("hardlink.json"))).constData());
    for (const char *name : {"out.json", "out.csv", "out.png"})
        TraceFiles::write(dir, QLatin1String(name), "earlier output\n");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
}

}

class TestCommandFiles : public QObject
{
    Q_OBJECT

private slots:
    void outputThatIsAnInputIsRefused_data();
    void outputThatIsAnInputIsRefused();
    void failedWriteKeepsTheEarlierFile_data();
    void failedWriteKeepsTheEarlierFile();
};

void TestCommandFiles::outputThatIsAnInputIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");

    using L = QStringList;
    const auto is = [](const char *output, const char *trace) {
        return QByteArray("The output '") + output + "' is the trace '" + trace
               + "': writing it would destroy the trace.";
    };
    QTest::newRow("export with the trace as its output and no trace")
        << L{"--export", "Fennic_Node1.trace"} << QByteArray("--export needs at least one TRACE.");
    QTest::newRow("export over its trace") << L{"--export", "Fennic_Node1.trace", "Fennic_Node1.trace"}
                                           << is("Fennic_Node1.trace", "Fennic_Node1.trace");
    QTest::newRow("CSV over the first of two traces")
        << L{"--export-csv", "Fennic_Node0.trace", "Fennic_Node0.trace", "Fennic_Node1.trace"}
        << is("Fennic_Node0.trace", "Fennic_Node0.trace");
    QTest::newRow("CSV over another trace: the output forgotten")
        << L{"--export-csv", "Fennic_Node0.trace", "Fennic_Node1.trace"}
        << QByteArray("The output 'Fennic_Node0.trace' is a trace file: name the output first, then the traces.");
    QTest::newRow("snapshot over its trace") << L{"--snapshot", "Fennic_Node1.trace", "Fennic_Node1.trace"}
                                             << is("Fennic_Node1.trace", "Fennic_Node1.trace");
    QTest::newRow("Trace Event export over the trace spelt otherwise")
        << L{"--export-trace-event", "sub/../Fennic_Node1.trace", "./Fennic_Node0.trace", "Fennic_Node1.trace"}
        << is("sub/../Fennic_Node1.trace", "Fennic_Node1.trace");
    QTest::newRow("output a symbolic link to the trace") << L{"--export", "symlink.json", "Fennic_Node1.trace"}
                                                         << is("symlink.json", "Fennic_Node1.trace");
    QTest::newRow("output a hard link to the trace") << L{"--export-csv", "hardlink.json", "Fennic_Node1.trace"}
                                                     << is("hardlink.json", "Fennic_Node1.trace");
    QTest::newRow("empty output") << L{"--export", "", "Fennic_Node1.trace"}
                                  << QByteArray("--export needs a name for OUT, not an empty one.");
}

// Refused before anything is opened for writing: every file of the folder
// is as it was, and none is added.
void TestCommandFiles::outputThatIsAnInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);

    QTemporaryDir dir;
    makeFiles(dir);
    const QMap<QString, QByteArray> before = contents(dir.path());
    QCOMPARE(before.size(), 7);

    const TessaryProcess::Outcome outcome = TessaryProcess::run(Program, arguments, dir.path(), dir.path());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.standardError, "Tessary: " + reason + '\n' + UsageHint);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(contents(dir.path()), before);
}

void TestCommandFiles::failedWriteKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");

    QTest::newRow("export") << "export" << "out.json";
    QTest::newRow("Trace Event export") << "export-trace-event" << "out.json";
    QTest::newRow("CSV") << "export-csv" << "out.csv";
    QTest::newRow("snapshot") << "snapshot" << "out.png";
}

// A write that fails half-way (here: past the process's file size limit, as
// on a full disk) leaves the earlier file as it was and no partial file, and
// gives the system's reason.
void TestCommandFiles::failedWriteKeepsTheEarlierFile()
{
    QFETCH(QString, command);
    QFETCH(QString, output);

    QTemporaryDir dir;
    makeFiles(dir);
    const QMap<QString, QByteArray> before = contents(dir.path());

    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment(TessaryProcess::environment(dir.path()));
    process.setChildProcessModifier([] {
        // Ignored, the signal lets the write fail with EFBIG instead of
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{FileSizeLimit, FileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(Program, {QLatin1String("--") + command, output, QStringLiteral("Fennic_Node1.trace")});
    QVERIFY(process.waitForFinished(TessaryProcess::FinishLimitMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The image library may say more before.
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(errors.endsWith("Can't write '" + output.toUtf8() + "': File too large.\n"), errors.constData());
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(contents(dir.path()), before);

    // Without the limit the same command replaces the earlier file.
    const TessaryProcess::Outcome outcome =
        TessaryProcess::run(Program, {QLatin1String("--") + command, output, QStringLiteral("Fennic_Node1.trace")},
                            dir.path(), dir.path());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(contents(dir.path()).value(output) != before.value(output));
    QCOMPARE(contents(dir.path()).size(), before.size());
}

QTEST_MAIN(TestCommandFiles)
#include "tst_commandfiles.moc"
