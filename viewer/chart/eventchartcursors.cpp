// The time cursors of the event chart and what is drawn over all rows: the
// cursor lines and the length of a selected range of events.
#include "eventchart.h"

#include "eventrange.h"
#include "node.h"
#include "timeticks.h"
#include "viewroot.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The label of a selected range: inside the node's "Tasks" row.
constexpr int LabelPadding = 3;
// White at alpha 0xe0, so the rows under the label still show faintly through it.
const QColor LabelBackground(0xff, 0xff, 0xff, 0xe0);
const QColor LabelOutline(0x20, 0x20, 0x80);

}

// An empty time clears that one cursor. The value is a time rather than an axis position;
// paintOverlay converts it with positionOfTime, so the line stays right when the axis mode
// changes.
void EventChart::setTimeCursor(TimeCursor which, std::optional<double> time)
{
    m_timeCursors[which] = time;
    viewport()->update();
    emit timeCursorsChanged();
}

// Repaints and signals even when both cursors were already unset.
void EventChart::clearTimeCursors()
{
    m_timeCursors = TimeCursors();
    viewport()->update();
    emit timeCursorsChanged();
}

// Maps viewport x to an axis position, optionally pulls it to the nearest event edge of any node
// row, then turns it back into a time. For example, at position 1000 a linear row with offset 200
// is searched at 800; an edge at 790 becomes 990, which is 10 away.
double EventChart::cursorTimeAt(int x, bool snap) const
{
    const AxisFrame frame = axisFrame();
    double position = frame.positionAt(x);
    if (snap) {
        std::optional<double> nearest;
        for (const ViewNode *row : m_root->nodeOrder()) {
            if (!row->node)
                continue;
            // Rows are shifted by their offset only on the linear axis.
            const double offset = m_logMode ? 0.0 : double(row->offset);
            const std::optional<double> edge = CursorSnap::nearestEdge(row->node->events(), position - offset,
                                                                       m_logMode);
            // A row's edge replaces the candidate only when strictly nearer, so on a tie the
            // earlier row in node order wins.
            if (edge && (!nearest || std::abs(*edge + offset - position) < std::abs(*nearest - position)))
                nearest = *edge + offset;
        }
        position = CursorSnap::snapped(position, nearest, frame.scale);
    }
    return timeAtPosition(position);
}

void EventChart::placeTimeCursor(TimeCursor which)
{
    // Holding Alt places the cursor exactly where the pointer is.
    const bool snap = !QApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    setTimeCursor(which, cursorTimeAt(pointerOrMiddle(), snap));
}

void EventChart::paintOverlay(QPainter &painter)
{
    const double s = scale();
    const int h = horizontalScrollBar()->value();
    for (TimeCursor which : {TimeCursor::A, TimeCursor::B}) {
        const std::optional<double> &time = m_timeCursors[which];
        if (!time)
            continue;
        // For example, time 500 on the linear axis at scale 0.1 with scroll 20 gives logical x 30.
        // Rounding keeps the one-pixel line on a single column.
        const double x = std::round(positionOfTime(*time) * s - h);
        if (x < -1 || x > viewport()->width())
            continue;
        painter.setPen(QPen(cursorColour(which), 1));
        painter.drawLine(QLineF(x, 0, x, viewport()->height()));
    }

    Node *node = m_root->currentNode();
    ViewNode *nodeRow = nodeRowOf(node);
    const NodeViewState *state = node ? findState(node) : nullptr;
    const int count = node ? int(node->events().size()) : 0;
    // The label needs a current node with a row and state, both indices in range, and at least two
    // events.
    if (!nodeRow || !state || state->selFirst < 0 || state->selLast < 0 || state->selFirst >= count
        || state->selLast >= count || state->selFirst == state->selLast)
        return;
    const QRect span = spanRect(state->selFirst, state->selLast, nodeRow);
    // Logical x runs from the header's right edge, so the plot area is the viewport width less the
    // header.
    const int visibleRight = viewport()->width() - hdr();
    if (span.right() < 0 || span.left() > visibleRight)
        return;
    const qint64 length = eventRangeDuration(node->events(), std::min(state->selFirst, state->selLast),
                                             std::max(state->selFirst, state->selLast));
    // The count is inclusive and works in either direction: selFirst 7 and selLast 3 give 5
    // events.
    const QString text = QStringLiteral("%1 events, %2")
                             .arg(std::abs(state->selLast - state->selFirst) + 1)
                             .arg(TimeTicks::readableTime(double(length), 1.0));
    painter.setFont(m_plainFont);
    const QRect textRect = painter.fontMetrics().boundingRect(text);
    const int width = textRect.width() + 2 * LabelPadding;
    // Keeps the label inside the plot area. The max keeps the upper bound from falling below the
    // lower when the label is wider than the area, because std::clamp needs lower <= upper.
    const int left = std::clamp(span.left() + LabelPadding, LabelPadding, std::max(LabelPadding, visibleRight - width));
    // The label sits in the node's Tasks group row, one pixel in at the top and bottom.
    const QRect box(left, nodeRow->taskTrain->rect.top() + 1, width, m_rowHeight - 2);
    painter.fillRect(box, LabelBackground);
    painter.setPen(LabelOutline);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
}
