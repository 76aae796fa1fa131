// Painting of the event chart: the row bands, the events over the task rows,
// the node rows' shading and the header column.
#include "eventchart.h"

#include "catalog.h"
#include "barrun.h"
#include "chartaxis.h"
#include "node.h"
#include "taskeventindex.h"
#include "viewroot.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// Background of the Tasks and Hubs group rows, in both the chart and the header.
const QColor GroupGray(0xa0, 0xa0, 0xa4);
const QColor LightGray(0xc0, 0xc0, 0xc0);
// Used for row outlines, the header's colour bands, and the hatching outside the current node's
// listed events.
const QColor OutlineGray(0x80, 0x80, 0x80);
// Where events were lost: a red that no task colour (all light) comes near,
// faint enough that the bars below stay readable.
const QColor LossRed(0xD0, 0x20, 0x20);
// The red fill is drawn at a quarter of full strength; its cross-hatching and outline are drawn on
// top at full strength.
constexpr double LossOpacity = 0.25;

// Saturates a pixel width into int. For example, scale 0.001 times a total of 5e12 gives 5e9,
// which becomes INT_MAX; negative values become 0.
int clampedWidth(double value)
{
    return value >= double(INT_MAX) ? INT_MAX : value <= 0 ? 0 : int(value);
}

// Spans exactly one row from top. The chart and the header both use it, so a node's row looks the
// same in each.
QLinearGradient nodeGradient(int top, bool current)
{
    QLinearGradient gradient(0, top, 0, top + ChartAxis::RowHeight);
    if (current) {
        gradient.setColorAt(0, QColor(0xa0, 0xa0, 0xff));
        gradient.setColorAt(0.1, QColor(0xf0, 0xf0, 0xff));
        gradient.setColorAt(0.25, QColor(0x99, 0x99, 0xff));
        gradient.setColorAt(0.75, QColor(0x99, 0x99, 0xff));
        gradient.setColorAt(1, QColor(0x20, 0x20, 0x80));
    } else {
        gradient.setColorAt(0, QColor(0x80, 0x80, 0x80));
        gradient.setColorAt(0.1, QColor(0xf0, 0xf0, 0xf0));
        gradient.setColorAt(0.25, QColor(0x70, 0x70, 0x70));
        gradient.setColorAt(0.75, QColor(0x80, 0x80, 0x80));
        gradient.setColorAt(1, QColor(0x20, 0x20, 0x20));
    }
    return gradient;
}

// One packet-index entry of any node of the chart.
struct PacketEntry
{
    // The node row that holds the packet entry.
    ViewNode *row;
    // Index into that node's events.
    int index;
    int hop;
    // One of the EventType packet kinds.
    int type;
};

// Entries by hop count, ascending; a later entry replaces one of the same
// hop. A packet has a handful of entries: a small array, no allocation.
class HopMap
{
public:
    void insert(const PacketEntry &entry)
    {
        // Binary search by hop keeps the entries sorted. Inserting an equal hop replaces the
        // entry, so with input in node order the last node's entry of a hop wins.
        PacketEntry *it = std::lower_bound(m_entries.begin(), m_entries.end(), entry.hop,
                                           [](const PacketEntry &e, int hop) { return e.hop < hop; });
        if (it != m_entries.end() && it->hop == entry.hop)
            *it = entry;
        else
            m_entries.insert(it, entry);
    }

    // The entry of hop, or the last one when hop has none.
    const PacketEntry *at(int hop) const
    {
        // Used where a hop should have its own entry; with no entry for the hop, the highest-hop
        // entry stands in.
        if (m_entries.isEmpty())
            return nullptr;
        const PacketEntry *it = find(hop);
        return it ? it : &m_entries.last();
    }

    // The entry of the next greater hop, or the first one when hop has none.
    const PacketEntry *after(int hop) const
    {
        if (m_entries.isEmpty())
            return nullptr;
        const PacketEntry *it = find(hop);
        if (!it)
            return &m_entries.first();
        // At the highest hop there is no next step, so this returns null.
        return it + 1 != m_entries.end() ? it + 1 : nullptr;
    }

    // The entry of the next smaller hop, or the last one when hop has none.
    const PacketEntry *before(int hop) const
    {
        if (m_entries.isEmpty())
            return nullptr;
        const PacketEntry *it = find(hop);
        if (!it)
            return &m_entries.last();
        // At the lowest hop there is no earlier step, so this returns null.
        return it != m_entries.begin() ? it - 1 : nullptr;
    }

private:
    // A linear scan, because only a handful of entries are ever held.
    const PacketEntry *find(int hop) const
    {
        for (const PacketEntry &entry : m_entries) {
            if (entry.hop == hop)
                return &entry;
        }
        return nullptr;
    }

    // Up to 4 entries live inline; more spill to the heap.
    QVarLengthArray<PacketEntry, 4> m_entries;
};

}

