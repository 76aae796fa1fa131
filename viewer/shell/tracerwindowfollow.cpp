// Following trace files that their nodes are still recording: opening them
// for it, the status line that tells how far the reading is behind, the item
// tree and property table keeping up, and the message when following stops.
#include "tracerwindow.h"

#include "growththrottle.h"
#include "itemtreemirror.h"
#include "node.h"
#include "propertytable.h"
#include "tracefollower.h"
#include "tracer.h"

#include <QLabel>
#include <QStatusBar>

void TracerWindow::on_action_Follow_triggered()
{
    for (const QString &path : askForTraceFiles(QStringLiteral("Follow Tracefile"), recentTraceStart(true), false))
        followAndView(path, Tracer::FROM_TRACER);
}

void TracerWindow::followAndView(const QString &path, int source)
{
    Node *node = m_tracer.openNode(path, source, Node::Reading::Following);
    if (!node)
        return;
    auto *follower = new TraceFollower(node);
    m_followers.append(follower);
    connect(follower, &TraceFollower::progressed, this, &TracerWindow::updateFollowStatus);
    connect(follower, &TraceFollower::stopped, this,
            [this, follower](const QString &message) { followStopped(follower, message); });
    connect(follower, &QObject::destroyed, this, &TracerWindow::updateFollowStatus, Qt::QueuedConnection);
    if (!m_followStatus) {
        m_followStatus = new QLabel(this);
        m_followStatus->setObjectName(QStringLiteral("followStatus"));
        statusBar()->addWidget(m_followStatus, 1);
    }
    m_growth->watch(node);
    addToRecentLists(path);
    showNodeInTree(node);
    viewNode(node, false);
    updateFollowStatus();
    // What was written while the file was opened is read at once.
    follower->poll();
}

QString TracerWindow::followStatus() const
{
    QStringList parts;
    for (const QPointer<TraceFollower> &follower : m_followers) {
        if (!follower || !follower->isFollowing())
            continue;
        const Node *node = follower->node();
        parts.append(QStringLiteral("Following %1: %2 events, %3 bytes behind")
                         .arg(node->fileName(), QString::number(node->events().size()),
                              QString::number(follower->bytesBehind())));
    }
    return parts.join(QLatin1String("; "));
}

void TracerWindow::updateFollowStatus()
{
    m_followers.removeAll(nullptr);
    if (m_followStatus)
        m_followStatus->setText(followStatus());
}

void TracerWindow::showGrowth(Node *node)
{
    m_treeMirror->updateNode(node);
    // The node's own lists count what grows; the lists of its tasks, hubs,
    // events and event ranges stay as they are.
    const int category = m_tracer.currentCategory();
    const bool grows = category == TracerItem::NODE || category == TracerItem::TASKS || category == TracerItem::HUBS;
    if (m_tracer.currentItem() == node && grows)
        showProperties(m_propertyTable, *node, category, 0, 0);
}

void TracerWindow::followStopped(TraceFollower *follower, const QString &message)
{
    m_followers.removeAll(follower);
    updateFollowStatus();
    if (m_followStatus && m_followStatus->text().isEmpty())
        m_followStatus->setText(message);
    // A recording that completed is the end one waits for: the status line
    // says so. Any other end cut the following short and needs a message.
    if (!follower->sawCompleteRecording())
        m_tracer.messageSink()(message);
}
