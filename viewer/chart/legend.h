#pragma once

#include "chartsettings.h"

#include <QBrush>
#include <QList>
#include <QPen>
#include <QString>

class QPainter;
class QRect;

// What the chart's colours, hatching, markers and arrows mean under the
// settings in force: one entry per thing drawn, with a small picture of it.
struct LegendEntry
{
    enum Sample { Bar, DensityBars, Band, Hatching, Shading, MarkerLine, Arrow, HubArrow };

    QString section;   // "Event bars", "Rows", "List and selection", "Markers", "Arrows"
    Sample sample;
    QBrush brush;      // the fill of a bar, band or shading, a hub arrow's box
    QPen pen;          // the line of a marker or arrow
    QString text;
};

QList<LegendEntry> legendEntries(const ChartSettings &settings);

// Draws an entry's sample into rect, as the chart draws the thing.
void paintLegendSample(QPainter &painter, const QRect &rect, const LegendEntry &entry);
