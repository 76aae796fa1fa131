/*
 * Paints one lane per child of the chart's view root, each a column-by-column bar chart of that
 * node's timeline load, with header labels at the left and a shaded frame around the visible span.
 * Geometry and span are read afresh from the chart's AxisFrame on every call, so nothing is cached
 * between paints or mouse events. A press stores what was grabbed in m_grip and m_grabOffset. Each
 * later move either scrolls the chart at its current scale or refits it to a resized span, and a
 * release ends the drag.
 */
#include "overviewstrip.h"

#include "axistime.h"
#include "eventchart.h"
#include "node.h"
#include "timingstats.h"
#include "viewroot.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Tall enough for a lane label in LabelPoints.
constexpr int LaneHeight = 12;
constexpr int Border = 1;
constexpr int LabelIndent = 4;
// The lane labels' font, in points: small enough for a lane.
constexpr int LabelPoints = 7;
const QColor LaneBackground(0xe8, 0xec, 0xf4);
const QColor LoadColour(0x50, 0x70, 0xb0);
const QColor OutsideShade(0x00, 0x00, 0x00, 0x30);
const QColor FrameColour(0x20, 0x30, 0x80);
const QColor HeaderBackground(0xa0, 0xa0, 0xa4);

}

OverviewStrip::OverviewStrip(EventChart *chart, QWidget *parent)
    : ChartStrip(chart,
                 QStringLiteral("Processor load of each node over the whole trace. Click or drag to move the view, "
                                "drag the frame's edges to zoom."),
                 parent)
{
}

int OverviewStrip::laneCount() const
{
    // At least one lane, so an empty root still keeps the strip one lane high.
    return std::max(1, chart()->root()->childCount());
}

int OverviewStrip::contentHeight() const
{
    return laneCount() * LaneHeight + 2 * Border;
}

OverviewFrame::Geometry OverviewStrip::stripGeometry() const
{
    const AxisFrame frame = chart()->axisFrame();
    OverviewFrame::Geometry geometry;
    // Columns start right of the chart's header column, in this strip's own coordinates.
    geometry.left = viewportLeft() + frame.hdr;
    geometry.width = frame.contentWidth();
    geometry.end = frame.end;
    return geometry;
}

OverviewFrame::Span OverviewStrip::visibleSpan() const
{
    const AxisFrame frame = chart()->axisFrame();
    // The end is clamped to the axis end but never below from, so the span is never inverted, even
    // when the view is scrolled past the trace.
    return {frame.visibleFrom(), std::min(frame.visibleTo(), std::max(frame.end, frame.visibleFrom()))};
}

std::vector<double> OverviewStrip::laneLoads(const ViewNode &nodeRow, int columns) const
{
    std::vector<double> loads;
    // An empty result draws no bars; paintEvent then shows only the lane background.
    if (!nodeRow.node || columns <= 0)
        return loads;
    const Node &node = *nodeRow.node;
    const RunTimeline &timeline = node.timingStats().timeline();
    const OverviewFrame::Geometry strip = stripGeometry();
    const bool logMode = !chart()->isLinearMode();
    // The node row's offset is applied only on the linear axis; on the logarithmic axis it is
    // zero.
    const qint32 offset = logMode ? 0 : nodeRow.offset;
    // Column c covers the axis positions at strip pixels left + c to left + c + 1, each turned
    // into the node's own trace time and rounded to a whole TraceTime.
    const auto timeAt = [&](int column) {
        const double position = strip.positionAt(strip.left + column);
        return TraceTime(std::llround(AxisTime::nodeTimeAt(node.events(), position, offset, logMode)));
    };
    loads.reserve(std::size_t(columns));
    // Each column's end becomes the next column's start, so the columns tile the axis with no
    // gaps. With width 100 and end 1000, column 3 covers positions 30 to 40. The max keeps a
    // column from ending before it starts.
    TraceTime from = timeAt(0);
    for (int column = 0; column < columns; ++column) {
        const TraceTime to = timeAt(column + 1);
        loads.push_back(timeline.load(from, std::max(from, to)));
        from = to;
    }
    return loads;
}

void OverviewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const OverviewFrame::Geometry strip = stripGeometry();
    const ViewRoot &root = *chart()->root();
    QFont small = font();
    small.setPointSize(LabelPoints);
    painter.setFont(small);

    const int headerLeft = viewportLeft();
    for (int lane = 0; lane < root.childCount(); ++lane) {
        const auto *nodeRow = static_cast<const ViewNode *>(root.nodeOrder()[std::size_t(lane)]);
        const int top = Border + lane * LaneHeight;
        const QRect band(strip.left, top, strip.width, LaneHeight - 1);
        painter.fillRect(band, LaneBackground);
        const std::vector<double> loads = laneLoads(*nodeRow, strip.width);
        for (int column = 0; column < int(loads.size()); ++column) {
            // The load is scaled to the band's 11 pixels and rounded; for example, 0.5 gives
            // lround(5.5) = 6 pixels, drawn upward from the band's bottom.
            const int bar = int(std::lround(loads[std::size_t(column)] * band.height()));
            if (bar > 0)
                painter.fillRect(band.left() + column, band.bottom() + 1 - bar, 1, bar, LoadColour);
        }
        // A label is drawn only when the chart lays out a header column and the row has a node.
        if (chart()->headerInLayout() > 0 && nodeRow->node) {
            const QRect label(headerLeft, top, chart()->headerInLayout(), LaneHeight - 1);
            painter.fillRect(label, HeaderBackground);
            painter.setPen(Qt::white);
            painter.drawText(label.adjusted(LabelIndent, 0, -LabelIndent, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(nodeRow->node->title(), Qt::ElideRight,
                                                              label.width() - 2 * LabelIndent));
        }
    }

    // Lanes are still drawn with no columns or an empty axis; only the frame is skipped, since the
    // positions would not map.
    if (strip.width <= 0 || strip.end <= 0)
        return;
    const OverviewFrame::Columns frame = OverviewFrame::frameColumns(strip, visibleSpan());
    const int bottom = height() - 1;
    // Clipping to the content columns keeps a frame widened to MinWidth, and its shades, off the
    // header labels.
    painter.setClipRect(QRect(strip.left, 0, strip.width, height()));
    // The columns left of the frame and those right of it are darkened.
    painter.fillRect(QRect(QPoint(strip.left, 0), QPoint(frame.left - 1, bottom)), OutsideShade);
    painter.fillRect(QRect(QPoint(frame.right + 1, 0), QPoint(strip.left + strip.width - 1, bottom)), OutsideShade);
    painter.setPen(FrameColour);
    painter.setBrush(Qt::NoBrush);
    // The rectangle loses one pixel on the right so that the outline's right line falls on
    // frame.right and not one column past it.
    painter.drawRect(QRect(QPoint(frame.left, 0), QPoint(frame.right, bottom)).adjusted(0, 0, -1, 0));
}

void OverviewStrip::showSpan(const OverviewFrame::Span &span, bool keepScale)
{
    AxisFrame frame = chart()->axisFrame();
    // Keeping the scale only scrolls the chart so that from sits at the left; otherwise
    // Navigation::showing fits from..to into the view within the chart's scale limits.
    if (keepScale)
        frame.scroll = span.from * frame.scale;
    else
        frame = Navigation::showing(frame, span.from, span.to, chart()->scaleLimits(), 0.0);
    chart()->showFrame(frame);
}

void OverviewStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const OverviewFrame::Geometry strip = stripGeometry();
    const int x = int(event->position().x());
    // Presses left of the strip's columns, or with nothing to map, are ignored.
    if (strip.width <= 0 || strip.end <= 0 || x < strip.left)
        return;
    OverviewFrame::Span span = visibleSpan();
    m_grip = OverviewFrame::gripAt(strip, span, x);
    // A click outside the frame first centres the view on the press, then carries on as a drag of
    // the frame's inside. The span is read back because the chart may have adjusted what it shows.
    if (m_grip == OverviewFrame::Grip::Outside) {
        span = OverviewFrame::centredAt(span, strip.positionAt(x), strip.end);
        showSpan(span, true);
        span = visibleSpan();
        m_grip = OverviewFrame::Grip::Inside;
    }
    // The axis distance from the frame's start to the mouse, kept for the whole drag so the
    // grabbed point stays under the pointer.
    m_grabOffset = strip.positionAt(x) - span.from;
    m_dragging = true;
    // Focus goes to the chart so that keys act on the view just moved.
    chart()->setFocus(Qt::MouseFocusReason);
    updatePointerShape(x);
}

void OverviewStrip::mouseMoveEvent(QMouseEvent *event)
{
    const int x = int(event->position().x());
    if (!m_dragging) {
        updatePointerShape(x);
        return;
    }
    const OverviewFrame::Geometry strip = stripGeometry();
    const OverviewFrame::Span span = visibleSpan();
    const double position = strip.positionAt(x);
    if (m_grip == OverviewFrame::Grip::Inside) {
        // Sets the span's start to position minus m_grabOffset. Example: grabbed 20 units after
        // the start and moved to 500, the start goes to 480.
        showSpan(OverviewFrame::moved(span, position - m_grabOffset - span.from, strip.end), true);
    } else {
        // The span the content shows at the largest allowed scale is the shortest one a resize may
        // make; the floor of 1e-9 avoids dividing by zero.
        const double shortest = chart()->axisFrame().contentWidth() / std::max(chart()->scaleLimits().max, 1e-9);
        // A resize changes the scale, so the chart is refitted instead of scrolled.
        showSpan(OverviewFrame::resized(span, m_grip, position, shortest, strip.end), false);
    }
}

void OverviewStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button's release ends the drag.
    m_dragging = false;
    updatePointerShape(int(event->position().x()));
}

void OverviewStrip::updatePointerShape(int x)
{
    const OverviewFrame::Geometry strip = stripGeometry();
    // No shape is given over the header, or when there are no columns.
    if (strip.width <= 0 || x < strip.left) {
        unsetCursor();
        return;
    }
    switch (OverviewFrame::gripAt(strip, visibleSpan(), x)) {
    case OverviewFrame::Grip::LeftEdge:
    case OverviewFrame::Grip::RightEdge: setCursor(Qt::SizeHorCursor); break;
    case OverviewFrame::Grip::Inside: setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor); break;
    case OverviewFrame::Grip::Outside: setCursor(Qt::PointingHandCursor); break;
    }
}
