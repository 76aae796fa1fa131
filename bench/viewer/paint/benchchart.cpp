/*
 * Builds one node's chart for the benchmarks: a view root and view states, an EventChart bound to
 * both, and a panel wrapping the chart. The constructor shows the panel and processes events
 * before the chart lays itself out.
 */
#include "benchchart.h"

#include "node.h"
#include "overviewstrip.h"
#include "timeruler.h"

#include <QApplication>

#include <algorithm>

BenchChart::BenchChart(Node *node)
    : m_fileName(node->fileName()), m_chart(new EventChart(&m_root, &m_states, QStringLiteral("bench"))),
      m_panel(m_chart)
{
    // state() looks up the entry under the node's file name; the chart's rows come from listLast.
    NodeViewState &added = state();
    added.node = node;
    added.listLast = 40;
    m_root.addNode(node);
    m_root.setCurrentNode(node);
    // Height is added to the overview's and ruler's size hints, leaving Height for the chart.
    m_panel.resize(Width, Height + m_panel.overview()->sizeHint().height() + m_panel.ruler()->sizeHint().height());
    m_panel.show();
    QApplication::processEvents();
    m_chart->relayout();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The upper middle value for an even count.
    return values[values.size() / 2];
}
