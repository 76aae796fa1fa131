/*
 * Resource priority inheritance. When a lock request becomes the first waiter
 * of a held resource, the owner inherits its priority, bounded by the
 * resource's ceiling; a raised owner that itself waits has its request
 * re-sorted, which may raise the next owner in turn. Owners and hubs on other
 * nodes are reached with change-priority (11) and change-packet-priority (12)
 * packets from the kernel packet pool; when that pool is empty the work waits
 * in the pending-request queue and is redone from the then current state.
 *
 * Inheritance only ever makes a key, a task or a request more urgent: a
 * ceiling less urgent than the owner's own priority never lowers it, and a
 * cycle of owners waiting for each other ends because every step must raise.
 *
 * Everything here runs in the kernel task.
 */
#include "fennic/L1_hub_api.h"

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

/* Least urgent priority; a packet at it cannot be made less urgent. */
static const L1_Priority LEAST_URGENT = 255;

static L1_BOOL isLockRequest(const L1_Packet *packet) {
  return packet->ServiceID == L1_RESOURCE_LOCK ? L1_TRUE : L1_FALSE;
}

static L1_Resource_HubState *lockedResourceStateOf(L1_HubID id) {
  L1_Hub *hub = L1_hubOfID(id);
  if (hub == NULL || hub->HubType != L1_RESOURCE) {
    return NULL;
  }
  L1_Resource_HubState *state = (L1_Resource_HubState *)hub->HubState;
  return state->Locked == L1_TRUE ? state : NULL;
}

static L1_TaskControlRecord *localTaskOf(L1_TaskID id) {
  return L1_isLocalID(id) ? L1_taskOfID(id) : NULL;
}

/* The owner a boost is about. A waiting lock request names the resource, so
 * its owner is read from the resource's state: the request itself stays as
 * it is, with the resource's identifier as destination, also while it waits
 * in the pending-request queue. Any other packet (a change-priority packet)
 * names the owner in its destination. */
static L1_TaskControlRecord *owningTaskOf(const L1_Packet *packet) {
  if (isLockRequest(packet)) {
    L1_Resource_HubState *state = lockedResourceStateOf(packet->DestinationPortID);
    return state != NULL ? localTaskOf(state->OwningTaskID) : NULL;
  }
  return localTaskOf(packet->DestinationPortID);
}

static const L1_ListElement *firstKeyOf(const L1_TaskControlRecord *task) {
  return L1_List_HeadElement(&task->CriticalSectionWaitingList);
}

/* Whether the task's request packet waits in a hub: it does not when it was
 * answered from another node (destination = requester), may not wait, or is
 * no hub request. */
static L1_BOOL L1_isTaskRequestPacketInAHubWaitingList(const L1_Packet *request) {
  uint8_t service = L1_Packet_service(request);
  if (request->DestinationPortID == request->RequestingTaskID || request->Timeout == L1_NO_WAIT) {
    return L1_FALSE;
  }
  return service == L1_SID_SEND_TO_HUB || service == L1_SID_RECEIVE_FROM_HUB ? L1_TRUE : L1_FALSE;
}

/* Raises the task's key for a resource to priority and, when that key now
 * decides the task's priority, the task itself. True when the task now runs
 * at priority. */
static L1_BOOL raiseOwner(L1_TaskControlRecord *owner, L1_Key key, L1_Priority priority) {
  const L1_KeyedListElement *element = L1_KeyedList_findKey(&owner->CriticalSectionWaitingList, key);
  if (element != NULL && element->ListElement.Priority > priority) {
    L1_KeyedList_changeKeyPriority(&owner->CriticalSectionWaitingList, key, priority);
  }
  const L1_ListElement *first = firstKeyOf(owner);
  if (first == NULL || first->Priority != priority) {
    return L1_FALSE;
  }
  L1_changeTaskPriority(owner, priority);
  return L1_TRUE;
}

/* Takes a free kernel packet, or NULL. Under the node lock: packets come back
 * to the pool from other threads. */
static L1_Packet *takeKernelPacket(void) {
  L1_Hub *pool = L1_hubOfID(L1_KernelPacketPoolID);
  if (pool == NULL) {
    return NULL;
  }
  L1_PacketPool_HubState *state = (L1_PacketPool_HubState *)pool->HubState;
  L1_enterCriticalSection();
  L1_Packet *packet = (L1_Packet *)L1_List_getHeadElement(&state->PacketList);
  L1_leaveCriticalSection();
  return packet;
}

