/*
 * Lists the chart's legend entries under the current settings and paints each entry's small
 * sample. legendEntries builds the entries section by section (bars, rows, list and selection,
 * markers, arrows), taking colours, gradients, arrow widths and styles from the settings. The
 * entries hold the values in force at the time of the call. paintLegendSample switches on the
 * entry's sample kind and draws into the given rect, inset by 2 and 3 pixels, inside a save and
 * restore, so opacity, pens and render hints do not carry over to the caller.
 */
#include "legend.h"

#include "barrun.h"
#include "density.h"

#include <QPainter>

namespace {

// OutlineGray draws band outlines and the hatching; the two selection colours tell selections in
// the current node from those in other nodes.
const QColor OutlineGray(0x80, 0x80, 0x80);
const QColor SelectedHere(Qt::blue);
const QColor SelectedElsewhere(0x90, 0x90, 0xc0);

// Raises any width below 1 to 1, so hub arrow samples always show a line.
QPen arrowPen(const QColor &colour, int width, Qt::PenStyle style)
{
    return QPen(colour, std::max(width, 1), style);
}

}

QList<LegendEntry> legendEntries(const ChartSettings &settings)
{
    const QString bars = QStringLiteral("Event bars");
    const QString rows = QStringLiteral("Rows");
    const QString list = QStringLiteral("List and selection");
    const QString markers = QStringLiteral("Markers");
    const QString arrows = QStringLiteral("Arrows");
    // Bar brushes are built for this fixed 24 by 12 rect, not for the rect the sample is later
    // painted into.
    const QRect sampleBar(0, 0, 24, 12);
    // Colour classes 0, 1 and 2 belong, in order, to the three bar entries below.
    const auto bar = [&](int colourClass) { return barBrush(colourClass, settings.gradientBars, sampleBar); };

    // A bar's colour tells the kind of event that begins it, whatever the
    // task; the task's colour is its row's background.
    QList<LegendEntry> entries = {
        {bars, LegendEntry::Bar, bar(0), {}, QStringLiteral("Task switch: the task in this row starts to run")},
        {bars, LegendEntry::Bar, bar(1), {},
         QStringLiteral("An event of the running task that starts its run, ends the trace, or is followed by "
                        "another event of the same task")},
        {bars, LegendEntry::Bar, bar(2), {},
         QStringLiteral("An event of the running task followed by an event of another task")},
        {bars, LegendEntry::DensityBars, QBrush(Density::fullColour()), {},
         QStringLiteral("Zoomed out, where events crowd one pixel column: the share of the column's time the task "
                        "ran, or of a hub's traffic, as the height of a bar")},
    };

    // Only the three named schemas add a row entry; any other value adds none, while the
    // out-of-trace band below is always listed.
    switch (settings.swimlineSchema) {
    case ChartSettings::ColourSwimlines:
        // One fixed green stands for the per-row colours the text describes.
        entries.append({rows, LegendEntry::Band, QBrush(QColor(0xd8, 0xf0, 0xc8)), {},
                        QStringLiteral("Each task and hub row's background in its own light colour, the same in "
                                       "every run (from the node's id, the row's id and its name); the kernel task "
                                       "white. The bars in it keep the colours above")});
        break;
    case ChartSettings::MonochromeSwimlines:
        entries.append({rows, LegendEntry::Band, QBrush(QColor(0xf8, 0xf8, 0xf8)), {},
                        QStringLiteral("Task and hub rows all in one light gray")});
        break;
    case ChartSettings::StripedSwimlines:
        entries.append({rows, LegendEntry::Band, QBrush(QColor(0xe8, 0xe8, 0xe8)), {},
                        QStringLiteral("Task and hub rows striped light and lighter gray, row by row")});
        break;
    default:
        break;
    }
    entries.append({rows, LegendEntry::Band, QBrush(QColor(0xc0, 0xc0, 0xc0)), {},
                    QStringLiteral("Beyond the node's trace: before its first or after its last event")});

    // Hatching carries a pen as well as a brush, so its sample gets an outline in the same gray.
    entries.append({list, LegendEntry::Hatching, QBrush(OutlineGray, Qt::BDiagPattern), QPen(OutlineGray),
                    QStringLiteral("Events of the current node outside the rows the event list shows")});
    entries.append({list, LegendEntry::Shading, QBrush(SelectedHere), {},
                    QStringLiteral("Events selected in the list (current node)")});
    entries.append({list, LegendEntry::Shading, QBrush(SelectedElsewhere), {},
                    QStringLiteral("Events selected in another node of the view")});

    // The brush colour also fills the two small squares at the ends of the sample's marker line.
    entries.append({markers, LegendEntry::MarkerLine, QBrush(settings.syncMarkerColor),
                    QPen(settings.syncMarkerColor, 1),
                    settings.showSyncMarkerIcons
                        ? QStringLiteral("Sync marker or packet event, across the node's task rows, with its icon")
                        : QStringLiteral("Sync marker or packet event, across the node's task rows")});
    entries.append({markers, LegendEntry::MarkerLine, QBrush(settings.userMarkerColor),
                    QPen(settings.userMarkerColor, 1), QStringLiteral("User marker, set by a task")});

    // Packet arrows are drawn thin and solid in the sync marker colour; the
    // transmit and receive pens are those of the hub request arrows.
    entries.append({arrows, LegendEntry::Arrow, {}, QPen(settings.syncMarkerColor, 1),
                    QStringLiteral("A packet between nodes: from its sending or routing to its next hop or "
                                   "receipt, and its answer on the way back")});
    // Hub arrows carry a brush for the hub's box and a pen with the settings' width and style.
    entries.append({arrows, LegendEntry::HubArrow, QBrush(settings.transmitArrowColor),
                    arrowPen(settings.transmitArrowColor, settings.arrowWidth, settings.transmitArrowStyle),
                    QStringLiteral("A task's request to send to a hub, as the kernel serves it: from the bar to "
                                   "the hub's row")});
    entries.append({arrows, LegendEntry::HubArrow, QBrush(settings.receiveArrowColor),
                    arrowPen(settings.receiveArrowColor, settings.arrowWidth, settings.receiveArrowStyle),
                    QStringLiteral("A task's request to receive from a hub, as the kernel serves it: from the bar "
                                   "to the hub's row")});
    return entries;
}

