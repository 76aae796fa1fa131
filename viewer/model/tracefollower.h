#pragma once

#include "fileidentity.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class Node;

// Follows a node's trace file while its writer appends to it (the node was
// opened with Node::Reading::Following): reads what comes, in bounded
// chunks, as the file system reports a change or, where it reports none, as
// a modest timer comes round. Stops, with a message, when the file is
// truncated, replaced or removed, when what comes cannot be read, and when
// the recording is complete. Made a child of the node: goes with it.
class TraceFollower : public QObject
{
    Q_OBJECT

public:
    // Read in one step before the event loop runs again: a few tenths of a
    // second of parsing at most, so that the window keeps responding while a
    // large backlog is read.
    static constexpr qint64 ChunkBytes = 4 * 1024 * 1024;
    // How often the file is looked at without a report from the watcher.
    static constexpr int PollIntervalMs = 500;

    // Precondition: node->isFollowing().
    explicit TraceFollower(Node *node);
    ~TraceFollower() override;

    Node *node() const { return m_node; }
    bool isFollowing() const;
    // Whether following stopped because the recording was complete.
    bool sawCompleteRecording() const { return m_sawComplete; }
    // Bytes of the file not read yet, as of the last look.
    qint64 bytesBehind() const { return m_bytesBehind; }

    // Looks at the file and reads one chunk of what was appended; schedules
    // the next chunk at once when more is waiting.
    void poll();
    // Stops following; the node keeps what it has. stopped() carries the
    // message.
    void stop(const QString &message);

    // The messages following stops with.
    static QString truncatedMessage(const QString &fileName);
    static QString replacedMessage(const QString &fileName);
    static QString completeMessage(const QString &fileName);
    static QString stoppedByUser(const QString &fileName);

signals:
    // After each look at the file that read something or changed how far
    // behind the reading is.
    void progressed();
    void stopped(const QString &message);

private:
    // The reason to stop following before reading, or an empty text.
    QString fileChangedUnderneath(qint64 size) const;

    Node *m_node;
    QString m_path;
    FileIdentity m_identity;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    qint64 m_bytesBehind = 0;
    bool m_pollScheduled = false;
    bool m_sawComplete = false;
};
