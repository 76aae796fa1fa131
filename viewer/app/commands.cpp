/*
 * Defines the program's commands and command options, and the functions that run each command once
 * the command line is parsed. tessaryCommandLine holds the one table, where each entry pairs a
 * name, output name, description and accepted options with its run function. The three exports
 * share runExportTo, which loads the traces into a fresh workspace and writes through writeOutput.
 * The snapshot rebuilds an argument list and hands it to runSnapshotCommand. commandRefusal
 * returns a reason to refuse an invocation whose output would overwrite a trace or is itself a
 * trace, or whose relative paths sit under a folder name that is not UTF-8.
 */
#include "commands.h"

#include "atomicfile.h"
#include "eventlistcsv.h"
#include "exportaxis.h"
#include "filecheck.h"
#include "snapshotcommand.h"
#include "traceeventexport.h"
#include "jsondocumentexport.h"
#include "workspace.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

// This name means standard output and is never treated as a file: no atomic write, and no
// comparison with the traces.
const QString StandardOutputName = QStringLiteral("-");

// Writes the output: standard output for "-", else a file written whole or
// not at all (a failure leaves an earlier file of that name as it was). A
// failure is told with the output's name and the system's reason.
bool writeOutput(const QString &output, const std::function<bool(QIODevice &)> &write)
{
    AtomicFile::Result result;
    if (output == StandardOutputName) {
        QFile out;
        // stdout is wrapped, written and flushed, so an error that only shows at flush still
        // counts as a failure; errorString is read in every case but printed only on failure.
        result.written = out.open(stdout, QIODevice::WriteOnly) && write(out) && out.flush();
        result.reason = out.errorString();
    } else {
        result = AtomicFile::write(output, write);
    }
    if (!result)
        std::fprintf(stderr, "Can't write '%s': %s.\n", qPrintable(output), qPrintable(result.reason));
    return result.written;
}

// The current folder as the system names it: relative paths start there.
QByteArray currentFolderName()
{
    // A PATH_MAX buffer. If getcwd cannot report the folder, for example because the path does not
    // fit, an empty name is returned. The copy through constData stops at the terminating zero and
    // drops the padding.
    QByteArray name(PATH_MAX, '\0');
    if (!::getcwd(name.data(), std::size_t(name.size())))
        return {};
    return QByteArray(name.constData());
}

// An export: runs it with the traces and the chart's clock alignment into
// the output, and gives the exit code.
using ExportFunction = Exports::Outcome (*)(Workspace &workspace, const QStringList &traces, QIODevice &out,
                                             QIODevice &errorOutput, const Exports::AxisFunction &axis);

int runExportTo(const Invocation &invocation, ExportFunction exportFunction)
{
    QFile errorOutput;
    errorOutput.open(stderr, QIODevice::WriteOnly);
    Workspace workspace;
    Exports::Outcome outcome;
    // The export runs inside the write callback, so it writes into whatever device writeOutput
    // opened. Its outcome is kept because it also tells whether every trace opened.
    const bool written = writeOutput(invocation.output, [&](QIODevice &out) {
        outcome = exportFunction(workspace, invocation.traces, out, errorOutput, &chartAxisForExport);
        return outcome.written;
    });
    // 0 needs both a written output and every trace opened. For example, one unreadable trace
    // among two gives 1 even though the output was written.
    return written && outcome.allOpened ? 0 : 1;
}

int runExport(const Invocation &invocation)
{
    return runExportTo(invocation, &JsonDocumentExport::run);
}

int runTraceEventExport(const Invocation &invocation)
{
    return runExportTo(invocation, &TraceEventExport::run);
}

int runCsvExport(const Invocation &invocation)
{
    return runExportTo(invocation, &EventListCsv::run);
}

// The snapshot reads its own argument list, where anything starting with "-"
// is an option: a trace named like one goes as "./NAME", the same file.
QString asPlainPath(const QString &trace)
{
    // For example, "-a.trace" becomes "./-a.trace"; a name without a leading dash, absolute or
    // not, is passed unchanged.
    return trace.startsWith(QLatin1Char('-')) ? QLatin1String("./") + trace : trace;
}

