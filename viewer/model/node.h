#pragma once

#include "catalog.h"
#include "nodeevent.h"
#include "nodeitem.h"
#include "traceritem.h"

#include <QByteArrayView>
#include <QColor>
#include <QMap>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class Project;
class QFile;
class QTreeWidgetItem;
class TimingStats;

// What a trace file is read with besides its own content: the catalogs its
// services and events are classified against. They belong to whoever opens
// the file and outlive the node.
struct LoadContext
{
    const Catalog *catalog = nullptr;
};

// One packet event in a node's packet index.
struct PacketRef
{
    qint32 eventIndex;
    quint16 hopCount;
    qint32 type;
};

// A node's packet events by key ((source node << 16) | sequence number): in
// key order and, under one key, in event order. Looked up like a multimap;
// held as one sorted array, which the loader fills in event order and sorts
// once when the file is read.
class PacketIndex
{
public:
    using value_type = std::pair<quint32, PacketRef>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::pair<const_iterator, const_iterator> equal_range(quint32 key) const;
    // The first entry under the key, or end().
    const_iterator find(quint32 key) const;
    std::size_t count(quint32 key) const;

    void append(quint32 key, const PacketRef &ref) { m_entries.emplace_back(key, ref); }
    // Orders entries appended in event order; returns the distinct keys.
    std::set<quint32> sort();

private:
    std::vector<value_type> m_entries;
};

// One loaded trace file. Construction reads the whole file; a failure throws
// the message text (QString) and leaves nothing behind.
class Node : public TracerItem
{
    Q_OBJECT

public:
    // Attributes of one element as the streaming reader hands them over:
    // name/value pairs, null-terminated.
    class XmlAttributes
    {
    public:
        explicit XmlAttributes(const char **pairs) : m_pairs(pairs) {}
        QByteArrayView value(const char *name) const;
        const char **pairs() const { return m_pairs; }

    private:
        const char **m_pairs;
    };

    // Turns elements into node content; refuses an element by returning
    // false, with the reason in errorString().
    class XmlNodeHandler
    {
    public:
        explicit XmlNodeHandler(Node *node) : m_node(node) {}
        bool startElement(QByteArrayView localName, const XmlAttributes &atts);
        const QString &errorString() const { return m_errorString; }
        // Whether the document had a <node> or a <trace> element: any other
        // well-formed XML is not a trace.
        bool sawTraceContent() const { return m_nodeSeen || m_traceSeen; }

    private:
        // The id and name of a <task>, <hub> or <service>.
        struct Declaration
        {
            QByteArrayView id;
            QByteArrayView name;
        };

        bool refuse(const QString &message);
        bool refuseMissing(const char *attribute, const char *tag);
        // A declaration must stand after its list element (<tasks> for
        // <task>) and name both id and name.
        bool readDeclaration(const char *tag, bool listSeen, const XmlAttributes &atts, Declaration &declaration);
        bool nodeElement(const XmlAttributes &atts);
        bool taskElement(const XmlAttributes &atts);
        bool hubElement(const XmlAttributes &atts);
        bool serviceElement(const XmlAttributes &atts);
        bool traceElement(const XmlAttributes &atts);
        bool eventElement(const XmlAttributes &atts);

        Node *m_node;
        QString m_errorString;
        bool m_nodeSeen = false;
        bool m_nodeNameSeen = false;
        bool m_tasksSeen = false;
        bool m_hubsSeen = false;
        bool m_servicesSeen = false;
        bool m_traceSeen = false;
        bool m_lowCounterHzSeen = false;
        bool m_highCounterHzSeen = false;
    };

    struct XmlParseError
    {
        QString message;
        qint64 line;
        qint64 column;
    };

    class XmlNodeErrorHandler
    {
    public:
        // Ends the parse: throws the message with its line and column.
        [[noreturn]] void fatalError(const XmlParseError &error);
        // The message for a file the parser cannot read: the file and the
        // parser's reason.
        static QString unreadable(const QString &fileName, const QString &reason);
    };

