#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// The colour of a task or hub that the trace file leaves to the viewer: a
// light colour (every component from 191 to 255, so black text stays
// readable on it) computed from the node's id, the item's id and its name
// alone. A trace therefore looks the same whatever was opened before it and
// in every run, and a task keeps its colour as long as its program keeps
// its id and name.
//
// Neighbouring ids of one node and kind lie far apart on the colour wheel
// (the golden-angle step), whatever their names: the name only nudges the
// hue a little and chooses how pale the colour is.
enum class ItemKind { Task, Hub };

QColor itemColour(ItemKind kind, qint32 nodeId, qint32 id, const QString &name);

// How far apart two hues are, in turns of the colour wheel (0 to 0.5).
double hueDistance(const QColor &a, const QColor &b);
