#pragma once

#include <QWidget>

class EventChart;
class OverviewStrip;
class TimeRuler;

// An event chart with the strips that help finding one's way in it, top to
// bottom: the overview of the whole trace, the time ruler, the chart. The
// strips are widgets of their own, so the chart's row coordinates stay as
// they are; they follow the chart's scale, scrolling, nodes and cursors, and
// the ruler the mouse over the chart.
class ChartPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ChartPanel(EventChart *chart, QWidget *parent = nullptr);

    EventChart *chart() const { return m_chart; }
    OverviewStrip *overview() const { return m_overview; }
    TimeRuler *ruler() const { return m_ruler; }

protected:
    // The mouse over the chart's canvas, for the ruler's readout.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chartChanged();

    EventChart *m_chart;
    OverviewStrip *m_overview;
    TimeRuler *m_ruler;
};
