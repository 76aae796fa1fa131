#pragma once

#include <QBrush>
#include <QLine>
#include <QRect>
#include <QVector>

#include <optional>

class QPainter;

// Brush of an event bar of colour class 0 (task switch), 1 or 2, flat or as
// a gradient from the bar's top to its bottom.
QBrush barBrush(int colourClass, bool gradientBars, const QRect &bar);

// Bars of one task row drawn together: first the task-switch connectors,
// then the fills by colour class, then the outlines. For bars that do not
// overlap this gives the same pixels as drawing each bar in turn (connector,
// fill, black outline): connectors and outlines are both black, and each
// fill covers only its own bar. A few painter calls replace several per bar.
// Whatever else the row draws (markers, hub arrows) waits until the run is
// drawn, to keep the order.
class BarRun
{
public:
    // Whether bar can join the run: it starts at or right of the last bar's
    // outline.
    bool fits(const QRect &bar) const { return m_outlines.isEmpty() || bar.left() >= m_outlines.last().right() + 1; }
    void add(const QRect &bar, int colourClass, const std::optional<QLine> &connector);
    // Draws the run and empties it.
    void draw(QPainter &painter, bool gradientBars);

private:
    QVector<QLine> m_connectors;
    QVector<QRect> m_fills[3];
    QVector<QRect> m_outlines;
};
