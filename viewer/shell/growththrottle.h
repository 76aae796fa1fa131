#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Node;

// Gathers the followed nodes that grew and hands each on at most once every
// IntervalMs, so that what is costly to redo for every append (the item
// tree, the property table) catches up a few times a second however often
// the node grows.
class GrowthThrottle : public QObject
{
    Q_OBJECT

public:
    // Four times a second reads as live and costs next to nothing.
    static constexpr int IntervalMs = 250;

    explicit GrowthThrottle(QObject *parent = nullptr);

    // Precondition: node is followed. Watches it until it goes.
    void watch(Node *node);

signals:
    // The node grew since it was last handed on.
    void grown(Node *node);

private:
    void noteGrowth(Node *node);
    void handOn();

    QTimer m_timer;
    QList<QPointer<Node>> m_grown;
};
