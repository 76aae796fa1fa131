/*
 * Tests the command-line parser two ways: directly, against a made-up table of commands and
 * options, and by running the built executable as a child process. The parse and follow tests
 * prepend a program path to each argument list, call CommandLine::parse, and compare the Result's
 * outcome, error and Invocation fields with the columns of their data tables. The process tests
 * run the program in a temporary folder through TessaryProcess::run and compare exit code and both
 * output streams. They check that help, version and errors answer without a display, that
 * dash-named traces after -- are read, and that a former command name writes identical output. The
 * last test starts a second instance while a TraceFileReceiver listens, and expects the trace name
 * to be handed to it.
 */
#include "commandline.h"
#include "commands.h"
#include "shellfixture.h"
#include "tessaryprocess.h"
#include "tracefilereceiver.h"
#include "tracefiles.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Set from a build-time macro; every process test starts this executable.
const QString Program = QStringLiteral(TESSARY_EXECUTABLE);
// Every usage error on standard error ends with this line, so the expected error streams append it
// after the reason.
const QByteArray UsageHint = "Try 'Tessary --help' for more information.\n";

// Commands and options of a made-up program, so that the parser's rules are
// seen apart from Tessary's own table.
CommandLine sampleCommandLine()
{
    // The fourth field lists the options a command accepts, as the error rows bear out: log goes
    // with snapshot only, and size with snapshot and print. print's last field holds old-print,
    // which parses as print.
    const QList<Command> commands{
        {QStringLiteral("export"), QStringLiteral("OUT"), QStringLiteral("Export."), {}, nullptr},
        {QStringLiteral("snapshot"), QStringLiteral("OUT.png"), QStringLiteral("Snapshot."),
         {QStringLiteral("log"), QStringLiteral("size")}, nullptr},
        {QStringLiteral("print"), QStringLiteral("OUT"), QStringLiteral("Print."), {QStringLiteral("size")}, nullptr,
         {QStringLiteral("old-print")}},
    };
    // log has an empty value name and takes no value, so the command-options row expects "log="
    // with nothing after it; size takes a WxH value.
    const QList<CommandOption> options{
        {QStringLiteral("log"), QString(), QStringLiteral("Log.")},
        {QStringLiteral("size"), QStringLiteral("WxH"), QStringLiteral("Size.")},
    };
    return CommandLine(commands, options);
}

// "name=value" for every option given, in name order.
QStringList optionTexts(const QMap<QString, QString> &options)
{
    QStringList texts;
    // QMap iterates in key order, so the list is sorted by name whatever the argument order:
    // "--size 640x480 ... --log" gives {"log=", "size=640x480"}.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        texts.append(it.key() + QLatin1Char('=') + it.value());
    return texts;
}

}

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills a QTest table, and the slot of the same name runs once per row,
    // fetching the columns by name.
    void parse_data();
    void parse();
    void follow_data();
    void follow();
    void helpNamesEveryCommandAndOption();

    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
    void commandsReadTracesNamedLikeOptions();
    void traceEventExportByItsFormerName();
    void traceNamedLikeAnOptionIsHandedOver();