// Returns the item's rectangle in logical coordinates: x from the plot origin minus horizontal
// scroll, y minus vertical scroll. Root and group rows span the axis width and their own row plus
// every visible descendant row. Task and hub rows cover only their node's lifetime.
QRect EventChart::rowRect(const ViewItem *item) const
{
    const double s = scale();
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    const int y = m_rowHeight * item->row - v;
    const int width = clampedWidth(s * axisEnd());
    // visibleRowCount takes a non-const item.
    ViewItem *row = const_cast<ViewItem *>(item);
    switch (item->kind) {
    case ViewItem::ROOT:
        return QRect(-h, -v, width, (ViewItem::visibleRowCount(row) + 1) * m_rowHeight);
    case ViewItem::NODE:
    case ViewItem::TASKS:
    case ViewItem::HUBS:
        return QRect(-h, y, width, (ViewItem::visibleRowCount(row) + 1) * m_rowHeight);
    default: {
        // A task or hub item hangs under a group row, which hangs under its node row.
        const auto *nodeRow = static_cast<const ViewNode *>(item->parent->parent);
        const Node *node = nodeRow->node;
        // For example, offset 1000 at scale 0.05 with scroll 20 puts the row's left edge at 50 -
        // 20 = 30.
        const double x0 = m_logMode ? 0.0 : double(nodeRow->offset);
        const double total = !node ? 0.0 : m_logMode ? double(quint32(node->totalLogTimeWhole()))
                                                      : double(node->totalTime());
        return QRect(int(std::trunc(s * x0)) - h, y, clampedWidth(s * total), m_rowHeight);
    }
    }
}

void EventChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);

    // Logical x 0 lies right of the header column.
    painter.translate(hdr(), 0);
    // From here on, x 0 is the plot origin, so the exposed area is shifted into the same
    // coordinates.
    const QRect logicalArea = area.translated(-hdr(), 0);
    // Kept for paintSpan, paintLosses and paintArrow, which clip their drawing to it.
    m_paintArea = logicalArea;
    // Found once before any row is painted, so paintDensity and paintTaskEvents agree on which
    // columns are dense.
    findDenseColumns(logicalArea);
    // Pass 0 lays every row's band and sets every item's rect. Pass 1 then draws shading, events,
    // markers and arrows on top, so a line that crosses into a later row is not covered by that
    // row's band. It also means a packet arrow can read another node's rect that is already
    // current for this paint.
    paintRows(painter, m_root, 0, logicalArea);
    paintRows(painter, m_root, 1, logicalArea);
    // The cursors and the selection label go over everything else.
    paintOverlay(painter);

    if (externalHeader()) {
        // The header column is drawn in viewport coordinates, so it does not move with the
        // horizontal scroll.
        painter.resetTransform();
        paintHeader(painter);
    }
}

void EventChart::paintRows(QPainter &painter, ViewItem *item, int pass, const QRect &area)
{
    // Set in both passes before the children are visited. A group's rect is therefore current when
    // its task rows use it in paintMarker and paintOverlay.
    item->rect = rowRect(item);
    const QRect painted = item->rect.intersected(area);
    if (pass == 0) {
        paintSwimline(painter, item, painted, area);
        paintDensity(painter, item, painted);
    } else if (item->kind == ViewItem::NODE) {
        // Node shading comes before the node's task rows (the walk is pre-order), so their events
        // are drawn over it.
        paintNodeShading(painter, static_cast<ViewNode *>(item));
    } else if (item->kind == ViewItem::TASK) {
        paintTaskEvents(painter, static_cast<ViewTask *>(item), painted);
        if (!externalHeader()) {
            painter.setFont(m_plainFont);
            painter.setPen(Qt::black);
            // The label is drawn after the row's events, so it stays readable over the bars.
            painter.drawText(2, item->rect.top() + m_rowHeight - 4, QStringLiteral("  ") + item->label());
        }
    }
    for (int i = 0; i < item->childCount(); ++i)
        paintRows(painter, item->child(i), pass, area);
}

