/*
 * Holds the viewer's process-wide state: a service catalog and a system-event catalog built from
 * the static tables below at construction, the open projects keyed by directory, the current item
 * and a colour generator. The constructor registers the single instance and the destructor clears
 * it. openNode runs loadNode and turns its thrown QString messages and allocation failures into a
 * report through the message sink, which only fires for the three NodeSource values.
 */
#include "tracer.h"

#include "node.h"
#include "project.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

// The icons live in this static library; referencing them keeps the linker
// from dropping them. Must stay outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(tessary);
}

namespace {

// Set by the constructor and cleared by the destructor; instance() returns nullptr outside that
// span.
Tracer *theTracer = nullptr;

struct ServiceEntry
{
    qint32 key;
    const char *name;
    const char *icon;
    bool targetsTask;
};

// Order matters: classifyService takes the first entry whose name occurs in the file name, so an
// earlier entry wins over a later one that also matches.
constexpr ServiceEntry serviceEntries[] = {
    {0, "START_TASK", "SRV_START_TASK", true},
    {1, "SUSPEND_TASK", "SRV_SUSPEND_TASK", true},
    {2, "RESUME_TASK", "SRV_RESUME_TASK", true},
    {3, "STOP_TASK", "SRV_STOP_TASK", true},
    {4, "ANY_PACKET", "SRV_ANY_PACKET", true},
    {5, "SLEEP_TASK", "SRV_SLEEP_TASK", true},
    {6, "AWAKE_TASK", "SRV_AWAKE_TASK", true},
    {7, "SEND_TO_HUB", "SRV_SEND_TO_HUB", false},
    {9, "RECEIVE_FROM_HUB", "SRV_RECEIVE_FROM_HUB", false},
    {10, "RETURN", "SRV_RETURN", true},
    {255, "", "SRV_OTHER", true},
};

struct SysEventEntry
{
    qint32 type;
    const char *name;
    const char *icon;
};

// Stored in a map keyed by type; every type here is distinct, so no entry overwrites another.
constexpr SysEventEntry sysEventEntries[] = {
    {0, "L1_TASK_SWITCH", "sys_task_switch"},
    {1, "L1_SERVICE_REQUEST", "sys_service_request"},
    {-1, "L1_SERVICE_COMPLETED", "sys_service_completed"},
    {2, "L1_KERNEL_SERVICING_REQUEST", "sys_kernel_service_request"},
    {-2, "L1_KERNEL_SERVICING_COMPLETED", "sys_kernel_service_completed"},
    {3, "SYNC_MARKER", "sync_marker"},
    {4, "SYNC_PACKET_SENDING", "sync_send_packet"},
    {-4, "SYNC_PACKET_SENDING_NOTIFICATION", "sync_send_packet_notify"},
    {5, "SYNC_PACKET_ROUTING", "sync_pass_packet"},
    {-5, "SYNC_PACKET_ROUTING_NOTIFICATION", "sync_pass_packet_notify"},
    {6, "SYNC_PACKET_RECEIVING", "sync_receive_packet"},
    {-6, "SYNC_PACKET_RECEIVING_NOTIFICATION", "sync_receive_packet_notify"},
    {16, "USER_MARKER", "user_marker"},
    {255, "L1_ISR", "sys_isr"},
};

void showWarningBox(const QString &message)
{
    QMessageBox::warning(nullptr, QStringLiteral("Tessary"), message, QMessageBox::Ok);
}

}

Tracer::Tracer(QObject *parent)
    : QObject(parent), m_messageSink(&showWarningBox)
{
    // A second Tracer trips this assert in debug builds; otherwise it would silently take over the
    // instance pointer.
    Q_ASSERT(!theTracer);
    theTracer = this;
    // Must run before the catalogs are built, because their QPixmaps load from these resource
    // paths.
    initResources();
    buildServiceCatalog();
    buildSysEventCatalog();
}

Tracer::~Tracer()
{
    // Projects are released while theTracer still points at this object.
    m_projects.clear();
    theTracer = nullptr;
}

Tracer *Tracer::instance()
{
    return theTracer;
}

void Tracer::buildServiceCatalog()
{
    for (const ServiceEntry &entry : serviceEntries) {
        ServiceInfo info;
        info.key = entry.key;
        info.name = QString::fromLatin1(entry.name);
        info.iconPath = QStringLiteral(":/services/resources/%1.png").arg(QLatin1String(entry.icon));
        info.icon = QPixmap(info.iconPath);
        info.targetsTask = entry.targetsTask;
        m_services.append(info);
    }
}

