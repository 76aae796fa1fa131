#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class Node;

// Go to Time and Go to Event: what the user types, and the event it leads to.

// A time on the node's axis (µs since its first event) from text such as
// "1500", "1500 us", "2.5 ms", "1.2s" or "800ns" (µs without a unit). Empty
// for text that is no such time, with the reason in error.
std::optional<qint64> parseTraceTime(const QString &text, QString *error = nullptr);

// The event that runs at that time: the last one starting at or before it,
// the first event for a time before the trace, -1 for a node without events.
int eventAtTime(const Node &node, qint64 relTime);
