/*
 * Maps the current tree item and its category to the node or project a command acts on, using
 * qobject_cast so that an item of another type yields null.
 */
#include "currentitem.h"

#include "node.h"
#include "nodeitem.h"
#include "project.h"

namespace CurrentItem {

Node *node(TracerItem *item, int category)
{
    if (!item)
        return nullptr;
    switch (category) {
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
    case TracerItem::TASK_EVENT_RANGE:
        return qobject_cast<Node *>(item);
    case TracerItem::TASK:
    case TracerItem::HUB:
    // Task, hub and event entries carry a NodeItem, which knows its node.
    case TracerItem::TASK_EVENT: {
        auto *nodeItem = qobject_cast<NodeItem *>(item);
        return nodeItem ? nodeItem->node() : nullptr;
    }
    default:
        return nullptr;
    }
}

Project *project(TracerItem *item, int category)
{
    // A null item needs no check here: qobject_cast and node() both return null for it.
    switch (category) {
    case TracerItem::PROJECT:
        return qobject_cast<Project *>(item);
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
    case TracerItem::TASK:
    case TracerItem::HUB: {
        Node *found = node(item, category);
        return found ? found->project() : nullptr;
    }
    default:
        return nullptr;
    }
}

}
