/*
 * Base of the statistics plots: it sets a minimum height, gives the plot area within
 * PlotGeometry's margins, draws the two axes with their value labels, and answers Qt's tool tip
 * events with the text the subclass's toolTipAt returns.
 */
#include "statsplot.h"

#include "plotgeometry.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

StatsPlot::StatsPlot(int minimumHeight, QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(minimumHeight);
}

QRect StatsPlot::plotArea() const
{
    return PlotGeometry::plotArea(rect());
}

void StatsPlot::paintAxes(QPainter &painter, const QRect &plot, const QString &topLabel, const QString &bottomLabel)
{
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const int lineHeight = painter.fontMetrics().height();
    const int labelWidth = PlotGeometry::LeftMargin - ValueLabelGap;
    const auto labelAt = [&](int y, const QString &label) {
        // Each label is centred on its y and right-aligned in the left margin, ending
        // ValueLabelGap short of the axis.
        painter.drawText(QRect(0, y - lineHeight / 2, labelWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter, label);
    };
    labelAt(plot.top(), topLabel);
    labelAt(plot.bottom(), bottomLabel);
}

bool StatsPlot::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    // Handled either way, so QWidget's own tool tip handling never runs for a plot.
    return true;
}
