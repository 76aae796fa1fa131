#pragma once

#include "viewitem.h"

#include <QObject>

// The root row of one chart: owns a row per viewed node, the nodes' clock
// offsets that align their timelines, the ends of both time axes and the
// chart's current node.
class ViewRoot : public QObject, public ViewItem
{
    Q_OBJECT

public:
    ViewRoot();
    ~ViewRoot() override;

    ViewItem *child(int index) override;
    ViewItem *childById(int id) override;
    int childCount() const override { return int(m_nodes.size()); }
    QString label() const override { return QString(); }
    void addChild(const ViewItem &) override {}
    void removeChild(int) override {}

    void addNode(Node *node);
    void removeNode(Node *node);

    // How far a's timeline runs ahead of b's, in microseconds, judged from
    // the packets the two nodes exchanged.
    qint32 estimateOffset(const Node &a, const Node &b) const;
    void computeNodeOffsets();
    void normalizeNodeOffsets();
    void resetNodeOffsets();

    void setCurrentNode(Node *node);
    Node *currentNode() const { return m_currentNode; }
    qint32 endTime() const { return m_endTime; }
    qint32 endLogPos() const { return m_endLogPos; }

    const std::vector<ViewNode *> &nodeOrder() const { return m_nodeOrder; }
    // Position of a node row in the node order, -1 when it is not one of ours.
    int nodePosition(const ViewItem *nodeRow) const;

signals:
    void currentNodeWasChanged(Node *node);
    // A viewed node gained events (it is followed): its rows and the ends
    // of both axes are up to date.
    void nodeGrew(Node *node);

private:
    void computeEnds();
    void on_eventsAppended(Node *node);

    std::vector<QSharedPointer<ViewNode>> m_nodes;
    std::vector<ViewNode *> m_nodeOrder;
    QMap<qint32, ViewNode *> m_nodesById;
    qint32 m_endTime = 0;
    qint32 m_endLogPos = 0;
    Node *m_currentNode = nullptr;
};
