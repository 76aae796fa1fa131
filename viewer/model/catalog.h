#pragma once

#include <QPixmap>
#include <QString>
#include <QtGlobal>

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

// Event type codes and their groups.
namespace EventType {
constexpr qint32 TaskSwitch = 0;
constexpr qint32 ServiceRequest = 1;
constexpr qint32 ServiceCompleted = -1;
constexpr qint32 KernelServicingRequest = 2;
constexpr qint32 SyncMarker = 3;
constexpr qint32 UserMarker = 16;

constexpr bool isPacket(qint32 type)
{
    return type == 4 || type == -4 || type == 5 || type == -5 || type == 6 || type == -6;
}

constexpr bool isMarker(qint32 type)
{
    return type == SyncMarker || type == UserMarker;
}

// Marker and packet events never end a task's interval.
constexpr bool closesInterval(qint32 type)
{
    return !isPacket(type) && !isMarker(type);
}
}
