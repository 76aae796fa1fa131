// Loads one trace file through Workspace::openNode and compares the rate with
// two floors measured in the same run: reading the file's bytes, and a bare
// expat pass that only walks the attributes. The three are measured in turn,
// RUNS times (default 5), and the medians are reported, so that other load on
// the machine hits all three alike.
//
//   tessary_bench_load TRACE [RUNS]

#include "measure.h"
#include "node.h"
#include "workspace.h"

#include <QFile>
#include <QGuiApplication>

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
    Series read, bare, open, ratio;
    std::vector<double> held;
    std::size_t events = 0;
    for (int run = 0; run < runs; ++run) {
        read.add(readBytes(path, bytes));
        const Timing expat = bareExpat(path);
        bare.add(expat);
        Load load;
        if (!openNode(path, load))
            return 1;
        open.add(load.timing);
        ratio.add({load.timing.wall / expat.wall, load.timing.cpu / expat.cpu});
        held.push_back(double(load.held));
        events = load.events;
    }
    const long long peak = statusValue("VmHWM:");
    const double n = double(events);
    const double heldBytes = median(held);

    std::printf("file:              %s (%.1f MB)\n", argv[1], double(bytes) / 1e6);
    std::printf("events:            %zu\n", events);
    std::printf("runs:              %d (medians; wall clock, CPU time in brackets)\n", runs);
    std::printf("read bytes:        %.3f s (%.0f MB/s) [%.3f s]\n", median(read.wall),
                double(bytes) / 1e6 / median(read.wall), median(read.cpu));
    std::printf("bare expat pass:   %.3f s (%.0f events/s) [%.3f s, %.0f events/s]\n", median(bare.wall),
                n / median(bare.wall), median(bare.cpu), n / median(bare.cpu));
    std::printf("openNode:          %.3f s (%.0f events/s) [%.3f s, %.0f events/s]\n", median(open.wall),
                n / median(open.wall), median(open.cpu), n / median(open.cpu));
    std::printf("openNode / bare:   %.2fx [%.2fx]\n", median(ratio.wall), median(ratio.cpu));
    std::printf("memory held:       %.1f MB (%.0f bytes per event)\n", heldBytes / 1e6, heldBytes / n);
    std::printf("peak resident:     %.1f MB\n", double(peak) / 1e6);
    return 0;
}
