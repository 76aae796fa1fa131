/*
 * Collects grown nodes and emits grown for each once the single-shot timer fires.
 */
#include "growththrottle.h"

#include "node.h"

#include <utility>

GrowthThrottle::GrowthThrottle(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GrowthThrottle::handOn);
}

void GrowthThrottle::watch(Node *node)
{
    connect(node, &Node::eventsAppended, this, [this, node] { noteGrowth(node); });
}

void GrowthThrottle::noteGrowth(Node *node)
{
    if (!m_grown.contains(node))
        m_grown.append(node);
    // The timer is not restarted while it runs, so handOn comes IntervalMs after the first growth,
    // not the last.
    if (!m_timer.isActive())
        m_timer.start();
}

void GrowthThrottle::handOn()
{
    // The list is emptied before emitting, so growth during a handler starts the next round;
    // QPointer skips destroyed nodes.
    const QList<QPointer<Node>> nodes = std::exchange(m_grown, {});
    for (const QPointer<Node> &node : nodes) {
        if (node)
            emit grown(node);
    }
}
