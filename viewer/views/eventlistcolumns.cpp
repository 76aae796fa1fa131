#include "eventlistcolumns.h"

#include "node.h"
#include "nodeevent.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// The widths the list has always started with.
constexpr int StartWidths[] = {50, 80, 25, 35, 55, 50};
// Room around a cell's text: the item view's margins and the grid line.
constexpr int CellPadding = 14;
// A cell's icon and the gap after it.
constexpr int IconRoom = 20;

// The widest texts columns 3 and 4 can show: a task and node in brackets,
// a sequence number with its hop count.
const char *const WidestArgument1 = "255 [255]";
const char *const WidestArgument2 = "65535 (65535)";

}

EventListExtremes eventListExtremes(const Node &node)
{
    EventListExtremes extremes;
    extremes.eventCount = int(node.events().size());
    for (const NodeEvent &event : node.events()) {
        extremes.maxTimestamp = std::max(extremes.maxTimestamp, event.timestamp);
        extremes.maxTimecut = std::max(extremes.maxTimecut, event.timecut);
    }
    return extremes;
}

QList<int> eventListColumnWidths(const EventListExtremes &extremes, const QFontMetrics &metrics)
{
    const auto fit = [&metrics](const QString &text, int extra) { return metrics.horizontalAdvance(text) + CellPadding + extra; };
    const int needed[] = {
        fit(QString::number(extremes.eventCount), 0),
        fit(QString::number(extremes.maxTimestamp), 0),
        0,
        fit(QString::fromLatin1(WidestArgument1), IconRoom),
        fit(QString::fromLatin1(WidestArgument2), 0),
        fit(QString::number(extremes.maxTimecut), 0),
    };
    QList<int> widths;
    for (std::size_t column = 0; column < std::size(StartWidths); ++column)
        widths.append(std::max(StartWidths[column], needed[column]));
    return widths;
}
