#pragma once

#include "traceeventexport.h"

class NodeViewWindow;
class QIODevice;
class QString;
class QWidget;

// What File > Export writes of a node view: its nodes in the Trace Event
// format, its current node's event list as CSV, and what it shows as an
// image.
namespace ViewExport {

// The view's nodes in the chart's order, each at the clock offset the chart
// shows it with (a node the user dragged included).
TraceEventExport::NodeGroup traceEventGroup(const NodeViewWindow &view);
// Returns whether every write succeeded.
bool writeTraceEvents(const NodeViewWindow &view, QIODevice &out);
// To a file, written whole or not at all under a wait cursor; returns
// whether it was written.
bool saveTraceEvents(const NodeViewWindow &view, const QString &path);

// The current node's event list exactly as the list shows it (with any
// filter in front of it), the node's title in a first column. Returns false
// without a current node or when a write failed.
bool writeEventList(const NodeViewWindow &view, QIODevice &out);
// To a file, as saveTraceEvents writes it.
bool saveEventList(const NodeViewWindow &view, const QString &path);

enum class ImageFormat { Png, Svg };
// SVG for a path ending in ".svg" (any case), PNG otherwise.
ImageFormat imageFormatFor(const QString &path);
// The widget as it is shown, to path: PNG as the snapshot renders it, or
// SVG drawn by the widgets' own painting (vectors and text). Returns whether
// the file was written; it is written whole or not at all.
bool writeImage(QWidget &widget, const QString &path);
// The view's content without the frame of its sub-window, as writeImage
// writes it.
bool saveImage(NodeViewWindow &view, const QString &path);

}
