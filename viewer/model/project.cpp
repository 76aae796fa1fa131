#include "project.h"

#include "node.h"

#include <QIcon>
#include <QTreeWidgetItem>
#include <QVariant>

Project::Project(const QString &path, QTreeWidgetItem *parentItem)
    : TracerItem(PROJECT), m_path(path), m_treeItem(new QTreeWidgetItem)
{
    m_treeItem->setText(0, path);
    m_treeItem->setIcon(0, QIcon(QStringLiteral(":/interface/resources/node_area_16.png")));
    m_treeItem->setData(0, CategoryRole, PROJECT);
    m_treeItem->setData(0, ItemRole, QVariant::fromValue(static_cast<TracerItem *>(this)));
    if (parentItem)
        parentItem->addChild(m_treeItem);
}

Project::~Project()
{
    emit projectUnderRemoving();
    m_nodes.clear();
    // A node still held elsewhere keeps its own root item.
    m_treeItem->takeChildren();
    delete m_treeItem;
}

void Project::addNode(const QSharedPointer<Node> &node)
{
    if (node)
        m_nodes.insert(node->fileName(), node);
}

Node *Project::nodeById(qint32 id) const
{
    for (const QSharedPointer<Node> &node : m_nodes) {
        if (node->id() == id)
            return node.data();
    }
    return nullptr;
}

int Project::removeNode(Node *node)
{
    if (!node)
        return int(m_nodes.size());
    emit nodeUnderRemoving(node);
    const QString fileName = node->fileName();
    m_nodes.remove(fileName);
    emit nodeWasRemoved(fileName);
    return int(m_nodes.size());
}