void EventChart::paintSwimline(QPainter &painter, ViewItem *item, const QRect &painted, const QRect &area)
{
    const int y = item->rect.top();
    const int bottom = y + m_rowHeight;
    switch (item->kind) {
    case ViewItem::ROOT:
        painter.fillRect(painted, Qt::black);
        break;
    case ViewItem::NODE: {
        const bool current = static_cast<ViewNode *>(item)->node == m_root->currentNode();
        painter.fillRect(painted, nodeGradient(y, current));
        if (!externalHeader()) {
            painter.setFont(m_boldFont);
            painter.setPen(current ? Qt::black : Qt::white);
            // Placed from the painted part's left edge, so the name stays in view while scrolling.
            painter.drawText(painted.left() + 18, bottom - 4, item->label());
        }
        break;
    }
    case ViewItem::TASKS:
    case ViewItem::HUBS:
        painter.fillRect(painted, GroupGray);
        if (!externalHeader()) {
            painter.setFont(m_boldItalicFont);
            painter.setPen(Qt::white);
            painter.drawText(2, bottom - 4, item->kind == ViewItem::TASKS ? QStringLiteral(" Tasks:")
                                                                          : QStringLiteral(" Hubs:"));
        }
        break;
    default: {
        // A task or hub row only covers its node's lifetime. Where that leaves part of the exposed
        // width uncovered, the whole width gets light grey with an outline first.
        const QRect full(0, y, area.width(), m_rowHeight);
        painter.setBrush(Qt::NoBrush);
        if (full != painted) {
            painter.fillRect(full, LightGray);
            painter.setPen(OutlineGray);
            painter.drawRect(full);
        }
        const QColor own = item->kind == ViewItem::TASK ? static_cast<ViewTask *>(item)->task->colour()
                                                        : static_cast<ViewHub *>(item)->hub->colour();
        QColor band;
        // One setting decides for all rows: each row's own colour, a single light grey, or greys
        // alternating by row parity.
        switch (m_settings.swimlineSchema) {
        case ChartSettings::ColourSwimlines: band = own; break;
        case ChartSettings::MonochromeSwimlines: band = QColor(0xf8, 0xf8, 0xf8); break;
        case ChartSettings::StripedSwimlines:
            band = item->row % 2 ? QColor(0xf8, 0xf8, 0xf8) : QColor(0xe8, 0xe8, 0xe8);
            break;
        default: break;
        }
        // The intersection is invalid when the row's lifetime lies entirely outside the exposed
        // area. Then only the grey background and, for hubs, the label are drawn.
        if (painted.isValid()) {
            painter.fillRect(painted, band);
            painter.setPen(OutlineGray);
            painter.drawRect(painted);
            const QRect start(item->rect.topLeft(), m_startCorner.size());
            // The finish corner is pinned 5 pixels in from the row's bottom-right corner.
            const QRect finish(QPoint(item->rect.right() - 5, item->rect.bottom() - 5), m_finishCorner.size());
            // Each corner pixmap is drawn only when it meets the exposed area.
            if (start.intersects(area))
                painter.drawPixmap(start.topLeft(), m_startCorner);
            if (finish.intersects(area))
                painter.drawPixmap(finish.topLeft(), m_finishCorner);
        }
        if (item->kind == ViewItem::HUB && !externalHeader()) {
            painter.setFont(m_plainFont);
            painter.setPen(Qt::black);
            painter.drawText(2, bottom - 4, QStringLiteral("  ") + item->label());
        }
        break;
    }
    }
}

// Losses are marked on every node. On the current node, events outside the listed range
// listFirst..listLast are hatched and the selection is filled blue at half opacity. Other nodes
// show only their selection, in a greyer blue. For example, with 100 events and a list of 10..89,
// events 0..9 and 90..99 are hatched.
void EventChart::paintNodeShading(QPainter &painter, ViewNode *nodeRow)
{
    if (!nodeRow->node)
        return;
    const NodeViewState *state = findState(nodeRow->node);
    const int count = int(nodeRow->node->events().size());
    if (!state || count == 0)
        return;
    const bool selected = state->selFirst >= 0 && state->selLast >= 0 && state->selFirst < count
        && state->selLast < count;
    paintLosses(painter, nodeRow);
    painter.setBrush(Qt::NoBrush);
    if (nodeRow->node == m_root->currentNode()) {
        const QBrush hatching(OutlineGray, Qt::BDiagPattern);
        // A listFirst of 0 leaves nothing before the list to hatch.
        if (state->listFirst >= 1 && state->listFirst < count)
            paintSpan(painter, spanRect(0, state->listFirst - 1, nodeRow), hatching, OutlineGray);
        // Also requires listLast >= -1, so that listLast + 1 is a valid event index.
        if (state->listLast + 1 < count && state->listLast + 1 >= 0)
            paintSpan(painter, spanRect(state->listLast + 1, count - 1, nodeRow), hatching, OutlineGray);
        if (selected) {
            painter.setOpacity(0.5);
            paintSpan(painter, spanRect(state->selFirst, state->selLast, nodeRow), QBrush(Qt::blue), Qt::NoPen);
            painter.setOpacity(1.0);
        }
    } else if (selected) {
        painter.setOpacity(0.5);
        paintSpan(painter, spanRect(state->selFirst, state->selLast, nodeRow), QBrush(QColor(0x90, 0x90, 0xc0)),
                  Qt::NoPen);
        painter.setOpacity(1.0);
    }
}

