/*
 * Implements pre-order numbering and row lookup over the chart's row tree, the labels of task and
 * hub rows, and the node row. A node row builds its two group rows at construction and fills them
 * from its node's tasks and hubs. nodeGrew later adds rows only for ids the groups do not hold
 * yet, shown or hidden.
 */
#include "viewitem.h"

#include "node.h"
#include "nodeitem.h"
#include "taskeventindex.h"

#include <algorithm>

int ViewItem::numberRows(ViewItem *item, int first)
{
    // Example: a root with one node holding two tasks and one hub numbers root 0, node 1, Tasks 2,
    // tasks 3 and 4, Hubs 5, hub 6, and returns 7. Rows of a collapsed group are skipped, because
    // childCount reports 0, so they keep their old numbers.
    item->row = first;
    int next = first + 1;
    for (int i = 0; i < item->childCount(); ++i)
        next = numberRows(item->child(i), next);
    return next;
}

int ViewItem::visibleRowCount(ViewItem *item)
{
    int count = 0;
    // Each child counts itself plus everything below it, so a collapsed group counts only itself.
    // The example above gives 6.
    for (int i = 0; i < item->childCount(); ++i)
        count += 1 + visibleRowCount(item->child(i));
    return count;
}

ViewItem *ViewItem::itemAtRow(ViewItem *item, int row)
{
    if (item->row == row)
        return item;
    // Depth-first, like numberRows, so rows under a collapsed group are never visited and their
    // old numbers cannot match.
    for (int i = 0; i < item->childCount(); ++i) {
        if (ViewItem *found = itemAtRow(item->child(i), row))
            return found;
    }
    return nullptr;
}

ViewTask::ViewTask(ViewItem *parent, Task *task) : ViewLeaf(TASK, task->id(), parent), task(task) {}

QString ViewTask::label() const
{
    // A negative id is shown as "?".
    const QString number = id >= 0 ? QString::number(id) : QStringLiteral("?");
    return QLatin1Char('[') + number + QLatin1String("] ") + task->name();
}

ViewHub::ViewHub(ViewItem *parent, Hub *hub) : ViewLeaf(HUB, hub->id(), parent), hub(hub) {}

QString ViewHub::label() const
{
    return QLatin1Char('[') + QString::number(id) + QLatin1String("] ") + hub->name();
}

ViewNode::ViewNode(qint32 id, Node *node, ViewItem *parent)
    : ViewItem(NODE, id, parent), node(node)
{
    // Both groups exist even without a node, so child(0) and child(1) never return null.
    taskTrain = QSharedPointer<ViewTaskTrain>::create(this);
    hubTrain = QSharedPointer<ViewHubTrain>::create(this);
    if (!node)
        return;
    for (const QSharedPointer<Task> &task : node->tasks())
        taskTrain->addChild(ViewTask(taskTrain.data(), task.data()));
    for (const QSharedPointer<Hub> &hub : node->hubs())
        hubTrain->addChild(ViewHub(hubTrain.data(), hub.data()));
}

ViewNode::~ViewNode() = default;

ViewItem *ViewNode::child(int index)
{
    if (index == 0)
        return taskTrain.data();
    if (index == 1)
        return hubTrain.data();
    return nullptr;
}

QString ViewNode::label() const
{
    return node ? node->title() : QString::number(id);
}

namespace {

// Whether the train has a row, shown or hidden, for the id.
template<class Train>
bool hasRow(const Train &train, qint32 id)
{
    // A hidden row lives only in hiddenRows; checking positions alone would bring a hidden task
    // back as a new shown row.
    return train.positions.contains(id)
        || std::any_of(train.hiddenRows.begin(), train.hiddenRows.end(), [id](const auto &row) { return row.id == id; });
}

}

void ViewNode::nodeGrew()
{
    // The event index is extended only once it exists; otherwise it is built later from the whole
    // node.
    if (m_eventIndex)
        m_eventIndex->extend(*node);
    for (const QSharedPointer<Task> &task : node->tasks()) {
        if (!hasRow(*taskTrain, task->id()))
            taskTrain->addChild(ViewTask(taskTrain.data(), task.data()));
    }
    for (const QSharedPointer<Hub> &hub : node->hubs()) {
        if (!hasRow(*hubTrain, hub->id()))
            hubTrain->addChild(ViewHub(hubTrain.data(), hub.data()));
    }
}

const TaskEventIndex &ViewNode::eventIndex() const
{
    if (!m_eventIndex)
        m_eventIndex = std::make_unique<TaskEventIndex>(*node);
    return *m_eventIndex;
}
