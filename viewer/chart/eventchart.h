#pragma once

#include "chartsettings.h"
#include "cursors.h"
#include "navigation.h"
#include "nodeviewstate.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QLine>
#include <QPoint>

#include <optional>
#include <vector>

class EventChartCanvas;
class Node;
class QPainter;
class ViewItem;
class ViewNode;
class ViewRoot;
class ViewTask;
struct NodeEvent;

// The scrollable time chart of a node view: the rows of a ViewRoot against a
// linear (microseconds) or logarithmic time axis, with zoom, selection,
// dragging of a node's timeline, tool tips, and scrolling kept in step with
// the view's event list.
class EventChart : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum EventChartState { MODE_CHANGED = 0, SCALE_CHANGED = 1, LAYOUT_CHANGED = 2 };
    Q_ENUM(EventChartState)

    // What a held mouse button does: a press on a node row drags that
    // node's timeline, one on any other row selects events.
    enum DragState { NotDragging = 0, Selecting = 1, DraggingNode = 2 };

    EventChart(ViewRoot *root, NodeViewStates *nodeStates, const QString &title, QWidget *parent = nullptr);
    ~EventChart() override;

    void relayout();
    bool zoomIn();
    bool zoomOut();
    bool canZoomOut() const;
    void setLinearMode(bool linear);
    bool isLinearMode() const { return !m_logMode; }
    void setScrollSync(bool on) { m_scrollSync = on; }
    bool scrollSync() const { return m_scrollSync; }
    float scale() const { return m_logMode ? m_logScale : m_linearScale; }

    const ChartSettings &settings() const { return m_settings; }
    // One mode for all charts, switched by the shell.
    void setExternalHeader(bool external);
    const QString &title() const { return m_title; }
    EventChartCanvas *canvas() const { return m_canvas; }

    int eventIndexAt(const ViewNode *nodeRow, double t, bool logMode) const;
    int eventAt(Node *node, double t, int taskId);
    QRect spanRect(int first, int last, const ViewNode *nodeRow) const;
    QRect rowRect(const ViewItem *item) const;
    // The tool tip for the row and position under viewport point pos, or an
    // empty text when nothing is shown there.
    QString toolTipAt(const QPoint &pos);
    // Scrolls the chart so that the node's event lies in view, a third in
    // from the left, unless it already does.
    void revealEvent(Node *node, int event);

    // Navigation (eventchartnavigation.cpp). The axis as it lies in the
    // viewport now, and showing another part of it: the scale changes only
    // when the frame's differs, the scroll value is rounded to a pixel.
    AxisFrame axisFrame() const;
    void showFrame(const AxisFrame &frame);
    Navigation::ScaleLimits scaleLimits() const;
    // Zooms by factor (above 1: in) keeping the time under viewport x.
    void zoomAt(int x, double factor);
    // The whole axis in view.
    void zoomToFit();
    // The current node's selected events in view, or else the span between
    // the time cursors; false when there is neither.
    bool zoomToSelection();
    // Moves by a share of the visible width; positive goes later in time.
    void panBy(double share);
    void scrollToStart();
    void scrollToEnd();
    // Where a position of the shown axis lies in time (µs on the linear
    // axis) and back; on the logarithmic axis through its single node.
    double timeAtPosition(double position) const;
    double positionOfTime(double time) const;
    ViewRoot *root() const { return m_root; }
    int headerInLayout() const { return hdr(); }

    // Time cursors (eventchartcursors.cpp), in µs on the linear axis.
    const TimeCursors &timeCursors() const { return m_timeCursors; }
    void setTimeCursor(TimeCursor which, std::optional<double> time);
    void clearTimeCursors();
    // The time at viewport x, moved onto the nearest event edge of any node
    // within a few pixels when snap is set.
    double cursorTimeAt(int x, bool snap) const;
    // Sets the cursor at the mouse when it is over the chart's content
    // (snapping unless Alt is held), else in the middle of the view.
    void placeTimeCursor(TimeCursor which);

signals:
    void eventChartStateChanged(EventChart::EventChartState state);
    void selectionWasChanged(int selFirst, int selLast);
    void eventChartScrolled(int firstEvent);
    // A context menu was asked for over a row (never the root row).
    void rowMenuRequested(ViewItem *row, const QPoint &globalPos);
    void timeCursorsChanged();