    using TaskMap = QMap<qint32, QSharedPointer<Task>>;
    using HubMap = QMap<qint32, QSharedPointer<Hub>>;
    using PacketIndex = ::PacketIndex;

    Node(const QString &path, Project *project, int source, const LoadContext &context);
    ~Node() override;

    const Catalog &catalog() const { return *m_context.catalog; }

    qint32 id() const { return m_id; }
    const QString &fileName() const { return m_fileName; }
    const QString &name() const { return m_name; }
    const QString &directory() const { return m_directory; }
    QString title() const;
    Project *project() const { return m_project; }
    int source() const { return m_source; }

    QTreeWidgetItem *rootItem() const { return m_rootItem; }
    QTreeWidgetItem *tasksItem() const { return m_tasksItem; }
    QTreeWidgetItem *hubsItem() const { return m_hubsItem; }

    const TaskMap &tasks() const { return m_tasks; }
    const HubMap &hubs() const { return m_hubs; }
    const HubMap &remoteHubs() const { return m_remoteHubs; }
    const QMap<qint16, NodeService> &services() const { return m_services; }
    bool hasTask(qint32 id) const { return m_tasks.contains(id); }
    bool hasHub(qint32 id) const { return m_hubs.contains(id); }
    const NodeService &serviceInfo(qint32 id);

    const std::vector<NodeEvent> &events() const { return m_events; }
    const PacketIndex &packetIndex() const { return m_packetIndex; }
    const std::set<quint32> &packetKeys() const { return m_packetKeys; }
    quint32 firstSequenceNumber() const { return m_firstSequenceNumber; }
    quint32 lastSequenceNumber() const { return m_lastSequenceNumber; }

    quint32 totalTime() const { return m_totalTime; }
    qint32 totalLogTimeWhole() const { return m_totalLogTimeWhole; }
    float totalLogTime() const { return m_totalLogTime; }
    quint32 lowCounterHz() const { return m_lowCounterHz; }
    quint32 highCounterHz() const { return m_highCounterHz; }

    void computeTaskShares();
    // Computed once the file is read.
    const TimingStats &timingStats() const { return *m_timingStats; }

    void showProperties(int category, QTableWidget *table, int data1, int data2) override;

private:
    void load(const QString &path);
    void parse(QFile &file);
    void readEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2);
    void appendEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2);
    // The event time in tenths of a µs since the counters started.
    quint64 timestampOf(quint32 lowCounter, quint32 highCounter);
    void decode(NodeEvent &event, qint32 param1, qint32 param2);
    void indexPacket(const NodeEvent &event, qint32 param2);
    void countHubRequest(const NodeEvent &event);
    bool isKnownType(qint32 type);
    Task *taskFor(qint32 id);

    QString itemName(qint32 id, bool task) const;
    QString targetText(const NodeEvent &event);
    QString peerText(qint32 id, qint32 nodeId, qint32 serviceId, bool alwaysTask);
    void showEventRange(QTableWidget *table, int first, int last);

    friend class Task;
    void showEvent(QTableWidget *table, const Task &task, int index);

    LoadContext m_context;
    qint32 m_id = 0;
    QString m_fileName;
    QString m_name;
    QString m_directory;
    Project *m_project;
    int m_source;
    QTreeWidgetItem *m_rootItem = nullptr;
    QTreeWidgetItem *m_tasksItem = nullptr;
    QTreeWidgetItem *m_hubsItem = nullptr;
    TaskMap m_tasks;
    HubMap m_hubs;
    HubMap m_remoteHubs;
    QMap<qint16, NodeService> m_services;
    std::vector<NodeEvent> m_events;
    PacketIndex m_packetIndex;
    std::set<quint32> m_packetKeys;
    quint32 m_firstSequenceNumber = 0;
    quint32 m_lastSequenceNumber = 0;
    quint32 m_totalTime = 0;
    qint32 m_totalLogTimeWhole = 0;
    float m_totalLogTime = 0;
    quint32 m_lowCounterHz = 0;
    quint32 m_highCounterHz = 0;
    std::unique_ptr<const TimingStats> m_timingStats;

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
