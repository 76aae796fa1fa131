#include "node.h"

#include "largepages.h"
#include "numbertext.h"
#include "project.h"
#include "timingstats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTreeWidgetItem>
#include <QVariant>

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

QTreeWidgetItem *makeTreeItem(QTreeWidgetItem *parent, const QString &text, const char *iconPath,
                              int category, TracerItem *item)
{
    auto *treeItem = new QTreeWidgetItem;
    treeItem->setText(0, text);
    treeItem->setIcon(0, QIcon(QString::fromLatin1(iconPath)));
    treeItem->setData(0, TracerItem::CategoryRole, category);
    treeItem->setData(0, TracerItem::ItemRole, QVariant::fromValue(item));
    if (parent)
        parent->addChild(treeItem);
    return treeItem;
}

bool isEmpty(QByteArrayView value)
{
    return value.isEmpty();
}

struct ParseContext
{
    Node::XmlNodeHandler *handler;
    XML_Parser parser;
    qint64 bytesFed = 0;        // bytes handed to the parser so far
    qint64 markupEnd = 0;       // byte index just past the last tag, comment or instruction
    bool refused = false;
    bool tooLong = false;       // refused for a piece longer than MaxPieceBytes
    qint64 line = 0;
    qint64 column = 0;
};

// A trace's tags are short, and it holds no text or comment to speak of:
// anything far longer is no trace and would only cost memory. A tag (its
// names and values with it), a text or a comment is refused beyond this many
// bytes, as soon as the parser has passed the bound, whether or not the
// piece ever ends.
constexpr qint64 MaxPieceBytes = 64 * 1024;

void stop(ParseContext &context)
{
    context.refused = true;
    context.line = qint64(XML_GetCurrentLineNumber(context.parser));
    context.column = qint64(XML_GetCurrentColumnNumber(context.parser)) + 1;
    XML_StopParser(context.parser, XML_FALSE);
}

// Called at each tag, comment or instruction: measures it and the text
// before it. Returns false after stopping the parse for one too long, or
// when it is stopped already (the parser still ends an empty element).
bool measureMarkup(ParseContext &context)
{
    if (context.refused)
        return false;
    const qint64 start = qint64(XML_GetCurrentByteIndex(context.parser));
    const qint64 end = start + XML_GetCurrentByteCount(context.parser);
    // Markup from an entity's replacement text has no place in the file.
    if (start < context.markupEnd || end > context.bytesFed)
        return true;
    if (start - context.markupEnd > MaxPieceBytes || end - start > MaxPieceBytes) {
        context.tooLong = true;
        stop(context);
        return false;
    }
    context.markupEnd = end;
    return true;
}

void XMLCALL onStartElement(void *userData, const XML_Char *name, const XML_Char **atts)
{
    auto *context = static_cast<ParseContext *>(userData);
    if (measureMarkup(*context) && !context->handler->startElement(QByteArrayView(name), Node::XmlAttributes(atts)))
        stop(*context);
}

void XMLCALL onEndElement(void *userData, const XML_Char *)
{
    measureMarkup(*static_cast<ParseContext *>(userData));
}

void XMLCALL onComment(void *userData, const XML_Char *)
{
    measureMarkup(*static_cast<ParseContext *>(userData));
}

void XMLCALL onProcessingInstruction(void *userData, const XML_Char *, const XML_Char *)
{
    measureMarkup(*static_cast<ParseContext *>(userData));
}

// The file is handed to the parser in blocks of this size: twice the
// longest piece, so that a piece is scanned at most twice (the parser scans
// one that is incomplete at the end of a block again when the next comes).
constexpr int ReadBlockSize = int(2 * MaxPieceBytes);

}

std::pair<PacketIndex::const_iterator, PacketIndex::const_iterator> PacketIndex::equal_range(quint32 key) const
{
    return {std::lower_bound(begin(), end(), key, [](const value_type &entry, quint32 k) { return entry.first < k; }),
            std::upper_bound(begin(), end(), key, [](quint32 k, const value_type &entry) { return k < entry.first; })};
}

PacketIndex::const_iterator PacketIndex::find(quint32 key) const
{
    const auto [first, last] = equal_range(key);
    return first != last ? first : end();
}

std::size_t PacketIndex::count(quint32 key) const
{
    const auto [first, last] = equal_range(key);
    return std::size_t(last - first);
}

