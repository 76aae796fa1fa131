/*
 * Paints the ruler in two bands: a top line with readout(), or the tooltip hint when that is
 * empty, and below it the cursor flags, ticks and pointer line, drawn in viewport coordinates
 * after translating by viewportLeft and clipping to the content columns. Ticks come from
 * TimeTicks: on the linear axis straight from axis positions, and on the log axis by turning each
 * position into a time through the chart. Mouse moves and leaving feed setPointer, which repaints
 * only on a change, and left presses set cursor A or B through the chart.
 */
#include "timeruler.h"

#include "axistime.h"
#include "eventchart.h"
#include "node.h"
#include "timeticks.h"
#include "viewroot.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

// Pixels between a label's end and the next tick, and from a tick to its
// label.
constexpr int LabelGap = 12;
constexpr int LabelIndent = 3;
constexpr int MajorTick = 7;
constexpr int MinorTick = 3;
constexpr int Margin = 2;
const QColor Background(0xf4, 0xf4, 0xf4);
const QColor TickColour(0x40, 0x40, 0x40);
const QColor HintColour(0x70, 0x70, 0x70);
const QColor PointerColour(0x80, 0x80, 0x80);
const QColor CursorSpan(0xff, 0xe0, 0x80, 0x80);

// A cursor's time is shown to the microsecond when it lies on one (it
// snapped to an event), else as finely as a pixel tells.
double resolutionOf(double time, double pixel)
{
    // A whole time is shown to 1 µs: 1234.0 shows whole microseconds, while 1234.37 gets the
    // pixel's resolution.
    return time == std::round(time) ? 1.0 : pixel;
}

}

TimeRuler::TimeRuler(EventChart *chart, QWidget *parent)
    : ChartStrip(chart, QStringLiteral("Click: cursor A, Shift+click: cursor B (Alt: no snapping to events)"), parent)
{
}

int TimeRuler::contentHeight() const
{
    // Room for the readout line, the tick label line, the major tick and the margins above and
    // below.
    return 2 * lineHeight() + MajorTick + 2 * Margin;
}

int TimeRuler::lineHeight() const
{
    return fontMetrics().height();
}

void TimeRuler::setPointer(std::optional<int> viewportX)
{
    // An unchanged pointer causes no repaint; each mouse move over the ruler calls this.
    if (viewportX == m_pointer)
        return;
    m_pointer = viewportX;
    update();
}

QString TimeRuler::readout() const
{
    const AxisFrame frame = chart()->axisFrame();
    // On the linear axis one pixel spans 1 / scale microseconds; on the logarithmic axis the pixel
    // size is not constant, so 1 µs is used.
    const double pixel = chart()->isLinearMode() ? 1.0 / frame.scale : 1.0;
    QStringList parts;
    // The pointer counts only over the content columns, from hdr up to the viewport width.
    if (m_pointer && *m_pointer >= frame.hdr && *m_pointer < frame.width) {
        const double time = chart()->timeAtPosition(frame.positionAt(*m_pointer));
        QString part = TimeTicks::readableTime(time, pixel);
        Node *node = chart()->root()->currentNode();
        // The current node's own stamp is shown only when the root has its row and the node has
        // events.
        const ViewItem *row = node ? chart()->root()->childById(node->id()) : nullptr;
        if (row && !node->events().empty()) {
            // The row's offset is taken out only on the linear axis, before the view's time is
            // turned into the node's stamp.
            const double offset = chart()->isLinearMode() ? static_cast<const ViewNode *>(row)->offset : 0;
            part += QStringLiteral(" (%1: Ts %2 µs)")
                        .arg(node->title())
                        .arg(AxisTime::stampAt(node->events(), time - offset));
        }
        parts << part;
    }
    const TimeCursors &cursors = chart()->timeCursors();
    if (cursors.a)
        parts << QStringLiteral("A %1").arg(TimeTicks::readableTime(*cursors.a, resolutionOf(*cursors.a, pixel)));
    if (cursors.b)
        parts << QStringLiteral("B %1").arg(TimeTicks::readableTime(*cursors.b, resolutionOf(*cursors.b, pixel)));
    if (const std::optional<double> delta = cursors.delta()) {
        // The distance uses the coarser of the two cursors' resolutions.
        const double resolution = std::max(resolutionOf(*cursors.a, pixel), resolutionOf(*cursors.b, pixel));
        parts << QStringLiteral("B − A %1").arg(TimeTicks::readableTime(*delta, resolution));
    }
    // Parts are set apart by four spaces.
    return parts.join(QStringLiteral("    "));
}

void TimeRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    painter.setPen(TickColour);
    painter.drawLine(0, height() - 1, width(), height() - 1);

    const QString text = readout();
    // The hint is drawn grey, so it reads apart from a real readout.
    painter.setPen(text.isEmpty() ? HintColour : TickColour);
    painter.drawText(QRect(LabelIndent, Margin, width() - 2 * LabelIndent, lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                     text.isEmpty() ? toolTip() : text);

    const int top = Margin + lineHeight();
    const AxisFrame frame = chart()->axisFrame();
    const int left = viewportLeft();
    // The clip is set before the translation, so it is in widget coordinates and covers only the
    // content columns under the top line.
    painter.setClipRect(QRect(left + frame.hdr, top, frame.contentWidth(), height() - top));
    // From here on, x is in the viewport's coordinates, the same as frame.xOf and m_pointer.
    painter.translate(left, 0);
    // Cursors go first so that the ticks paint over the shading between them.
    paintCursors(painter, top);
    paintTicks(painter, top);
    // The pointer line is drawn only right of the header column.
    if (m_pointer && *m_pointer >= frame.hdr) {
        painter.setPen(PointerColour);
        painter.drawLine(*m_pointer, top, *m_pointer, height());
    }
}

void TimeRuler::paintTicks(QPainter &painter, int top)
{
    const AxisFrame frame = chart()->axisFrame();
    // A scale that is zero, negative or NaN fails the test, as does a view with no content
    // columns; both would make tick spacing meaningless.
    if (!(frame.scale > 0) || frame.contentWidth() <= 0)
        return;
    const QFontMetrics metrics = fontMetrics();
    const auto width = [&metrics](const QString &label) { return metrics.horizontalAdvance(label); };
    const double from = frame.visibleFrom();
    const double to = frame.visibleTo();
    // The log axis labels real times, so TimeTicks gets a way to turn a position into a time.
    const TimeTicks::Ticks ticks = chart()->isLinearMode()
        ? TimeTicks::linearTicks(from, to, frame.scale, width, LabelGap)
        : TimeTicks::logTicks(from, to, frame.scale, [this](double p) { return chart()->timeAtPosition(p); }, width,
                              LabelGap);
    const int bottom = height() - 1;
    painter.setPen(TickColour);
    for (double position : ticks.minor) {
        const int x = int(std::round(frame.xOf(position)));
        painter.drawLine(x, bottom - MinorTick, x, bottom);
    }
    for (const TimeTicks::Tick &tick : ticks.labelled) {
        const int x = int(std::round(frame.xOf(tick.position)));
        painter.drawLine(x, bottom - MajorTick, x, bottom);
        // A label sits right of its tick, bottom-aligned just above the major tick, one pixel
        // wider than its text.
        painter.drawText(QRect(x + LabelIndent, top, width(tick.label) + 1, bottom - MajorTick - top),
                         Qt::AlignLeft | Qt::AlignBottom, tick.label);
    }
}

void TimeRuler::paintCursors(QPainter &painter, int top)
{
    const AxisFrame frame = chart()->axisFrame();
    const TimeCursors &cursors = chart()->timeCursors();
    // A cursor's time is turned into an axis position by the chart, then into a viewport x.
    const auto xOf = [&](double time) { return int(std::round(frame.xOf(chart()->positionOfTime(time)))); };
    // The span between the cursors is shaded only when both are set.
    if (cursors.a && cursors.b) {
        const int a = xOf(*cursors.a);
        const int b = xOf(*cursors.b);
        painter.fillRect(QRect(QPoint(std::min(a, b), top), QPoint(std::max(a, b), height() - 1)), CursorSpan);
    }
    const QFontMetrics metrics = fontMetrics();
    for (TimeCursor which : {TimeCursor::A, TimeCursor::B}) {
        if (!cursors[which])
            continue;
        const int x = xOf(*cursors[which]);
        const QColor colour = cursorColour(which);
        painter.setPen(colour);
        painter.drawLine(x, top, x, height());
        const QString name = which == TimeCursor::A ? QStringLiteral("A") : QStringLiteral("B");
        // The flag starts at the cursor's line and is as wide as its letter plus indents.
        const QRect flag(x, top, metrics.horizontalAdvance(name) + 2 * LabelIndent, lineHeight());
        painter.fillRect(flag, colour);
        painter.setPen(Qt::white);
        painter.drawText(flag, Qt::AlignCenter, name);
    }
}

void TimeRuler::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The x is turned into viewport coordinates; presses over the header or past the viewport set
    // nothing.
    const int x = int(event->position().x()) - viewportLeft();
    if (x < chart()->headerInLayout() || x >= chart()->viewport()->width())
        return;
    // Shift picks cursor B, and Alt turns off snapping to events.
    const TimeCursor which = event->modifiers().testFlag(Qt::ShiftModifier) ? TimeCursor::B : TimeCursor::A;
    const bool snap = !event->modifiers().testFlag(Qt::AltModifier);
    chart()->setTimeCursor(which, chart()->cursorTimeAt(x, snap));
    chart()->setFocus(Qt::MouseFocusReason);
}

void TimeRuler::mouseMoveEvent(QMouseEvent *event)
{
    // The x is passed on whatever its range; readout and paintEvent decide whether it lies over
    // the content.
    setPointer(int(event->position().x()) - viewportLeft());
}

void TimeRuler::leaveEvent(QEvent *)
{
    setPointer(std::nullopt);
}