/* Queues the packet for a retry with handler once a kernel packet is free. A
 * packet already queued is queued again with the new handler, never twice. */
static void deferUntilKernelPacket(L1_Packet *packet, L1_PendingRequestHandler handler) {
  L1_PendingRequestsQueue_cancelRequest(packet);
  L1_PendingRequestsQueue_addRequest(packet, handler);
}

static void fillKernelPacket(L1_Packet *packet, uint16_t service, L1_TaskID requester, L1_PortID destination,
                             L1_Priority priority) {
  packet->ListElement.Priority = priority;
  packet->ServiceID = service;
  packet->RequestingTaskID = requester;
  packet->DestinationPortID = destination;
  packet->Timeout = L1_NO_WAIT;
  packet->Status = RC_OK;
  packet->SequenceNumber = L1_takeSequenceNumber();
  packet->DataSize = 0;
  packet->PendingRequestHandler = NULL;
}

static void sendKernelPacket(L1_Packet *packet) {
  L1_Trace_write(SYNC_PACKET_SENDING, L1_kernelTask()->TaskID, packet->SequenceNumber);
  L1_remoteService(packet);
}

/* Kernel task only. lockRequest has just become the first waiter of a held
 * resource of this node, or has been re-sorted to its head. */
void boostPriority(L1_Packet *lockRequest) {
  L1_Resource_HubState *state = lockedResourceStateOf(lockRequest->DestinationPortID);
  if (state == NULL) {
    return;
  }
  L1_Priority priority = lockRequest->ListElement.Priority;
  if (priority > state->OwnerBoostedToPriority) {
    return;
  }
  state->OwnerBoostedToPriority = priority < state->CeilingPriority ? state->CeilingPriority : priority;
  if (!L1_isLocalID(state->OwningTaskID)) {
    boostPriorityRemotely(lockRequest);
    return;
  }
  L1_TaskControlRecord *owner = L1_taskOfID(state->OwningTaskID);
  if (owner == NULL || !raiseOwner(owner, lockRequest->DestinationPortID, state->OwnerBoostedToPriority)) {
    return;
  }
  L1_Packet *request = owner->RequestPacket;
  if (!L1_isTaskRequestPacketInAHubWaitingList(request)) {
    return;
  }
  if (L1_isLocalID(request->DestinationPortID)) {
    L1_changePacketPriorityLocally(owner->TaskID, L1_hubOfID(request->DestinationPortID),
                                   firstKeyOf(owner)->Priority);
  } else {
    boostPacketPriorityRemotelyAndKeepPacket(lockRequest);
  }
}

/* Kernel task only; also the pending handler. packet is a lock request that
 * waits in a resource of this node held by a task of another node: sends that
 * task a change-priority packet keyed by the resource. RC_FAIL when deferred
 * or when the resource no longer has a remote owner. */
L1_Status boostPriorityRemotely(L1_Packet *packet) {
  L1_Resource_HubState *state = lockedResourceStateOf(packet->DestinationPortID);
  if (state == NULL || L1_isLocalID(state->OwningTaskID)) {
    return RC_FAIL;
  }
  L1_Packet *change = takeKernelPacket();
  if (change == NULL) {
    deferUntilKernelPacket(packet, boostPriorityRemotely);
    return RC_FAIL;
  }
  fillKernelPacket(change, L1_CHANGE_PRIORITY, packet->DestinationPortID, state->OwningTaskID,
                   state->OwnerBoostedToPriority);
  sendKernelPacket(change);
  return RC_OK;
}

/* Kernel task only. The owner (see owningTaskOf) is a task of this node whose
 * request waits in a hub of another node: sends that node a
 * change-packet-priority packet carrying the owner's key priority. RC_FAIL
 * when deferred (packet queued with handler) or when there is nothing to
 * raise any more. */
L1_Status boostPacketPriorityRemotely(L1_Packet *packet, L1_PendingRequestHandler handler) {
  L1_TaskControlRecord *owner = owningTaskOf(packet);
  if (owner == NULL) {
    return RC_FAIL;
  }
  L1_Packet *request = owner->RequestPacket;
  const L1_ListElement *first = firstKeyOf(owner);
  if (first == NULL || !L1_isTaskRequestPacketInAHubWaitingList(request) ||
      L1_isLocalID(request->DestinationPortID)) {
    return RC_FAIL;
  }
  L1_Packet *change = takeKernelPacket();
  if (change == NULL) {
    deferUntilKernelPacket(packet, handler);
    return RC_FAIL;
  }
  L1_Priority travel = request->ListElement.Priority;
  if (travel != LEAST_URGENT) {
    ++travel;
  }
  fillKernelPacket(change, L1_SID_CHANGE_PACKET_PRIORITY, owner->TaskID, request->DestinationPortID, travel);
  L1_Packet_setUINT8(change, 0, first->Priority);
  change->DataSize = 1;
  sendKernelPacket(change);
  return RC_OK;
}

