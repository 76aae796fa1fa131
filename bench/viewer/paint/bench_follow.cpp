// Following a trace that grows by RATE events per second: every 100 ms (the
// host server's flush interval) the next RATE / 10 event lines of TRACE are
// appended to a copy of its header, and the followed node reads them in the
// follower's chunks, the chart relayouts as it does for a followed node and
// paints. Printed: the latency from each append to the paint that shows its
// newest events (median and worst), the paint times of a chart kept at its
// end (median and worst), and whether the reading kept up.
//
//   tessary_bench_follow TRACE [SECONDS] [RATE]
//
// TRACE must hold at least SECONDS x RATE events (tessary_gen_trace). Runs
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "benchchart.h"
#include "chartaxis.h"
#include "node.h"
#include "tracefollower.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int FlushIntervalMs = 100;
constexpr double DefaultSeconds = 3;
constexpr long DefaultRate = 1000000;

double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Offsets of the line starts of the events in content, and where the
// closing lines begin.
std::vector<qsizetype> eventLineStarts(const QByteArray &content, qsizetype &closing)
{
    std::vector<qsizetype> starts;
    closing = content.indexOf("</trace>");
    for (qsizetype at = content.indexOf("<event"); at >= 0 && at < closing; at = content.indexOf("<event", at + 1))
        starts.push_back(content.lastIndexOf('\n', at) + 1);
    return starts;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("Usage: tessary_bench_follow TRACE [SECONDS] [RATE]\n", stderr);
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : DefaultSeconds;
    const long rate = argc > 3 ? std::atol(argv[3]) : DefaultRate;
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray content = source.readAll();
    qsizetype closing = 0;
    const std::vector<qsizetype> starts = eventLineStarts(content, closing);
    const long perFlush = std::max(1L, rate * FlushIntervalMs / 1000);
    const long flushes = long(seconds * 1000 / FlushIntervalMs);
    if (long(starts.size()) < perFlush * flushes) {
        std::fprintf(stderr, "%s has %zu events, %ld needed\n", argv[1], starts.size(), perFlush * flushes);
        return 1;
    }

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QFileInfo(source).fileName());
    QFile growing(path);
    if (!growing.open(QIODevice::WriteOnly) || growing.write(content.left(starts.front())) < 0 || !growing.flush())
        return 1;

    Workspace workspace;
    Node *node = workspace.openNode(path, Workspace::FROM_CMDLINE, Node::Reading::Following);
    if (!node)
        return 1;
    BenchChart view(node);
    EventChart &chart = view.chart();

    std::vector<double> latencies;
    std::vector<double> paints;
    QElapsedTimer clock;
    clock.start();
    for (long flush = 0; flush < flushes; ++flush) {
        const qint64 due = qint64(flush) * FlushIntervalMs;
        if (clock.elapsed() < due)
            QThread::msleep(quint64(due - clock.elapsed()));
        const std::size_t first = std::size_t(flush * perFlush);
        const std::size_t end = first + std::size_t(perFlush);
        const qsizetype to = end < starts.size() ? starts[end] : closing;
        const qint64 appended = clock.nsecsElapsed();
        growing.write(content.constData() + starts[first], to - starts[first]);
        growing.flush();

        while (node->bytesRead() < growing.size()) {
            node->readAppended(TraceFollower::ChunkBytes);
            QApplication::processEvents();
        }
        const qint64 painting = clock.nsecsElapsed();
        chart.viewport()->repaint();
        const qint64 shown = clock.nsecsElapsed();
        paints.push_back(double(shown - painting) / 1e6);
        latencies.push_back(double(shown - appended) / 1e6);
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;

    const bool atEnd = ChartAxis::showsEnd(chart.horizontalScrollBar()->value(), chart.horizontalScrollBar()->maximum());
    std::printf("followed %zu events (%ld written at %ld events/s for %.1f s) in %.2f s; chart at its end: %s\n",
                node->events().size(), perFlush * flushes, rate, seconds, elapsed, atEnd ? "yes" : "no");
    std::printf("append to newest events painted: median %.1f ms, worst %.1f ms\n", median(latencies),
                worst(latencies));
    std::printf("paint of the chart at its end: median %.1f ms, worst %.1f ms\n", median(paints), worst(paints));
    std::printf("kept up: %s\n", elapsed < seconds + 1.0 ? "yes" : "no");
    return 0;
}
