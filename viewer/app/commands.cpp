#include "commands.h"

#include "exportaxis.h"
#include "snapshotcommand.h"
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

int runExport(const Invocation &invocation)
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
        TraceExport::run(workspace, invocation.traces, out, errorOutput, &chartAxisForExport);
    return finishOutput(out, outcome.written, invocation.output) && outcome.allOpened ? 0 : 1;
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
        {QStringLiteral("snapshot"), QStringLiteral("OUT.png"),
         QStringLiteral("Render the node view of the traces, one view per directory, into a PNG image."),
         {QStringLiteral("log"), QStringLiteral("internal-header"), QStringLiteral("size")}, true, &runSnapshot},
    };
    return CommandLine(commands, options);
}
