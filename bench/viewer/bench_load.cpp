// Loads one trace file and compares the load rates with two floors measured
// in the same run: reading the file's bytes, and a bare expat pass that only
// walks the attributes. Four loads are measured besides: Workspace::openNode
// as the viewer opens a file (event lines scanned on every core), and a Node
// built with each way of reading: expat alone (the loader before the event
// line scanner), the scanner on the reading thread alone, and the scanner on
// every core. Each is measured in turn, RUNS times (default 5), and the
// medians are reported, so that other load on the machine hits all alike.
//
//   tessary_bench_load TRACE [RUNS]

#include "measure.h"
#include "node.h"
#include "workspace.h"

#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 BlockSize = 1 << 17;

using Measure::median;
using Measure::Series;
using Measure::statusValue;
using Measure::Stopwatch;
using Measure::Timing;

Timing readBytes(const QString &path, qint64 &bytes)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    static char buffer[BlockSize];
    const Stopwatch stopwatch;
    bytes = 0;
    for (qint64 n; (n = file.read(buffer, BlockSize)) > 0;)
        bytes += n;
    return stopwatch.elapsed();
}

void XMLCALL countAttributes(void *data, const XML_Char *, const XML_Char **atts)
{
    auto *count = static_cast<qint64 *>(data);
    for (const XML_Char **a = atts; *a; a += 2)
        *count += a[1][0] != 0;
}

Timing bareExpat(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    XML_Parser parser = XML_ParserCreate(nullptr);
    qint64 attributes = 0;
    XML_SetUserData(parser, &attributes);
    XML_SetStartElementHandler(parser, &countAttributes);
    const Stopwatch stopwatch;
    for (;;) {
        void *buffer = XML_GetBuffer(parser, int(BlockSize));
        const qint64 n = file.read(static_cast<char *>(buffer), BlockSize);
        if (XML_ParseBuffer(parser, int(n), n <= 0) != XML_STATUS_OK || n <= 0)
            break;
    }
    const Timing timing = stopwatch.elapsed();
    XML_ParserFree(parser);
    return timing;
}

struct Load
{
    Timing timing;
    std::size_t events = 0;
    qint64 held = 0;
};

// A Node read as the options say, in a workspace of its own.
bool loadNode(const QString &path, const TraceLoadOptions &options, Load &load)
{
    Workspace workspace;
    LoadContext context = workspace.loadContext();
    context.loading = options;
    const long long residentBefore = statusValue("VmRSS:");
    const Stopwatch stopwatch;
    try {
        const Node node(path, nullptr, Workspace::FROM_CMDLINE, context);
        load.timing = stopwatch.elapsed();
        load.held = statusValue("VmRSS:") - residentBefore;
        load.events = node.events().size();
    } catch (const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return false;
    }
    return true;
}

// A fresh workspace each time, so that the same file can be opened again.
bool openNode(const QString &path, Load &load)
{
    Workspace workspace;
    workspace.setMessageSink([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    const long long residentBefore = statusValue("VmRSS:");
    const Stopwatch stopwatch;
    Node *node = workspace.openNode(path, Workspace::FROM_CMDLINE);
    load.timing = stopwatch.elapsed();
    if (!node)
        return false;
    load.held = statusValue("VmRSS:") - residentBefore;
    load.events = node->events().size();
    return true;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (argc < 2 || argc > 3 || runs < 1) {
        std::fputs("usage: tessary_bench_load TRACE [RUNS]\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    qint64 bytes = 0;
    readBytes(path, bytes);   // warm the page cache
    const int cores = QThread::idealThreadCount();
    const TraceLoadOptions expatOnly{TraceParsing::ExpatOnly, 1};
    const TraceLoadOptions oneThread{TraceParsing::EventLines, 1};
    const TraceLoadOptions everyCore{TraceParsing::EventLines, cores};
    Series read, bare, open, expat, single, parallel, ratio, parallelOverBare, singleOverExpat;
    std::vector<double> held;
    std::size_t events = 0;
    for (int run = 0; run < runs; ++run) {
        read.add(readBytes(path, bytes));
        const Timing bareRun = bareExpat(path);
        bare.add(bareRun);
        Load load;
        if (!openNode(path, load))
            return 1;
        open.add(load.timing);
        ratio.add({load.timing.wall / bareRun.wall, load.timing.cpu / bareRun.cpu});
        held.push_back(double(load.held));
        events = load.events;
        Load expatLoad, singleLoad, parallelLoad;
        if (!loadNode(path, expatOnly, expatLoad) || !loadNode(path, oneThread, singleLoad)
            || !loadNode(path, everyCore, parallelLoad))
            return 1;
        expat.add(expatLoad.timing);
        single.add(singleLoad.timing);
        parallel.add(parallelLoad.timing);
        // Rate ratios: how many times faster the second load is.
        parallelOverBare.add({bareRun.wall / parallelLoad.timing.wall, bareRun.cpu / parallelLoad.timing.cpu});
        singleOverExpat.add(
            {expatLoad.timing.wall / singleLoad.timing.wall, expatLoad.timing.cpu / singleLoad.timing.cpu});
    }
    const long long peak = statusValue("VmHWM:");
    const double n = double(events);
    const double heldBytes = median(held);
    const auto rate = [n](const char *label, const Series &series) {
        std::printf("%-26s %.3f s (%.0f events/s) [%.3f s, %.0f events/s]\n", label, median(series.wall),
                    n / median(series.wall), median(series.cpu), n / median(series.cpu));
    };

    std::printf("file:                      %s (%.1f MB)\n", argv[1], double(bytes) / 1e6);
    std::printf("events:                    %zu\n", events);
    std::printf("cores:                     %d\n", cores);
    std::printf("runs:                      %d (medians; wall clock, CPU time in brackets)\n", runs);
    std::printf("read bytes:                %.3f s (%.0f MB/s) [%.3f s]\n", median(read.wall),
                double(bytes) / 1e6 / median(read.wall), median(read.cpu));
    rate("bare expat pass:", bare);
    rate("openNode:", open);
    rate("load, expat only:", expat);
    rate("load, scanner, 1 thread:", single);
    rate("load, scanner, all cores:", parallel);
    std::printf("openNode / bare:           %.2fx [%.2fx]\n", median(ratio.wall), median(ratio.cpu));
    std::printf("rate all cores / bare:     %.2fx [%.2fx]\n", median(parallelOverBare.wall),
                median(parallelOverBare.cpu));
    std::printf("rate 1 thread / expat only: %.2fx [%.2fx]\n", median(singleOverExpat.wall),
                median(singleOverExpat.cpu));
    std::printf("memory held:               %.1f MB (%.0f bytes per event)\n", heldBytes / 1e6, heldBytes / n);
    std::printf("peak resident:             %.1f MB\n", double(peak) / 1e6);
    return 0;
}