void paintLegendSample(QPainter &painter, const QRect &rect, const LegendEntry &entry)
{
    // E.g. a 30 by 20 rect gives a 26 by 14 inner area.
    const QRect inner = rect.adjusted(2, 3, -2, -3);
    painter.save();
    switch (entry.sample) {
    case LegendEntry::Bar:
        painter.setPen(Qt::black);
        painter.setBrush(entry.brush);
        // Shrunk by one pixel because a 1-pixel outline is drawn one pixel beyond the rect's right
        // and bottom edges, and this keeps it inside inner.
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        break;
    case LegendEntry::Band:
        painter.fillRect(inner, entry.brush);
        painter.setPen(OutlineGray);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        break;
    case LegendEntry::Hatching:
        // White goes first so the gaps in the hatch pattern show white and not what lies beneath.
        painter.fillRect(inner, Qt::white);
        painter.fillRect(inner, entry.brush);
        painter.setPen(entry.pen);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        break;
    case LegendEntry::Shading:
        painter.fillRect(inner, Qt::white);
        // Half opacity over white lightens the selection colour; restore below puts the opacity
        // back.
        painter.setOpacity(0.5);
        painter.fillRect(inner, entry.brush);
        break;
    case LegendEntry::MarkerLine: {
        const int x = inner.center().x();
        painter.setPen(entry.pen);
        painter.drawLine(x, inner.top(), x, inner.bottom());
        // Two 5 by 5 squares centred on the line, from x - 2 to x + 2, one at the top and one
        // ending at the bottom.
        painter.fillRect(x - 2, inner.top(), 5, 5, entry.brush.color());
        painter.fillRect(x - 2, inner.bottom() - 4, 5, 5, entry.brush.color());
        break;
    }
    case LegendEntry::DensityBars: {
        // Columns of rising share, standing on the bar area's bottom.
        const int columns = inner.width();
        // An inner area 0 or fewer pixels wide gives no columns, so the division below never sees
        // zero.
        for (int column = 0; column < columns; ++column) {
            // The share rises from 1/columns to 1; e.g. 20 columns give 0.05, 0.10 and so on up to
            // 1.0.
            const double share = double(column + 1) / columns;
            const int height = Density::barHeight(share, inner.height());
            // The top is bottom + 1 - height, so a bar of height h covers rows bottom - h + 1
            // through bottom.
            painter.fillRect(inner.left() + column, inner.bottom() + 1 - height, 1, height, entry.brush);
        }
        break;
    }
    case LegendEntry::HubArrow: {
        // A vertical line down to the hub's box, as the chart draws it.
        const int x = inner.center().x();
        painter.setPen(entry.pen);
        // The line stops 4 pixels above the bottom, where the 14 by 4 box (x - 7 to x + 6) begins.
        painter.drawLine(x, inner.top(), x, inner.bottom() - 4);
        painter.fillRect(x - 7, inner.bottom() - 3, 14, 4, entry.brush);
        break;
    }
    case LegendEntry::Arrow: {
        // Antialiasing smooths the diagonal line and its head.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(entry.pen);
        const QPoint from(inner.left(), inner.bottom());
        const QPoint to(inner.right(), inner.top());
        painter.drawLine(from, to);
        // The head is always solid, even when the entry's pen is dashed.
        QPen head = entry.pen;
        head.setStyle(Qt::SolidLine);
        painter.setPen(head);
        painter.drawLine(to, to + QPoint(-6, 0));
        painter.drawLine(to, to + QPoint(-1, 6));
        break;
    }
    }
    painter.restore();
}
