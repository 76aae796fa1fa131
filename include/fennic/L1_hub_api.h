/*
 * Hubs (semaphores, ports, resources, packet pools) and resource priority
 * inheritance. Everything here runs in the kernel task.
 */
#ifndef L1_HUB_API_H
#define L1_HUB_API_H

#include "fennic/L1_types.h"

/* Services 8 and 9: serve, pair or queue a hub request. */
void L1_genericHubService(L1_Packet *packet);
/* Service 10: the hub's control function with the high byte as code; answered. */
void L1_genericHubControl(L1_Packet *packet);
/* The hub an identifier names, or NULL when it is on another node or not configured. */
L1_Hub *L1_hubOfID(L1_HubID id);

L1_BOOL SemaphoreSyncCondition(L1_Hub *hub, L1_Packet *packet);
void SemaphoreUpdate(L1_Hub *hub, L1_Packet *packet);
L1_BOOL LocalPortSyncCondition(L1_Hub *hub, L1_Packet *packet);
L1_BOOL ResourceSyncCondition(L1_Hub *hub, L1_Packet *packet);
void ResourceUpdate(L1_Hub *hub, L1_Packet *packet);
L1_BOOL PacketPoolSyncCondition(L1_Hub *hub, L1_Packet *packet);
void PacketPoolUpdate(L1_Hub *hub, L1_Packet *packet);
void PacketPoolIoctl(L1_Hub *hub, L1_HubControlType control);

/* Resource priority inheritance. */
void boostPriority(L1_Packet *lockRequest);
L1_Status boostPriorityRemotely(L1_Packet *packet);
L1_Status boostPacketPriorityRemotely(L1_Packet *packet, L1_PendingRequestHandler handler);
L1_Status boostPacketPriorityRemotelyAndKeepPacket(L1_Packet *packet);
L1_Status boostPacketPriorityRemotelyAndReleasePacket(L1_Packet *packet);
void L1_changePacketPriorityLocally(L1_TaskID owningTaskID, L1_Hub *hub, L1_Priority priority);
void L1_changePriorityService(L1_Packet *packet);
void L1_changePacketPriorityService(L1_Packet *packet);

#endif