// Each loss marks the node's rows over the lost interval: events are
// missing there, so what the bars show of it is not the whole story.
void EventChart::paintLosses(QPainter &painter, ViewNode *nodeRow)
{
    // Each entry is an index into the node's events.
    const std::vector<int> &losses = nodeRow->eventIndex().losses().events;
    if (losses.empty())
        return;
    const std::vector<NodeEvent> &events = nodeRow->node->events();
    const QBrush hatching(LossRed, Qt::DiagCrossPattern);
    for (const int index : losses) {
        // Given the node row's rect, the mark covers the node's rows over the lost interval.
        const QRect mark = ChartAxis::lossRect(events, index, nodeRow->offset, scale(), horizontalScrollBar()->value(),
                                               m_logMode, nodeRow->rect);
        if (!mark.intersects(m_paintArea))
            continue;
        // Opacity goes back to full before paintSpan, so the hatching and outline are drawn at
        // full strength over the faint fill.
        painter.setOpacity(LossOpacity);
        painter.fillRect(mark, LossRed);
        painter.setOpacity(1.0);
        paintSpan(painter, mark, hatching, LossRed);
    }
}

// The outline's edges that lie in the area are drawn whole, the others not
// at all; a pattern keeps its place, as it is laid from the painter's origin.
void EventChart::paintSpan(QPainter &painter, const QRect &span, const QBrush &brush, const QPen &outline)
{
    // The outline runs along the span's last column and row, one past the
    // fill; a pixel of slack keeps it.
    const QRect shown = span.intersected(m_paintArea.adjusted(-1, -1, 1, 1));
    // The fill and outline are skipped for a span entirely outside the exposed area plus one
    // pixel.
    if (shown.isEmpty())
        return;
    if (outline.style() != Qt::NoPen) {
        painter.setPen(outline);
        // right and bottom lie one past the rect's last column and row, so the outline frames the
        // fill.
        const int right = span.left() + span.width();
        const int bottom = span.top() + span.height();
        // The top and bottom edges are clipped to one pixel beyond the exposed area. The side
        // edges are drawn only when they were not clipped away.
        const int from = std::max(span.left(), m_paintArea.left() - 1);
        const int to = std::min(right, m_paintArea.right() + 1);
        painter.drawLine(from, span.top(), to, span.top());
        painter.drawLine(from, bottom, to, bottom);
        if (span.left() == from)
            painter.drawLine(span.left(), span.top(), span.left(), bottom);
        if (right == to)
            painter.drawLine(right, span.top(), right, bottom);
    }
    painter.fillRect(shown, brush);
}

