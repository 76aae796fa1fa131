#pragma once

class NodeViewWindow;
class QWidget;

// Go to Time and Go to Event as the user runs them on a view: ask for the
// place in the view's current node, then move list and chart there. A view
// without a current node (or, for an event, without events) asks nothing;
// cancelling moves nothing.
namespace GoToDialogs {

// A time that does not parse is reported in a warning box.
void goToTime(QWidget *parent, NodeViewWindow &view);
void goToEvent(QWidget *parent, NodeViewWindow &view);

}
