#pragma once

#include "chartstrip.h"
#include "overviewframe.h"

class ViewNode;

// The thin strip above the time ruler that shows the whole trace: one lane
// per node of the chart with its processor load (the share of time outside
// the idle task) along the whole axis, and a frame around the part the
// chart shows. A click or drag moves the chart's window; dragging an edge of
// the frame zooms.
class OverviewStrip : public ChartStrip
{
    Q_OBJECT

public:
    explicit OverviewStrip(EventChart *chart, QWidget *parent = nullptr);

    // The whole axis over the columns right of the chart's header column,
    // in this strip's coordinates.
    OverviewFrame::Geometry stripGeometry() const;
    // The part of the axis the chart shows.
    OverviewFrame::Span visibleSpan() const;
    // Loads of one node over the strip's columns [left, left + columns).
    std::vector<double> laneLoads(const ViewNode &nodeRow, int columns) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int contentHeight() const override;
    int laneCount() const;
    // Moves the chart to show span: keeping its scale, or filling the view
    // with it.
    void showSpan(const OverviewFrame::Span &span, bool keepScale);
    void updatePointerShape(int x);

    OverviewFrame::Grip m_grip = OverviewFrame::Grip::Outside;
    bool m_dragging = false;
    double m_grabOffset = 0;   // from the frame's start to the mouse, axis units
};