private:
    ShellEnvironment m_environment;
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The outcome is kept as an int; parse casts the result's outcome the same way before
    // comparing.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("traces");
    QTest::addColumn<QStringList>("qtArguments");
    QTest::addColumn<QString>("error");

    const int run = int(CommandLine::Outcome::Run);
    const int help = int(CommandLine::Outcome::ShowHelp);
    const int version = int(CommandLine::Outcome::ShowVersion);
    const int error = int(CommandLine::Outcome::Error);
    using L = QStringList;

    // No arguments at all still means Run, with no command, output, option or trace.
    QTest::newRow("nothing: the empty viewer") << L{} << run << "" << "" << L{} << L{} << L{} << "";
    QTest::newRow("traces, in order") << L{"b.trace", "a.trace"} << run << "" << "" << L{} << L{"b.trace", "a.trace"}
                                      << L{} << "";
    // After the first --, every later argument is a trace, including names that look like options
    // and a second --.
    QTest::newRow("after --, names like options are traces")
        << L{"--", "--help", "-x.trace", "--"} << run << "" << "" << L{} << L{"--help", "-x.trace", "--"} << L{}
        << "";
    QTest::newRow("command with traces") << L{"--export", "out.json", "a.trace", "b.trace"} << run << "export"
                                         << "out.json" << L{} << L{"a.trace", "b.trace"} << L{} << "";
    // --export=out.json parses the same as --export out.json.
    QTest::newRow("value after =") << L{"--export=out.json", "a.trace"} << run << "export" << "out.json" << L{}
                                   << L{"a.trace"} << L{} << "";
    QTest::newRow("- as the output") << L{"--export", "-", "a.trace"} << run << "export" << "-" << L{}
                                     << L{"a.trace"} << L{} << "";
    // A command may follow the traces; arguments that are not options are traces wherever they
    // stand.
    QTest::newRow("command after the traces") << L{"a.trace", "--export", "out.json"} << run << "export"
                                              << "out.json" << L{} << L{"a.trace"} << L{} << "";
    // --log after a trace is still read as an option, not as a trace.
    QTest::newRow("command options") << L{"--snapshot", "s.png", "--size", "640x480", "a.trace", "--log"} << run
                                     << "snapshot" << "s.png" << L{"log=", "size=640x480"} << L{"a.trace"} << L{}
                                     << "";
    QTest::newRow("an option two commands share") << L{"--print", "p", "--size", "1x1", "a.trace"} << run << "print"
                                                  << "p" << L{"size=1x1"} << L{"a.trace"} << L{} << "";
    QTest::newRow("a command by its former name") << L{"--old-print", "p", "--size", "1x1", "a.trace"} << run
                                                  << "print" << "p" << L{"size=1x1"} << L{"a.trace"} << L{} << "";
    // --style=fusion reaches Qt as the two arguments -style fusion, ahead of -reverse, and
    // offscreen is taken as -platform's value rather than as a trace.
    QTest::newRow("Qt's options go on to Qt")
        << L{"-platform", "offscreen", "a.trace", "-reverse", "--style=fusion"} << run << "" << "" << L{}
        << L{"a.trace"} << L{"-platform", "offscreen", "-style", "fusion", "-reverse"} << "";
    QTest::newRow("Qt's options after -- are traces")
        << L{"--", "-platform", "x"} << run << "" << "" << L{} << L{"-platform", "x"} << L{} << "";

    // --help wins over traces given with it; the help and version rows check no invocation fields.
    QTest::newRow("--help") << L{"a.trace", "--help"} << help << "" << "" << L{} << L{} << L{} << "";
    QTest::newRow("-h") << L{"-h"} << help << "" << "" << L{} << L{} << L{} << "";
    QTest::newRow("--help-all") << L{"--help-all"} << help << "" << "" << L{} << L{} << L{} << "";
    QTest::newRow("--version") << L{"--version"} << version << "" << "" << L{} << L{} << L{} << "";
    // -v ends as ShowVersion even though "--export o" alone would be an error for the missing
    // trace.
    QTest::newRow("-v") << L{"-v", "--export", "o"} << version << "" << "" << L{} << L{} << L{} << "";

    QTest::newRow("unknown option") << L{"--frobnicate", "a.trace"} << error << "" << "" << L{} << L{} << L{}
                                    << "Unknown option 'frobnicate'.";
    QTest::newRow("unknown single-dash option") << L{"-x"} << error << "" << "" << L{} << L{} << L{}
                                                << "Unknown option 'x'.";
    // An unknown option is reported even beside --help, so a help request cannot hide a mistyped
    // option.
    QTest::newRow("unknown option beats --help") << L{"--help", "--frobnicate"} << error << "" << "" << L{} << L{}
                                                 << L{} << "Unknown option 'frobnicate'.";
    QTest::newRow("command without its output") << L{"--export"} << error << "" << "" << L{} << L{} << L{}
                                                << "Missing value after '--export'.";
    QTest::newRow("two commands") << L{"--export", "o", "--snapshot", "s.png", "a.trace"} << error << "" << ""
                                  << L{} << L{} << L{} << "--export and --snapshot cannot be given together.";
    QTest::newRow("option without its command") << L{"--log", "a.trace"} << error << "" << "" << L{} << L{} << L{}
                                                << "--log goes with --snapshot only.";
    // The message uses the current name print, not old-print, and names export first although
    // old-print came first, as in the table's order.
    QTest::newRow("a former name counts as its command")
        << L{"--old-print", "p", "--export", "o", "a.trace"} << error << "" << "" << L{} << L{} << L{}
        << "--export and --print cannot be given together.";
    // The message lists every command that accepts size.
    QTest::newRow("option of another command") << L{"--export", "o", "--size", "1x1", "a.trace"} << error << ""
                                               << "" << L{} << L{} << L{}
                                               << "--size goes with --snapshot or --print only.";
    // The output alone would be taken for a trace that is missing: every
    // command needs one.
    QTest::newRow("command without a trace") << L{"--export", "Fennic_Node1.trace"} << error << "" << "" << L{}
                                             << L{} << L{} << "--export needs at least one TRACE.";
    // Options given to a command do not count as traces.
    QTest::newRow("command with options but no trace") << L{"--snapshot", "s.png", "--log"} << error << "" << ""
                                                        << L{} << L{} << L{} << "--snapshot needs at least one TRACE.";
    // An empty name would stand for the current folder, or reach Qt's file
    // engine as no name at all.
    QTest::newRow("empty output") << L{"--export", "", "a.trace"} << error << "" << "" << L{} << L{} << L{}
                                  << "--export needs a name for OUT, not an empty one.";
    // An empty argument is refused as a trace, and the next row shows that this holds after -- as
    // well.
    QTest::newRow("empty trace") << L{"a.trace", ""} << error << "" << "" << L{} << L{} << L{}
                                 << "An empty TRACE names no file.";
    QTest::newRow("empty trace of a command") << L{"--snapshot", "s.png", "--", ""} << error << "" << "" << L{}
                                              << L{} << L{} << "An empty TRACE names no file.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(QStringList, traces);
    QFETCH(QStringList, qtArguments);
    QFETCH(QString, error);

    const CommandLine commandLine = sampleCommandLine();
    // The list is shaped like argv: its first element is the program path, and no field of the
    // result contains it.
    arguments.prepend(QStringLiteral("/opt/bin/Tessary"));
    const CommandLine::Result result = commandLine.parse(arguments);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.error, error);
    // Rows for Error, ShowHelp and ShowVersion fill only outcome and error, so there is nothing
    // further to compare.
    if (result.outcome != CommandLine::Outcome::Run)
        return;
    const Invocation &invocation = result.invocation;
    // A null command means the viewer is run, which the data rows write as an empty name.
    QCOMPARE(invocation.command ? invocation.command->name : QString(), command);
    // The Invocation must point into this CommandLine's own command list, not into a copy of it.
    if (invocation.command)
        QVERIFY(invocation.command >= &commandLine.commands().first()
                && invocation.command <= &commandLine.commands().last());
    QCOMPARE(invocation.output, output);
    QCOMPARE(optionTexts(invocation.options), options);
    QCOMPARE(invocation.traces, traces);
    QCOMPARE(invocation.qtArguments, qtArguments);
}

