#pragma once

#include <QMap>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class Hub;
class Node;
class Task;
class TaskEventIndex;

// One row of an event chart. Rows form a fixed four-level tree (root, node,
// task and hub groups, tasks and hubs); the number of a shown row in
// pre-order gives its vertical place.
class ViewItem
{
public:
    enum ViewItemKind { ROOT = 0, NODE = 1, TASKS = 2, HUBS = 3, TASK = 4, HUB = 5 };

    ViewItem(int kind, qint32 id, ViewItem *parent, int index = 0)
        : kind(kind), id(id), parent(parent), index(index) {}
    virtual ~ViewItem() = default;

    virtual ViewItem *child(int index) = 0;
    virtual ViewItem *childById(int id) = 0;
    virtual int childCount() const = 0;
    virtual QString label() const = 0;
    virtual void addChild(const ViewItem &item) = 0;
    virtual void removeChild(int index) = 0;

    // Numbers item and everything below it in pre-order from first; returns
    // the next free number.
    static int numberRows(ViewItem *item, int first);
    // Rows below item, item itself not counted.
    static int visibleRowCount(ViewItem *item);
    static ViewItem *itemAtRow(ViewItem *item, int row);

    QRect rect;   // the row and everything below it, as of the last paint
    int kind;
    qint32 id;
    ViewItem *parent;
    int index;
    int row = 0;
};

// A task or hub row: the bottom of the tree, with no rows below it.
class ViewLeaf : public ViewItem
{
public:
    using ViewItem::ViewItem;

    ViewItem *child(int) override { return nullptr; }
    ViewItem *childById(int) override { return nullptr; }
    int childCount() const override { return 0; }
    void addChild(const ViewItem &) override {}
    void removeChild(int) override {}
};

class ViewTask : public ViewLeaf
{
public:
    ViewTask(ViewItem *parent, Task *task);

    QString label() const override;

    Task *task;
};

class ViewHub : public ViewLeaf
{
public:
    ViewHub(ViewItem *parent, Hub *hub);

    QString label() const override;

    Hub *hub;
};

// The "Tasks" or "Hubs" row of a node: holds its task or hub rows by value.
// The rows the user hid wait in hiddenRows (see rowfilter.h); a collapsed
// group shows none of its rows. Either way a row not shown has no place:
// the lookups do not find it.
template<class Row, int Kind>
class ViewTrain : public ViewItem
{
public:
    explicit ViewTrain(ViewItem *nodeRow) : ViewItem(Kind, 0, nodeRow, Kind == TASKS ? 0 : 1) {}

    ViewItem *child(int index) override
    {
        return index >= 0 && index < childCount() ? &rows[std::size_t(index)] : nullptr;
    }
    ViewItem *childById(int id) override
    {
        const auto it = positions.constFind(id);
        return it == positions.cend() || collapsed ? nullptr : &rows[std::size_t(*it)];
    }
    int childCount() const override { return collapsed ? 0 : int(rows.size()); }
    QString label() const override
    {
        return Kind == TASKS ? QStringLiteral("Tasks") : QStringLiteral("Hubs");
    }
    void addChild(const ViewItem &item) override
    {
        const Row *row = dynamic_cast<const Row *>(&item);
        if (!row)
            return;
        positions.insert(row->id, int(rows.size()));
        rows.push_back(*row);
        rows.back().parent = this;
        rows.back().index = int(rows.size()) - 1;
    }
    // Positions after the removed row move up by one; the id map follows.
    void removeChild(int index) override
    {
        if (index < 0 || std::size_t(index) >= rows.size())
            return;
        rows.erase(rows.begin() + index);
        positions.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].index = int(i);
            positions.insert(rows[i].id, int(i));
        }
    }

    std::vector<Row> rows;
    QMap<int, int> positions;
    std::vector<Row> hiddenRows;
    bool collapsed = false;
};

using ViewTaskTrain = ViewTrain<ViewTask, ViewItem::TASKS>;
using ViewHubTrain = ViewTrain<ViewHub, ViewItem::HUBS>;

class ViewNode : public ViewItem
{
public:
    ViewNode(qint32 id, Node *node, ViewItem *parent);
    ~ViewNode() override;

    ViewItem *child(int index) override;
    ViewItem *childById(int id) override { return child(id); }
    int childCount() const override { return 2; }
    QString label() const override;
    void addChild(const ViewItem &) override {}
    void removeChild(int) override {}

    // Per-task lists of the node's events, built at the first paint.
    const TaskEventIndex &eventIndex() const;
    // After the node gained events: rows for the tasks and hubs met first in
    // them, and the new events in the event lists.
    void nodeGrew();

    Node *node;
    qint32 offset = 0;
    qint32 computedOffset = 0;
    QSharedPointer<ViewTaskTrain> taskTrain;
    QSharedPointer<ViewHubTrain> hubTrain;

private:
    mutable std::unique_ptr<TaskEventIndex> m_eventIndex;
};
