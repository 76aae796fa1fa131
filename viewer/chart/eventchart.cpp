/*
 * Runs a node view's time chart as a scroll area whose viewport holds one EventChartCanvas. The
 * canvas forwards its mouse events to the slots here, and the scroll bar values, not the canvas
 * position, decide which part of the content shows. relayout sizes the canvas from the visible
 * rows and the axis end at the current scale, fitting the scale when the content is narrower than
 * the viewport, and runs after each change of rows, scale, mode, header or size. Selection and the
 * chart's event range per node live in the shared NodeViewStates, keyed by the node's file name.
 * Scrolling follows the event list through eventChartScrolled and on_eventListScrolled, with
 * m_suppressScrollSignal keeping a scroll from being echoed back.
 */
#include "eventchart.h"

#include "chartaxis.h"
#include "eventchartcanvas.h"
#include "eventtooltip.h"
#include "node.h"
#include "viewroot.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

// The corner images live in this static library; referencing them keeps the
// linker from dropping them. Must stay outside any namespace.
static void initChartResources()
{
    Q_INIT_RESOURCE(chart);
}

EventChart::EventChart(ViewRoot *root, NodeViewStates *nodeStates, const QString &title, QWidget *parent)
    : QAbstractScrollArea(parent),
      m_root(root),
      m_nodeStates(nodeStates),
      m_title(title),
      m_canvas(new EventChartCanvas(viewport())),
      m_boldFont(QStringLiteral("Helvetica"), 10, 75),
      m_boldItalicFont(QStringLiteral("Helvetica"), 10, 75, true),
      m_plainFont(QStringLiteral("Helvetica"), 10),
      m_userMarkerPixmap(QStringLiteral(":/sysevents/resources/user_marker.png")),
      m_rowHeight(ChartAxis::RowHeight),
      m_headerWidth(ChartAxis::HeaderWidth)
{
    // Registers the chart resources before the corner images are loaded from them.
    initChartResources();
    m_startCorner.load(QStringLiteral(":/interface/resources/start_corner.png"));
    m_finishCorner.load(QStringLiteral(":/interface/resources/finish_corner.png"));
    // The canvas stays at the viewport's origin: scrollContentsBy never moves it, and positions
    // are mapped through the scroll values instead.
    m_canvas->move(0, 0);
    setMouseTracking(true);

    // Both scroll bars repaint on change; the horizontal one is also connected to
    // on_eventChartScrolled below.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::on_contentWasMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::on_contentWasMoved);
    connect(m_canvas, &EventChartCanvas::canvasMousePressEvent, this, &EventChart::on_canvasMousePressEvent);
    connect(m_canvas, &EventChartCanvas::canvasMouseMoveEvent, this, &EventChart::on_canvasMouseMoveEvent);
    connect(m_canvas, &EventChartCanvas::canvasMouseReleaseEvent, this, &EventChart::on_canvasMouseReleaseEvent);
    connect(m_canvas, &EventChartCanvas::canvasMouseDoubleClickEvent, this,
            &EventChart::on_canvasMouseDoubleClickEvent);
    connect(m_canvas, &EventChartCanvas::canvasContextMenuEvent, this, &EventChart::on_canvasContextMenuEvent);
    connect(m_root, &ViewRoot::currentNodeWasChanged, this, &EventChart::on_currentNodeWasChanged);
    connect(m_root, &ViewRoot::nodeGrew, this, &EventChart::on_nodeGrew);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &EventChart::on_eventChartScrolled);
    // Reads the settings with an empty key; when read reports a change the chart lays itself out.
    on_settingsUpdatingNotify(QString());
}

EventChart::~EventChart() = default;

void EventChart::setExternalHeader(bool external)
{
    // hdr() depends on this flag, so the layout and the fit are redone.
    m_settings.externalHeader = external;
    relayout();
    viewport()->update();
}

qint32 EventChart::axisEnd() const
{
    return m_logMode ? m_root->endLogPos() : m_root->endTime();
}

void EventChart::setScale(float scale)
{
    if (m_logMode)
        m_logScale = scale;
    else
        m_linearScale = scale;
}

