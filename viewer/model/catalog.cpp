/*
 * Builds the catalog from two constant tables. Service entries go into a list in table order, and
 * system event entries go into a map keyed by type code. Each entry gets a resource icon path and
 * a pixmap loaded at construction. classifyService matches a file's service name against the list,
 * first match winning. sysEventInfo looks codes up in the map and leaves a default entry behind
 * for any code it did not hold.
 */
#include "catalog.h"

// The icons live in this static library; referencing them keeps the linker
// from dropping them. Must stay outside any namespace.
static void initModelResources()
{
    Q_INIT_RESOURCE(tessary);
}

namespace {

struct ServiceEntry
{
    qint32 key;
    const char *name;
    const char *icon;
    bool targetsTask;
};

// Table order is matching order, since the first name contained in a file's name wins. The last
// entry has an empty name.
constexpr ServiceEntry serviceEntries[] = {
    {0, "START_TASK", "SRV_START_TASK", true},
    {1, "SUSPEND_TASK", "SRV_SUSPEND_TASK", true},
    {2, "RESUME_TASK", "SRV_RESUME_TASK", true},
    {3, "STOP_TASK", "SRV_STOP_TASK", true},
    {4, "ANY_PACKET", "SRV_ANY_PACKET", true},
    {5, "SLEEP_TASK", "SRV_SLEEP_TASK", true},
    {6, "AWAKE_TASK", "SRV_AWAKE_TASK", true},
    {ServiceKey::SendToHub, "SEND_TO_HUB", "SRV_SEND_TO_HUB", false},
    {ServiceKey::ReceiveFromHub, "RECEIVE_FROM_HUB", "SRV_RECEIVE_FROM_HUB", false},
    {10, "RETURN", "SRV_RETURN", true},
    {ServiceKey::Other, "", "SRV_OTHER", true},
};

struct SysEventEntry
{
    qint32 type;
    const char *name;
    const char *icon;
};

// Completions use the negative of their request's code.
constexpr SysEventEntry sysEventEntries[] = {
    {EventType::TaskSwitch, "L1_TASK_SWITCH", "sys_task_switch"},
    {EventType::ServiceRequest, "L1_SERVICE_REQUEST", "sys_service_request"},
    {-EventType::ServiceRequest, "L1_SERVICE_COMPLETED", "sys_service_completed"},
    {EventType::KernelServicingRequest, "L1_KERNEL_SERVICING_REQUEST", "sys_kernel_service_request"},
    {-EventType::KernelServicingRequest, "L1_KERNEL_SERVICING_COMPLETED", "sys_kernel_service_completed"},
    {EventType::SyncMarker, "SYNC_MARKER", "sync_marker"},
    {EventType::PacketSending, "SYNC_PACKET_SENDING", "sync_send_packet"},
    {EventType::PacketSendingNotification, "SYNC_PACKET_SENDING_NOTIFICATION", "sync_send_packet_notify"},
    {EventType::PacketRouting, "SYNC_PACKET_ROUTING", "sync_pass_packet"},
    {EventType::PacketRoutingNotification, "SYNC_PACKET_ROUTING_NOTIFICATION", "sync_pass_packet_notify"},
    {EventType::PacketReceiving, "SYNC_PACKET_RECEIVING", "sync_receive_packet"},
    {EventType::PacketReceivingNotification, "SYNC_PACKET_RECEIVING_NOTIFICATION", "sync_receive_packet_notify"},
    {EventType::TraceEventsLost, "L1_TRACE_EVENTS_LOST", "sys_trace_events_lost"},
    {EventType::UserMarker, "USER_MARKER", "user_marker"},
    {255, "L1_ISR", "sys_isr"},
};

QString iconPath(const char *prefix, const char *icon)
{
    // Example: "services" and "SRV_RETURN" give ":/services/resources/SRV_RETURN.png".
    return QStringLiteral(":/%1/resources/%2.png").arg(QLatin1String(prefix), QLatin1String(icon));
}

}

Catalog::Catalog()
{
    // Resources are registered before the pixmaps below are loaded from them.
    initModelResources();
    for (const ServiceEntry &entry : serviceEntries) {
        ServiceInfo info;
        info.key = entry.key;
        info.name = QString::fromLatin1(entry.name);
        info.iconPath = iconPath("services", entry.icon);
        info.icon = QPixmap(info.iconPath);
        info.targetsTask = entry.targetsTask;
        m_services.append(info);
    }
    for (const SysEventEntry &entry : sysEventEntries) {
        // operator[] creates the entry for each code in the table.
        SysEventInfo &info = m_sysEvents[entry.type];
        info.type = entry.type;
        info.name = QString::fromLatin1(entry.name);
        info.iconPath = iconPath("sysevents", entry.icon);
        info.icon = QPixmap(info.iconPath);
        info.known = true;
    }
}

const SysEventInfo &Catalog::sysEventInfo(qint32 type) const
{
    // An unknown code inserts an entry, so sysEventCount grows with every new code that is looked
    // up.
    return m_sysEvents[type];
}

NodeService Catalog::classifyService(qint32 id, const QString &fileName) const
{
    NodeService service;
    // The id is stored in 16 bits, and the name stays the file's own.
    service.id = qint16(id);
    service.name = fileName;
    for (const ServiceInfo &info : m_services) {
        if (fileName.contains(info.name, Qt::CaseInsensitive)) {
            service.catalogKey = info.key;
            service.icon = info.icon;
            service.iconPath = info.iconPath;
            service.targetsTask = info.targetsTask;
            return service;
        }
    }
    // With no match, catalogKey stays 255 and targetsTask stays true, and the icon is taken from
    // the last entry.
    if (!m_services.isEmpty()) {
        service.icon = m_services.last().icon;
        service.iconPath = m_services.last().iconPath;
    }
    return service;
}

QList<qint32> Catalog::knownSysEventTypes() const
{
    QList<qint32> types;
    // The map iterates in ascending code order. Checking known skips the default entries that
    // lookups added.
    for (const auto &[type, info] : m_sysEvents) {
        if (info.known)
            types.append(type);
    }
    return types;
}