// Draws one task row's bars and markers for the events that can show in the exposed columns. It
// also records that range in the node's state as chartFirst and chartLast.
void EventChart::paintTaskEvents(QPainter &painter, ViewTask *taskRow, const QRect &painted)
{
    auto *nodeRow = static_cast<ViewNode *>(taskRow->parent->parent);
    Node *node = nodeRow->node;
    NodeViewState *state = node ? findState(node) : nullptr;
    if (painted.isEmpty() || !state)
        return;
    const std::vector<NodeEvent> &events = node->events();
    const int count = int(events.size());
    const double s = scale();
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();

    // -rect.left() / s is the time, measured from the row's start, of logical x 0. For example, a
    // row at left -200 with scale 0.5 starts looking at time 400.
    const int first = ChartAxis::eventIndexAt(events, std::trunc(double(float(-taskRow->rect.left()) / float(s))),
                                              m_logMode);
    state->chartFirst = first;
    // With no event at the left edge, nothing is drawn and the state records an empty range.
    if (first < 0) {
        state->chartLast = -1;
        return;
    }
    // The node's own time at the painted part's right edge: its events lie
    // on the axis shifted by its offset (linear axis only).
    const double rightTime = double(painted.right() + h) / s - (m_logMode ? 0.0 : double(nodeRow->offset));
    // stop is one past the last event that starts within the exposed columns, or count when every
    // later event does.
    const int stop = ChartAxis::firstStartAfter(events, first, rightTime, m_logMode);
    state->chartLast = stop < count ? stop : count - 1;

    // Bars span from one pixel below the row's top to two above the next row's top.
    const int top = m_rowHeight * taskRow->row - v + 1;
    const int bottom = m_rowHeight * (taskRow->row + 1) - v - 2;

    // Every pixel column shows the row's last bar and the node's last marker
    // (a marker's line crosses all task rows), so a paint costs a few steps
    // per column however many events share one; where events lie a pixel or
    // more apart, each is drawn.
    using List = TaskEventIndex::List;
    const TaskEventIndex &index = nodeRow->eventIndex();
    const TaskEventIndex::Lane &lane = index.lane(taskRow->id);
    // The position after the last entry from position p on whose start
    // lies in pixel column x or left of it.
    const auto columnEnd = [&](const List &list, std::size_t p, std::size_t end, int x) {
        while (p < end) {
            const std::size_t middle = p + (end - p) / 2;
            if (ChartAxis::startX(list.relTimes[middle], list.logPositions[middle], nodeRow->offset, s, h, m_logMode)
                <= x)
                p = middle + 1;
            else
                end = middle;
        }
        return p;
    };
    const auto leftOf = [&](const List &list, std::size_t p) {
        return ChartAxis::startX(list.relTimes[p], list.logPositions[p], nodeRow->offset, s, h, m_logMode);
    };
    const List &bars = lane.bars;
    const List &markers = lane.markers;
    const List &nodeMarkers = index.markers();
    // The lower bounds of first and stop delimit, in each list, the entries of the events from
    // first up to stop.
    std::size_t bar = bars.lowerBound(first);
    const std::size_t barsEnd = bars.lowerBound(stop);
    std::size_t marker = markers.lowerBound(first);
    const std::size_t markersEnd = markers.lowerBound(stop);
    std::size_t nodeMarker = nodeMarkers.lowerBound(first);
    const std::size_t nodeMarkersEnd = nodeMarkers.lowerBound(stop);

    BarRun run;
    // Walks the lane's bars and markers together, always taking the one with the lower event index
    // next.
    while (bar < barsEnd || marker < markersEnd) {
        const bool barNext = marker == markersEnd || (bar < barsEnd && bars.events[bar] < markers.events[marker]);
        if (!barNext) {
            const int x = leftOf(markers, marker);
            // This consumes every marker of the lane that starts in column x, and moves the
            // node-wide marker list on to the same column.
            marker = columnEnd(markers, marker, markersEnd, x);
            nodeMarker = columnEnd(nodeMarkers, nodeMarker, nodeMarkersEnd, x);
            const int i = markers.events[marker - 1];
            // The column's line is drawn only when this lane holds the node's last marker in that
            // column; otherwise a later marker from another task owns it. Pending bars are flushed
            // first so the marker lands on top.
            if (nodeMarkers.events[nodeMarker - 1] == i) {
                run.draw(painter, m_settings.gradientBars);
                paintMarker(painter, nodeRow, taskRow, i, x, isDenseColumn(nodeRow, x));
            }
            continue;
        }
        const int x = leftOf(bars, bar);
        // Only the last bar starting in column x is drawn; the earlier bars in that column are
        // skipped.
        const std::size_t last = columnEnd(bars, bar, barsEnd, x) - 1;
        const int i = bars.events[last];
        const NodeEvent &event = events[std::size_t(i)];
        // Task-switch bars get class 0. Any other bar gets 1 when it is the first since a switch,
        // the node's last event, or followed by an event of the same task (argument4); otherwise
        // it gets 2.
        int colourClass = 0;
        if (event.type != EventType::TaskSwitch) {
            // When the previous bar lies before first, it is not on screen, so this bar counts as
            // the first since a switch.
            const bool firstSinceSwitch = last == 0 || bars.events[last - 1] < first
                || events[std::size_t(bars.events[last - 1])].type == EventType::TaskSwitch;
            const bool sameTaskNext = i + 1 < count && events[std::size_t(i) + 1].argument4 == event.argument4;
            colourClass = firstSinceSwitch || i == count - 1 || sameTaskNext ? 1 : 2;
        }
        // A dense column shows the task's share of its time (paintDensity);
        // the column's last bar goes on right of it, without connector or
        // hub arrow.
        const bool dense = isDenseColumn(nodeRow, x);
        // In a dense column the bar starts one pixel to the right, leaving column x to the density
        // bar.
        const QRect barRect(QPoint(dense ? x + 1 : x, top),
                            QPoint(ChartAxis::barRight(event, nodeRow->offset, s, h, m_logMode), bottom));
        bar = last + 1;
        // A dense bar that is left with no width after that shift is skipped.
        if (dense && barRect.width() <= 0)
            continue;
        // Bars are collected into a run and drawn together; a bar that does not fit the run
        // flushes it first.
        if (!run.fits(barRect))
            run.draw(painter, m_settings.gradientBars);
        run.add(barRect, colourClass, dense ? std::nullopt : connector(nodeRow, i, barRect));
        // The pending bars are drawn first, so the hub arrow lies over them.
        if (!dense && event.type == EventType::KernelServicingRequest) {
            run.draw(painter, m_settings.gradientBars);
            paintHubArrow(painter, nodeRow, i, barRect);
        }
    }
    // Draws the bars still pending at the end.
    run.draw(painter, m_settings.gradientBars);
}

// Only a task-switch bar gets a connector: a vertical line from its top to the top of the row of
// the previous event's task. There is none for event 0 or when that task has no row.
std::optional<QLine> EventChart::connector(const ViewNode *nodeRow, int i, const QRect &bar) const
{
    const std::vector<NodeEvent> &events = nodeRow->node->events();
    if (events[std::size_t(i)].type != EventType::TaskSwitch || i == 0)
        return std::nullopt;
    const ViewItem *previous = nodeRow->taskTrain->childById(events[std::size_t(i) - 1].argument4);
    if (!previous)
        return std::nullopt;
    return QLine(bar.left(), bar.top(), bar.left(), m_rowHeight * previous->row - verticalScrollBar()->value() + 1);
}

