#pragma once

#include "chartpanel.h"
#include "eventchart.h"
#include "nodeviewstate.h"
#include "viewroot.h"

#include <vector>

class Node;

// One node's event chart as a view shows it, for the benchmarks: its panel
// with the overview strip and the time ruler above it, the chart 1280 x 800
// pixels, shown and laid out.
class BenchChart
{
public:
    static constexpr int Width = 1280;
    static constexpr int Height = 800;

    explicit BenchChart(Node *node);

    EventChart &chart() { return *m_chart; }
    ChartPanel &panel() { return m_panel; }
    NodeViewState &state() { return m_states[m_fileName]; }

private:
    QString m_fileName;
    ViewRoot m_root;
    NodeViewStates m_states;
    EventChart *m_chart;
    ChartPanel m_panel;
};

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);