// The content is measured against the viewport, the part of the widget that
// shows it: what lies under a vertical scroll bar must still be reachable,
// and content that fills the viewport exactly (a zoom to fit) is not fitted
// again. The vertical range comes first, since it decides whether the
// vertical scroll bar takes width from the viewport.
void EventChart::relayout()
{
    // Two rows beyond the visible ones plus one pixel: 10 visible rows 20 high give 241 pixels.
    const int canvasHeight = (ViewItem::visibleRowCount(m_root) + 2) * m_rowHeight + 1;
    verticalScrollBar()->setPageStep(height());
    // A canvas no higher than the chart gives a range of 0, leaving nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, canvasHeight - height()));

    const qint32 end = axisEnd();
    int contentWidth = ChartAxis::contentWidth(end, scale(), hdr());
    EventChartState state = LAYOUT_CHANGED;
    // With nothing on the axis there is nothing to fit.
    if (contentWidth < viewport()->width() - 3 - hdr() && end > 0) {
        if (m_logMode)
            m_logScale = float(width() - 3 - hdr()) / float(m_root->endLogPos());
        else
            m_linearScale = float(width()) / float(m_root->endTime());
        contentWidth = ChartAxis::contentWidth(end, scale(), hdr());
        state = SCALE_CHANGED;
    }
    // A widget cannot be wider than QWIDGETSIZE_MAX, so a large zoom is cut there; the scroll
    // range below still uses the full width.
    m_canvas->resize(std::min(contentWidth, QWIDGETSIZE_MAX), canvasHeight);
    horizontalScrollBar()->setPageStep(width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    // SCALE_CHANGED when the scale was refitted, else LAYOUT_CHANGED.
    emit eventChartStateChanged(state);
}

void EventChart::on_nodeGrew()
{
    QScrollBar *bar = horizontalScrollBar();
    // Following starts at the newest events; from then on the chart keeps
    // to the end only while it shows the end.
    const bool atEnd = !m_hasGrown || ChartAxis::showsEnd(bar->value(), bar->maximum());
    m_hasGrown = true;
    relayout();
    if (atEnd)
        bar->setValue(bar->maximum());
    m_canvas->update();
}

bool EventChart::zoomIn()
{
    // The old scroll value times the factor keeps the same time at the left edge; it is set after
    // relayout so the widened range already admits it.
    const int scroll = horizontalScrollBar()->value();
    const float factor = m_logMode ? ChartAxis::LogZoomFactor : ChartAxis::LinearZoomFactor;
    setScale(scale() * factor);
    relayout();
    horizontalScrollBar()->setValue(int(float(scroll) * factor));
    // Emitted after relayout's own signal, so listeners hear of the scale change even when
    // relayout reported only a layout change.
    emit eventChartStateChanged(SCALE_CHANGED);
    return true;
}

// Possible while some of the axis lies outside the pixels right of the
// header column and a smaller scale is left to go to (a chart no wider than
// its header column has none). The content is compared in whole pixels:
// after a fit, end x scale equals that width only up to rounding, and a
// zoom out that the next fit undoes would never report that the content
// fits.
bool EventChart::canZoomOut() const
{
    return std::trunc(double(axisEnd()) * double(scale())) > double(axisFrame().contentWidth())
        && scale() > float(scaleLimits().min);
}

bool EventChart::zoomOut()
{
    if (!canZoomOut())
        return false;
    const int scroll = horizontalScrollBar()->value();
    const float zoomed = scale() / (m_logMode ? ChartAxis::LogZoomFactor : ChartAxis::LinearZoomFactor);
    // The last step out ends where Fit does, with the whole axis in view.
    const float next = std::max(zoomed, float(scaleLimits().min));
    // Example: scale 0.5, factor 2, minimum 0.3: zoomed is 0.25, next 0.3, and the scroll value is
    // divided by 0.5 / 0.3, about 1.67.
    const float factor = scale() / next;
    setScale(next);
    // Set before relayout: the smaller value fits the old range, and relayout then narrows the
    // range, which clamps the value if needed.
    horizontalScrollBar()->setValue(int(float(scroll) / factor));
    relayout();
    emit eventChartStateChanged(SCALE_CHANGED);
    return true;
}

void EventChart::setLinearMode(bool linear)
{
    // Nothing changes, and nothing is emitted, when the chart is already in the asked mode.
    if (linear != m_logMode)
        return;
    m_logMode = !linear;
    relayout();
    emit eventChartStateChanged(MODE_CHANGED);
}

ViewItem *EventChart::rowAt(int y) const
{
    // y is a viewport y, so the scroll value is added: y 45, scroll 20, row height 20 give row 3.
    const int row = (y + verticalScrollBar()->value()) / m_rowHeight;
    return ViewItem::itemAtRow(m_root, row);
}

ViewNode *EventChart::nodeRowOf(Node *node) const
{
    // Relies on the root's child with the node's id being a node row.
    return node ? static_cast<ViewNode *>(m_root->childById(node->id())) : nullptr;
}

NodeViewState &EventChart::stateFor(Node *node)
{
    // Used where a state must exist, as for a press on the node's rows; findState only looks one
    // up.
    return (*m_nodeStates)[node->fileName()];
}

NodeViewState *EventChart::findState(Node *node) const
{
    const auto it = m_nodeStates->find(node->fileName());
    return it == m_nodeStates->end() ? nullptr : &*it;
}

double EventChart::nodeTimeAt(int x, const ViewNode *nodeRow) const
{
    return ChartAxis::nodeTimeAt(x, horizontalScrollBar()->value(), hdr(), scale(), nodeRow->offset);
}

int EventChart::eventIndexAt(const ViewNode *nodeRow, double t, bool logMode) const
{
    // -1 when there is no row, or the row has no node.
    return nodeRow && nodeRow->node ? ChartAxis::eventIndexAt(nodeRow->node->events(), t, logMode) : -1;
}

int EventChart::eventAt(Node *node, double t, int taskId)
{
    // -1 for a null node or one without a state; the search covers only the state's chartFirst to
    // chartLast.
    const NodeViewState *state = node ? findState(node) : nullptr;
    if (!state)
        return -1;
    return ChartAxis::eventAt(node->events(), state->chartFirst, state->chartLast, t, taskId, m_logMode);
}

QRect EventChart::spanRect(int first, int last, const ViewNode *nodeRow) const
{
    const std::vector<NodeEvent> &events = nodeRow->node->events();
    // first and last must be valid indices into the events of a row that has a node.
    return ChartAxis::spanRect(events[std::size_t(first)], events[std::size_t(last)], nodeRow->offset, scale(),
                               horizontalScrollBar()->value(), m_logMode, nodeRow->rect);
}

QString EventChart::toolTipAt(const QPoint &pos)
{
    // With an external header, the header column shows no event tips.
    if (externalHeader() && pos.x() < m_headerWidth)
        return QString();
    ViewItem *row = rowAt(pos.y());
    if (!row || row->kind != ViewItem::TASK)
        return QString();
    // A task row's parent is its group row, and the node row is one level above that.
    auto *nodeRow = static_cast<ViewNode *>(row->parent->parent);
    const double t = nodeTimeAt(pos.x(), nodeRow);
    // A negative time lies left of the node's shifted start, where there are no events.
    if (t < 0 || !nodeRow->node)
        return QString();
    const int i = eventAt(nodeRow->node, t, row->id);
    return i < 0 ? QString() : eventToolTip(*nodeRow->node, i);
}

void EventChart::on_contentWasMoved(int)
{
    viewport()->update();
}

void EventChart::on_currentNodeWasChanged(Node *)
{
    viewport()->update();
}

void EventChart::on_canvasMousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    ViewItem *row = rowAt(pos.y());
    // A press on the root row or below the last row does nothing.
    if (!row || row->kind == ViewItem::ROOT)
        return;

    if (row->kind == ViewItem::NODE) {
        m_dragNode = static_cast<ViewNode *>(row);
        m_pressPos = pos;
        // The press position and offset are kept so each move computes the offset from them
        // instead of adding up rounding errors.
        m_offsetAtPress = m_dragNode->offset;
        m_canvas->setCursor(Qt::ClosedHandCursor);
        m_dragState = DraggingNode;
    } else {
        // Group rows hang directly under the node row, task and hub rows one level deeper.
        ViewItem *nodeRow = row->kind == ViewItem::TASKS || row->kind == ViewItem::HUBS ? row->parent
                                                                                         : row->parent->parent;
        m_dragNode = static_cast<ViewNode *>(nodeRow);
        m_dragState = Selecting;
    }
    if (m_dragNode->node != m_root->currentNode())
        m_root->setCurrentNode(m_dragNode->node);

    if ((row->kind == ViewItem::TASK || row->kind == ViewItem::HUB) && m_dragNode->node) {
        const double t = nodeTimeAt(pos.x(), m_dragNode);
        NodeViewState &state = stateFor(m_dragNode->node);
        // A press left of the node's start clears the selection, so a following drag selects
        // nothing.
        if (t < 0) {
            state.selFirst = -1;
        } else {
            const int i = eventAt(m_dragNode->node, t, -1);
            // Shift keeps the selection's first event and moves only its last; taskId -1 finds an
            // event of any task.
            if (!(event->modifiers() & Qt::ShiftModifier))
                state.selFirst = i;
            state.selLast = i;
        }
        emit selectionWasChanged(state.selFirst, state.selLast);
    }
    viewport()->update();
}

