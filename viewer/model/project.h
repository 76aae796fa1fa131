#pragma once

#include "traceritem.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class Node;
class QTreeWidgetItem;

// The nodes opened from one directory.
class Project : public TracerItem
{
    Q_OBJECT

public:
    Project(const QString &path, QTreeWidgetItem *parentItem);
    ~Project() override;

    const QString &path() const { return m_path; }
    QTreeWidgetItem *treeItem() const { return m_treeItem; }
    const QMap<QString, QSharedPointer<Node>> &nodes() const { return m_nodes; }

    void addNode(const QSharedPointer<Node> &node);
    bool hasNode(const QString &fileName) const { return m_nodes.contains(fileName); }
    bool hasNodeId(qint32 id) const { return nodeById(id) != nullptr; }
    Node *nodeById(qint32 id) const;
    int removeNode(Node *node);

    void showProperties(int category, QTableWidget *table, int data1, int data2) override;

signals:
    void nodeUnderRemoving(Node *node);
    void nodeWasRemoved(QString nodeName);
    void projectUnderRemoving();

private:
    QString m_path;
    QTreeWidgetItem *m_treeItem;
    QMap<QString, QSharedPointer<Node>> m_nodes;
};
