#pragma once

#include "traceritem.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class Node;

// The nodes opened from one directory.
class Project : public TracerItem
{
    Q_OBJECT

public:
    explicit Project(const QString &path);
    ~Project() override;

    const QString &path() const { return m_path; }
    // The project's own entry of the item tree; its nodes' entries go below it.
    TreeEntry treeEntry();
    const QMap<QString, QSharedPointer<Node>> &nodes() const { return m_nodes; }

    void addNode(const QSharedPointer<Node> &node);
    bool hasNode(const QString &fileName) const { return m_nodes.contains(fileName); }
    bool hasNodeId(qint32 id) const { return nodeById(id) != nullptr; }
    Node *nodeById(qint32 id) const;
    int removeNode(Node *node);

    std::optional<PropertyList> properties(int category, int data1, int data2) override;

signals:
    void nodeUnderRemoving(Node *node);
    void nodeWasRemoved(QString nodeName);
    void projectUnderRemoving();

private:
    QString m_path;
    QMap<QString, QSharedPointer<Node>> m_nodes;
};
