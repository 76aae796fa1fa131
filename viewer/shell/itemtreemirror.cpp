/*
 * Builds widget items from the TreeEntry descriptions of projects and nodes and keeps them
 * current. m_items maps each project and node to its widget item, and a destroyed signal removes
 * both the entry and the item. forgetProject also drops the node entries under a project, so no
 * item is deleted twice. Entries are matched to widget items by the pair of item pointer and
 * category.
 */
#include "itemtreemirror.h"

#include "node.h"
#include "project.h"
#include "traceritem.h"

#include <QIcon>
#include <QTreeWidgetItem>
#include <QVariant>

namespace {

bool shows(const QTreeWidgetItem *item, const TreeEntry &entry)
{
    return item->data(0, TracerItem::ItemRole).value<TracerItem *>() == entry.item
        && item->data(0, TracerItem::CategoryRole).toInt() == entry.category;
}

// Searches depth-first over the children of parent and returns the first match in child order.
QTreeWidgetItem *findItem(QTreeWidgetItem *parent, const TracerItem *item, int category)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (child->data(0, TracerItem::ItemRole).value<TracerItem *>() == item
            && child->data(0, TracerItem::CategoryRole).toInt() == category)
            return child;
        if (QTreeWidgetItem *found = findItem(child, item, category))
            return found;
    }
    return nullptr;
}

}

ItemTreeMirror::ItemTreeMirror(QTreeWidgetItem *root, QObject *parent) : QObject(parent), m_root(root) {}

void ItemTreeMirror::addNode(Node *node)
{
    QTreeWidgetItem *parent = m_root;
    if (Project *project = node->project())
        parent = m_items.contains(project) ? m_items.value(project) : addProject(project);
    QTreeWidgetItem *item = build(node->treeEntry());
    parent->addChild(item);
    m_items.insert(node, item);
    // take returns null when forgetProject has already removed the entry, and deleting null does
    // nothing.
    connect(node, &QObject::destroyed, this, [this, node] { delete m_items.take(node); });
}

void ItemTreeMirror::updateNode(Node *node)
{
    if (QTreeWidgetItem *item = m_items.value(node))
        update(item, node->treeEntry());
}

QTreeWidgetItem *ItemTreeMirror::addProject(Project *project)
{
    QTreeWidgetItem *item = build(project->treeEntry());
    m_root->addChild(item);
    m_items.insert(project, item);
    connect(project, &QObject::destroyed, this, [this, project] { forgetProject(project); });
    return item;
}

// A node still held elsewhere loses its item with the project's.
void ItemTreeMirror::forgetProject(const QObject *project)
{
    QTreeWidgetItem *item = m_items.take(project);
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i) {
        const TracerItem *node = item->child(i)->data(0, TracerItem::ItemRole).value<TracerItem *>();
        // Without this, a node destroyed later would delete an item that already went with its
        // project.
        m_items.remove(node);
    }
    delete item;
}

QTreeWidgetItem *ItemTreeMirror::itemFor(const TracerItem *item, int category) const
{
    return findItem(m_root, item, category);
}

QTreeWidgetItem *ItemTreeMirror::projectItem(const Project *project) const
{
    return m_items.value(project);
}

QTreeWidgetItem *ItemTreeMirror::build(const TreeEntry &entry)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, entry.text);
    item->setIcon(0, QIcon(entry.iconPath));
    item->setData(0, TracerItem::CategoryRole, entry.category);
    item->setData(0, TracerItem::ItemRole, QVariant::fromValue(entry.item));
    for (const TreeEntry &child : entry.children)
        item->addChild(build(child));
    return item;
}

void ItemTreeMirror::update(QTreeWidgetItem *item, const TreeEntry &entry)
{
    if (item->text(0) != entry.text)
        item->setText(0, entry.text);
    for (int i = 0; i < entry.children.size(); ++i) {
        const TreeEntry &child = entry.children.at(i);
        // A mismatch means a new entry here: it is inserted at i, moving the old item down to meet
        // a later entry. For widget [A, B] and entries [A, X, B], A matches, X goes in at 1, and B
        // then matches at 2.
        if (i < item->childCount() && shows(item->child(i), child))
            update(item->child(i), child);
        else
            item->insertChild(i, build(child));
    }
}
