/*
 * Builds a Node from a trace file. load() opens the file, reserves the event array and has
 * TraceLoad::readWhole drive a TraceReader that calls back into the node as its TraceContent. The
 * callbacks fill the task, hub and service maps and append NodeEvents through appendEvent().
 * appendEvent() decodes parameters, turns counter pairs into timestamps, closes the previous
 * interval and credits the task that ran in it. completeIndexes() then sorts the packet index,
 * clamps the log total and recomputes task shares, leaving the statistics to be rebuilt lazily. In
 * Following mode the file and reader stay in m_following so that readAppended() can feed later
 * bytes to the same reader.
 */
#include "node.h"

#include "largepages.h"
#include "timingstats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Event records are about 50 bytes for 90 to 110 bytes of file.
constexpr qint64 FileBytesPerEvent = 80;

}

// The open file and the reader of a followed node.
struct Node::Following
{
    QFile file;
    // Kept with the file so that bytes read later continue the same parse.
    std::unique_ptr<TraceReader> reader;
};

Node::Node(const QString &path, Project *project, int source, const LoadContext &context, Reading reading)
    : TracerItem(NODE), m_context(context), m_project(project), m_source(source)
{
    // A throw from load() leaves the constructor, so no half-loaded Node is ever returned to the
    // caller.
    load(path, reading);
}

Node::~Node() = default;

void Node::load(const QString &path, Reading reading)
{
    const QFileInfo info(path);
    m_fileName = info.fileName();
    m_directory = info.absoluteDir().absolutePath();

    // Held locally and moved into m_following only when following, so a throw while reading
    // destroys the file and reader with it.
    auto following = std::make_unique<Following>();
    QFile &file = following->file;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QStringLiteral("Can't open tracefile '%1'.").arg(m_fileName);

    // Reserved once for the whole file. The unused tail is never touched, so
    // it takes no memory; giving it back would copy every event once more.
    m_events.reserve(std::size_t(file.size() / FileBytesPerEvent));
    adviseLargePages(m_events.data(), m_events.capacity() * sizeof(NodeEvent));
    // The reader sees the node through its private TraceContent base; the conversion is allowed
    // here inside Node.
    TraceContent &content = *this;
    following->reader = std::make_unique<TraceReader>(m_fileName, content, m_context.loading.parsing);
    read(file, *following->reader);
    if (reading == Reading::Following) {
        m_following = std::move(following);
    } else {
        // Whole-file reads keep what was read even when finish() reports that the file stopped
        // early.
        m_endedEarly = !following->reader->finish();
        m_packetIndex.shrink();
    }
    // Runs after reading in both modes, so the first view sees sorted packets and current totals.
    completeIndexes();
    // A whole file's statistics are ready with it, as the views expect.
    if (reading == Reading::WholeFile)
        timingStats();
}

void Node::read(QFile &file, TraceReader &reader)
{
    m_bytesRead += TraceLoad::readWhole(file, reader, m_context.loading.threads);
    m_eventsInFile = reader.eventsRead();
}

qint64 Node::readAppended(qint64 maxBytes)
{
    Q_ASSERT(m_following);
    const int first = int(m_events.size());
    // The buffer never exceeds the budget: with maxBytes 100 it holds 100 bytes.
    std::vector<char> block(std::size_t(std::min<qint64>(maxBytes, TraceReader::BlockSize)));
    qint64 total = 0;
    try {
        while (total < maxBytes) {
            const qint64 read = m_following->file.read(block.data(), std::min(qint64(block.size()), maxBytes - total));
            if (read < 0)
                throw TraceReader::unreadable(m_fileName, m_following->file.errorString());
            // Nothing more has been appended yet, so the call ends early.
            if (read == 0)
                break;
            total += read;
            m_bytesRead += read;
            // The reader calls eventRead() for each event it completes, so m_events grows during
            // this call.
            m_following->reader->feed(block.data(), std::size_t(read));
        }
    } catch (const QString &) {
        // The events read before the failure stay, complete.
        completeAppended(first);
        // Rethrows the same message after the partial events are indexed and announced.
        throw;
    }
    completeAppended(first);
    return total;
}

void Node::completeAppended(int first)
{
    // Updated even when no event was completed, since the reader may hold part of a line.
    m_eventsInFile = m_following->reader->eventsRead();
    const int count = int(m_events.size()) - first;
    // The signal is emitted only when at least one event came.
    if (count > 0) {
        completeIndexes();
        emit eventsAppended(first, count);
    }
}

bool Node::recordingComplete() const
{
    // False once following stops, even if the document had been closed.
    return m_following && m_following->reader->documentClosed();
}

void Node::stopFollowing()
{
    m_following.reset();
}

