// Paint time of one event chart showing a large node, in milliseconds per
// paint, next to the time to fill the same viewport with one colour (the
// floor): fully zoomed out (crowded columns shaded by density), the overview
// strip and the time ruler above it, zoomed in to about 100,000 and to about
// 1,000 events in view, and while scrolling at the latter zoom. Each figure
// is the median over the paints of the thread's processor time (steady on a
// busy machine) and of the wall-clock time.
//
//   tessary_bench_paint TRACE [PAINTS]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; the
// chart's settings come from a temporary store.

#include "benchchart.h"
#include "chartpanel.h"
#include "eventchart.h"
#include "measure.h"
#include "node.h"
#include "overviewstrip.h"
#include "timeruler.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The floor: a widget of the viewport's size that only fills itself.
class FillWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0xa0, 0xa0, 0xa4));
    }
};

struct PaintTime
{
    double cpu;
    double wall;
};

// Milliseconds per paint of widget, prepare() running untimed before each.
PaintTime timePaints(QWidget *widget, int paints, const std::function<void(int)> &prepare)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int i = 0; i < paints; ++i) {
        prepare(i);
        QElapsedTimer timer;
        timer.start();
        const double started = Measure::threadCpuSeconds() * 1e3;
        widget->repaint();
        cpu.push_back(Measure::threadCpuSeconds() * 1e3 - started);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {median(cpu), median(wall)};
}

int eventsInView(const NodeViewState &state)
{
    return state.chartFirst < 0 ? 0 : state.chartLast - state.chartFirst + 1;
}

// Zooms in until at most target events are painted, the view kept in the
// middle of the trace.
void zoomTo(EventChart &chart, const NodeViewState &state, int target)
{
    while (eventsInView(state) > target) {
        chart.zoomIn();
        QScrollBar *scrollBar = chart.horizontalScrollBar();
        scrollBar->setValue(scrollBar->maximum() / 2);
        chart.viewport()->repaint();
    }
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("Usage: tessary_bench_paint TRACE [PAINTS]\n", stderr);
        return 2;
    }
    const int paints = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    Workspace workspace;
    Node *node = workspace.openNode(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])),
                                 Workspace::FROM_CMDLINE);
    if (!node)
        return 1;

    BenchChart view(node);
    EventChart &chart = view.chart();
    ChartPanel &panel = view.panel();
    const NodeViewState &state = view.state();

    FillWidget fill;
    fill.resize(chart.viewport()->size());
    fill.show();
    QApplication::processEvents();

    const auto nothing = [](int) {};
    std::printf("node: %zu events, %u us; viewport %d x %d, %d paints per figure (median)\n",
                node->events().size(), node->totalTime(), chart.viewport()->width(), chart.viewport()->height(),
                paints);
    std::printf("%-26s %10s %12s %12s %14s\n", "", "in view", "cpu ms", "wall ms", "cpu / floor");
    const PaintTime floor = timePaints(&fill, paints, nothing);
    std::printf("%-26s %10s %12.3f %12.3f\n", "fill (floor)", "", floor.cpu, floor.wall);

    const auto report = [&](const char *name, const PaintTime &time) {
        std::printf("%-26s %10d %12.3f %12.3f %13.1fx\n", name, eventsInView(state), time.cpu, time.wall,
                    time.cpu / floor.cpu);
    };
    while (chart.zoomOut()) {
    }
    chart.viewport()->repaint();
    report("zoomed out (density)", timePaints(chart.viewport(), paints, nothing));
    report("overview strip", timePaints(panel.overview(), paints, nothing));
    report("time ruler", timePaints(panel.ruler(), paints, nothing));
    zoomTo(chart, state, 100000);
    report("~100,000 events in view", timePaints(chart.viewport(), paints, nothing));
    zoomTo(chart, state, 1000);
    report("~1,000 events in view", timePaints(chart.viewport(), paints, nothing));
    QScrollBar *scrollBar = chart.horizontalScrollBar();
    const int step = chart.viewport()->width() / 10;
    report("scrolling (1/10 page)", timePaints(chart.viewport(), paints, [&](int) {
               scrollBar->setValue(scrollBar->value() + step);
           }));
    return 0;
}