void EventChart::paintMarker(QPainter &painter, ViewNode *nodeRow, ViewTask *taskRow, int i, int left, bool crowded)
{
    const NodeEvent &event = nodeRow->node->events()[std::size_t(i)];
    // The rect of the Tasks group, which spans the group row and every visible task row below it.
    const QRect group = nodeRow->taskTrain->rect;
    const bool user = event.type == EventType::UserMarker;
    const QColor colour = user ? m_settings.userMarkerColor : m_settings.syncMarkerColor;
    const auto square = [&](int top) { painter.fillRect(left - 2, top, 5, 5, colour); };
    // In a dense column only the small square is drawn: no line, icon or packet arrows.
    if (crowded) {
        square(group.top() + 13);
        return;
    }
    painter.setPen(QPen(colour, 1));
    if (user)
        painter.drawPixmap(left - 1, group.top(), m_userMarkerPixmap);
    // The line crosses every task row, from below the group row's icons to just under the group.
    painter.drawLine(left, group.top() + 18, left, group.bottom() + 1);
    if (!user && m_settings.showSyncMarkerIcons)
        painter.drawPixmap(left - 8, group.top(), nodeRow->node->catalog().sysEventInfo(event.type).icon);
    square(group.top() + 13);
    square(group.bottom() + 2);
    // Packet arrows are drawn only for markers that are not crowded.
    if (EventType::isPacket(event.type))
        paintPacketArrows(painter, nodeRow, taskRow, i);
}

// Only for a request serviced by a kernel-role task whose service is send-to-hub or
// receive-from-hub. argument3 picks the hub's node row and argument2 the hub within it. Nothing is
// drawn if either row is not found.
void EventChart::paintHubArrow(QPainter &painter, ViewNode *nodeRow, int i, const QRect &bar)
{
    Node *node = nodeRow->node;
    const NodeEvent &event = node->events()[std::size_t(i)];
    if (event.type != EventType::KernelServicingRequest || !node->hasTask(event.argument4)
        || node->tasks().value(event.argument4)->role() != Task::KERNEL)
        return;
    const qint32 key = node->serviceInfo(event.argument1).catalogKey;
    if (key != ServiceKey::SendToHub && key != ServiceKey::ReceiveFromHub)
        return;
    auto *hubNodeRow = static_cast<ViewNode *>(m_root->childById(event.argument3));
    const ViewItem *hubRow = hubNodeRow ? hubNodeRow->hubTrain->childById(event.argument2) : nullptr;
    if (!hubRow)
        return;

    const int y = m_rowHeight * hubRow->row - verticalScrollBar()->value();
    const double length = m_logMode ? double(event.logDuration) : double(event.duration);
    // The shaft runs at the bar's middle. For example, duration 400 at scale 0.05 puts it 10
    // pixels right of the bar's left edge.
    const int x = bar.left() + int(std::trunc(scale() * length * 0.5));
    const bool send = key == ServiceKey::SendToHub;
    const QPen styled(send ? m_settings.transmitArrowColor : m_settings.receiveArrowColor, m_settings.arrowWidth,
                      send ? m_settings.transmitArrowStyle : m_settings.receiveArrowStyle);
    // The shaft uses the configured dash style; the heads and the box are always solid.
    QPen solid = styled;
    solid.setStyle(Qt::SolidLine);
    const int barTop = bar.top();
    const int barBottom = bar.bottom();

    // Node order decides the direction. A hub on this node or one below gets a line down from the
    // bar's bottom; a hub above gets a line up from the bar's top. A send has its head at the hub
    // end, a receive at the bar end.
    const bool downward = m_root->nodePosition(nodeRow) <= m_root->nodePosition(hubNodeRow);
    if (downward) {
        painter.setPen(styled);
        painter.drawLine(x, barBottom + 3, x, y + 4);
        painter.setPen(solid);
        if (send) {
            painter.drawLine(x, y + 4, x - 4, y);
            painter.drawLine(x, y + 4, x + 4, y);
        } else {
            painter.drawLine(x, barBottom + 3, x - 4, barBottom + 7);
            painter.drawLine(x, barBottom + 3, x + 4, barBottom + 7);
        }
    } else {
        painter.setPen(styled);
        painter.drawLine(x, send ? barTop - 1 : barTop, x, y + 14);
        painter.setPen(solid);
        if (send) {
            painter.drawLine(x, y + 14, x - 4, y + 18);
            painter.drawLine(x, y + 14, x + 4, y + 18);
        } else {
            painter.drawLine(x, barTop, x - 4, barTop - 4);
            painter.drawLine(x, barTop, x + 4, barTop - 4);
        }
    }
    // A 14 by 8 box in the hub row, centred on the shaft.
    painter.fillRect(x - 7, y + 5, 14, 8, styled.color());
}