void Node::completeIndexes()
{
    // Packets are appended in file order and need sorting before lookups.
    m_packetIndex.sort();
    // 2^31 as a float: the first value a qint32 cannot hold. Only a file
    // whose times run backwards can take the total below zero.
    constexpr float beyondWhole = 2147483648.0f;
    // Converting a float outside qint32's range is undefined behaviour, hence the clamp: a total
    // of 3e9 becomes qint32 max.
    m_totalLogTimeWhole = m_totalLogTime >= beyondWhole ? std::numeric_limits<qint32>::max()
                          : m_totalLogTime <= -beyondWhole ? std::numeric_limits<qint32>::min()
                                                           : qint32(m_totalLogTime);
    computeTaskShares();
    // Only marks the statistics; timingStats() rebuilds them when next asked for.
    m_timingStatsStale = true;
}

const TimingStats &Node::timingStats() const
{
    if (m_timingStatsStale) {
        // Updated in place rather than replaced, so references handed out earlier stay valid.
        if (m_timingStats)
            m_timingStats->update(*this);
        else
            m_timingStats = std::make_unique<TimingStats>(*this);
        m_timingStatsStale = false;
    }
    return *m_timingStats;
}

void Node::nodeDeclared(qint32 id, const QString &name)
{
    m_id = id;
    // An empty name keeps the name already there.
    if (!name.isEmpty())
        m_name = name;
}

void Node::taskDeclared(qint32 id, const QString &name)
{
    if (!m_tasks.contains(id))
        addTask(id, name);
}

void Node::hubDeclared(qint32 id, const QString &name)
{
    // The hub's node comes from m_id, so a hub declared before the node declaration is recorded
    // under node 0.
    if (!m_hubs.contains(id))
        addHub(id, name, m_id, true);
}

void Node::serviceDeclared(qint32 id, const QString &name)
{
    const NodeService service = catalog().classifyService(id, name);
    // insert replaces an existing entry, so the last declaration of an id wins.
    m_services.insert(service.id, service);
}

void Node::countersDeclared(quint32 lowCounterHz, quint32 highCounterHz)
{
    m_lowCounterHz = lowCounterHz;
    m_highCounterHz = highCounterHz;
}

Task *Node::addTask(qint32 id, const QString &name)
{
    const auto task = QSharedPointer<Task>::create(id, name, this);
    m_tasks.insert(id, task);
    // The tree list holds raw pointers; the shared pointer in m_tasks keeps each task alive.
    m_tasksInOrder.append(task.data());
    return task.data();
}

Hub *Node::addHub(qint32 id, const QString &name, qint32 hubNode, bool local)
{
    const auto hub = QSharedPointer<Hub>::create(id, name, this, hubNode, Qt::black, local);
    if (local) {
        m_hubs.insert(id, hub);
        m_hubsInOrder.append(hub.data());
    } else {
        // Hub 5 on node 3 is stored under (3 << 8) | 5 = 773.
        m_remoteHubs.insert((hubNode << 8) | id, hub);
    }
    return hub.data();
}

TreeEntry Node::treeEntry()
{
    const auto group = [this](const char *text, const char *iconPath, int category, const QList<NodeItem *> &items) {
        // Each group entry points back at the node, with TASKS or HUBS as its category.
        TreeEntry entry{QString::fromLatin1(text), QString::fromLatin1(iconPath), category, this, {}};
        for (NodeItem *item : items)
            entry.children.append(item->treeEntry());
        return entry;
    };
    return {title(),
            QStringLiteral(":/interface/resources/node_16.png"),
            NODE,
            this,
            {group("Tasks", ":/interface/resources/tasks_16.png", TASKS, m_tasksInOrder),
             group("Hubs", ":/interface/resources/hubs_16.png", HUBS, m_hubsInOrder)}};
}

QString Node::title() const
{
    return QLatin1Char('[') + QString::number(m_id) + QLatin1String("] ") + m_name;
}

const NodeService &Node::serviceInfo(qint32 id)
{
    // The id is cut to 16 bits. An unknown id gets a default entry, so a reference can be returned
    // for every id.
    const qint16 key = qint16(id);
    auto it = m_services.find(key);
    if (it == m_services.end())
        it = m_services.insert(key, NodeService());
    return *it;
}

void Node::eventRead(const RawEvent &raw)
{
    const bool packet = EventType::isPacket(raw.type);
    // While a task other than 0 runs, a packet or kernel servicing request is preceded by a
    // TaskSwitch whose param2 of 0 makes task 0 current.
    if (m_currentTask != 0 && (raw.type == EventType::KernelServicingRequest || packet))
        appendEvent(EventType::TaskSwitch, raw.lowCounter, raw.highCounter, 1, 0);
    // A packet with param2 0 adds only the switch.
    if (packet && raw.param2 == 0)
        return;
    appendEvent(raw.type, raw.lowCounter, raw.highCounter, raw.param1, raw.param2);
}

