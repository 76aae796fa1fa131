// Times find-next over one node against a floor measured in the same run:
// the bare pass over the node's events that any search must make (reading
// each event's type and current task). Four searches, each RUNS times
// (default 9), medians printed as processor and wall-clock milliseconds:
//
// - worst case: a query no event matches (marker:N with an unused value), so
//   the search goes once round the whole list and reports nothing found;
// - a name looked up in every event: "task:X arg:N" with an unused N, also
//   a full round;
// - a name query: "task:X type:switch" for the node's last task, from the
//   middle of the list;
// - a negated query over a filtered list (the first task's events hidden).
//
//   tessary_bench_find TRACE [RUNS]

#include "eventquery.h"
#include "eventrows.h"
#include "measure.h"
#include "node.h"
#include "nodeevent.h"
#include "workspace.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Measure::median;
using Measure::Series;
using Measure::Stopwatch;

// Keeps the floor's result alive so that the pass is not optimised away.
volatile long long sink = 0;

Series measure(int runs, const std::function<void()> &step)
{
    Series series;
    for (int i = 0; i < runs; ++i) {
        Stopwatch watch;
        step();
        series.add(watch.elapsed());
    }
    return series;
}

void print(const char *name, const Series &series, const Series &floor)
{
    const double cpu = median(series.cpu) * 1000.0;
    const double wall = median(series.wall) * 1000.0;
    std::printf("%-28s %9.2f ms cpu %9.2f ms wall %7.1fx floor\n", name, cpu, wall,
                median(series.cpu) / median(floor.cpu));
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessary_bench_find TRACE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    Workspace workspace;
    Node *node = workspace.openNode(QString::fromLocal8Bit(argv[1]), Workspace::FROM_CMDLINE);
    if (!node || node->events().empty() || node->tasks().isEmpty())
        return 1;
    const std::vector<NodeEvent> &events = node->events();
    const int middle = int(events.size() / 2);
    std::printf("%zu events, %d runs\n", events.size(), runs);

    const Series floor = measure(runs, [&events] {
        long long sum = 0;
        for (const NodeEvent &event : events)
            sum += event.type + event.argument4;
        sink = sum;
    });
    print("floor (bare pass)", floor, floor);

    const EventRows all(*node, {});
    const auto find = [&](const QString &text, const EventRows &rows, int from, int expectFound) {
        const EventQuery query = EventQuery::parse(text);
        return measure(runs, [&, query] {
            const FindResult found = findEvent(*node, rows, EventMatcher(*node, query), from, FindDirection::Next);
            if ((found.row >= 0) != bool(expectFound))
                std::fprintf(stderr, "unexpected result for %s\n", qPrintable(text));
        });
    };
    print("nothing found (full round)", find(QStringLiteral("marker:1234567891"), all, middle, 0), floor);
    const qint32 lastTask = node->tasks().lastKey();
    print("name, nothing found", find(QStringLiteral("task:%1 arg:1234567891").arg(lastTask), all, middle, 0), floor);
    print("task:X type:switch", find(QStringLiteral("task:%1 type:switch").arg(lastTask), all, middle, 1), floor);

    EventFilter filter;
    filter.hiddenTasks = {node->tasks().firstKey()};
    const EventRows filtered(*node, filter);
    print("-type:switch, filtered list", find(QStringLiteral("-type:switch"), filtered, filtered.count() / 2, 1),
          floor);
    return 0;
}