void Tracer::buildSysEventCatalog()
{
    for (const SysEventEntry &entry : sysEventEntries) {
        SysEventInfo info;
        info.type = entry.type;
        info.name = QString::fromLatin1(entry.name);
        info.iconPath = QStringLiteral(":/sysevents/resources/%1.png").arg(QLatin1String(entry.icon));
        info.icon = QPixmap(info.iconPath);
        info.known = true;
        m_sysEvents.insert(entry.type, info);
    }
}

// An unknown type gets a default SysEventInfo that stays in the map, so the returned reference
// remains valid and sysEventCount grows with each new type asked for.
const SysEventInfo &Tracer::sysEventInfo(qint32 type)
{
    auto it = m_sysEvents.find(type);
    if (it == m_sysEvents.end())
        it = m_sysEvents.insert(type, SysEventInfo());
    return *it;
}

NodeService Tracer::classifyService(qint32 id, const QString &fileName) const
{
    NodeService service;
    service.id = qint16(id);
    service.name = fileName;
    for (const ServiceInfo &info : m_services) {
        // Case-insensitive substring test: for example, a file named "task_start_task_3.log"
        // contains START_TASK and takes its key, icon and targetsTask.
        if (fileName.contains(info.name, Qt::CaseInsensitive)) {
            service.catalogKey = info.key;
            service.icon = info.icon;
            service.iconPath = info.iconPath;
            service.targetsTask = info.targetsTask;
            return service;
        }
    }
    // An unmatched file keeps the default key and targetsTask but shows the last catalog entry's
    // icon.
    if (!m_services.isEmpty())
        service.icon = m_services.last().icon;
    return service;
}

int Tracer::nextRandom()
{
    // Linear congruential step, wrapping modulo 2^32; bits 16 to 30 are returned. From the initial
    // state 1 the state becomes 2745024, and 2745024 >> 16 gives 41.
    m_randomState = m_randomState * 214013u + 2531011u;
    return int((m_randomState >> 16) & 0x7FFF);
}

void Tracer::setMessageSink(MessageSink sink)
{
    m_messageSink = std::move(sink);
}

Node *Tracer::openNode(const QString &path, QTreeWidgetItem *treeRoot, int source)
{
    // Only QString and std::bad_alloc are caught; any other exception reaches the caller.
    try {
        return loadNode(path, treeRoot, source);
    } catch (const QString &message) {
        reportFailure(message, source);
    } catch (const std::bad_alloc &) {
        reportFailure(QStringLiteral("Tracefile '%1' is too large to load.").arg(QFileInfo(path).fileName()), source);
    }
    return nullptr;
}

Node *Tracer::loadNode(const QString &path, QTreeWidgetItem *treeRoot, int source)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const QString directory = info.absoluteDir().absolutePath();
    if (!info.exists())
        throw QStringLiteral("Tracefile '%1' is not exist.").arg(fileName);
    if (info.size() == 0)
        throw QStringLiteral("Tracefile '%1' is empty.").arg(fileName);

    // All files in one absolute directory share a project; value() yields a null pointer when none
    // is open yet.
    const QSharedPointer<Project> existing = m_projects.value(directory);
    if (existing) {
        if (existing->hasNode(fileName))
            throw QStringLiteral("Tracefile '%1' already is opened as Node.").arg(fileName);
        // The node is built before its ID is known, so the duplicate-ID check can only follow
        // construction; a refused node is never added.
        auto node = QSharedPointer<Node>::create(path, existing.data(), source);
        if (existing->hasNodeId(node->id()))
            throw QStringLiteral("Tracefile '%1' has ID:%2 that already is in use in current project.")
                .arg(fileName)
                .arg(node->id());
        existing->addNode(node);
        return node.data();
    }

    // treeRoot is used only when a directory's first file opens; later files join the existing
    // project regardless of the root passed.
    auto project = QSharedPointer<Project>::create(directory, treeRoot);
    auto node = QSharedPointer<Node>::create(path, project.data(), source);
    project->addNode(node);
    // The project is stored only after its first node was built and added, so a throw leaves no
    // empty project behind.
    m_projects.insert(directory, project);
    return node.data();
}

void Tracer::reportFailure(const QString &message, int source) const
{
    // Sources outside these three values fail without any message.
    if (source == FROM_TRACER || source == FROM_CMDLINE || source == FROM_RECEIVER)
        m_messageSink(message);
}

void Tracer::removeProject(Project *project)
{
    if (project)
        m_projects.remove(project->path());
}

void Tracer::setCurrentItem(TracerItem *tracerItem, int category, int data1, int data2)
{
    // The item is stored before the signal, so slots calling currentItem() already see it; data1
    // and data2 are only forwarded.
    m_currentItem = tracerItem;
    m_currentCategory = category;
    emit curTracerItem_Changed(tracerItem, category, data1, data2);
}
