#pragma once

#include "catalog.h"
#include "nodeevent.h"
#include "nodeitem.h"
#include "packetindex.h"
#include "traceload.h"
#include "tracereader.h"
#include "traceritem.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Project;
class QFile;
class TimingStats;

// What a trace file is read with besides its own content: the catalogs its
// services and events are classified against. They belong to whoever opens
// the file and outlive the node.
struct LoadContext
{
    const Catalog *catalog = nullptr;
    // How the file is read; the viewer keeps the defaults, tests and
    // benchmarks compare the ways.
    TraceLoadOptions loading = {};
};

// One loaded trace file: what it declares, its events and the indexes over
// them. Construction reads the file through a TraceReader, taking each event
// as the reader hands it over and extending the indexes with it; a failure
// throws the message text (QString) and leaves nothing behind.
//
// A file still being written is followed: construction reads what is there,
// and readAppended() reads what its writer appends later, feeding only the
// new bytes to the same reader. Events, indexes, totals and statistics after
// each call are those a fresh load of the bytes read so far would give.
class Node : public TracerItem, private TraceContent
{
    Q_OBJECT

public:
    using TaskMap = QMap<qint32, QSharedPointer<Task>>;
    using HubMap = QMap<qint32, QSharedPointer<Hub>>;
    using PacketIndex = ::PacketIndex;

    // WholeFile reads to the end and accepts a recording that ended early;
    // Following keeps the file open for readAppended().
    enum class Reading { WholeFile, Following };

    Node(const QString &path, Project *project, int source, const LoadContext &context,
         Reading reading = Reading::WholeFile);
    ~Node() override;

    // The file stopped before its closing lines (or inside an event line),
    // and holds eventsInFile() events.
    bool endedEarly() const { return m_endedEarly; }
    // The <event> elements read from the file so far (the node's events
    // also hold the task switches the kernel left implied).
    qint64 eventsInFile() const { return m_eventsInFile; }
    // Events lost by the recorder, as its loss events report them.
    qint64 eventsLost() const { return m_eventsLost; }

    // Following: whether the file is still open for reading.
    bool isFollowing() const { return m_following != nullptr; }
    // Bytes of the file read so far.
    qint64 bytesRead() const { return m_bytesRead; }
    // Precondition: isFollowing(). Reads at most maxBytes of what was
    // appended since the last call and extends the node with the events
    // completed; emits eventsAppended when there are any. Returns the bytes
    // read. Throws the message (QString) when the file cannot be read or the
    // new bytes are malformed; the node keeps what it had.
    qint64 readAppended(qint64 maxBytes);
    // Whether the document has been closed: its writer is done.
    bool recordingComplete() const;
    // Closes the file; the node keeps what it read.
    void stopFollowing();

    const Catalog &catalog() const { return *m_context.catalog; }

    qint32 id() const { return m_id; }
    const QString &fileName() const { return m_fileName; }
    const QString &name() const { return m_name; }
    const QString &directory() const { return m_directory; }
    QString title() const;
    Project *project() const { return m_project; }
    int source() const { return m_source; }

    // The node's entry of the item tree: its title, and below it "Tasks" and
    // "Hubs" with the node's tasks and hubs in the order they were made.
    TreeEntry treeEntry();

    const TaskMap &tasks() const { return m_tasks; }
    const HubMap &hubs() const { return m_hubs; }
    const HubMap &remoteHubs() const { return m_remoteHubs; }
    const QMap<qint16, NodeService> &services() const { return m_services; }
    bool hasTask(qint32 id) const { return m_tasks.contains(id); }
    bool hasHub(qint32 id) const { return m_hubs.contains(id); }
    const NodeService &serviceInfo(qint32 id);

    const std::vector<NodeEvent> &events() const { return m_events; }
    const PacketIndex &packetIndex() const { return m_packetIndex; }
    const std::set<quint32> &packetKeys() const { return m_packetIndex.keys(); }
    quint32 firstSequenceNumber() const { return m_firstSequenceNumber; }
    quint32 lastSequenceNumber() const { return m_lastSequenceNumber; }

    quint32 totalTime() const { return m_totalTime; }
    qint32 totalLogTimeWhole() const { return m_totalLogTimeWhole; }
    float totalLogTime() const { return m_totalLogTime; }
    quint32 lowCounterHz() const { return m_lowCounterHz; }
    quint32 highCounterHz() const { return m_highCounterHz; }

