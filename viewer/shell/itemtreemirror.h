#pragma once

#include <QHash>
#include <QObject>

class Node;
class Project;
class QTreeWidgetItem;
class TracerItem;
struct TreeEntry;

// Keeps the item tree's widget items in step with the open projects and
// nodes, built from the entries the model describes: text, icon, category in
// data role 64 and the item in role 65 of column 0. Projects go under the
// root in the order their first node opened, each node under its project
// after those opened before it. An item goes when its project or node goes.
class ItemTreeMirror : public QObject
{
    Q_OBJECT

public:
    // root must outlive the mirror.
    explicit ItemTreeMirror(QTreeWidgetItem *root, QObject *parent = nullptr);

    // Adds the node, and its project's item when it is the project's first.
    void addNode(Node *node);
    // Adds the items of what the node gained since (tasks and hubs of a
    // followed node); the items there stay, with their selection and
    // expansion.
    void updateNode(Node *node);
    // The widget item that shows item as category, or null.
    QTreeWidgetItem *itemFor(const TracerItem *item, int category) const;
    QTreeWidgetItem *projectItem(const Project *project) const;

private:
    QTreeWidgetItem *addProject(Project *project);
    void forgetProject(const QObject *project);
    static QTreeWidgetItem *build(const TreeEntry &entry);
    // Brings item, built from an earlier state of entry, in step with it:
    // entries are only ever added.
    static void update(QTreeWidgetItem *item, const TreeEntry &entry);

    QTreeWidgetItem *m_root;
    // The items of projects and nodes, by the object they show.
    QHash<const QObject *, QTreeWidgetItem *> m_items;
};
