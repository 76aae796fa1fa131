/*
 * TraceFollower, a child of its node, reads a growing trace file in steps. Both the watcher's
 * change reports and the timer call poll. poll first checks that the file is still the same one
 * and is no shorter than what was read, then reads one chunk, updates the backlog and emits
 * progressed. While bytes remain, it queues another poll through a zero-delay single shot, and
 * m_pollScheduled keeps at most one queued. stop ends the timer and the watcher, tells the node
 * and emits stopped.
 */
#include "tracefollower.h"

#include "node.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The identity is taken once, here, and any later difference counts as replacement. The backlog
// starts as what the file holds beyond what the node has read, never below zero.
TraceFollower::TraceFollower(Node *node)
    : QObject(node), m_node(node), m_path(QDir(node->directory()).filePath(node->fileName())),
      m_identity(fileIdentity(m_path))
{
    Q_ASSERT(node->isFollowing());
    m_watcher.addPath(m_path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TraceFollower::poll);
    connect(&m_timer, &QTimer::timeout, this, &TraceFollower::poll);
    m_timer.start(PollIntervalMs);
    m_bytesBehind = std::max<qint64>(0, QFileInfo(m_path).size() - node->bytesRead());
}

TraceFollower::~TraceFollower() = default;

bool TraceFollower::isFollowing() const
{
    return m_node->isFollowing();
}

QString TraceFollower::truncatedMessage(const QString &fileName)
{
    return QStringLiteral("Tracefile '%1' was truncated: following stopped.").arg(fileName);
}

QString TraceFollower::replacedMessage(const QString &fileName)
{
    return QStringLiteral("Tracefile '%1' was replaced or removed: following stopped.").arg(fileName);
}

QString TraceFollower::completeMessage(const QString &fileName)
{
    return QStringLiteral("Tracefile '%1': the recording is complete; following stopped.").arg(fileName);
}

QString TraceFollower::stoppedByUser(const QString &fileName)
{
    return QStringLiteral("Tracefile '%1': following stopped.").arg(fileName);
}

QString TraceFollower::fileChangedUnderneath(qint64 size) const
{
    // Identity is checked first, so a replaced file that is also shorter reports as replaced. With
    // the same file, a size of 400 bytes after 1000 were read reports truncated.
    if (fileIdentity(m_path) != m_identity)
        return replacedMessage(m_node->fileName());
    if (size < m_node->bytesRead())
        return truncatedMessage(m_node->fileName());
    return QString();
}

void TraceFollower::poll()
{
    // Cleared first, so that this run can queue the next one.
    m_pollScheduled = false;
    if (!isFollowing())
        return;
    const qint64 size = QFileInfo(m_path).size();
    const QString changed = fileChangedUnderneath(size);
    if (!changed.isEmpty()) {
        stop(changed);
        return;
    }
    try {
        // A read failure arrives as a thrown QString and becomes the stop message.
        m_node->readAppended(ChunkBytes);
    } catch (const QString &message) {
        stop(message);
        return;
    }
    // size was taken before reading, so bytes appended meanwhile count on the next look.
    m_bytesBehind = std::max<qint64>(0, size - m_node->bytesRead());
    emit progressed();
    if (m_node->recordingComplete()) {
        m_sawComplete = true;
        stop(completeMessage(m_node->fileName()));
        return;
    }
    // Some file systems report a change once for several writes: the
    // watcher is renewed, and a backlog is read on at once.
    if (!m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    if (m_bytesBehind > 0 && !m_pollScheduled) {
        m_pollScheduled = true;
        QTimer::singleShot(0, this, &TraceFollower::poll);
    }
}

void TraceFollower::stop(const QString &message)
{
    // Returns when following has already stopped, so stopped is emitted once however often this is
    // called.
    if (!isFollowing())
        return;
    m_timer.stop();
    m_watcher.removePaths(m_watcher.files());
    m_node->stopFollowing();
    emit stopped(message);
}