    void computeTaskShares();
    // Over the events read so far. Extended when first asked for after
    // events came, from where it stood: references to it stay valid.
    const TimingStats &timingStats() const;

    std::optional<PropertyList> properties(int category, int data1, int data2) override;

signals:
    // Events first to first + count - 1 were appended by readAppended(); the
    // event before them may have a longer duration now. Tasks and hubs met
    // first in them are in the node's maps.
    void eventsAppended(int first, int count);

private:
    struct Following;

    void load(const QString &path, Reading reading);
    void read(QFile &file, TraceReader &reader);
    // Completes the indexes after readAppended() and tells of events from
    // index first on.
    void completeAppended(int first);
    // Completes what is worked out over all events read so far: the packet
    // index's order, the totals and the tasks' shares; the statistics are
    // worked out when next asked for.
    void completeIndexes();

    // The reader's content, in file order. A task or hub declared twice keeps
    // its first name; a service declared twice, its last.
    void nodeDeclared(qint32 id, const QString &name) override;
    void taskDeclared(qint32 id, const QString &name) override;
    void hubDeclared(qint32 id, const QString &name) override;
    void serviceDeclared(qint32 id, const QString &name) override;
    void countersDeclared(quint32 lowCounterHz, quint32 highCounterHz) override;
    // Appends the event, with the task switch the kernel left implied before
    // it, and extends the indexes with it.
    void eventRead(const RawEvent &event) override;

    // Make a task or hub the node did not have yet. A hub on another node
    // (not local) goes into remoteHubs under (hub node << 8) | id and is not
    // listed in the tree.
    Task *addTask(qint32 id, const QString &name);
    Hub *addHub(qint32 id, const QString &name, qint32 hubNode, bool local);
    void appendEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2);
    // The event time in tenths of a µs since the counters started.
    quint64 timestampOf(quint32 lowCounter, quint32 highCounter);
    // The time from the first lost event to a loss event, in µs.
    quint32 lostMicroseconds(quint32 highCounter, quint32 firstLostHighCounter) const;
    void decode(NodeEvent &event, qint32 param1, qint32 param2);
    void indexPacket(const NodeEvent &event, qint32 param2);
    void countHubRequest(const NodeEvent &event);
    bool isKnownType(qint32 type);
    Task *taskFor(qint32 id);

    QString itemName(qint32 id, bool task) const;
    QString targetText(const NodeEvent &event);
    QString peerText(qint32 id, qint32 nodeId, qint32 serviceId, bool alwaysTask);
    PropertyList eventRangeProperties(int first, int last);

    friend class Task;
    PropertyList eventProperties(const Task &task, int index);

    LoadContext m_context;
    qint32 m_id = 0;
    QString m_fileName;
    QString m_name;
    QString m_directory;
    Project *m_project;
    int m_source;
    TaskMap m_tasks;
    HubMap m_hubs;
    // The tree lists tasks and hubs of this node in the order they were made.
    QList<NodeItem *> m_tasksInOrder;
    QList<NodeItem *> m_hubsInOrder;
    HubMap m_remoteHubs;
    QMap<qint16, NodeService> m_services;
    std::vector<NodeEvent> m_events;
    PacketIndex m_packetIndex;
    quint32 m_firstSequenceNumber = 0;
    quint32 m_lastSequenceNumber = 0;
    quint32 m_totalTime = 0;
    qint32 m_totalLogTimeWhole = 0;
    float m_totalLogTime = 0;
    quint32 m_lowCounterHz = 0;
    quint32 m_highCounterHz = 0;
    mutable std::unique_ptr<TimingStats> m_timingStats;
    mutable bool m_timingStatsStale = true;
    bool m_endedEarly = false;
    qint64 m_eventsInFile = 0;
    qint64 m_eventsLost = 0;
    qint64 m_bytesRead = 0;
    std::unique_ptr<Following> m_following;

    // Loading state, fresh for every file: the running task after the latest
    // event, the latest interval-closing event and the high counter's wraps.
    qint32 m_currentTask = 0;
    Task *m_currentTaskObject = nullptr;
    qint64 m_lastClosingEvent = -1;
    quint32 m_lastHighCounter = 0;
    quint64 m_highCounterWraps = 0;
    // Every event needs to know whether the catalog knows its type: asked once
    // per type and kept as 0 (not asked yet), 1 (unknown) or 2 (known).
    static constexpr qint32 KnownTypeFirst = -256;
    std::array<quint8, 512> m_knownTypes{};
};