void TestCommandLine::follow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("follow");
    QTest::addColumn<QStringList>("traces");
    QTest::addColumn<QString>("error");
    using L = QStringList;

    QTest::newRow("one file") << L{"--follow", "a.trace"} << L{"a.trace"} << L{} << "";
    // Each --follow takes exactly one file, in either spelling; c.trace between them stays an
    // ordinary trace.
    QTest::newRow("several, beside traces") << L{"--follow", "a.trace", "c.trace", "--follow=b.trace"}
                                            << L{"a.trace", "b.trace"} << L{"c.trace"} << "";
    QTest::newRow("after --, a trace") << L{"--", "--follow", "a.trace"} << L{} << L{"--follow", "a.trace"} << "";
    QTest::newRow("without its file") << L{"--follow"} << L{} << L{} << "Missing value after '--follow'.";
    QTest::newRow("empty file") << L{"--follow", ""} << L{} << L{}
                                << "--follow needs a FILE to follow, not an empty name.";
    // The commands end at once, so --follow is refused alongside any of them.
    QTest::newRow("with a command") << L{"--export", "o", "--follow", "a.trace", "b.trace"} << L{} << L{}
                                    << "--follow starts the viewer: it cannot be given with --export.";
}

// --follow opens files for the viewer to follow; the commands end at once
// and cannot follow anything.
void TestCommandLine::follow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, follow);
    QFETCH(QStringList, traces);
    QFETCH(QString, error);

    arguments.prepend(QStringLiteral("/opt/bin/Tessary"));
    const CommandLine::Result result = sampleCommandLine().parse(arguments);
    QCOMPARE(result.error, error);
    // The outcome is derived from the row: an empty error means Run, and any other error means
    // Error.
    QCOMPARE(int(result.outcome), int(error.isEmpty() ? CommandLine::Outcome::Run : CommandLine::Outcome::Error));
    if (error.isEmpty()) {
        QCOMPARE(result.invocation.follow, follow);
        QCOMPARE(result.invocation.traces, traces);
    }
}

