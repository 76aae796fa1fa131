/*
 * Holds one directory's nodes keyed by file name, so adding a node whose file name is already
 * present replaces the earlier one; removals are announced by signals before and after.
 */
#include "project.h"

#include "node.h"


Project::Project(const QString &path) : TracerItem(PROJECT), m_path(path) {}

Project::~Project()
{
    emit projectUnderRemoving();
    m_nodes.clear();
}

TreeEntry Project::treeEntry()
{
    return {m_path, QStringLiteral(":/interface/resources/node_area_16.png"), PROJECT, this, {}};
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
    // A null node removes nothing and only reports the current count.
    if (!node)
        return int(m_nodes.size());
    emit nodeUnderRemoving(node);
    const QString fileName = node->fileName();
    m_nodes.remove(fileName);
    emit nodeWasRemoved(fileName);
    return int(m_nodes.size());
}
