#pragma once

#include <functional>

class EventListModel;
class QMenu;
class QWidget;
class ViewItem;
class ViewRoot;

// The context menus of a node view, built here and popped up by the view:
// a chart row's (hide and show task and hub rows, collapse the Tasks and
// Hubs groups) and the event list's (hide the events of a task or of an
// event type). Each action makes its change, then calls changed.
namespace ViewMenus {

// For a task, hub, Tasks or Hubs row; null for other rows.
QMenu *rowMenu(ViewRoot &root, ViewItem *row, const std::function<void()> &changed, QWidget *parent);

// For the event at a row of the list (row -1: no event, only Show All).
QMenu *eventListMenu(EventListModel &model, int row, const std::function<void()> &changed, QWidget *parent);

}
