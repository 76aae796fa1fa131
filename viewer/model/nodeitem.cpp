/*
 * Implements the items listed under a node. Tasks and hubs share NodeItem's id, name, colour and
 * tree entry. A black colour passed to Task or Hub means none was given: the item then takes one
 * from itemColour, keyed on node id, item id and name, and the kernel task takes white. Tasks
 * total their run time through credit() and classify their role from their name. Hubs count send
 * and receive requests by event type.
 */
#include "nodeitem.h"

#include "node.h"

#include <QStringList>

#include <limits>

NodeItem::NodeItem(qint32 id, const QString &name, const QColor &colour, int category, Node *node)
    : TracerItem(category), m_colour(colour), m_id(id), m_name(name), m_node(node)
{
}

TreeEntry NodeItem::treeEntry()
{
    const QString iconPath = category() == TASK ? QStringLiteral(":/interface/resources/task_16.png")
                                                : QStringLiteral(":/interface/resources/hub_16.png");
    return {m_name, iconPath, category(), this, {}};
}

QColor NodeItem::chosenColour(ItemKind kind) const
{
    // An item without a node is coloured as if on node 0.
    return itemColour(kind, m_node ? m_node->id() : 0, m_id, m_name);
}

Task::Task(qint32 id, const QString &name, Node *node, int role, const QColor &colour)
    : NodeItem(id, name, colour, TASK, node), m_role(role == RoleFromName ? roleFromName(name) : role)
{
    if (colour == QColor(Qt::black))
        m_colour = m_role == KERNEL ? QColor(Qt::white) : chosenColour(ItemKind::Task);
}

int Task::roleFromName(const QString &name)
{
    static const char *const words[] = {"kernel", "idle", "tx task", "rx task"};
    // words is indexed by role. The first word found, in role order, decides; a name with none
    // gives USER_TASK.
    for (int role = KERNEL; role <= RX_TASK; ++role) {
        if (name.contains(QLatin1String(words[role]), Qt::CaseInsensitive))
            return role;
    }
    return USER_TASK;
}

QString Task::roleName(int role)
{
    static const QStringList names = {QStringLiteral("KERNEL"),  QStringLiteral("IDLE"),
                                      QStringLiteral("TX_TASK"), QStringLiteral("RX_TASK"),
                                      QStringLiteral("ISR"),     QStringLiteral("USER_TASK"),
                                      QStringLiteral("UNKNOWN")};
    // A role outside the list gives an empty name.
    return role >= 0 && role < names.size() ? names.at(role) : QString();
}

QString Task::roleName() const
{
    return roleName(m_role);
}

void Task::credit(quint32 time, float logTime)
{
    m_total += time;
    // 2^32 as a float: the first value a quint32 cannot hold. A file whose
    // times run backwards can make a step negative.
    constexpr float beyondTotal = 4294967296.0f;
    const float sum = float(m_logTotal) + logTime;
    // Converting an out-of-range float to an integer is undefined behaviour, hence the clamp: a
    // negative sum becomes 0 and one of 2^32 or more becomes quint32 max.
    m_logTotal = sum <= 0.0f ? 0 : sum >= beyondTotal ? std::numeric_limits<quint32>::max() : quint32(sum);
}

Hub::Hub(qint32 id, const QString &name, Node *node, qint32 hubNode, const QColor &colour, bool local)
    : NodeItem(id, name, colour, local ? HUB : REMOTE_HUB, node), m_hubNode(hubNode)
{
    if (colour == QColor(Qt::black))
        m_colour = chosenColour(ItemKind::Hub);
}

void Hub::countRequest(qint32 eventType, qint32 catalogKey)
{
    const bool send = catalogKey == ServiceKey::SendToHub;
    // Requests of any other event type are not counted.
    if (eventType == EventType::ServiceRequest)
        ++(send ? m_sendRequests : m_receiveRequests);
    else if (eventType == EventType::KernelServicingRequest)
        ++(send ? m_kernelSendRequests : m_kernelReceiveRequests);
}
