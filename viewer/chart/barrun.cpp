/*
 * BarRun gathers a task row's bars, with the fills split by colour class, and draws them in three
 * passes using one brush per class; barBrush gives the flat colour or the vertical gradient for a
 * class.
 */
#include "barrun.h"

#include <QLinearGradient>
#include <QPainter>

QBrush barBrush(int colourClass, bool gradientBars, const QRect &bar)
{
    static const QColor flat[] = {QColor(0x80, 0xff, 0x80), QColor(0xff, 0x80, 0x80), QColor(0x80, 0x80, 0xff)};
    static const QColor main[] = {QColor(0x80, 0x80, 0xff), QColor(0x80, 0xff, 0x80), QColor(0xff, 0x80, 0x80)};
    static const QColor dark[] = {QColor(0x40, 0x40, 0xc0), QColor(0x40, 0xc0, 0x40), QColor(0xc0, 0x40, 0x40)};
    // colourClass indexes the three-entry tables without a check, so it must be 0, 1 or 2.
    if (!gradientBars)
        return flat[colourClass];
    // The gradient runs in the painter's coordinates from this bar's top to its bottom, so it fits
    // every bar with the same top and bottom.
    QLinearGradient gradient(0, bar.top(), 0, bar.bottom());
    gradient.setColorAt(0, main[colourClass]);
    gradient.setColorAt(0.25, Qt::white);
    gradient.setColorAt(0.5, main[colourClass]);
    gradient.setColorAt(1, dark[colourClass]);
    return gradient;
}

void BarRun::add(const QRect &bar, int colourClass, const std::optional<QLine> &connector)
{
    if (connector)
        m_connectors.append(*connector);
    m_fills[colourClass].append(bar);
    m_outlines.append(bar);
}

void BarRun::draw(QPainter &painter, bool gradientBars)
{
    if (m_outlines.isEmpty())
        return;
    painter.setPen(Qt::black);
    painter.drawLines(m_connectors);
    painter.setPen(Qt::NoPen);
    // The bars of a row share top and bottom, so one gradient serves them all.
    for (int colourClass = 0; colourClass < 3; ++colourClass) {
        QVector<QRect> &fills = m_fills[colourClass];
        if (fills.isEmpty())
            continue;
        painter.setBrush(barBrush(colourClass, gradientBars, fills.first()));
        painter.drawRects(fills);
        // Each fill list is emptied as it is drawn, so once draw returns, fits accepts any bar.
        fills.clear();
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(m_outlines);
    m_connectors.clear();
    m_outlines.clear();
}