std::set<quint32> PacketIndex::sort()
{
    // Entries arrive in event order, so event index breaks ties as a stable
    // sort would.
    std::sort(m_entries.begin(), m_entries.end(), [](const value_type &a, const value_type &b) {
        return a.first != b.first ? a.first < b.first : a.second.eventIndex < b.second.eventIndex;
    });
    m_entries.shrink_to_fit();
    std::set<quint32> keys;
    for (const value_type &entry : m_entries) {
        if (keys.empty() || *keys.rbegin() != entry.first)
            keys.insert(keys.end(), entry.first);
    }
    return keys;
}

QByteArrayView Node::XmlAttributes::value(const char *name) const
{
    for (const char **pair = m_pairs; *pair; pair += 2) {
        if (std::strcmp(pair[0], name) == 0)
            return QByteArrayView(pair[1]);
    }
    return {};
}

bool Node::XmlNodeHandler::refuse(const QString &message)
{
    m_errorString = message;
    return false;
}

bool Node::XmlNodeHandler::refuseMissing(const char *attribute, const char *tag)
{
    return refuse(QStringLiteral("Attribute '%1' is not found in the <%2> tag. Parsing has been stopped.")
                      .arg(QLatin1String(attribute), QLatin1String(tag)));
}

bool Node::XmlNodeHandler::readDeclaration(const char *tag, bool listSeen, const XmlAttributes &atts,
                                           Declaration &declaration)
{
    if (!listSeen)
        return refuse(QStringLiteral("<%1s> tag is not found. Parsing has been stopped.").arg(QLatin1String(tag)));
    declaration.id = atts.value("id");
    if (isEmpty(declaration.id))
        return refuseMissing("id", tag);
    declaration.name = atts.value("name");
    if (isEmpty(declaration.name))
        return refuseMissing("name", tag);
    return true;
}

bool Node::XmlNodeHandler::startElement(QByteArrayView localName, const XmlAttributes &atts)
{
    if (localName == "event")
        return eventElement(atts);
    if (localName == "node")
        return nodeElement(atts);
    if (localName == "task")
        return taskElement(atts);
    if (localName == "hub")
        return hubElement(atts);
    if (localName == "service")
        return serviceElement(atts);
    if (localName == "trace")
        return traceElement(atts);
    if (localName == "tasks")
        m_tasksSeen = true;
    else if (localName == "hubs")
        m_hubsSeen = true;
    else if (localName == "services")
        m_servicesSeen = true;
    return true;
}

bool Node::XmlNodeHandler::nodeElement(const XmlAttributes &atts)
{
    const QByteArrayView id = atts.value("id");
    if (isEmpty(id))
        return refuse(QStringLiteral("NodeID is not found in the <node> tag. Parsing has been stopped."));
    m_node->m_id = NumberText::toInt32(id);
    m_nodeSeen = true;
    const QByteArrayView name = atts.value("name");
    if (!isEmpty(name)) {
        m_node->m_name = QString::fromUtf8(name);
        m_nodeNameSeen = true;
    }
    return true;
}

// The first declaration of an id wins.
bool Node::XmlNodeHandler::taskElement(const XmlAttributes &atts)
{
    Declaration task;
    if (!readDeclaration("task", m_tasksSeen, atts, task))
        return false;
    const qint32 taskId = NumberText::toInt32(task.id);
    if (!m_node->m_tasks.contains(taskId))
        m_node->m_tasks.insert(taskId, QSharedPointer<Task>::create(taskId, QString::fromUtf8(task.name), m_node));
    return true;
}

bool Node::XmlNodeHandler::hubElement(const XmlAttributes &atts)
{
    Declaration hub;
    if (!readDeclaration("hub", m_hubsSeen, atts, hub))
        return false;
    const qint32 hubId = NumberText::toInt32(hub.id);
    if (!m_node->m_hubs.contains(hubId)) {
        m_node->m_hubs.insert(hubId,
                              QSharedPointer<Hub>::create(hubId, QString::fromUtf8(hub.name), m_node, m_node->m_id));
    }
    return true;
}

// The last declaration of an id wins.
bool Node::XmlNodeHandler::serviceElement(const XmlAttributes &atts)
{
    Declaration declared;
    if (!readDeclaration("service", m_servicesSeen, atts, declared))
        return false;
    const NodeService service =
        m_node->catalog().classifyService(NumberText::toInt32(declared.id), QString::fromUtf8(declared.name));
    m_node->m_services.insert(service.id, service);
    return true;
}

