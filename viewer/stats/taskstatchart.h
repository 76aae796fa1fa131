#pragma once

#include <QMetaObject>
#include <QWidget>

class Node;
class NodeViewWindow;
class TracerItem;

// One bar per task of the node shown: how the node's total time divides
// among its tasks, in the tasks' colours. Follows the current item and the
// active view's node through its two slots, which its owner connects.
class TaskStatChart : public QWidget
{
    Q_OBJECT

public:
    explicit TaskStatChart(QWidget *parent = nullptr);

    Node *node() const { return m_node; }

public slots:
    void on_curTracerItem_Changed(TracerItem *tracerItem, int category, int data1, int data2);
    void on_curNode_Changed(Node *node, NodeViewWindow *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showNode(Node *node);
    void forgetNode();

    Node *m_node = nullptr;
    // The node's project tells when the node goes; the chart then forgets it
    // so that it never paints a removed node.
    QMetaObject::Connection m_nodeRemoving;
    QMetaObject::Connection m_projectRemoving;
    // A followed node's shares change as it grows.
    QMetaObject::Connection m_nodeGrew;
};
