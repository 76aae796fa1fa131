// Density of the event chart where many events share a pixel column: the
// dense columns of each node, found once per paint, and the density bars of
// the task and hub rows there. What a bar means is in density.h.
#include "eventchart.h"

#include "axistime.h"
#include "chartaxis.h"
#include "density.h"
#include "node.h"
#include "nodeitem.h"
#include "taskeventindex.h"
#include "timingstats.h"
#include "viewroot.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// A column's density bar stands in the rows' bar area: the row less one
// pixel at the top and two at the bottom, as the event bars do.
constexpr int BarAreaTop = 1;
constexpr int BarAreaHeight = ChartAxis::RowHeight - 2;

}

void EventChart::findDenseColumns(const QRect &area)
{
    m_denseColumns.clear();
    const double s = scale();
    const int h = horizontalScrollBar()->value();
    for (const ViewNode *row : m_root->nodeOrder()) {
        if (!row->node || row->node->events().empty())
            continue;
        const TaskEventIndex::List &bars = row->eventIndex().bars();
        const auto columnOf = [&](std::size_t i) {
            return ChartAxis::startX(bars.relTimes[i], bars.logPositions[i], row->offset, s, h, m_logMode);
        };
        const auto startOf = [&](std::size_t i) {
            return m_logMode ? double(bars.logPositions[i]) : double(bars.relTimes[i]);
        };
        // The bars that begin in the painted columns, by bisection.
        const auto firstWhere = [&](std::size_t low, std::size_t high, auto beyond) {
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                if (beyond(middle))
                    high = middle;
                else
                    low = middle + 1;
            }
            return low;
        };
        const std::size_t begin = firstWhere(0, bars.size(), [&](std::size_t i) { return columnOf(i) >= area.left(); });
        const std::size_t end = firstWhere(begin, bars.size(), [&](std::size_t i) { return columnOf(i) > area.right(); });
        std::vector<int> columns = Density::denseColumns(begin, end, columnOf, startOf);
        if (!columns.empty())
            m_denseColumns.insert(row, std::move(columns));
    }
}

bool EventChart::isDenseColumn(const ViewNode *nodeRow, int x) const
{
    const auto it = m_denseColumns.constFind(nodeRow);
    return it != m_denseColumns.cend() && std::binary_search(it->begin(), it->end(), x);
}

void EventChart::paintDensity(QPainter &painter, ViewItem *item, const QRect &painted)
{
    if ((item->kind != ViewItem::TASK && item->kind != ViewItem::HUB) || painted.isEmpty())
        return;
    const auto *nodeRow = static_cast<const ViewNode *>(item->parent->parent);
    const auto dense = m_denseColumns.constFind(nodeRow);
    if (dense == m_denseColumns.cend())
        return;
    const auto first = std::lower_bound(dense->begin(), dense->end(), painted.left());
    const auto last = std::upper_bound(first, dense->end(), painted.right());
    if (first == last)
        return;

    const Node &node = *nodeRow->node;
    const RunTimeline &timeline = node.timingStats().timeline();
    const double s = scale();
    const int h = horizontalScrollBar()->value();
    const qint32 offset = m_logMode ? 0 : nodeRow->offset;
    const auto timeAt = [&](int x) {
        return TraceTime(std::llround(AxisTime::nodeTimeAt(node.events(), (x + h) / s, offset, m_logMode)));
    };
    const Hub *hub = item->kind == ViewItem::HUB ? static_cast<const ViewHub *>(item)->hub : nullptr;
    const double averageRate = hub ? Density::averageRequestRate(timeline, hub->hubNode(), hub->id()) : 0.0;

    // One image for the painted columns, drawn once: a bar per column.
    const int left = *first;
    QImage bars(*(last - 1) - left + 1, BarAreaHeight, QImage::Format_ARGB32_Premultiplied);
    bars.fill(Qt::transparent);
    const QRgb full = Density::fullColour().rgb();
    for (auto it = first; it != last; ++it) {
        const TraceTime t0 = timeAt(*it);
        const TraceTime t1 = timeAt(*it + 1);
        const double share = hub ? Density::trafficShare(timeline.hubRequests(hub->hubNode(), hub->id(), t0, t1), t0,
                                                         t1, averageRate)
                                 : Density::runShare(timeline, item->id, t0, t1);
        const int height = Density::barHeight(share, BarAreaHeight);
        for (int y = BarAreaHeight - height; y < BarAreaHeight; ++y)
            reinterpret_cast<QRgb *>(bars.scanLine(y))[*it - left] = full;
    }
    painter.drawImage(QPoint(left, item->rect.top() + BarAreaTop), bars);
}
