/*
 * Paints a histogram of item lengths and turns clicks on it into chosen items. setLengths stores
 * the lengths and finds the longest, then rebuild makes the histogram with as many bins as the
 * plot's width allows and resets a cursor per bin. A resize rebuilds only when that bin count
 * changes. itemAt and toolTipAt test a point the same way: the mark at the longest wins over the
 * bar under it, and a bar click returns the member at that bar's cursor, then moves the cursor on,
 * wrapping round.
 */
#include "histogramview.h"

#include "plotgeometry.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor BarColour(0x60, 0x90, 0xd0);
const QColor LongestColour(0xc0, 0x30, 0x30);

}

HistogramView::HistogramView(QWidget *parent) : StatsPlot(MinimumHeight, parent)
{
}

QSize HistogramView::sizeHint() const
{
    return {480, 200};
}

void HistogramView::setLengths(std::vector<TimedItem> lengths, const QString &noun)
{
    m_lengths = std::move(lengths);
    m_noun = noun;
    // The loop takes a negative item as nothing found yet, so the first length is always taken,
    // and the strict comparison keeps the earliest of equal lengths.
    m_longest = TimedItem();
    for (const TimedItem &item : m_lengths) {
        if (m_longest.item < 0 || item.length > m_longest.length)
            m_longest = item;
    }
    rebuild();
}

// A wider plot has room for more bins.
void HistogramView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (PlotGeometry::binsFor(plotArea().width()) != m_maxBins)
        rebuild();
}

void HistogramView::rebuild()
{
    m_maxBins = PlotGeometry::binsFor(plotArea().width());
    m_histogram = makeHistogram(m_lengths, m_maxBins);
    // Each rebuild sends every bin's cursor back to its first member: with 3 members, clicks give
    // 0, 1, 2, then 0 again.
    m_nextInBin.assign(std::size_t(m_histogram.bins()), 0);
    update();
}

bool HistogramView::onLongestMark(const QPoint &pos) const
{
    if (m_longest.item < 0)
        return false;
    const QRect plot = plotArea();
    // The mark answers within MarkReach pixels of its line, from the top margin where its label is
    // down to the plot's bottom.
    return std::abs(pos.x() - PlotGeometry::xOfLength(m_histogram, plot, m_longest.length)) <= MarkReach
        && pos.y() >= plot.top() - PlotGeometry::TopMargin && pos.y() <= plot.bottom();
}

qint32 HistogramView::itemAt(const QPoint &pos)
{
    if (onLongestMark(pos))
        return m_longest.item;
    const QRect plot = plotArea();
    const int bin = PlotGeometry::binAt(m_histogram, plot, pos.x());
    // Outside the plot's rows, or on an empty bar, nothing is chosen; the empty-bin test also
    // keeps the modulo below from dividing by zero.
    if (bin < 0 || pos.y() < plot.top() || pos.y() > plot.bottom() || m_histogram.count(bin) == 0)
        return -1;
    qint32 &next = m_nextInBin[std::size_t(bin)];
    // Members of all bins lie back to back; binBegin gives where this bin's run starts and next is
    // the offset into it.
    const qint32 item = m_histogram.members[std::size_t(m_histogram.binBegin[std::size_t(bin)] + next)];
    next = (next + 1) % m_histogram.count(bin);
    return item;
}

void HistogramView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // itemAt moves the bar's cursor on, so repeated left clicks on one bar emit its members in
    // turn.
    const qint32 item = itemAt(event->position().toPoint());
    if (item >= 0)
        emit itemChosen(item);
}

QString HistogramView::toolTipAt(const QPoint &pos) const
{
    if (onLongestMark(pos))
        return QStringLiteral("The longest %1: %2 µs. Click to show it.").arg(m_noun).arg(m_longest.length);
    const QRect plot = plotArea();
    const int bin = PlotGeometry::binAt(m_histogram, plot, pos.x());
    if (bin < 0)
        return QString();
    const qint32 count = m_histogram.count(bin);
    const QString range = QStringLiteral("%1 to %2 µs: ").arg(m_histogram.lowerEdge(bin)).arg(m_histogram.upperEdge(bin));
    if (count == 0)
        return range + QStringLiteral("none");
    if (count == 1)
        return range + QStringLiteral("1 %1. Click to show it.").arg(m_noun);
    // The cursor plus one names, counting from 1, the member the next click gives.
    return range + QStringLiteral("%1 %2s. Each click shows the next; number %3 comes next.")
                       .arg(count)
                       .arg(m_noun)
                       .arg(m_nextInBin[std::size_t(bin)] + 1);
}

void HistogramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRect plot = plotArea();
    painter.setPen(palette().color(QPalette::Text));
    if (m_histogram.bins() == 0) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nothing to count"));
        return;
    }

    for (int bin = 0; bin < m_histogram.bins(); ++bin)
        painter.fillRect(PlotGeometry::barRect(m_histogram, bin, plot), BarColour);

    // Axes: counts up the left, lengths along the bottom.
    paintAxes(painter, plot, QString::number(m_histogram.count(m_histogram.fullestBin)), QStringLiteral("0"));
    const QFontMetrics metrics = painter.fontMetrics();
    const int textTop = plot.bottom() + 3;
    // The axis runs from bin 0's lower edge to the last bin's upper edge, the same span that
    // xOfLength maps across the plot.
    const TraceTime end = m_histogram.upperEdge(m_histogram.bins() - 1);
    painter.drawText(QRect(plot.left() - 40, textTop, 80, metrics.height()), Qt::AlignHCenter,
                     QString::number(m_histogram.firstEdge));
    painter.drawText(QRect(plot.right() - 120, textTop, 120 + PlotGeometry::RightMargin, metrics.height()),
                     Qt::AlignRight, QStringLiteral("%1 µs").arg(end));

    // The longest, marked where a click finds it.
    const int x = PlotGeometry::xOfLength(m_histogram, plot, m_longest.length);
    painter.setPen(QPen(LongestColour, 2));
    painter.drawLine(x, plot.top() - 4, x, plot.bottom());
    const QString label = QStringLiteral("max %1").arg(m_longest.length);
    constexpr int LabelWidth = 100;
    // The label goes left of the line when 100 pixels fit there, else right of it, so it stays on
    // the widget.
    if (x - LabelWidth >= 0)
        painter.drawText(QRect(x - LabelWidth - 4, 0, LabelWidth, PlotGeometry::TopMargin),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    else
        painter.drawText(QRect(x + 4, 0, LabelWidth, PlotGeometry::TopMargin), Qt::AlignLeft | Qt::AlignVCenter,
                         label);
}