void TestCommandLine::helpNamesEveryCommandAndOption()
{
    // Uses the program's real table, not the sample one, so the help checked here is what users
    // see.
    const QString help = tessaryCommandLine().helpText();
    // The strings for option lines begin with a newline and two spaces, so they match the start of
    // an option's own line and not a mention inside another description.
    for (const char *expected : {"Usage: Tessary [--follow FILE]... [--] [TRACE...]\n", "\n  --follow FILE ",
                                 "       Tessary --export OUT [--] TRACE...\n",
                                 "       Tessary --snapshot OUT.png [--log] [--internal-header] [--size WxH] [--] "
                                 "TRACE...\n",
                                 "\n  --export OUT ", "\n  --export-trace-event OUT.json ",
                                 "\n  --snapshot OUT.png ", "\n  --log ",
                                 "\n  --internal-header ", "\n  --size WxH ", "\n  -h, --help ", "\n  -v, --version ",
                                 "\n  -- "})
        QVERIFY2(help.contains(QLatin1String(expected)), expected);
    // A former name keeps old scripts working; the help teaches the name.
    QVERIFY(!help.contains(QLatin1String("chrome")));
    // Usage lines may run long; the option descriptions wrap for a terminal.
    const QStringList lines = help.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Usage lines contain the program name followed by --; every other line must fit 80
        // columns.
        if (!line.contains(QLatin1String("Tessary --")))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
}

void TestCommandLine::programAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardOutput");
    QTest::addColumn<QByteArray>("standardError");

    // The process must print on standard output exactly the text helpText builds, with nothing on
    // standard error.
    const QByteArray help = tessaryCommandLine().helpText().toUtf8();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QByteArray();
    QTest::newRow("--help among traces") << QStringList{"a.trace", "-h", "b.trace"} << 0 << help << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Tessary 3.5.3.2\n") << QByteArray();
    // Usage errors end with exit code 2, and the reason is prefixed with the program's name.
    QTest::newRow("mistyped option") << QStringList{"--hlep", "a.trace"} << 2 << QByteArray()
                                     << "Tessary: Unknown option 'hlep'.\n" + UsageHint;
    // Here the real table pairs size with snapshot alone, unlike the sample table, where print
    // takes it too.
    QTest::newRow("snapshot option alone") << QStringList{"--size", "10x10", "a.trace"} << 2 << QByteArray()
                                           << "Tessary: --size goes with --snapshot only.\n" + UsageHint;
    QTest::newRow("snapshot without a trace") << QStringList{"--snapshot", "s.png"} << 2 << QByteArray()
                                              << "Tessary: --snapshot needs at least one TRACE.\n" + UsageHint;
}

void TestCommandLine::programAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardOutput);
    QFETCH(QByteArray, standardError);

    // Without a display a window could not even be tried: the program would
    // abort. An answer with the expected exit code shows none was opened.
    QTemporaryDir dir;
    const TessaryProcess::Outcome outcome = TessaryProcess::run(Program, arguments, dir.path(), dir.path());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitStatus, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, exitCode);
    QCOMPARE(outcome.standardOutput, standardOutput);
    QCOMPARE(outcome.standardError, standardError);
    // The snapshot row was refused, so no image may have been written.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("s.png"))));
}