namespace {

// Tenths of a µs in a second: the finest step the node programs' clocks take.
constexpr quint64 TenthsPerSecond = 10000000;

// ticks / hz seconds in whole tenths of a µs, rounded down, in integers: a
// double quotient of two exact counts can land just below a whole number
// and lose a step.
quint64 tenthsOf(quint64 ticks, quint32 hz)
{
    // Counters not declared yet give time 0 rather than dividing by zero.
    if (hz == 0)
        return 0;
    // Split so that ticks * 10^7 never overflows. For example, 25 ticks at 10 Hz gives 2 * 10^7 +
    // 5 * 10^7 / 10 = 25000000 tenths, which is 2.5 s.
    return ticks / hz * TenthsPerSecond + ticks % hz * TenthsPerSecond / hz;
}

}

quint32 Node::lostMicroseconds(quint32 highCounter, quint32 firstLostHighCounter) const
{
    // The first loss lies before the event: a wrap in between is undone by
    // unsigned subtraction.
    // argument2 holds it: longer spans (over half an hour) are cut there.
    const quint64 microseconds =
        tenthsOf(quint32(highCounter - firstLostHighCounter), m_highCounterHz) / NodeEvent::TenthsPerMicrosecond;
    // The result goes into a qint32 argument, hence the cap.
    return quint32(std::min<quint64>(microseconds, quint64(std::numeric_limits<qint32>::max())));
}

quint64 Node::timestampOf(quint32 lowCounter, quint32 highCounter)
{
    // The high counter is 32 bits wide: a large step backwards is a wrap, and
    // the counter is continued above 2^32 so that intervals stay right.
    if (!m_events.empty() && highCounter < m_lastHighCounter && m_lastHighCounter - highCounter > 0x80000000u)
        ++m_highCounterWraps;
    m_lastHighCounter = highCounter;
    // High counter ticks, continued past wraps, plus low counter ticks, each converted at its own
    // rate.
    return tenthsOf((m_highCounterWraps << 32) | highCounter, m_highCounterHz) + tenthsOf(lowCounter, m_lowCounterHz);
}

void Node::decode(NodeEvent &event, qint32 param1, qint32 param2)
{
    const qint32 type = event.type;
    if (type == EventType::SyncMarker || EventType::isPacket(type)) {
        // Byte 0 of param1 is argument1 and byte 1 is argument3, the packet key's high half.
        event.argument1 = param1 & 0xFF;
        event.argument2 = param2;
        event.argument3 = (param1 >> 8) & 0xFF;
        event.decoded = 1;
        event.isMarker = 1;
        // Called before the event is pushed, so m_events.size() is this event's index.
        indexPacket(event, param2);
    } else if (EventType::isLoss(type)) {
        // argument2 (the length of the lost interval) needs the event's time.
        event.argument1 = param1;
        event.argument3 = m_id;
        event.decoded = 1;
        event.isMarker = 1;
        // param1 is taken as unsigned, so every loss event adds to the total.
        m_eventsLost += quint32(param1);
    } else if (type == EventType::UserMarker) {
        // The low 16 bits of param1 become argument1 and bits 16 to 23 become argument4.
        event.argument1 = param1 & 0xFFFF;
        event.argument2 = param2;
        event.argument3 = m_id;
        event.argument4 = (param1 >> 16) & 0xFF;
        event.decoded = 1;
        event.isMarker = 1;
    } else {
        event.argument1 = param1 & 0xFF;
        // Only event types the catalog knows have param2 split into bytes; others keep it whole.
        if (event.known) {
            event.argument2 = param2 & 0xFF;
            event.argument3 = (param2 >> 8) & 0xFF;
            event.decoded = 1;
        } else {
            event.argument2 = param2;
        }
    }
}

void Node::indexPacket(const NodeEvent &event, qint32 param2)
{
    // argument3 2 with param2 0x00070005 gives key 0x00020005, sequence number 5 and 7 in the
    // reference.
    const quint32 key = (quint32(event.argument3) << 16) | (quint32(param2) & 0xFFFF);
    m_packetIndex.append(key, PacketRef{qint32(m_events.size()), quint16(quint32(param2) >> 16), event.type});
    const quint32 sequence = quint32(param2) & 0xFFFF;
    // Zero is the unset value of both bounds.
    if (m_firstSequenceNumber == 0 || m_firstSequenceNumber > sequence)
        m_firstSequenceNumber = sequence;
    if (m_lastSequenceNumber == 0 || m_lastSequenceNumber < sequence)
        m_lastSequenceNumber = sequence;
}

