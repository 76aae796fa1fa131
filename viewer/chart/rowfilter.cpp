/*
 * Changes which of a node's task or hub rows are shown by rebuilding its train: partition merges
 * shown and hidden rows, sorts them by id and re-adds each one to rows through addChild or to
 * hiddenRows, by a predicate. Each public change then renumbers the whole root with
 * ViewItem::numberRows, so the row numbers of every node below follow it.
 */
#include "rowfilter.h"

#include "viewroot.h"

#include <algorithm>
#include <functional>

namespace {

// Moves rows between shown and hidden by a predicate on the id, keeping
// both in ascending id order as the node lists them.
template<class Train>
void partition(Train &train, const std::function<bool(qint32)> &shown)
{
    // A copy, taken before the lists are cleared below.
    auto all = train.rows;
    all.insert(all.end(), train.hiddenRows.begin(), train.hiddenRows.end());
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    train.rows.clear();
    // positions is cleared with rows, so no id of a row about to be hidden is left in it.
    train.positions.clear();
    train.hiddenRows.clear();
    for (const auto &row : all) {
        if (shown(row.id))
            train.addChild(row);
        else
            train.hiddenRows.push_back(row);
    }
}

template<class Row>
QList<qint32> hiddenOf(const std::vector<Row> &rows)
{
    QList<qint32> ids;
    for (const Row &row : rows)
        ids.append(row.id);
    return ids;
}

void renumber(ViewRoot &root)
{
    ViewItem::numberRows(&root, 0);
}

}

namespace RowFilter {

void hideRow(ViewRoot &root, ViewNode &node, int kind, qint32 id)
{
    const auto hide = [id](auto &train) {
        // The shown ids are taken before partition clears positions. Rows hidden already stay
        // hidden, and an id not shown changes nothing.
        const QList<int> shown = train.positions.keys();
        partition(train, [id, &shown](qint32 other) { return other != id && shown.contains(other); });
    };
    if (kind == ViewItem::TASK)
        hide(*node.taskTrain);
    else if (kind == ViewItem::HUB)
        hide(*node.hubTrain);
    renumber(root);
}

void showOnly(ViewRoot &root, ViewNode &node, int kind, qint32 id)
{
    // Every other row of the group is hidden, including rows shown before.
    const auto onlyThis = [id](qint32 other) { return other == id; };
    if (kind == ViewItem::TASK) {
        partition(*node.taskTrain, onlyThis);
        node.taskTrain->collapsed = false;
    } else if (kind == ViewItem::HUB) {
        partition(*node.hubTrain, onlyThis);
        node.hubTrain->collapsed = false;
    }
    renumber(root);
}

void showAll(ViewRoot &root, ViewNode &node)
{
    const auto every = [](qint32) { return true; };
    partition(*node.taskTrain, every);
    partition(*node.hubTrain, every);
    node.taskTrain->collapsed = false;
    node.hubTrain->collapsed = false;
    renumber(root);
}

void setCollapsed(ViewRoot &root, ViewNode &node, int groupKind, bool collapsed)
{
    if (groupKind == ViewItem::TASKS)
        node.taskTrain->collapsed = collapsed;
    else if (groupKind == ViewItem::HUBS)
        node.hubTrain->collapsed = collapsed;
    renumber(root);
}

bool isCollapsed(const ViewNode &node, int groupKind)
{
    // Any groupKind other than TASKS reads the hub group.
    return groupKind == ViewItem::TASKS ? node.taskTrain->collapsed : node.hubTrain->collapsed;
}

QList<qint32> hiddenIds(const ViewNode &node, int kind)
{
    // Any kind other than TASK gives the hub rows.
    return kind == ViewItem::TASK ? hiddenOf(node.taskTrain->hiddenRows) : hiddenOf(node.hubTrain->hiddenRows);
}

ViewNode *nodeRowOf(ViewItem *row)
{
    // Walks up the parents; a row with no NODE above it gives null.
    while (row && row->kind != ViewItem::NODE)
        row = row->parent;
    return static_cast<ViewNode *>(row);
}

}