bool Node::XmlNodeHandler::traceElement(const XmlAttributes &atts)
{
    m_traceSeen = true;
    const QByteArrayView low = atts.value("lowCounterHz");
    if (isEmpty(low))
        return refuseMissing("lowCounterHz", "trace");
    const QByteArrayView high = atts.value("highCounterHz");
    if (isEmpty(high))
        return refuseMissing("highCounterHz", "trace");
    m_node->m_lowCounterHz = NumberText::toUInt32(low);
    m_lowCounterHzSeen = true;
    m_node->m_highCounterHz = NumberText::toUInt32(high);
    m_highCounterHzSeen = true;
    return true;
}

bool Node::XmlNodeHandler::eventElement(const XmlAttributes &atts)
{
    if (!m_traceSeen)
        return refuse(QStringLiteral("<trace> tag is not found. Parsing has been stopped."));
    if (!m_lowCounterHzSeen)
        return refuseMissing("lowCounterHz", "trace");
    if (!m_highCounterHzSeen)
        return refuseMissing("highCounterHz", "trace");

    // One pass over the attributes, told apart by their first letter: this
    // element makes up nearly all of a file.
    const char *type = "";
    const char *lowCounter = "";
    const char *highCounter = "";
    const char *param1 = "";
    const char *param2 = "";
    for (const char **pair = atts.pairs(); *pair; pair += 2) {
        const char *name = pair[0];
        const char *value = pair[1];
        switch (name[0]) {
        case 't':
            if (std::strcmp(name, "type") == 0)
                type = value;
            break;
        case 'l':
            if (std::strcmp(name, "lowCounter") == 0)
                lowCounter = value;
            break;
        case 'h':
            if (std::strcmp(name, "highCounter") == 0)
                highCounter = value;
            break;
        case 'p':
            if (std::strcmp(name, "param1") == 0)
                param1 = value;
            else if (std::strcmp(name, "param2") == 0)
                param2 = value;
            break;
        default:
            break;
        }
    }
    if (!*type)
        return refuseMissing("type", "event");
    if (!*lowCounter)
        return refuseMissing("lowCounter", "event");
    if (!*highCounter)
        return refuseMissing("highCounter", "event");
    // The message has always named the first parameter so.
    if (!*param1)
        return refuseMissing("paramt1", "event");
    if (!*param2)
        return refuseMissing("param2", "event");

    using NumberText::Terminated;
    m_node->readEvent(NumberText::toInt32(Terminated{type}), NumberText::toUInt32(Terminated{lowCounter}),
                      NumberText::toUInt32(Terminated{highCounter}), NumberText::toWord32(Terminated{param1}),
                      NumberText::toWord32(Terminated{param2}));
    return true;
}

void Node::XmlNodeErrorHandler::fatalError(const XmlParseError &error)
{
    throw error.message + QStringLiteral("\nLine: ") + QString::number(error.line) + QStringLiteral(", column: ")
        + QString::number(error.column);
}

QString Node::XmlNodeErrorHandler::unreadable(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Tracefile '%1' can't be read: %2").arg(fileName, reason);
}

Node::Node(const QString &path, Project *project, int source, const LoadContext &context)
    : TracerItem(NODE), m_context(context), m_project(project), m_source(source)
{
    try {
        load(path);
    } catch (...) {
        // The tasks' and hubs' items go with the root item.
        delete m_rootItem;
        throw;
    }
}

Node::~Node()
{
    delete m_rootItem;
}

void Node::load(const QString &path)
{
    const QFileInfo info(path);
    m_fileName = info.fileName();
    m_directory = info.absoluteDir().absolutePath();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QStringLiteral("Can't open tracefile '%1'.").arg(m_fileName);

    m_rootItem = makeTreeItem(m_project ? m_project->treeItem() : nullptr, QString(),
                              ":/interface/resources/node_16.png", NODE, this);
    m_tasksItem = makeTreeItem(m_rootItem, QStringLiteral("Tasks"), ":/interface/resources/tasks_16.png", TASKS, this);
    m_hubsItem = makeTreeItem(m_rootItem, QStringLiteral("Hubs"), ":/interface/resources/hubs_16.png", HUBS, this);

    // Event records are about 50 bytes for 90 to 110 bytes of file: reserve
    // once. The unused tail is never touched, so it takes no memory; giving it
    // back would copy every event once more.
    m_events.reserve(std::size_t(file.size() / 80));
    adviseLargePages(m_events.data(), m_events.capacity() * sizeof(NodeEvent));
    parse(file);
    m_packetKeys = m_packetIndex.sort();

    m_totalLogTimeWhole = qint32(m_totalLogTime);
    computeTaskShares();
    m_timingStats = std::make_unique<const TimingStats>(*this);
    m_rootItem->setText(0, title());
}