void Node::countHubRequest(const NodeEvent &event)
{
    const qint32 catalogKey = serviceInfo(event.argument1).catalogKey;
    // Only requests to the send-to-hub and receive-from-hub services are counted.
    if (catalogKey != ServiceKey::SendToHub && catalogKey != ServiceKey::ReceiveFromHub)
        return;
    const qint32 hubId = event.argument2;
    const qint32 hubNode = event.argument3;
    const bool local = hubNode == m_id;
    HubMap &hubs = local ? m_hubs : m_remoteHubs;
    const qint32 key = local ? hubId : (hubNode << 8) | hubId;
    const auto it = hubs.find(key);
    // A hub met only in a request is created unnamed.
    Hub *hub = it != hubs.end() ? it->data() : addHub(hubId, QString(), hubNode, local);
    hub->countRequest(event.type, catalogKey);
}

bool Node::isKnownType(qint32 type)
{
    // Types from -256 to 255 are cached; -256 uses slot 0. Others ask the catalog every time.
    const qint32 slot = type - KnownTypeFirst;
    if (slot < 0 || slot >= qint32(m_knownTypes.size()))
        return catalog().sysEventInfo(type).known;
    quint8 &known = m_knownTypes[std::size_t(slot)];
    if (known == 0)
        known = catalog().sysEventInfo(type).known ? 2 : 1;
    return known == 2;
}

Task *Node::taskFor(qint32 id)
{
    const auto it = m_tasks.find(id);
    // A task met before its declaration is created with a placeholder name, and a later
    // taskDeclared keeps it.
    return it != m_tasks.end() ? it->data() : addTask(id, QStringLiteral("[unknown]"));
}

void Node::appendEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2)
{
    const std::size_t n = m_events.size();
    NodeEvent event;
    event.type = type;
    event.known = isKnownType(type);
    event.filled = 1;
    decode(event, param1, param2);

    const quint64 tenths = timestampOf(lowCounter, highCounter);
    // 12345 tenths give timestamp 1234 µs and tenths 5.
    event.timestamp = quint32(tenths / NodeEvent::TenthsPerMicrosecond);
    event.tenths = quint8(tenths % NodeEvent::TenthsPerMicrosecond);
    if (EventType::isLoss(type))
        event.argument2 = qint32(lostMicroseconds(highCounter, quint32(param2)));
    // The latest non-marker event's interval ends at this event. Until one exists, relTime and
    // logPos stay 0.
    if (m_lastClosingEvent >= 0) {
        NodeEvent &closing = m_events[std::size_t(m_lastClosingEvent)];
        if (event.timestamp < closing.timestamp)
            event.timestamp += m_lowCounterHz;
        closing.duration = event.timestamp - closing.timestamp;
        // A zero duration gets log 0 instead of log(0), which is minus infinity.
        closing.logDuration = closing.duration ? std::log(float(closing.duration)) : 0.0f;
        event.logPos = closing.logPos + closing.logDuration;
        event.relTime = event.timestamp - m_events.front().timestamp;
    }

    if (type == EventType::TaskSwitch)
        m_currentTask = event.argument2;
    else if (type == EventType::ServiceRequest || type == EventType::KernelServicingRequest)
        countHubRequest(event);

    // The previous task ran from the last event until this one and gets that time. It is null only
    // before the first event, when n is 0 and nothing is credited.
    Task *previous = m_currentTaskObject;
    if (!m_currentTaskObject || m_currentTaskObject->id() != m_currentTask)
        m_currentTaskObject = taskFor(m_currentTask);
    // A task with no time yet is treated as running for the first time here.
    if (m_currentTaskObject->total() == 0)
        m_currentTaskObject->setFirstRunTime(event.timestamp);

    if (n > 0) {
        const NodeEvent &last = m_events.back();
        // The difference is unsigned, so times running backwards wrap to a large step.
        const quint32 dRel = event.relTime - last.relTime;
        const float dLog = event.logPos - last.logPos;
        previous->credit(dRel, dLog);
        m_totalTime += dRel;
        m_totalLogTime += dLog;
    }

    // timecut is the current task's running total after this event.
    event.timecut = m_currentTaskObject->total();
    if (type != EventType::UserMarker)
        event.argument4 = m_currentTask;

    // Markers never close an interval; only other events become the next closing event.
    if (!event.isMarker)
        m_lastClosingEvent = qint64(n);
    m_events.push_back(event);
}

void Node::computeTaskShares()
{
    for (const QSharedPointer<Task> &task : std::as_const(m_tasks))
        task->setShare(m_totalTime ? float(double(task->total()) * 100.0 / double(m_totalTime)) : 0.0f);
}
