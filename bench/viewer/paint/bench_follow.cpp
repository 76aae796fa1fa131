// Following a trace that grows by RATE events per second, as Tessary does:
// a writer thread appends the event lines of TRACE to a copy of its header,
// whole lines every 100 ms (the host server's flush interval), while the
// main thread follows the copy with a TraceFollower (file system watcher,
// bounded chunks) in its event loop and repaints the chart, kept at its
// end, whenever the node grew. Per run it prints:
// - lag: for every append, the time until a paint showed its newest events
//   (median and worst), and that of the last append (did it keep up);
// - the main thread's processor time per paint of the chart (median, worst);
// - the main thread's processor time per second of recording, following,
//   beside the floor: a bare load of the same bytes in the same run.
// Then the medians of the runs.
//
//   tessary_bench_follow TRACE [SECONDS] [RATE] [--runs N]
//
// TRACE must hold at least SECONDS x RATE events (tessary_gen_trace). Runs
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "benchchart.h"
#include "chartaxis.h"
#include "measure.h"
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
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int FlushIntervalMs = 100;
constexpr double DefaultSeconds = 3;
constexpr long DefaultRate = 1000000;
constexpr int DefaultRuns = 3;
constexpr double MsPerSecond = 1e3;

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

// What the writer thread appends: flush k writes the bytes up to ends[k].
struct Recording
{
    const QByteArray *content = nullptr;
    std::vector<qsizetype> ends;
    qsizetype header = 0;
};

// The writer's side: when each append was done, on the run's clock.
class Writer
{
public:
    Writer(const Recording &recording, const QString &path, const QElapsedTimer &clock)
        : m_recording(recording), m_path(path), m_clock(clock), m_doneAt(recording.ends.size(), 0)
    {
    }

    void run()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::Append))
            std::abort();
        qsizetype at = m_recording.header;
        for (std::size_t flush = 0; flush < m_recording.ends.size(); ++flush) {
            const qint64 due = qint64(flush + 1) * FlushIntervalMs;
            if (m_clock.elapsed() < due)
                QThread::msleep(quint64(due - m_clock.elapsed()));
            const qsizetype end = m_recording.ends[flush];
            file.write(m_recording.content->constData() + at, end - at);
            file.flush();
            at = end;
            m_doneAt[flush] = m_clock.nsecsElapsed();
            m_flushes.store(flush + 1, std::memory_order_release);
        }
    }

    std::size_t flushes() const { return m_flushes.load(std::memory_order_acquire); }
    // Precondition: flush < flushes().
    qint64 doneAt(std::size_t flush) const { return m_doneAt[flush]; }

private:
    const Recording &m_recording;
    QString m_path;
    const QElapsedTimer &m_clock;
    std::vector<qint64> m_doneAt;
    std::atomic<std::size_t> m_flushes{0};
};

struct RunFigures
{
    double lagMedian = 0;   // ms
    double lagWorst = 0;
    double lagLast = 0;
    double paintMedian = 0;   // processor ms
    double paintWorst = 0;
    double followCpu = 0;   // processor s per s of recording
    double loadCpu = 0;     // the same for a bare load of the bytes
    bool atEnd = false;
    std::size_t events = 0;
};

RunFigures followOnce(const Recording &recording, const QString &sourceName, double seconds)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(sourceName);
    QFile growing(path);
    if (!growing.open(QIODevice::WriteOnly) || growing.write(recording.content->left(recording.header)) < 0)
        std::abort();
    growing.close();

    RunFigures figures;
    {
        Workspace workspace;
        Node *node = workspace.openNode(path, Workspace::FROM_CMDLINE, Node::Reading::Following);
        if (!node)
            std::abort();
        BenchChart view(node);
        EventChart &chart = view.chart();
        auto *follower = new TraceFollower(node);

        QElapsedTimer clock;
        clock.start();
        Writer writer(recording, path, clock);
        const double cpuStarted = Measure::threadCpuSeconds();
        std::thread writing(&Writer::run, &writer);

        const qsizetype finalSize = recording.ends.back();
        std::vector<double> lags;
        std::vector<double> paints;
        std::size_t shownEvents = node->events().size();
        std::size_t nextFlush = 0;
        while (follower->isFollowing() && (nextFlush < recording.ends.size() || node->bytesRead() < finalSize)) {
            if (node->events().size() == shownEvents) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                continue;
            }
            const double started = Measure::threadCpuSeconds();
            chart.viewport()->repaint();
            paints.push_back((Measure::threadCpuSeconds() - started) * MsPerSecond);
            const qint64 shown = clock.nsecsElapsed();
            shownEvents = node->events().size();
            for (; nextFlush < writer.flushes() && recording.ends[nextFlush] <= node->bytesRead(); ++nextFlush)
                lags.push_back(double(shown - writer.doneAt(nextFlush)) / 1e6);
            QCoreApplication::processEvents();
        }
        figures.followCpu = (Measure::threadCpuSeconds() - cpuStarted) / seconds;
        writing.join();

        figures.lagMedian = Measure::median(lags);
        figures.lagWorst = worst(lags);
        figures.lagLast = lags.back();
        figures.paintMedian = Measure::median(paints);
        figures.paintWorst = worst(paints);
        figures.atEnd =
            ChartAxis::showsEnd(chart.horizontalScrollBar()->value(), chart.horizontalScrollBar()->maximum());
        figures.events = node->events().size();
    }

    // The floor: reading the same bytes at once.
    Workspace bare;
    bare.setMessageSink([](const QString &) {});
    const double started = Measure::threadCpuSeconds();
    if (!bare.openNode(path, Workspace::FROM_CMDLINE))
        std::abort();
    figures.loadCpu = (Measure::threadCpuSeconds() - started) / seconds;
    return figures;
}

