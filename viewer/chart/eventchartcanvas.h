#pragma once

#include <QWidget>

// The chart's mouse surface: a transparent child stacked over the viewport,
// so the viewport paints while the canvas takes the mouse. Each mouse event
// leaves as a signal.
class EventChartCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit EventChartCanvas(QWidget *parent = nullptr);

signals:
    void canvasMousePressEvent(QMouseEvent *event);
    void canvasMouseMoveEvent(QMouseEvent *event);
    void canvasMouseReleaseEvent(QMouseEvent *event);
    void canvasMouseDoubleClickEvent(QMouseEvent *event);
    void canvasContextMenuEvent(QContextMenuEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override { emit canvasMousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent *event) override { emit canvasMouseMoveEvent(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { emit canvasMouseReleaseEvent(event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { emit canvasMouseDoubleClickEvent(event); }
    void contextMenuEvent(QContextMenuEvent *event) override { emit canvasContextMenuEvent(event); }
};
