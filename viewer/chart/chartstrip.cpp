/*
 * Sets up a strip that follows the mouse, asks for its content's height, and measures where the
 * chart viewport starts in strip coordinates.
 */
#include "chartstrip.h"

#include "eventchart.h"

ChartStrip::ChartStrip(EventChart *chart, const QString &toolTip, QWidget *parent) : QWidget(parent), m_chart(chart)
{
    setMouseTracking(true);
    setToolTip(toolTip);
}

QSize ChartStrip::sizeHint() const
{
    return QSize(WidthHint, contentHeight());
}

int ChartStrip::viewportLeft() const
{
    // The difference of the two origins mapped into the window gives the viewport's left edge in
    // the strip's own x.
    return m_chart->viewport()->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
}