// Draws arrows from a packet marker to the neighbouring steps of the same packet, on any node.
void EventChart::paintPacketArrows(QPainter &painter, ViewNode *nodeRow, ViewTask *taskRow, int i)
{
    const NodeEvent &packet = nodeRow->node->events()[std::size_t(i)];
    // The key takes argument3 in the high 16 bits and argument2's low 16 bits; the hop is
    // argument2's high 16 bits. For example, argument2 0x00030007 with argument3 5 gives key
    // 0x00050007 and hop 3.
    const quint32 key = (quint32(packet.argument3) << 16) | (quint32(packet.argument2) & 0xFFFF);
    const int hop = int(quint32(packet.argument2) >> 16);

    // Entries of every node in node order; the last of each type wins.
    QVarLengthArray<PacketEntry, 8> entries;
    for (ViewNode *row : m_root->nodeOrder()) {
        if (!row->node)
            continue;
        const auto range = row->node->packetIndex().equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            entries.append({row, it->second.eventIndex, it->second.hopCount, it->second.type});
    }
    const PacketEntry *send = nullptr;
    const PacketEntry *sendNote = nullptr;
    const PacketEntry *recv = nullptr;
    const PacketEntry *recvNote = nullptr;
    HopMap routes;
    HopMap routeNotes;
    // For each end kind only the last entry met is kept, in node order and then index order.
    // Routing entries are kept per hop.
    for (const PacketEntry &entry : entries) {
        switch (entry.type) {
        case EventType::PacketSending: send = &entry; break;
        case EventType::PacketSendingNotification: sendNote = &entry; break;
        case EventType::PacketReceiving: recv = &entry; break;
        case EventType::PacketReceivingNotification: recvNote = &entry; break;
        case EventType::PacketRouting: routes.insert(entry); break;
        case EventType::PacketRoutingNotification: routeNotes.insert(entry); break;
        default: break;
        }
    }

    // Ends on other nodes only; on the event's own node that end is the event itself or its
    // notification.
    const auto elsewhere = [nodeRow](const PacketEntry *entry) {
        return entry && entry->row != nodeRow ? entry : nullptr;
    };
    const auto here = [nodeRow](const PacketEntry *entry) {
        return entry && entry->row == nodeRow ? entry : nullptr;
    };
    const auto arrow = [&](const PacketEntry *other, bool out) {
        if (other)
            paintArrow(painter, nodeRow, taskRow, i, other->row, other->index, out);
    };
    // Prefers a routing step when one exists, otherwise falls back to the end entry.
    const auto either = [](const PacketEntry *first, const PacketEntry *fallback) {
        return first ? first : fallback;
    };

    // Outgoing arrows lead to the next step: a higher hop, or else the receive end. Incoming ones
    // come from the previous step: a lower hop, or else the send end. Notifications are linked
    // only with notifications. A receive also links to its own node's notification, and the
    // receive notification to its own node's receive.
    switch (packet.type) {
    case EventType::PacketSending:
        arrow(either(routes.after(hop), elsewhere(recv)), true);
        break;
    case EventType::PacketSendingNotification:
        arrow(either(routeNotes.at(hop), elsewhere(recvNote)), false);
        break;
    case EventType::PacketRouting:
        arrow(either(routes.after(hop), elsewhere(recv)), true);
        arrow(either(routes.before(hop), elsewhere(send)), false);
        break;
    case EventType::PacketRoutingNotification:
        arrow(either(routeNotes.after(hop), elsewhere(sendNote)), true);
        arrow(either(routeNotes.before(hop), elsewhere(recvNote)), false);
        break;
    case EventType::PacketReceiving:
        arrow(either(routes.at(hop), elsewhere(send)), false);
        arrow(here(recvNote), true);
        break;
    case EventType::PacketReceivingNotification:
        arrow(either(routeNotes.after(hop), elsewhere(sendNote)), true);
        arrow(here(recv), false);
        break;
    default:
        break;
    }
}