void EventChart::on_canvasMouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragState == DraggingNode) {
        // Example: dragging 50 pixels at scale 0.5 adds 100 to the offset at the press.
        m_dragNode->offset = qint32(float(pos.x() - m_pressPos.x()) / scale() + float(m_offsetAtPress));
        m_root->normalizeNodeOffsets();
        // Moving a node can change the axis end, so the layout is redone.
        relayout();
        viewport()->update();
        return;
    }
    if (m_dragState == Selecting) {
        if (!m_dragNode->node)
            return;
        const double t = nodeTimeAt(pos.x(), m_dragNode);
        // Left of the node's start the drag goes to event 0.
        const int i = t >= 0 ? eventAt(m_dragNode->node, t, -1) : 0;
        NodeViewState &state = stateFor(m_dragNode->node);
        // Only a drag whose press found an event extends the selection.
        if (i > -1 && state.selFirst > -1) {
            state.selLast = i;
            viewport()->update();
            emit selectionWasChanged(state.selFirst, state.selLast);
        }
        return;
    }

    if (externalHeader() && pos.x() < m_headerWidth)
        return;
    ViewItem *row = rowAt(pos.y());
    if (row && row->kind == ViewItem::NODE) {
        // The cursor is set only when its shape differs, on every move.
        if (m_canvas->cursor().shape() != Qt::OpenHandCursor)
            m_canvas->setCursor(Qt::OpenHandCursor);
        QToolTip::hideText();
        return;
    }
    if (m_canvas->cursor().shape() != Qt::ArrowCursor)
        m_canvas->setCursor(Qt::ArrowCursor);
    const QString text = toolTipAt(pos);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, m_canvas);
}

