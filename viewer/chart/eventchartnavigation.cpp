// Navigation of the event chart: zoom at a point, fit, zoom to the
// selection, panning, the wheel and the keys. The arithmetic is in
// navigation.h; here it meets the scroll bars.
#include "eventchart.h"

#include "axistime.h"
#include "chartaxis.h"
#include "node.h"
#include "viewroot.h"

#include <QCursor>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A, D and the arrow keys move a tenth of the view.
constexpr double PanShare = 0.1;

// Log-mode conversions between time and position use the first row in node order that has a node
// as their reference. Returns null when no row has one.
const std::vector<NodeEvent> *firstNodeEvents(const ViewRoot &root)
{
    for (const ViewNode *row : root.nodeOrder()) {
        if (row->node)
            return &row->node->events();
    }
    return nullptr;
}

}

// A snapshot of the horizontal geometry. Navigation functions take a frame and return a new one,
// which showFrame applies.
AxisFrame EventChart::axisFrame() const
{
    AxisFrame frame;
    frame.scale = scale();
    frame.scroll = horizontalScrollBar()->value();
    frame.hdr = hdr();
    frame.width = viewport()->width();
    frame.end = axisEnd();
    return frame;
}

void EventChart::showFrame(const AxisFrame &frame)
{
    // Rejects zero, negative and NaN scales; the negated comparison is what catches NaN.
    if (!(frame.scale > 0))
        return;
    // The scale is stored as a float, so the comparison is in float; otherwise every call would
    // look like a rescale.
    const bool rescaled = float(frame.scale) != scale();
    if (rescaled) {
        setScale(float(frame.scale));
        // Relayout comes before the scroll value is set, so the scroll bar's range already fits
        // the new scale and the value is not clamped to the old one.
        relayout();
    }
    // Rounded and clamped into int range; the scroll bar then clamps the value to its own range.
    horizontalScrollBar()->setValue(int(std::clamp(std::round(frame.scroll), 0.0, double(INT_MAX))));
    // Emitted after the scroll is set, so listeners see the final position.
    if (rescaled)
        emit eventChartStateChanged(SCALE_CHANGED);
    viewport()->update();
}

Navigation::ScaleLimits EventChart::scaleLimits() const
{
    return Navigation::scaleLimits(axisFrame());
}

void EventChart::zoomAt(int x, double factor)
{
    showFrame(Navigation::zoomedAt(axisFrame(), x, factor, scaleLimits()));
}

void EventChart::zoomToFit()
{
    showFrame(Navigation::fitted(axisFrame()));
}

// Prefers the current node's selection. With none, it uses the span between cursors A and B. With
// neither, it changes nothing and returns false. Unlike the overlay label, a one-event selection
// counts here.
bool EventChart::zoomToSelection()
{
    Node *node = m_root->currentNode();
    const ViewNode *nodeRow = nodeRowOf(node);
    const NodeViewState *state = node ? findState(node) : nullptr;
    const int count = node ? int(node->events().size()) : 0;
    double from = 0;
    double to = 0;
    if (nodeRow && state && state->selFirst >= 0 && state->selLast >= 0 && state->selFirst < count
        && state->selLast < count) {
        const NodeEvent &first = node->events()[std::size_t(std::min(state->selFirst, state->selLast))];
        const NodeEvent &last = node->events()[std::size_t(std::max(state->selFirst, state->selLast))];
        const double offset = m_logMode ? 0.0 : double(nodeRow->offset);
        from = ChartAxis::start(first, m_logMode) + offset;
        // The range runs from the start of the earlier event to the end of the later one, on the
        // axis where the row is drawn.
        to = ChartAxis::start(last, m_logMode) + ChartAxis::length(last, m_logMode) + offset;
    } else if (m_timeCursors.a && m_timeCursors.b) {
        // The positions are passed in A-then-B order, which can put from after to.
        from = positionOfTime(*m_timeCursors.a);
        to = positionOfTime(*m_timeCursors.b);
    } else {
        return false;
    }
    showFrame(Navigation::showing(axisFrame(), from, to, scaleLimits()));
    return true;
}

void EventChart::panBy(double share)
{
    showFrame(Navigation::panned(axisFrame(), share));
}

void EventChart::scrollToStart()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void EventChart::scrollToEnd()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

double EventChart::timeAtPosition(double position) const
{
    // On the linear axis a position is the time itself.
    if (!m_logMode)
        return position;
    const std::vector<NodeEvent> *events = firstNodeEvents(*m_root);
    // Without any node there is no log-mode reference, so the result is 0.
    return events ? AxisTime::nodeTimeAt(*events, position, 0, true) : 0.0;
}

double EventChart::positionOfTime(double time) const
{
    if (!m_logMode)
        return time;
    const std::vector<NodeEvent> *events = firstNodeEvents(*m_root);
    return events ? AxisTime::axisPositionOf(*events, time, 0, true) : 0.0;
}

// Viewport x, header included. With the pointer outside the plot area it falls back to the plot's
// middle; for example, width 1000 and header 200 give 600.
int EventChart::pointerOrMiddle() const
{
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pointer) && pointer.x() >= hdr())
        return pointer.x();
    return hdr() + (viewport()->width() - hdr()) / 2;
}

void EventChart::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // Uses the vertical delta, and the horizontal one only when there is no vertical turn.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        zoomAt(int(event->position().x()), Navigation::wheelFactor(delta));
        event->accept();
        return;
    }
    // The delta divided by WheelNotch counts notches. One notch away from the user gives
    // -PanShare, which moves back a tenth of the view.
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        // Turning the wheel away from oneself goes back in time, as it goes
        // up in a page.
        panBy(-PanShare * double(delta) / Navigation::WheelNotch);
        event->accept();
        return;
    }
    // Without Ctrl or Shift, the wheel scrolls as the scroll area normally does.
    QAbstractScrollArea::wheelEvent(event);
}

void EventChart::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is removed so keypad arrows, Home and End count as plain keys. Any other
    // modifier leaves the key to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_W: zoomAt(pointerOrMiddle(), Navigation::WheelZoomStep); break;
    // S zooms by the inverse of W's step, so W then S returns to the same scale unless a limit cut
    // in.
    case Qt::Key_S: zoomAt(pointerOrMiddle(), 1.0 / Navigation::WheelZoomStep); break;
    case Qt::Key_A:
    case Qt::Key_Left: panBy(-PanShare); break;
    case Qt::Key_D:
    case Qt::Key_Right: panBy(PanShare); break;
    // Page keys move one whole view width.
    case Qt::Key_PageUp: panBy(-1.0); break;
    case Qt::Key_PageDown: panBy(1.0); break;
    case Qt::Key_Home: scrollToStart(); break;
    case Qt::Key_End: scrollToEnd(); break;
    // Unhandled keys go to the base class and are not accepted here.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}