/* Kernel task only; also the pending handler. packet is the waiting lock
 * request that raised a local owner; it stays in the resource's waiting list. */
L1_Status boostPacketPriorityRemotelyAndKeepPacket(L1_Packet *packet) {
  return boostPacketPriorityRemotely(packet, boostPacketPriorityRemotelyAndKeepPacket);
}

/* Kernel task only; also the pending handler. packet is a change-priority
 * packet from another node, which is given back to its pool once done with,
 * sent or not; only a deferred packet is kept, for its retry. */
L1_Status boostPacketPriorityRemotelyAndReleasePacket(L1_Packet *packet) {
  L1_Status status = boostPacketPriorityRemotely(packet, boostPacketPriorityRemotelyAndReleasePacket);
  if (L1_List_isInAList(&packet->PendingRequestListElement)) {
    return RC_FAIL;
  }
  L1_returnPacketToItsPool(packet);
  return status;
}

/* Kernel task only. Re-sorts the first request of owningTaskID waiting in
 * hub at the more urgent priority; a resource's new first waiter raises that
 * resource's owner in turn. */
void L1_changePacketPriorityLocally(L1_TaskID owningTaskID, L1_Hub *hub, L1_Priority priority) {
  if (hub == NULL) {
    return;
  }
  L1_ListElement *element = L1_List_HeadElement(&hub->WaitingList);
  while (element != NULL && ((L1_Packet *)element)->RequestingTaskID != owningTaskID) {
    element = element->Next;
  }
  if (element == NULL || element->Priority <= priority) {
    return;
  }
  L1_List_remove(element);
  element->Priority = priority;
  L1_List_insert(&hub->WaitingList, element);
  if (hub->HubType == L1_RESOURCE && L1_List_HeadElement(&hub->WaitingList) == element) {
    boostPriority((L1_Packet *)element);
  }
}

/* Kernel task only, from the dispatch of service 11: a resource (the
 * packet's requester) raises its owner, a task of this node (the packet's
 * destination), to the packet's priority. The packet is given back to its
 * pool, at once or after its deferred retry. */
void L1_changePriorityService(L1_Packet *packet) {
  L1_Key key = packet->RequestingTaskID;
  L1_Priority priority = packet->ListElement.Priority;
  L1_TaskControlRecord *owner = localTaskOf(packet->DestinationPortID);
  if (owner == NULL) {
    L1_returnPacketToItsPool(packet);
    return;
  }
  L1_Packet *request = owner->RequestPacket;
  if (L1_KeyedList_findKey(&owner->CriticalSectionWaitingList, key) == NULL) {
    /* The lock may have been granted with its answer still on the way: the
     * key is entered now, at no less urgent a priority than the lock's own. */
    L1_Priority keyPriority = request->ListElement.Priority < priority ? request->ListElement.Priority : priority;
    if (!isLockRequest(request) || request->DestinationPortID != key ||
        L1_KeyedList_insertKeyWithPriority(&owner->CriticalSectionWaitingList, key, keyPriority) != RC_OK) {
      L1_returnPacketToItsPool(packet);
      return;
    }
  }
  if (raiseOwner(owner, key, priority) && L1_isTaskRequestPacketInAHubWaitingList(request)) {
    if (!L1_isLocalID(request->DestinationPortID)) {
      boostPacketPriorityRemotelyAndReleasePacket(packet);
      return;
    }
    L1_changePacketPriorityLocally(owner->TaskID, L1_hubOfID(request->DestinationPortID), priority);
  }
  L1_returnPacketToItsPool(packet);
}

/* Kernel task only, from the dispatch of service 12: re-sorts the owner's
 * request waiting in a hub of this node at the priority in Data byte 0, then
 * gives the packet back to its pool. */
void L1_changePacketPriorityService(L1_Packet *packet) {
  uint8_t priority = 0;
  if (packet->DataSize >= 1 && L1_Packet_getUINT8(packet, 0, &priority) == RC_OK) {
    L1_changePacketPriorityLocally(packet->RequestingTaskID, L1_hubOfID(packet->DestinationPortID), priority);
  }
  L1_returnPacketToItsPool(packet);
}
