#pragma once

#include "statsplot.h"

#include <vector>

class QPainter;
class RunTimeline;

// A node's processor load over its whole trace: the share of time outside
// the idle task in equal parts of the trace, one bar per few pixels. The
// tool tip tells a part's time range and load.
class LoadGraph : public StatsPlot
{
    Q_OBJECT

public:
    explicit LoadGraph(QWidget *parent = nullptr);

    // Precondition: the timeline outlives the graph, or is replaced first.
    void setTimeline(const RunTimeline *timeline);
    const std::vector<double> &profile() const { return m_profile; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Pixels per bucket: fine enough to show bursts, coarse enough to read.
    static constexpr int BucketWidth = 3;
    static constexpr int MinimumHeight = 90;
    static constexpr int TickLength = 3;

    void rebuild();
    QString toolTipAt(const QPoint &pos) const override;
    void paintTimeAxis(QPainter &painter, const QRect &plot);

    const RunTimeline *m_timeline = nullptr;
    std::vector<double> m_profile;
};