public slots:
    void on_contentWasMoved(int value);
    void on_currentNodeWasChanged(Node *node);
    void on_canvasMousePressEvent(QMouseEvent *event);
    void on_canvasMouseMoveEvent(QMouseEvent *event);
    void on_canvasMouseReleaseEvent(QMouseEvent *event);
    void on_canvasMouseDoubleClickEvent(QMouseEvent *event);
    void on_canvasContextMenuEvent(QContextMenuEvent *event);
    void on_selectionWasChangedOutside(int first, int last);
    void on_eventChartScrolled(int value);
    void on_eventListScrolled(int first);
    void on_settingsUpdatingNotify(const QString &key);
    // A followed node grew: the axis is extended, and a chart that showed
    // the end scrolls on to show it still.
    void on_nodeGrew();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Ctrl: zoom at the mouse; Shift: horizontal; otherwise vertical.
    void wheelEvent(QWheelEvent *event) override;
    // W/S zoom at the mouse, A/D and the arrows pan a tenth, Page Up/Down a
    // view, Home/End go to the start and the end.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool externalHeader() const { return m_settings.externalHeader; }
    int hdr() const { return externalHeader() ? m_headerWidth : 0; }
    qint32 axisEnd() const;
    ViewItem *rowAt(int y) const;
    ViewNode *nodeRowOf(Node *node) const;
    NodeViewState &stateFor(Node *node);
    NodeViewState *findState(Node *node) const;
    double nodeTimeAt(int x, const ViewNode *nodeRow) const;
    void setScale(float scale);

    void paintRows(QPainter &painter, ViewItem *item, int pass, const QRect &area);
    void paintSwimline(QPainter &painter, ViewItem *item, const QRect &painted, const QRect &area);
    void paintNodeShading(QPainter &painter, ViewNode *nodeRow);
    void paintLosses(QPainter &painter, ViewNode *nodeRow);
    // A span's fill and outline, cut to the painted area.
    void paintSpan(QPainter &painter, const QRect &span, const QBrush &brush, const QPen &outline);
    void paintTaskEvents(QPainter &painter, ViewTask *taskRow, const QRect &painted);
    // The line from a task switch's bar to the row of the task it ends.
    std::optional<QLine> connector(const ViewNode *nodeRow, int i, const QRect &bar) const;
    // In a dense column (crowded) only the marker's square in the "Tasks"
    // row is drawn: lines and arrows there would hide the rows' density bars.
    void paintMarker(QPainter &painter, ViewNode *nodeRow, ViewTask *taskRow, int i, int left, bool crowded);
    void paintHubArrow(QPainter &painter, ViewNode *nodeRow, int i, const QRect &bar);
    void paintPacketArrows(QPainter &painter, ViewNode *nodeRow, ViewTask *taskRow, int i);
    void paintArrow(QPainter &painter, ViewNode *from, ViewTask *taskRow, int fromIndex, ViewNode *to, int toIndex,
                    bool out);
    void paintHeader(QPainter &painter);
    void paintHeaderRows(QPainter &painter, ViewItem *item);
    // Density of crowded pixel columns (eventchartdensity.cpp): the dense
    // columns of every node in the painted area, found once per paint, then
    // the density bars of a task or hub row.
    void findDenseColumns(const QRect &area);
    bool isDenseColumn(const ViewNode *nodeRow, int x) const;
    void paintDensity(QPainter &painter, ViewItem *item, const QRect &painted);
    // The time cursors and the length of a selected range, over all rows.
    void paintOverlay(QPainter &painter);
    // Viewport x of the mouse when it is over the content, else the middle.
    int pointerOrMiddle() const;

    ViewRoot *m_root;
    NodeViewStates *m_nodeStates;
    QString m_title;
    EventChartCanvas *m_canvas;
    QFont m_boldFont;
    QFont m_boldItalicFont;
    QFont m_plainFont;
    QPixmap m_startCorner;
    QPixmap m_finishCorner;
    QPixmap m_userMarkerPixmap;
    int m_rowHeight;
    int m_headerWidth;
    float m_linearScale = 1.0f;
    float m_logScale = 2.0f;
    bool m_logMode = false;
    bool m_hasGrown = false;  // whether a node of the chart grew while followed
    bool m_suppressScrollSignal = false;
    bool m_scrollSync = true;
    ChartSettings m_settings;
    QPoint m_pressPos;
    qint32 m_offsetAtPress = 0;
    ViewNode *m_dragNode = nullptr;
    DragState m_dragState = NotDragging;
    TimeCursors m_timeCursors;
    QHash<const ViewNode *, std::vector<int>> m_denseColumns;
    // The part of the content being painted, in the paint's logical
    // coordinates. What lies wholly outside it is not drawn at all: the
    // screen would clip it, but an SVG export would keep every stroke.
    QRect m_paintArea;
};
