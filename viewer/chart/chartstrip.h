#pragma once

#include <QWidget>

class EventChart;

// A strip stacked above an event chart (the overview, the time ruler): it
// follows one chart and lines its columns up with the chart's viewport. A
// strip is as high as its content asks, never lower, and takes whatever
// width the chart's column gives it.
class ChartStrip : public QWidget
{
    Q_OBJECT

public:
    EventChart *chart() const { return m_chart; }

    QSize sizeHint() const final;
    QSize minimumSizeHint() const final { return sizeHint(); }

protected:
    // Precondition: the chart outlives the strip. The strip follows the
    // mouse without a button held (for its pointer feedback) and shows
    // toolTip as its tool tip.
    ChartStrip(EventChart *chart, const QString &toolTip, QWidget *parent);

    // The strip's x of the chart viewport's x 0.
    int viewportLeft() const;
    // The height the strip's content needs.
    virtual int contentHeight() const = 0;

private:
    // The width a strip asks for: any will do, the panel's layout stretches
    // it over the chart's.
    static constexpr int WidthHint = 200;

    EventChart *m_chart;
};
