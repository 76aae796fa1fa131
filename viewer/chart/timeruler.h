#pragma once

#include "chartstrip.h"

#include <optional>

// The strip above an event chart that tells the time: ticks and labels of
// the chart's axis (real times also on the logarithmic axis), the time under
// the mouse as the view's time and as the current node's own time stamp,
// and the time cursors A and B with their distance. A click sets cursor A,
// Shift+click cursor B, both snapping to the nearest event edge unless Alt
// is held.
class TimeRuler : public ChartStrip
{
    Q_OBJECT

public:
    explicit TimeRuler(EventChart *chart, QWidget *parent = nullptr);

    // The mouse's x in the chart's viewport while it is over the chart or
    // this ruler; none when it is elsewhere.
    void setPointer(std::optional<int> viewportX);
    std::optional<int> pointer() const { return m_pointer; }
    // What the top line says: the time under the mouse, the cursors and
    // their distance, or how to set a cursor.
    QString readout() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int contentHeight() const override;
    int lineHeight() const;
    void paintTicks(QPainter &painter, int top);
    void paintCursors(QPainter &painter, int top);

    std::optional<int> m_pointer;
};