void Node::parse(QFile &file)
{
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    XmlNodeHandler handler(this);
    ParseContext context{&handler, parser.get()};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), &onStartElement, &onEndElement);
    XML_SetCommentHandler(parser.get(), &onComment);
    XML_SetProcessingInstructionHandler(parser.get(), &onProcessingInstruction);

    XmlNodeErrorHandler errorHandler;
    auto tooLong = [this](qint64 line, qint64 column) {
        return XmlParseError{XmlNodeErrorHandler::unreadable(
                                 m_fileName, QStringLiteral("a tag, text or comment is longer than %1 bytes")
                                                 .arg(MaxPieceBytes)),
                             line, column};
    };
    for (;;) {
        void *buffer = XML_GetBuffer(parser.get(), ReadBlockSize);
        if (!buffer)
            throw std::bad_alloc();
        const qint64 read = file.read(static_cast<char *>(buffer), ReadBlockSize);
        if (read < 0)
            throw XmlNodeErrorHandler::unreadable(m_fileName, file.errorString());
        const bool last = read == 0;
        context.bytesFed += read;
        if (XML_ParseBuffer(parser.get(), int(read), last) != XML_STATUS_OK) {
            if (context.tooLong)
                errorHandler.fatalError(tooLong(context.line, context.column));
            if (context.refused)
                errorHandler.fatalError({handler.errorString(), context.line, context.column});
            errorHandler.fatalError(
                {XmlNodeErrorHandler::unreadable(m_fileName,
                                                 QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())))),
                 qint64(XML_GetCurrentLineNumber(parser.get())),
                 qint64(XML_GetCurrentColumnNumber(parser.get())) + 1});
        }
        // A piece still open at the end of the block counts from the last
        // markup: refused now, not when (or if) it ends.
        if (context.bytesFed - context.markupEnd > MaxPieceBytes) {
            errorHandler.fatalError(tooLong(qint64(XML_GetCurrentLineNumber(parser.get())),
                                            qint64(XML_GetCurrentColumnNumber(parser.get())) + 1));
        }
        if (last)
            break;
    }
    if (!handler.sawTraceContent())
        throw QStringLiteral("Tracefile '%1' is not a trace: it has neither a <node> nor a <trace> element.")
            .arg(m_fileName);
}

QString Node::title() const
{
    return QLatin1Char('[') + QString::number(m_id) + QLatin1String("] ") + m_name;
}

const NodeService &Node::serviceInfo(qint32 id)
{
    const qint16 key = qint16(id);
    auto it = m_services.find(key);
    if (it == m_services.end())
        it = m_services.insert(key, NodeService());
    return *it;
}

void Node::readEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2)
{
    const bool packet = EventType::isPacket(type);
    if (m_currentTask != 0 && (type == EventType::KernelServicingRequest || packet))
        appendEvent(EventType::TaskSwitch, lowCounter, highCounter, 1, 0);
    if (packet && param2 == 0)
        return;
    appendEvent(type, lowCounter, highCounter, param1, param2);
}

namespace {

// Tenths of a µs in a second: the finest step the node programs' clocks take.
constexpr quint64 TenthsPerSecond = 10000000;

// ticks / hz seconds in whole tenths of a µs, rounded down, in integers: a
// double quotient of two exact counts can land just below a whole number
// and lose a step.
quint64 tenthsOf(quint64 ticks, quint32 hz)
{
    if (hz == 0)
        return 0;
    return ticks / hz * TenthsPerSecond + ticks % hz * TenthsPerSecond / hz;
}

}

quint64 Node::timestampOf(quint32 lowCounter, quint32 highCounter)
{
    // The high counter is 32 bits wide: a large step backwards is a wrap, and
    // the counter is continued above 2^32 so that intervals stay right.
    if (!m_events.empty() && highCounter < m_lastHighCounter && m_lastHighCounter - highCounter > 0x80000000u)
        ++m_highCounterWraps;
    m_lastHighCounter = highCounter;
    return tenthsOf((m_highCounterWraps << 32) | highCounter, m_highCounterHz) + tenthsOf(lowCounter, m_lowCounterHz);
}

