#pragma once

class NodeViewWindow;
class QWidget;

// File > Export as the user runs it on the active view: a save dialog that
// starts in the view's project folder (the home folder without a view),
// the file written whole or not at all, and a warning when it could not be.
// Cancelling the dialog writes nothing.
namespace ExportDialogs {

void exportTraceEvents(QWidget *parent, const NodeViewWindow *view);
// Needs a view with a current node, whose file name the proposed name takes.
void exportEventList(QWidget *parent, const NodeViewWindow *view);
void exportImage(QWidget *parent, NodeViewWindow *view);

}
