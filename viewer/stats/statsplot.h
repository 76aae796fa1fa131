#pragma once

#include <QWidget>

class QPainter;

// A plot of the Timing Statistics window: the widget less the margins of
// PlotGeometry holds the plot, its value axis up the left side, lengths or
// times along the bottom. The tool tip tells about the point under the
// mouse.
class StatsPlot : public QWidget
{
    Q_OBJECT

protected:
    StatsPlot(int minimumHeight, QWidget *parent);

    QRect plotArea() const;
    // What the tool tip says at pos; an empty text shows none.
    virtual QString toolTipAt(const QPoint &pos) const = 0;
    // The axes along the plot's bottom and left in the painter's pen, the
    // value axis labelled at its top and its bottom.
    static void paintAxes(QPainter &painter, const QRect &plot, const QString &topLabel,
                          const QString &bottomLabel);

    bool event(QEvent *event) override;

private:
    // Between a value label's right end and the value axis.
    static constexpr int ValueLabelGap = 4;
};
