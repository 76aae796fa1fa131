/*
 * Sets up a transparent, mouse-tracking overlay that paints no background of its own.
 */
#include "eventchartcanvas.h"

EventChartCanvas::EventChartCanvas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}