// A straight arrow between this event on its task row and another event's node. out decides which
// end the line starts from, and ChartAxis::arrowHead builds the head strokes from the line as
// directed.
void EventChart::paintArrow(QPainter &painter, ViewNode *from, ViewTask *taskRow, int fromIndex, ViewNode *to,
                            int toIndex, bool out)
{
    if (!to || !to->node)
        return;
    const double s = scale();
    const int h = horizontalScrollBar()->value();
    const int xP = ChartAxis::eventX(from->node->events()[std::size_t(fromIndex)], from->offset, s, h, m_logMode);
    const int xO = ChartAxis::eventX(to->node->events()[std::size_t(toIndex)], to->offset, s, h, m_logMode);
    const QRect &row = taskRow->rect;
    const QRect &block = to->taskTrain->rect;
    const bool sameNode = from == to;
    int yP;
    int yO;
    // Going to a node at or below this one, the line leaves below the task row and meets the other
    // Tasks group near its top. Going upward it meets just under the other group. For the same
    // node, the two ends swap sides.
    if (m_root->nodePosition(from) <= m_root->nodePosition(to)) {
        yP = sameNode ? row.top() + 15 : row.bottom() + 3;
        yO = block.top() + 15;
    } else {
        yP = sameNode ? row.bottom() + 3 : row.top() + 15;
        yO = block.bottom() + 3;
    }
    const QLineF line = out ? QLineF(xP, yP, xO, yO) : QLineF(xO, yO, xP, yP);
    painter.setPen(QPen(m_settings.syncMarkerColor, 1));
    painter.drawLine(line);
    for (const QLineF &stroke : ChartAxis::arrowHead(line)) {
        // A head stroke is drawn only when its box, with a pixel of slack, meets the exposed area.
        if (QRectF(m_paintArea).intersects(QRectF(stroke.p1(), stroke.p2()).normalized().adjusted(-1, -1, 1, 1)))
            painter.drawLine(stroke);
    }
}

// Runs with the transform reset, so it is in viewport coordinates and does not move horizontally.
void EventChart::paintHeader(QPainter &painter)
{
    paintHeaderRows(painter, m_root);
}

void EventChart::paintHeaderRows(QPainter &painter, ViewItem *item)
{
    // Uses the same y as the chart rows, so header cells line up with them under vertical scroll.
    const int y = m_rowHeight * item->row - verticalScrollBar()->value();
    const int bottom = y + m_rowHeight;
    const QRect cell(0, y, m_headerWidth, m_rowHeight);
    // Loads the named pixmap from the application's resources on each call.
    const auto icon = [](const char *name) {
        return QPixmap(QStringLiteral(":/interface/resources/") + QLatin1String(name));
    };
    painter.setBrush(Qt::NoBrush);
    switch (item->kind) {
    case ViewItem::ROOT:
        // The black fill covers the column over the root's whole visible block.
        painter.fillRect(0, y, m_headerWidth, (ViewItem::visibleRowCount(item) + 1) * m_rowHeight, Qt::black);
        painter.drawPixmap(2, y + 1, icon("node_area_16.png"));
        painter.setFont(m_boldFont);
        painter.setPen(Qt::white);
        painter.drawText(18, bottom - 4, m_title);
        break;
    case ViewItem::NODE: {
        const bool current = static_cast<ViewNode *>(item)->node == m_root->currentNode();
        painter.fillRect(cell, nodeGradient(y, current));
        painter.drawPixmap(2, y + 1, icon("node_16.png"));
        painter.setFont(m_boldFont);
        painter.setPen(current ? Qt::black : Qt::white);
        painter.drawText(18, bottom - 4, item->label());
        break;
    }
    case ViewItem::TASKS:
    case ViewItem::HUBS: {
        const bool tasks = item->kind == ViewItem::TASKS;
        // One pixel narrower than the column and one pixel taller than the group's block.
        painter.fillRect(0, y, m_headerWidth - 1, (ViewItem::visibleRowCount(item) + 1) * m_rowHeight + 1, GroupGray);
        painter.drawPixmap(2, y + 1, icon(tasks ? "tasks_16.png" : "hubs_16.png"));
        painter.setFont(m_boldItalicFont);
        painter.setPen(Qt::white);
        painter.drawText(18, bottom - 4, tasks ? QStringLiteral(" Tasks:") : QStringLiteral(" Hubs:"));
        break;
    }
    default: {
        const bool task = item->kind == ViewItem::TASK;
        // Indented 10 pixels on the left and 2 on the right, so the item sits under its group.
        const QRect band = cell.adjusted(10, 0, -2, 0);
        painter.fillRect(band, task ? static_cast<ViewTask *>(item)->task->colour()
                                    : static_cast<ViewHub *>(item)->hub->colour());
        painter.setPen(OutlineGray);
        painter.drawRect(band);
        painter.drawPixmap(12, y + 1, icon(task ? "task_16.png" : "hub_16.png"));
        painter.setFont(m_plainFont);
        painter.setPen(Qt::black);
        // The label is clipped to a fixed 177-pixel box.
        painter.drawText(QRect(23, y + 1, 177, 18), Qt::AlignLeft, QStringLiteral("  ") + item->label());
        break;
    }
    }

    for (int i = 0; i < item->childCount(); ++i)
        paintHeaderRows(painter, item->child(i));

    // Drawn after the children, so the frame around the current node's whole block lies over their
    // cells; it runs the widget's full width.
    if (item->kind == ViewItem::NODE && static_cast<ViewNode *>(item)->node == m_root->currentNode()) {
        painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, y, width(), (ViewItem::visibleRowCount(item) + 1) * m_rowHeight);
    }
}