void Node::decode(NodeEvent &event, qint32 param1, qint32 param2)
{
    const qint32 type = event.type;
    if (type == EventType::SyncMarker || EventType::isPacket(type)) {
        event.argument1 = param1 & 0xFF;
        event.argument2 = param2;
        event.argument3 = (param1 >> 8) & 0xFF;
        event.decoded = 1;
        event.isMarker = 1;
        indexPacket(event, param2);
    } else if (type == EventType::UserMarker) {
        event.argument1 = param1 & 0xFFFF;
        event.argument2 = param2;
        event.argument3 = m_id;
        event.argument4 = (param1 >> 16) & 0xFF;
        event.decoded = 1;
        event.isMarker = 1;
    } else {
        event.argument1 = param1 & 0xFF;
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
    const quint32 key = (quint32(event.argument3) << 16) | (quint32(param2) & 0xFFFF);
    m_packetIndex.append(key, PacketRef{qint32(m_events.size()), quint16(quint32(param2) >> 16), event.type});
    const quint32 sequence = quint32(param2) & 0xFFFF;
    if (m_firstSequenceNumber == 0 || m_firstSequenceNumber > sequence)
        m_firstSequenceNumber = sequence;
    if (m_lastSequenceNumber == 0 || m_lastSequenceNumber < sequence)
        m_lastSequenceNumber = sequence;
}

void Node::countHubRequest(const NodeEvent &event)
{
    const qint32 catalogKey = serviceInfo(event.argument1).catalogKey;
    if (catalogKey != ServiceKey::SendToHub && catalogKey != ServiceKey::ReceiveFromHub)
        return;
    const qint32 hubId = event.argument2;
    const qint32 hubNode = event.argument3;
    const bool local = hubNode == m_id;
    HubMap &hubs = local ? m_hubs : m_remoteHubs;
    const qint32 key = local ? hubId : (hubNode << 8) | hubId;
    auto it = hubs.find(key);
    if (it == hubs.end())
        it = hubs.insert(key, QSharedPointer<Hub>::create(hubId, QString(), this, hubNode, Qt::black, local));
    (*it)->countRequest(event.type, catalogKey);
}

bool Node::isKnownType(qint32 type)
{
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
    auto it = m_tasks.find(id);
    if (it == m_tasks.end())
        it = m_tasks.insert(id, QSharedPointer<Task>::create(id, QStringLiteral("[unknown]"), this));
    return it->data();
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
    event.timestamp = quint32(tenths / NodeEvent::TenthsPerMicrosecond);
    event.tenths = quint8(tenths % NodeEvent::TenthsPerMicrosecond);
    if (m_lastClosingEvent >= 0) {
        NodeEvent &closing = m_events[std::size_t(m_lastClosingEvent)];
        if (event.timestamp < closing.timestamp)
            event.timestamp += m_lowCounterHz;
        closing.duration = event.timestamp - closing.timestamp;
        closing.logDuration = closing.duration ? std::log(float(closing.duration)) : 0.0f;
        event.logPos = closing.logPos + closing.logDuration;
        event.relTime = event.timestamp - m_events.front().timestamp;
    }

    if (type == EventType::TaskSwitch)
        m_currentTask = event.argument2;
    else if (type == EventType::ServiceRequest || type == EventType::KernelServicingRequest)
        countHubRequest(event);

    Task *previous = m_currentTaskObject;
    if (!m_currentTaskObject || m_currentTaskObject->id() != m_currentTask)
        m_currentTaskObject = taskFor(m_currentTask);
    if (m_currentTaskObject->total() == 0)
        m_currentTaskObject->setFirstRunTime(event.timestamp);

    if (n > 0) {
        const NodeEvent &last = m_events.back();
        const quint32 dRel = event.relTime - last.relTime;
        const float dLog = event.logPos - last.logPos;
        previous->credit(dRel, dLog);
        m_totalTime += dRel;
        m_totalLogTime += dLog;
    }

    event.timecut = m_currentTaskObject->total();
    if (type != EventType::UserMarker)
        event.argument4 = m_currentTask;

    if (!event.isMarker)
        m_lastClosingEvent = qint64(n);
    m_events.push_back(event);
}

void Node::computeTaskShares()
{
    for (const QSharedPointer<Task> &task : std::as_const(m_tasks))
        task->setShare(m_totalTime ? float(double(task->total()) * 100.0 / double(m_totalTime)) : 0.0f);
}