double medianOf(const std::vector<RunFigures> &runs, double RunFigures::*field)
{
    std::vector<double> values;
    for (const RunFigures &run : runs)
        values.push_back(run.*field);
    return Measure::median(values);
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const int runs = Measure::takeRuns(arguments, DefaultRuns);
    if (arguments.isEmpty()) {
        std::fputs("Usage: tessary_bench_follow TRACE [SECONDS] [RATE] [--runs N]\n", stderr);
        return 2;
    }
    const double seconds = arguments.size() > 1 ? arguments.at(1).toDouble() : DefaultSeconds;
    const long rate = arguments.size() > 2 ? arguments.at(2).toLong() : DefaultRate;
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    QFile source(arguments.at(0));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(0)));
        return 1;
    }
    const QByteArray content = source.readAll();
    qsizetype closing = 0;
    const std::vector<qsizetype> starts = eventLineStarts(content, closing);
    const long perFlush = std::max(1L, rate * FlushIntervalMs / 1000);
    const long flushes = long(seconds * 1000 / FlushIntervalMs);
    if (long(starts.size()) < perFlush * flushes) {
        std::fprintf(stderr, "%s has %zu events, %ld needed\n", qPrintable(arguments.at(0)), starts.size(),
                     perFlush * flushes);
        return 1;
    }
    Recording recording;
    recording.content = &content;
    recording.header = starts.front();
    for (long flush = 1; flush <= flushes; ++flush) {
        const std::size_t end = std::size_t(flush * perFlush);
        recording.ends.push_back(end < starts.size() ? starts[end] : closing);
    }

    std::printf("%ld events/s in whole lines every %d ms for %.1f s; %d runs\n", rate, FlushIntervalMs, seconds, runs);
    std::vector<RunFigures> figures;
    for (int run = 0; run < runs; ++run) {
        const RunFigures f = followOnce(recording, QFileInfo(source).fileName(), seconds);
        std::printf("run %d: %zu events, chart at its end: %s; newest events on screen after median %.0f ms, "
                    "worst %.0f ms, last %.0f ms; paint %.1f ms median, %.1f ms worst (processor); "
                    "following %.2f s processor per s, bare load %.2f\n",
                    run + 1, f.events, f.atEnd ? "yes" : "no", f.lagMedian, f.lagWorst, f.lagLast, f.paintMedian,
                    f.paintWorst, f.followCpu, f.loadCpu);
        std::fflush(stdout);
        figures.push_back(f);
    }
    std::printf("median of runs: newest events on screen after %.0f ms (worst %.0f ms, last %.0f ms); paint %.1f ms "
                "(worst %.1f ms); following %.2f s processor per s of recording, bare load %.2f (%.2f x)\n",
                medianOf(figures, &RunFigures::lagMedian), medianOf(figures, &RunFigures::lagWorst),
                medianOf(figures, &RunFigures::lagLast), medianOf(figures, &RunFigures::paintMedian),
                medianOf(figures, &RunFigures::paintWorst), medianOf(figures, &RunFigures::followCpu),
                medianOf(figures, &RunFigures::loadCpu),
                medianOf(figures, &RunFigures::followCpu) / medianOf(figures, &RunFigures::loadCpu));
    return 0;
}
