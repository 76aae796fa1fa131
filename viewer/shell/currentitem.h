#pragma once

class Node;
class Project;
class TracerItem;

// What the commands of the main window act on, found from the current item
// and its category.
namespace CurrentItem {

// The node of a node, its Tasks or Hubs entry or an event range of it, or
// the node of a task, hub or event; null for any other item or none.
Node *node(TracerItem *item, int category);
// The project itself, or the project of a node, its Tasks or Hubs entry, a
// task or hub; null for any other item (an event included) or none.
Project *project(TracerItem *item, int category);

}
