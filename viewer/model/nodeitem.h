#pragma once

#include "itemcolours.h"
#include "traceritem.h"

#include <QColor>
#include <QString>

class Node;

// A task or hub of a node.
class NodeItem : public TracerItem
{
    Q_OBJECT

public:
    NodeItem(qint32 id, const QString &name, const QColor &colour, int category, Node *node);

    qint32 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QColor &colour() const { return m_colour; }
    Node *node() const { return m_node; }
    // The item's entry under its node's "Tasks" or "Hubs".
    TreeEntry treeEntry();

protected:
    // The colour the viewer gives an item of this kind that the file left
    // uncoloured.
    QColor chosenColour(ItemKind kind) const;

    QColor m_colour;

private:
    qint32 m_id;
    QString m_name;
    Node *m_node;
};

class Task : public NodeItem
{
    Q_OBJECT

public:
    enum Role { KERNEL = 0, IDLE = 1, TX_TASK = 2, RX_TASK = 3, ISR = 4, USER_TASK = 5, UNKNOWN = 6 };
    static constexpr int RoleFromName = 255;

    // role RoleFromName: decided from the name; colour black: chosen here.
    Task(qint32 id, const QString &name, Node *node, int role = RoleFromName, const QColor &colour = Qt::black);

    quint32 total() const { return m_total; }
    quint32 logTotal() const { return m_logTotal; }
    quint32 firstRunTime() const { return m_firstRunTime; }
    float share() const { return m_share; }
    int role() const { return m_role; }
    QString roleName() const;
    static QString roleName(int role);
    static int roleFromName(const QString &name);

    void credit(quint32 time, float logTime);
    void setFirstRunTime(quint32 time) { m_firstRunTime = time; }
    void setShare(float share) { m_share = share; }

    std::optional<PropertyList> properties(int category, int data1, int data2) override;

private:
    quint32 m_total = 0;
    quint32 m_logTotal = 0;
    quint32 m_firstRunTime = 0;
    float m_share = 0;
    int m_role;
};

class Hub : public NodeItem
{
    Q_OBJECT

public:
    // local: a hub of this node (category HUB, listed under "Hubs"); otherwise
    // a hub on another node that gets no visible entry. Colour black: chosen here.
    Hub(qint32 id, const QString &name, Node *node, qint32 hubNode, const QColor &colour = Qt::black, bool local = true);

    qint32 hubNode() const { return m_hubNode; }
    quint32 sendRequests() const { return m_sendRequests; }
    quint32 receiveRequests() const { return m_receiveRequests; }
    quint32 kernelSendRequests() const { return m_kernelSendRequests; }
    quint32 kernelReceiveRequests() const { return m_kernelReceiveRequests; }

    void countRequest(qint32 eventType, qint32 catalogKey);

    std::optional<PropertyList> properties(int category, int data1, int data2) override;

private:
    quint32 m_sendRequests = 0;
    quint32 m_receiveRequests = 0;
    quint32 m_kernelSendRequests = 0;
    quint32 m_kernelReceiveRequests = 0;
    qint32 m_hubNode;
};
