// Times the three exports of loaded traces and measures the memory they
// take on top of the loaded model: the JSON document (Tessary --export), the
// Trace Event format (--export-trace-event) and the event lists as CSV
// (--export-csv). The traces are opened once, as the command line opens
// them (a pair of one directory makes one project, so the Trace Event
// export pairs their packets into flows). Then, RUNS times (default 3), each
// export writes a file in OUT_DIR, followed by a floor: the same number of
// bytes written in 1 MiB blocks, so that the disk and the machine's load hit
// export and floor alike. Medians are printed, wall clock and CPU time in
// brackets.
//
// Memory: the model's is the resident growth while the traces load; an
// export's is the peak resident size during the export (the peak is reset
// before it through /proc/self/clear_refs) less the resident size before it.
//
//   tessary_bench_export OUT_DIR TRACE... [--runs RUNS]

#include "eventlistcsv.h"
#include "measure.h"
#include "node.h"
#include "openedtraces.h"
#include "traceeventexport.h"
#include "jsondocumentexport.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using Measure::median;
using Measure::Series;
using Measure::statusValue;
using Measure::Stopwatch;
using Measure::Timing;

constexpr qint64 FloorBlock = 1 << 20;

struct Export
{
    const char *name;
    const char *fileName;
    std::function<bool(QIODevice &out, const OpenedTraces &opened)> write;
};

// Lets VmHWM start again from the present resident size.
bool resetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    return bool(clearRefs);
}

Timing writeFloor(const QString &path, qint64 bytes)
{
    const QByteArray block(FloorBlock, 'x');
    QFile file(path);
    Stopwatch watch;
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    for (qint64 written = 0; written < bytes; written += FloorBlock)
        file.write(block.constData(), std::min(FloorBlock, bytes - written));
    file.close();
    return watch.elapsed();
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int runs = Measure::takeRuns(arguments, 3);
    if (arguments.size() < 2 || runs < 1) {
        std::fputs("usage: tessary_bench_export OUT_DIR TRACE... [--runs RUNS]\n", stderr);
        return 2;
    }
    const QDir outDir(arguments.takeFirst());

    QFile errors;
    errors.open(stderr, QIODevice::WriteOnly);
    Workspace workspace;
    const long long residentBefore = statusValue("VmRSS:");
    Stopwatch loading;
    const OpenedTraces opened(workspace, arguments, errors);
    const Timing load = loading.elapsed();
    const long long modelBytes = statusValue("VmRSS:") - residentBefore;
    if (!opened.allOpened())
        return 1;
    std::size_t events = 0;
    for (const Node *node : opened.nodes())
        events += node->events().size();

    const QList<Export> exports{
        {"JSON (--export)", "export.json",
         [](QIODevice &out, const OpenedTraces &traces) {
             return JsonDocumentExport::write(out, traces.projects(), traces.errors(), {}, traces.nodes());
         }},
        {"Trace Event (--export-trace-event)", "export.trace.json",
         [](QIODevice &out, const OpenedTraces &traces) {
             return TraceEventExport::write(out, TraceEventExport::projectGroups(traces.projects(), traces.nodes(), {}));
         }},
        {"CSV (--export-csv)", "export.csv",
         [](QIODevice &out, const OpenedTraces &traces) { return EventListCsv::writeNodes(out, traces.nodes()); }},
    };

    const double n = double(events);
    std::printf("traces:        %s\n", qPrintable(arguments.join(QLatin1Char(' '))));
    std::printf("events:        %zu\n", events);
    std::printf("load:          %.2f s; model %.0f MB (%.0f bytes per event)\n", load.wall, double(modelBytes) / 1e6,
                double(modelBytes) / n);
    std::printf("runs:          %d (medians; wall clock, CPU time in brackets)\n", runs);
    for (const Export &each : exports) {
        Series timings, floors, ratios;
        std::vector<double> extra;
        qint64 bytes = 0;
        const QString path = outDir.filePath(QLatin1String(each.fileName));
        for (int run = 0; run < runs; ++run) {
            const bool peakReset = resetPeak();
            const long long before = statusValue("VmRSS:");
            QFile out(path);
            Stopwatch watch;
            if (!out.open(QIODevice::WriteOnly) || !each.write(out, opened))
                return 1;
            out.close();
            const Timing timing = watch.elapsed();
            extra.push_back(peakReset ? double(statusValue("VmHWM:") - before) : -1);
            bytes = QFile(path).size();
            QFile::remove(path);
            const Timing floor = writeFloor(path, bytes);
            QFile::remove(path);
            timings.add(timing);
            floors.add(floor);
            ratios.add({timing.wall / floor.wall, timing.cpu / floor.cpu});
        }
        std::printf("%s: %.2f s [%.2f s], %.2f M events/s [%.2f], %.0f MB written; floor %.2f s, export/floor "
                    "%.1fx; extra memory %.1f MB = %.1f%% of the model\n",
                    each.name, median(timings.wall), median(timings.cpu), n / median(timings.wall) / 1e6,
                    n / median(timings.cpu) / 1e6, double(bytes) / 1e6, median(floors.wall), median(ratios.wall),
                    median(extra) / 1e6, median(extra) * 100 / double(modelBytes));
    }
    return 0;
}
