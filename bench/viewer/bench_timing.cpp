// Times the timing statistics of one node against the node's load time,
// measured in the same run: loading the file through Workspace::openNode (which
// computes the statistics once at its end), computing all statistics again
// (TimingStats: run slices, requests, summaries, the run timeline), and the
// run timeline alone (slices, running sums and the hub index: what the
// density queries need). The steps take turns RUNS times (default 5) and the
// medians are printed, wall clock and CPU time in brackets; each ratio is the
// median of the per-round ratios to the load without the statistics.
//
//   tessary_bench_timing TRACE [RUNS]

#include "measure.h"
#include "node.h"
#include "runtimeline.h"
#include "timingstats.h"
#include "workspace.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Measure::median;
using Measure::Series;
using Measure::statusValue;
using Measure::Stopwatch;
using Measure::Timing;

// One pixel per bucket of an overview strip.
constexpr int OverviewBuckets = 1500;
constexpr int RangeQueries = 100000;

struct Round
{
    Timing load;        // openNode, statistics included
    Timing stats;       // TimingStats
    Timing timeline;    // RunTimeline
    Timing profile;     // one load profile of OverviewBuckets over the whole trace
    Timing queries;     // RangeQueries run-time queries of random ranges
    long long statsBytes = 0;
    std::size_t events = 0;
};

bool measureRound(const QString &path, Round &round)
{
    Workspace workspace;
    workspace.setMessageSink([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    Stopwatch loading;
    Node *node = workspace.openNode(path, Workspace::FROM_CMDLINE);
    round.load = loading.elapsed();
    if (!node)
        return false;
    round.events = node->events().size();

    const long long residentBefore = statusValue("VmRSS:");
    Stopwatch computing;
    auto stats = std::make_unique<TimingStats>(*node);
    round.stats = computing.elapsed();
    round.statsBytes = statusValue("VmRSS:") - residentBefore;

    Stopwatch indexing;
    const RunTimeline timeline(node->events(), ServiceTable(node->services()), idleTasks(*node));
    round.timeline = indexing.elapsed();

    Stopwatch profiling;
    const std::vector<double> profile = timeline.loadProfile(0, timeline.traceEnd(), OverviewBuckets);
    round.profile = profiling.elapsed();

    QRandomGenerator random(13);
    TraceTime sum = 0;
    Stopwatch querying;
    for (int i = 0; i < RangeQueries; ++i) {
        const TraceTime t0 = random.bounded(timeline.traceEnd() + 1);
        sum += timeline.runTime(qint32(random.bounded(6)), t0, t0 + random.bounded(timeline.traceEnd() / 100 + 1));
    }
    round.queries = querying.elapsed();
    // Keeps the results alive, so that no step is optimised away.
    return !profile.empty() && sum >= 0;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (argc < 2 || argc > 3 || runs < 1) {
        std::fputs("usage: tessary_bench_timing TRACE [RUNS]\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    Series load, stats, timeline, profile, queries, statsRatio, timelineRatio;
    std::vector<double> statsBytes;
    std::size_t events = 0;
    for (int run = 0; run < runs; ++run) {
        Round round;
        if (!measureRound(path, round))
            return 1;
        load.add(round.load);
        stats.add(round.stats);
        timeline.add(round.timeline);
        profile.add(round.profile);
        queries.add(round.queries);
        // The load as it was before the statistics joined it.
        const Timing bare{round.load.wall - round.stats.wall, round.load.cpu - round.stats.cpu};
        statsRatio.add({round.stats.wall / bare.wall, round.stats.cpu / bare.cpu});
        timelineRatio.add({round.timeline.wall / bare.wall, round.timeline.cpu / bare.cpu});
        statsBytes.push_back(double(round.statsBytes));
        events = round.events;
    }
    const double n = double(events);

    std::printf("file:               %s\n", argv[1]);
    std::printf("events:             %zu\n", events);
    std::printf("runs:               %d (medians; wall clock, CPU time in brackets)\n", runs);
    std::printf("openNode:           %.3f s [%.3f s], statistics included\n", median(load.wall), median(load.cpu));
    std::printf("TimingStats:        %.1f ms [%.1f ms], %.0f%% [%.0f%%] of the load without it (target <= 20%%)\n",
                median(stats.wall) * 1e3, median(stats.cpu) * 1e3, median(statsRatio.wall) * 100,
                median(statsRatio.cpu) * 100);
    std::printf("RunTimeline:        %.1f ms [%.1f ms], %.0f%% [%.0f%%] of the load without statistics (target <= 10%%)\n",
                median(timeline.wall) * 1e3, median(timeline.cpu) * 1e3, median(timelineRatio.wall) * 100,
                median(timelineRatio.cpu) * 100);
    std::printf("load profile:       %.3f ms [%.3f ms] for %d buckets\n", median(profile.wall) * 1e3,
                median(profile.cpu) * 1e3, OverviewBuckets);
    std::printf("run-time query:     %.2f us [%.2f us] each, over %d random ranges\n",
                median(queries.wall) * 1e6 / RangeQueries, median(queries.cpu) * 1e6 / RangeQueries, RangeQueries);
    std::printf("statistics memory:  %.1f MB (%.0f bytes per event)\n", median(statsBytes) / 1e6,
                median(statsBytes) / n);
    return 0;
}
