/**
 * @file
 * Hubs (semaphores, ports, resources, packet pools) and resource priority
 * inheritance. Everything here runs in the kernel task.
 */
#ifndef L1_HUB_API_H
#define L1_HUB_API_H

#include "fennic/L1_types.h"

/** @addtogroup hubs
 * @{ */

/** Services 8 and 9: serve, pair or queue a hub request. A request the hub's
 * sync condition refuses is answered RC_FAIL whether or not others wait, and
 * so is one for a hub not configured on this node. Otherwise it is paired
 * with the first waiting request of the other kind (both RC_OK), served at
 * once when none waits and the sync condition allows (RC_OK), refused
 * (RC_FAIL) when it would have to wait with L1_NO_WAIT, and else queued by
 * priority behind requests of its own kind until paired or timed out
 * (RC_TO). Constant time but for the priority-ordered insertion. */
void L1_genericHubService(L1_Packet *packet);
/** Service 10: the hub's control function with the high byte as code.
 * Status: RC_OK; RC_FAIL for a hub not configured on this node. */
void L1_genericHubControl(L1_Packet *packet);
/** The hub an identifier names, or NULL when it is on another node or not configured. */
L1_Hub *L1_hubOfID(L1_HubID id);

/** @} */

/** @addtogroup semaphores
 * @{ */
/** A signal can always be served; a test when Count is not 0. */
L1_BOOL SemaphoreSyncCondition(L1_Hub *hub, L1_Packet *packet);
/** A signal adds one to Count (65535 + 1 gives 0), a test takes one. */
void SemaphoreUpdate(L1_Hub *hub, L1_Packet *packet);
/** @} */

/** @addtogroup ports
 * @{ */
/** Always false: a send and a receive always wait for each other. */
L1_BOOL LocalPortSyncCondition(L1_Hub *hub, L1_Packet *packet);
/** @} */

/** @addtogroup resources
 * @{ */
/** An unlock by the owner can be served (RC_OK), by anyone else it is refused
 * (RC_FAIL). A lock can be served when the resource is free, is refused
 * (RC_FAIL) when the requester holds it already, and waits otherwise. */
L1_BOOL ResourceSyncCondition(L1_Hub *hub, L1_Packet *packet);
/** An unlock frees the resource; a lock takes it for the requester. */
void ResourceUpdate(L1_Hub *hub, L1_Packet *packet);
/** @} */

/** @addtogroup packet_pools
 * @{ */
/** A deallocation can be served when it gives back a packet of this pool that
 * is in use, and is refused (RC_FAIL) otherwise (a foreign pointer, a packet
 * given back twice); an allocation can be served while a packet is free. */
L1_BOOL PacketPoolSyncCondition(L1_Hub *hub, L1_Packet *packet);
/** A deallocation pushes the packet whose pointer Data holds onto the free
 * list; an allocation pops one and puts its pointer into Data. */
void PacketPoolUpdate(L1_Hub *hub, L1_Packet *packet);
/** L1_IOCTL_HUB_OPEN fills the free list with the pool's packets, the first
 * on top; other codes do nothing. */
void PacketPoolIoctl(L1_Hub *hub, L1_HubControlType control);
/** @} */

/* Resource priority inheritance. */
/** @addtogroup resources
 * @{ */
/** A lock request became the first waiter of its resource: raises the owner,
 * on whatever node, to the request's priority bounded by the ceiling. */
void boostPriority(L1_Packet *lockRequest);
/** Sends a change-priority packet for a remote owner from the kernel pool.
 * @retval RC_OK sent. @retval RC_FAIL the kernel pool is empty: deferred. */
L1_Status boostPriorityRemotely(L1_Packet *packet);
/** Sends a change-packet-priority packet for an owner's request that waits in
 * a hub of another node; when the kernel pool is empty queues handler.
 * @retval RC_OK sent. @retval RC_FAIL deferred to the pending queue. */
L1_Status boostPacketPriorityRemotely(L1_Packet *packet, L1_PendingRequestHandler handler);
/** boostPacketPriorityRemotely() as a pending-request handler that keeps the packet.
 * @retval RC_OK sent. @retval RC_FAIL deferred again. */
L1_Status boostPacketPriorityRemotelyAndKeepPacket(L1_Packet *packet);
/** boostPacketPriorityRemotely() as a pending-request handler that then gives
 * the packet back to its pool.
 * @retval RC_OK sent. @retval RC_FAIL deferred again. */
L1_Status boostPacketPriorityRemotelyAndReleasePacket(L1_Packet *packet);
/** Re-sorts the owner's request waiting in the local hub at the new priority,
 * and raises that hub's owner in turn when it is a resource. */
void L1_changePacketPriorityLocally(L1_TaskID owningTaskID, L1_Hub *hub, L1_Priority priority);
/** L1_CHANGE_PRIORITY: sets an owner's priority for a resource it holds. */
void L1_changePriorityService(L1_Packet *packet);
/** L1_SID_CHANGE_PACKET_PRIORITY: re-sorts a waiting request in a hub of this node. */
void L1_changePacketPriorityService(L1_Packet *packet);
/** @} */

#endif