void EventChart::on_canvasMouseReleaseEvent(QMouseEvent *event)
{
    // The closed hand shows only after a press on a node row; the release sets the hand or arrow
    // for the row now under the pointer.
    if (m_canvas->cursor().shape() == Qt::ClosedHandCursor) {
        const ViewItem *row = rowAt(event->position().toPoint().y());
        m_canvas->setCursor(row && row->kind == ViewItem::NODE ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
    m_dragState = NotDragging;
    m_dragNode = nullptr;
}

void EventChart::on_canvasMouseDoubleClickEvent(QMouseEvent *event)
{
    const ViewItem *row = rowAt(event->position().toPoint().y());
    if (!row || row->kind != ViewItem::NODE)
        return;
    // A double click on any node row resets every node's offset.
    m_root->resetNodeOffsets();
    m_root->normalizeNodeOffsets();
    relayout();
    update();
    viewport()->update();
}

void EventChart::on_selectionWasChangedOutside(int first, int last)
{
    Node *node = m_root->currentNode();
    if (!node)
        return;
    NodeViewState &state = stateFor(node);
    // A range equal to the current one in either direction is ignored, so no repaint follows the
    // chart's own selection coming back.
    if ((state.selFirst == first && state.selLast == last) || (state.selFirst == last && state.selLast == first))
        return;
    state.selFirst = first;
    state.selLast = last;
    viewport()->update();
}

void EventChart::on_eventChartScrolled(int value)
{
    // on_eventListScrolled sets the flag before its own scroll, so that scroll is not sent back to
    // the list.
    if (m_suppressScrollSignal) {
        m_suppressScrollSignal = false;
        return;
    }
    const ViewNode *nodeRow = nodeRowOf(m_root->currentNode());
    if (!m_scrollSync || !nodeRow)
        return;
    // Example: value 300 at scale 0.5 with offset 100 gives time 600 - 100 = 500.
    emit eventChartScrolled(eventIndexAt(nodeRow, std::trunc(double(float(value) / scale()) - nodeRow->offset),
                                         m_logMode));
}

void EventChart::on_eventListScrolled(int first)
{
    // Without sync the chart only repaints to show the list's new range.
    if (!m_scrollSync) {
        viewport()->update();
        return;
    }
    Node *node = m_root->currentNode();
    const ViewNode *nodeRow = nodeRowOf(node);
    if (!nodeRow)
        return;
    const NodeViewState &state = stateFor(node);
    const std::vector<NodeEvent> &events = node->events();
    const int count = int(events.size());
    // Nothing happens when the list's first event is already the chart's first and the scroll
    // value equals the node offset times the scale.
    if (first == state.chartFirst && double(nodeRow->offset) * scale() == double(horizontalScrollBar()->value()))
        return;
    // An index outside the events only repaints.
    if (first < 0 || first >= count) {
        viewport()->update();
        return;
    }
    // The state's last event when it lies inside the events, else the node's last event.
    const int last = state.chartLast > 0 && state.chartLast < count ? state.chartLast : count - 1;
    const double lastX = (ChartAxis::start(events[std::size_t(last)], m_logMode) + nodeRow->offset) * scale();
    // When last's x is within the viewport width and the list did not move before chartFirst, the
    // chart keeps its scroll.
    if (double(viewport()->width()) >= std::trunc(lastX) && first >= state.chartFirst) {
        viewport()->update();
        return;
    }
    const double firstX = (ChartAxis::start(events[std::size_t(first)], m_logMode) + nodeRow->offset) * scale();
    // The x is cut to INT_MAX before the int conversion so a large zoom cannot overflow, then held
    // inside the scroll range.
    const int target = std::clamp(int(std::min(firstX, double(INT_MAX))), horizontalScrollBar()->minimum(),
                                  horizontalScrollBar()->maximum());
    // Only a real move brings the scroll signal that clears the flag.
    if (target != horizontalScrollBar()->value()) {
        m_suppressScrollSignal = true;
        horizontalScrollBar()->setValue(target);
    }
    viewport()->update();
}

void EventChart::on_settingsUpdatingNotify(const QString &key)
{
    const QSettings settings;
    // Nothing is redone when read returns false.
    if (!m_settings.read(settings, key))
        return;
    relayout();
    viewport()->update();
}

void EventChart::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Laid out after the base class so the new viewport size is used.
    relayout();
}

void EventChart::scrollContentsBy(int dx, int dy)
{
    // The rectangle form leaves the canvas where it is, over the viewport.
    viewport()->scroll(dx, dy, viewport()->rect());
}

void EventChart::on_canvasContextMenuEvent(QContextMenuEvent *event)
{
    ViewItem *row = rowAt(event->pos().y());
    // No menu for the root row or below the last row.
    if (row && row->kind != ViewItem::ROOT)
        emit rowMenuRequested(row, event->globalPos());
}

void EventChart::revealEvent(Node *node, int event)
{
    const ViewNode *nodeRow = nodeRowOf(node);
    // A node without a row or an index outside its events leaves the scroll as it is.
    if (!nodeRow || event < 0 || std::size_t(event) >= node->events().size())
        return;
    const double x = (ChartAxis::start(node->events()[std::size_t(event)], m_logMode) + nodeRow->offset) * scale();
    const int h = horizontalScrollBar()->value();
    // The header column hides the first part of the viewport, so it is not counted as visible.
    const int visible = viewport()->width() - hdr();
    if (x >= h && x < h + visible)
        return;
    // Example: x 3000 with 900 pixels visible scrolls to 2700, held between 0 and the maximum.
    horizontalScrollBar()->setValue(int(std::clamp(x - visible / 3.0, 0.0, double(horizontalScrollBar()->maximum()))));
}
