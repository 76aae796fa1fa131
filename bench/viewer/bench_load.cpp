// Loads one trace file through Tracer::openNode and compares the rate with
// two floors measured in the same run: reading the file's bytes, and a bare
// expat pass that only walks the attributes.
//
//   tessary_bench_load TRACE

#include "node.h"
#include "tracer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidgetItem>

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr qint64 BlockSize = 1 << 17;

// Resident and peak resident memory of this process, in bytes.
qint64 statusValue(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key))) * 1024;
    }
    return 0;
}

double readBytes(const QString &path, qint64 &bytes)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    static char buffer[BlockSize];
    QElapsedTimer timer;
    timer.start();
    bytes = 0;
    for (qint64 n; (n = file.read(buffer, BlockSize)) > 0;)
        bytes += n;
    return double(timer.nsecsElapsed()) / 1e9;
}

void XMLCALL countAttributes(void *data, const XML_Char *, const XML_Char **atts)
{
    auto *count = static_cast<qint64 *>(data);
    for (const XML_Char **a = atts; *a; a += 2)
        *count += a[1][0] != 0;
}

double bareExpat(const QString &path, qint64 &attributes)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    XML_Parser parser = XML_ParserCreate(nullptr);
    attributes = 0;
    XML_SetUserData(parser, &attributes);
    XML_SetStartElementHandler(parser, &countAttributes);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        void *buffer = XML_GetBuffer(parser, int(BlockSize));
        const qint64 n = file.read(static_cast<char *>(buffer), BlockSize);
        if (XML_ParseBuffer(parser, int(n), n <= 0) != XML_STATUS_OK || n <= 0)
            break;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    XML_ParserFree(parser);
    return seconds;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: tessary_bench_load TRACE\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    qint64 bytes = 0;
    qint64 attributes = 0;
    readBytes(path, bytes);   // warm the page cache
    const double readSeconds = readBytes(path, bytes);
    const double expatSeconds = bareExpat(path, attributes);

    QTreeWidgetItem root;   // outlives the tracer, whose projects hang under it
    Tracer tracer;
    tracer.setMessageSink([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    const qint64 residentBefore = statusValue("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    Node *node = tracer.openNode(path, &root, Tracer::FROM_CMDLINE);
    const double loadSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!node)
        return 1;
    const qint64 held = statusValue("VmRSS:") - residentBefore;
    const qint64 peak = statusValue("VmHWM:");
    const double events = double(node->events().size());

    std::printf("file:              %s (%.1f MB)\n", argv[1], double(bytes) / 1e6);
    std::printf("events:            %.0f\n", events);
    std::printf("read bytes:        %.3f s (%.0f MB/s)\n", readSeconds, double(bytes) / 1e6 / readSeconds);
    std::printf("bare expat pass:   %.3f s (%.0f events/s)\n", expatSeconds, events / expatSeconds);
    std::printf("openNode:          %.3f s (%.0f events/s, %.2fx the bare pass)\n", loadSeconds, events / loadSeconds,
                loadSeconds / expatSeconds);
    std::printf("memory held:       %.1f MB (%.0f bytes per event)\n", double(held) / 1e6, double(held) / events);
    std::printf("peak resident:     %.1f MB\n", double(peak) / 1e6);
    return 0;
}
