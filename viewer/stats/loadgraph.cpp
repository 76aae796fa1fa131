/*
 * Draws a node's processor load from time 0 to the trace's end as adjacent bars. rebuild asks the
 * timeline for a load profile with one bucket per BucketWidth pixels of plot, and runs for each
 * new timeline and on every resize. Painting and the tool tip both split the plot's width into
 * equal parts by the profile's size, so a bar and the tool tip under it refer to the same bucket.
 * Without a timeline the profile stays empty and only the axes are drawn.
 */
#include "loadgraph.h"

#include "plotgeometry.h"
#include "runtimeline.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor LoadColour(0xd0, 0x80, 0x40);

}

LoadGraph::LoadGraph(QWidget *parent) : StatsPlot(MinimumHeight, parent)
{
}

QSize LoadGraph::sizeHint() const
{
    return {480, 120};
}

void LoadGraph::setTimeline(const RunTimeline *timeline)
{
    m_timeline = timeline;
    rebuild();
}

void LoadGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void LoadGraph::rebuild()
{
    m_profile.clear();
    const QRect plot = plotArea();
    // At least one bucket: a 400-pixel plot gives 133, a 2-pixel plot gives 1. A plot of no width
    // leaves the profile empty.
    if (m_timeline && plot.width() > 0)
        m_profile = m_timeline->loadProfile(0, m_timeline->traceEnd(), std::max(1, plot.width() / BucketWidth));
    update();
}

QString LoadGraph::toolTipAt(const QPoint &pos) const
{
    const int bucket = PlotGeometry::bucketAt(int(m_profile.size()), plotArea(), pos.x());
    if (bucket < 0 || !m_timeline)
        return QString();
    // The buckets' edges as loadProfile takes them: rounded down.
    const TraceTime end = m_timeline->traceEnd();
    const auto edge = [&](int b) { return double(end * b / TraceTime(m_profile.size())); };
    // One bucket's span, at least 1 µs, is passed as the precision of both time labels.
    const double resolution = std::max(1.0, double(end) / double(m_profile.size()));
    return QStringLiteral("%1 to %2: load %3%")
        .arg(TimeTicks::readableTime(edge(bucket), resolution), TimeTicks::readableTime(edge(bucket + 1), resolution))
        .arg(m_profile[std::size_t(bucket)] * 100.0, 0, 'f', 1);
}

void LoadGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QRect plot = plotArea();
    const int buckets = int(m_profile.size());
    for (int bucket = 0; bucket < buckets; ++bucket) {
        // Worked in 64 bits; a bar's right edge and the next bar's left edge come from the same
        // formula, so bars meet without gaps, and each is at least one pixel wide.
        const int left = plot.left() + int(qint64(plot.width()) * bucket / buckets);
        const int right = plot.left() + int(qint64(plot.width()) * (bucket + 1) / buckets);
        const int height = PlotGeometry::loadHeight(m_profile[std::size_t(bucket)], plot);
        painter.fillRect(QRect(left, plot.bottom() + 1 - height, std::max(1, right - left), height), LoadColour);
    }

    painter.setPen(palette().color(QPalette::Text));
    paintAxes(painter, plot, QStringLiteral("100%"), QStringLiteral("0%"));
    painter.drawText(QRect(plot.left(), 0, plot.width(), PlotGeometry::TopMargin), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Processor load (time outside the idle task)"));
    // The time axis needs the trace's end, so it is drawn only with a timeline.
    if (m_timeline)
        paintTimeAxis(painter, plot);
}

// Ticks below the plot with their labels right of them, as on the chart's
// time ruler.
void LoadGraph::paintTimeAxis(QPainter &painter, const QRect &plot)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const TraceTime end = m_timeline->traceEnd();
    const TimeTicks::Ticks ticks =
        PlotGeometry::timeAxis(end, plot, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
    for (const TimeTicks::Tick &tick : ticks.labelled) {
        const int x = PlotGeometry::xOfTime(tick.position, end, plot);
        painter.drawLine(x, plot.bottom(), x, plot.bottom() + TickLength);
        painter.drawText(QRect(x + 2, plot.bottom() + 3, metrics.horizontalAdvance(tick.label) + 2, metrics.height()),
                         Qt::AlignLeft, tick.label);
    }
}
