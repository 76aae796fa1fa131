#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

#include <map>

// One kernel service the viewer knows; trace files name their services and
// are matched against these entries by name.
struct ServiceInfo
{
    qint32 key = 255;
    QString name;
    QPixmap icon;
    QString iconPath;
    bool targetsTask = true;
};

// One system event type code as written in trace files.
struct SysEventInfo
{
    qint32 type = 0;
    QPixmap icon;
    QString name;
    QString iconPath;
    bool known = false;
};

// A service as one trace file declares it, classified against the catalog.
struct NodeService
{
    qint16 id = 0;
    qint32 catalogKey = 255;
    QString name;
    QPixmap icon;
    QString iconPath;
    bool targetsTask = true;
};

// Service catalog keys that decide hub traffic, waiting and time limits.
namespace ServiceKey {
constexpr qint32 AnyPacket = 4;
constexpr qint32 AwakeTask = 6;
constexpr qint32 SendToHub = 7;
constexpr qint32 ReceiveFromHub = 9;
constexpr qint32 Other = 255;
}

// Event type codes and their groups. A completion or notification is the
// negative of its request's code.
namespace EventType {
constexpr qint32 TaskSwitch = 0;
constexpr qint32 ServiceRequest = 1;
constexpr qint32 ServiceCompleted = -1;
constexpr qint32 KernelServicingRequest = 2;
constexpr qint32 SyncMarker = 3;
constexpr qint32 PacketSending = 4;
constexpr qint32 PacketSendingNotification = -4;
constexpr qint32 PacketRouting = 5;
constexpr qint32 PacketRoutingNotification = -5;
constexpr qint32 PacketReceiving = 6;
constexpr qint32 PacketReceivingNotification = -6;
// The recorder's count of events it had to drop: param1 the number lost,
// param2 the high counter of the first one lost.
constexpr qint32 TraceEventsLost = 7;
constexpr qint32 UserMarker = 16;

constexpr bool isPacket(qint32 type)
{
    return type == PacketSending || type == PacketSendingNotification || type == PacketRouting
        || type == PacketRoutingNotification || type == PacketReceiving || type == PacketReceivingNotification;
}

constexpr bool isMarker(qint32 type)
{
    return type == SyncMarker || type == UserMarker;
}

constexpr bool isLoss(qint32 type)
{
    return type == TraceEventsLost;
}

// Marker, packet and loss events never end a task's interval.
constexpr bool closesInterval(qint32 type)
{
    return !isPacket(type) && !isMarker(type) && !isLoss(type);
}
}

// The two vocabularies the viewer reads trace files with and does not find
// in them: the kernel services a task can request and the system event types
// a node records, each with a display name and an icon. Built once, before
// the first file is read, and handed to the loader and through the nodes to
// everything that shows events.
class Catalog
{
public:
    Catalog();

    Catalog(const Catalog &) = delete;
    Catalog &operator=(const Catalog &) = delete;

    // The service entries in matching order, the catch-all (empty name) last.
    const QList<ServiceInfo> &services() const { return m_services; }

    // A node's record of a service its file declares: the first entry whose
    // name occurs in the file's name, letter case aside.
    NodeService classifyService(qint32 id, const QString &fileName) const;

    // The entry of an event type code. A code without one gets a default
    // entry (known false) that stays, so that the reference lives on; it
    // is what the lookup would give anyway, so no reader can tell.
    const SysEventInfo &sysEventInfo(qint32 type) const;
    int sysEventCount() const { return int(m_sysEvents.size()); }
    // The codes that have a catalog entry, in ascending order.
    QList<qint32> knownSysEventTypes() const;

private:
    QList<ServiceInfo> m_services;
    // A node-based map: entries never move, however many are added.
    mutable std::map<qint32, SysEventInfo> m_sysEvents;
};
