#include "commands.h"

#include "eventlistcsv.h"
#include "exportaxis.h"
#include "snapshotcommand.h"
#include "traceeventexport.h"
#include "traceexport.h"
#include "workspace.h"

#include <QFile>

#include <cstdio>

namespace {

const QString StandardOutputName = QStringLiteral("-");

// Hands the rest of the output on. A failure to write it, at any point, is
// told with the output's name.
bool finishOutput(QFile &out, bool written, const QString &name)
{
    out.close();
    if (written && out.error() == QFileDevice::NoError)
        return true;
    std::fprintf(stderr, "Can't write '%s'.\n", qPrintable(name));
    return false;
}

// An export: opens the output (a file, or standard output for "-"), runs the
// export with the traces and the chart's clock alignment, and gives the exit
// code.
using ExportFunction = TraceExport::Outcome (*)(Workspace &workspace, const QStringList &traces, QIODevice &out,
                                                 QIODevice &errorOutput, const TraceExport::AxisFunction &axis);

int runExportTo(const Invocation &invocation, ExportFunction exportFunction)
{
    QFile out;
    const bool opened = invocation.output == StandardOutputName
                            ? out.open(stdout, QIODevice::WriteOnly)
                            : (out.setFileName(invocation.output), out.open(QIODevice::WriteOnly));
    if (!opened) {
        std::fprintf(stderr, "Can't write '%s'.\n", qPrintable(invocation.output));
        return 1;
    }
    QFile errorOutput;
    errorOutput.open(stderr, QIODevice::WriteOnly);

    Workspace workspace;
    const TraceExport::Outcome outcome =
        exportFunction(workspace, invocation.traces, out, errorOutput, &chartAxisForExport);
    return finishOutput(out, outcome.written, invocation.output) && outcome.allOpened ? 0 : 1;
}

int runExport(const Invocation &invocation)
{
    return runExportTo(invocation, &TraceExport::run);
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
    return trace.startsWith(QLatin1Char('-')) ? QLatin1String("./") + trace : trace;
}

int runSnapshot(const Invocation &invocation)
{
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

CommandLine tessaryCommandLine()
{
    const QList<CommandOption> options{
        {QStringLiteral("log"), QString(), QStringLiteral("Logarithmic time axis (linear without it).")},
        {QStringLiteral("internal-header"), QString(),
         QStringLiteral("Row names inside the chart instead of in a column of their own.")},
        {QStringLiteral("size"), QStringLiteral("WxH"), QStringLiteral("Image size in pixels (1280x800 without it).")},
    };
    const QList<Command> commands{
        {QStringLiteral("export"), QStringLiteral("OUT"),
         QStringLiteral("Write everything loaded from the traces as one JSON document to OUT (- for standard output)."),
         {}, false, &runExport},
        {QStringLiteral("export-chrome"), QStringLiteral("OUT.json"),
         QStringLiteral("Write the traces in the Trace Event format to OUT.json (- for standard output): a process "
                        "per node, a thread per task and hub, run slices, hub requests, markers, and flows for the "
                        "packets between nodes, the nodes' clocks lined up."),
         {}, true, &runTraceEventExport},
        {QStringLiteral("export-csv"), QStringLiteral("OUT.csv"),
         QStringLiteral("Write the event list of every node as CSV to OUT.csv (- for standard output): a header "
                        "row, then one row per event, the node first, each cell as the event list shows it."),
         {}, true, &runCsvExport},
        {QStringLiteral("snapshot"), QStringLiteral("OUT.png"),
         QStringLiteral("Render the node view of the traces, one view per directory, into a PNG image."),
         {QStringLiteral("log"), QStringLiteral("internal-header"), QStringLiteral("size")}, true, &runSnapshot},
    };
    return CommandLine(commands, options);
}