int runSnapshot(const Invocation &invocation)
{
    // A switch is passed as --NAME alone and a valued option as --NAME VALUE. The QMap iterates in
    // key order, so the order given on the command line is not kept.
    QStringList arguments{QStringLiteral("Tessary"), QStringLiteral("--snapshot"), invocation.output};
    for (auto option = invocation.options.cbegin(); option != invocation.options.cend(); ++option) {
        arguments.append(QLatin1String("--") + option.key());
        if (!option.value().isEmpty())
            arguments.append(option.value());
    }
    for (const QString &trace : invocation.traces)
        arguments.append(asPlainPath(trace));
    return runSnapshotCommand(arguments);
}

}

QString commandRefusal(const Invocation &invocation)
{
    const bool toFile = invocation.output != StandardOutputName;
    // The comparison with each trace is skipped when the output is standard output.
    for (const QString &trace : invocation.traces) {
        if (toFile && FileCheck::sameFile(invocation.output, trace))
            return QStringLiteral("The output '%1' is the trace '%2': writing it would destroy the trace.")
                .arg(invocation.output, trace);
    }
    if (toFile && FileCheck::holdsTrace(invocation.output))
        return QStringLiteral("The output '%1' is a trace file: name the output first, then the traces.")
            .arg(invocation.output);
    // The current folder matters only when some path is relative; its name then has to be valid
    // UTF-8.
    const bool anyRelative = std::any_of(invocation.traces.cbegin(), invocation.traces.cend(), &QDir::isRelativePath)
                             || (toFile && QDir::isRelativePath(invocation.output));
    const QByteArray currentFolder = currentFolderName();
    if (anyRelative && !FileCheck::decodable(currentFolder))
        return QStringLiteral("The current folder '%1' is not valid UTF-8, the encoding Tessary reads file names in.")
            .arg(FileCheck::printable(currentFolder));
    // An empty string means nothing stands against running the invocation.
    return {};
}

CommandLine tessaryCommandLine()
{
    // A command accepts one of these options only if its own options list names it, which parse
    // enforces.
    const QList<CommandOption> options{
        {QStringLiteral("log"), QString(), QStringLiteral("Logarithmic time axis (linear without it).")},
        {QStringLiteral("internal-header"), QString(),
         QStringLiteral("Row names inside the chart instead of in a column of their own.")},
        {QStringLiteral("size"), QStringLiteral("WxH"), QStringLiteral("Image size in pixels (1280x800 without it).")},
    };
    // export-trace-event carries one alias, which parses as the same command but is not shown in
    // the help; the snapshot is the only command that lists options.
    const QList<Command> commands{
        {QStringLiteral("export"), QStringLiteral("OUT"),
         QStringLiteral("Write everything loaded from the traces as one JSON document to OUT (- for standard output)."),
         {}, &runExport},
        {QStringLiteral("export-trace-event"), QStringLiteral("OUT.json"),
         QStringLiteral("Write the traces in the Trace Event format to OUT.json (- for standard output): a process "
                        "per node, a thread per task and hub, run slices, hub requests, markers, and flows for the "
                        "packets between nodes, the nodes' clocks lined up."),
         {}, &runTraceEventExport, {QStringLiteral("export-chrome")}},
        {QStringLiteral("export-csv"), QStringLiteral("OUT.csv"),
         QStringLiteral("Write the event list of every node as CSV to OUT.csv (- for standard output): a header "
                        "row, then one row per event, the node first, each cell as the event list shows it."),
         {}, &runCsvExport},
        {QStringLiteral("snapshot"), QStringLiteral("OUT.png"),
         QStringLiteral("Render the node view of the traces, one view per directory, into a PNG image."),
         {QStringLiteral("log"), QStringLiteral("internal-header"), QStringLiteral("size")}, &runSnapshot},
    };
    return CommandLine(commands, options);
}