void TestCommandLine::commandsReadTracesNamedLikeOptions()
{
    QTemporaryDir dir;
    // Fixture copies whose names would parse as an option or as a help flag without the -- before
    // them.
    QFile::copy(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), dir.filePath(QStringLiteral("--log")));
    QFile::copy(TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace")), dir.filePath(QStringLiteral("-h.trace")));

    // "-" as the output sends the JSON to standard output, which is parsed below.
    const TessaryProcess::Outcome exported =
        TessaryProcess::run(Program, {"--export", "-", "--", "--log", "-h.trace"}, dir.path(), dir.path());
    QVERIFY(exported.finished);
    QCOMPARE(exported.exitCode, 0);
    // The nodes sit in the first project's "nodes" array.
    const QJsonArray nodes = QJsonDocument::fromJson(exported.standardOutput)
                                 .object()
                                 .value("projects")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value("nodes")
                                 .toArray();
    QCOMPARE(nodes.size(), 2);
    // Nodes keep the order of the traces on the command line, and each records its file name as
    // given.
    QCOMPARE(nodes.at(0).toObject().value("file").toString(), QStringLiteral("--log"));
    QCOMPARE(nodes.at(1).toObject().value("file").toString(), QStringLiteral("-h.trace"));

    // The snapshot renders both (the option is given before the --).
    const TessaryProcess::Outcome snapshot = TessaryProcess::run(
        Program, {"--snapshot", "s.png", "--size", "300x200", "--", "--log", "-h.trace"}, dir.path(), dir.path());
    QVERIFY(snapshot.finished);
    QVERIFY2(snapshot.exitCode == 0, snapshot.standardError.constData());
    // The image has the size the --size option asked for.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("s.png"))).size(), QSize(300, 200));
}

// --export-chrome, the Trace Event export's former name, writes what
// --export-trace-event writes.
void TestCommandLine::traceEventExportByItsFormerName()
{
    QTemporaryDir dir;
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    QByteArray written[2];
    const char *const names[] = {"--export-trace-event", "--export-chrome"};
    // Both names write to separate files from the same traces in the same order.
    for (int i = 0; i < 2; ++i) {
        const QString output = dir.filePath(QStringLiteral("out%1.json").arg(i));
        const TessaryProcess::Outcome outcome =
            TessaryProcess::run(Program, QStringList{QLatin1String(names[i]), output} + traces, dir.path(), dir.path());
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.exitCode == 0, outcome.standardError.constData());
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        written[i] = file.readAll();
    }
    // A non-empty event list keeps two empty or failed outputs from passing the comparison below.
    QVERIFY(QJsonDocument::fromJson(written[0]).object().value("traceEvents").toArray().size() > 0);
    // The outputs must be byte-identical, not merely equivalent.
    QCOMPARE(written[1], written[0]);
}

void TestCommandLine::traceNamedLikeAnOptionIsHandedOver()
{
    // The receiver lives in this test process; the second instance must find it and hand its trace
    // over instead of opening a window.
    TraceFileReceiver running;
    QVERIFY(running.isListening());
    QSignalSpy received(&running, &TraceFileReceiver::addNodeFromReceiver);

    // This process's runtime directory holds the receiver's socket.
    QTemporaryDir sandbox;
    QProcess second;
    QProcessEnvironment environment = TessaryProcess::environment(sandbox.path());
    // insert replaces any value already in the environment, so the child sees this process's
    // runtime directory.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // The offscreen platform lets the child start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    // After --, "--version" is a trace name, not the version request.
    second.start(Program, {QStringLiteral("--"), QStringLiteral("--version")});
    QVERIFY(second.waitForStarted());
    // Waits, polling up to the limit, for exactly one handed-over name.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, TessaryProcess::FinishLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, TessaryProcess::FinishLimitMs);
    QCOMPARE(second.exitCode(), 0);
    // The first argument of the first emitted signal is the trace name exactly as given.
    QCOMPARE(received.first().first().toString(), QStringLiteral("--version"));
    // Empty standard output shows the version text was not printed.
    QVERIFY(second.readAllStandardOutput().isEmpty());
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
