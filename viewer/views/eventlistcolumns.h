#pragma once

#include <QList>
#include <QtGlobal>

class Node;
class QFontMetrics;

// The event list's column widths: the widths the list starts with, widened
// where a node's largest numbers would otherwise be cut off ("1061…").

// What the widest cells of a node's list hold.
struct EventListExtremes
{
    int eventCount = 0;
    quint32 maxTimestamp = 0;
    quint32 maxTimecut = 0;
};

EventListExtremes eventListExtremes(const Node &node);

// One width per column, in pixels, for text drawn with these metrics.
QList<int> eventListColumnWidths(const EventListExtremes &extremes, const QFontMetrics &metrics);
