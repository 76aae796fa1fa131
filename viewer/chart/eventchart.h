#pragma once

#include "chartsettings.h"
#include "nodeviewstate.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>
#include <QLine>
#include <QPoint>

#include <optional>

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

signals:
    void eventChartStateChanged(EventChart::EventChartState state);
    void selectionWasChanged(int selFirst, int selLast);
    void eventChartScrolled(int firstEvent);
    // A context menu was asked for over a row (never the root row).
    void rowMenuRequested(ViewItem *row, const QPoint &globalPos);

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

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
    void paintTaskEvents(QPainter &painter, ViewTask *taskRow, const QRect &painted);
    // The line from a task switch's bar to the row of the task it ends.
    std::optional<QLine> connector(const ViewNode *nodeRow, int i, const QRect &bar) const;
    void paintMarker(QPainter &painter, ViewNode *nodeRow, ViewTask *taskRow, int i, int left);
    void paintHubArrow(QPainter &painter, ViewNode *nodeRow, int i, const QRect &bar);
    void paintPacketArrows(QPainter &painter, ViewNode *nodeRow, ViewTask *taskRow, int i);
    void paintArrow(QPainter &painter, ViewNode *from, ViewTask *taskRow, int fromIndex, ViewNode *to, int toIndex,
                    bool out);
    void paintHeader(QPainter &painter);
    void paintHeaderRows(QPainter &painter, ViewItem *item);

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
    bool m_suppressScrollSignal = false;
    bool m_scrollSync = true;
    ChartSettings m_settings;
    QPoint m_pressPos;
    qint32 m_offsetAtPress = 0;
    ViewNode *m_dragNode = nullptr;
    DragState m_dragState = NotDragging;
};
