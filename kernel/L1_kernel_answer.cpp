/*
 * Answering requests: to a task of this node, back to the requester's node,
 * and answers that come back from other nodes; forwarding towards the link
 * driver task of a destination node. Kernel task only.
 */
#include <string.h>

#include "kernel/L1_kernel_api.h"
#include "kernel/L1_list_api.h"
#include "kernel/L1_node_config.h"
#include "kernel/L1_packet_api.h"
#include "kernel/L1_trace_api.h"

/* The priority a task runs at: its most urgent held resource's, else its own. */
static L1_Priority heldPriority(const L1_TaskControlRecord *task) {
  const L1_ListElement *first = L1_List_HeadElement(&task->CriticalSectionWaitingList);
  return first != NULL ? first->Priority : task->IntrinsicPriority;
}

/* Records a granted lock and restores the priority after a successful unlock.
 * A lock admitted while a key was free but granted after the store ran out
 * is not recorded: the task holds the resource without inheritance. */
static void keepResourceBooks(L1_TaskControlRecord *task, uint16_t service, L1_HubID resource, L1_Status status,
                              L1_Priority priority) {
  if (status != RC_OK) {
    return;
  }
  if (service == L1_RESOURCE_LOCK && L1_KeyedList_findKey(&task->CriticalSectionWaitingList, resource) == NULL) {
    L1_KeyedList_insertKeyWithPriority(&task->CriticalSectionWaitingList, resource, priority);
  } else if (service == L1_RESOURCE_UNLOCK) {
    L1_changeTaskPriority(task, heldPriority(task));
  }
}

/* Precondition: the packet's RequestingTaskID names a task of this node. */
static void returnToLocalTask(L1_Packet *packet) {
  L1_TaskControlRecord *task = L1_taskOfID(packet->RequestingTaskID);
  if (task == NULL) {
    return;
  }
  keepResourceBooks(task, packet->ServiceID, packet->DestinationPortID, packet->Status, packet->ListElement.Priority);
  if (L1_List_isInAList(&task->ListElement) || packet->Timeout == L1_ASYNC) {
    inputPortService(task->TaskInputPort, packet);
  } else {
    L1_makeTaskReady(task);
  }
}

static void returnToRemoteTask(L1_Packet *packet) {
  packet->DestinationPortID = packet->RequestingTaskID;
  packet->ServiceID = L1_SID_RETURN;
  L1_Trace_write(SYNC_PACKET_RECEIVING_NOTIFICATION, packet->RequestingTaskID, packet->SequenceNumber);
  L1_remoteService(packet);
}

/* Every answer passes here, so this is where a request stops waiting for its
 * time limit: an expiry that comes in the same instant then finds nothing. */
void L1_returnToTask(L1_Packet *packet) {
  L1_resetTimer(packet);
  if (packet->RequestingTaskID == 0) {
    return;
  }
  if (L1_isLocalID(packet->RequestingTaskID)) {
    returnToLocalTask(packet);
  } else {
    returnToRemoteTask(packet);
  }
}

/* Completes the request packet a task is blocked on with the answer. */
static void completeBlockedRequest(L1_TaskControlRecord *task, const L1_Packet *answer) {
  L1_Packet *request = task->RequestPacket;
  request->Status = answer->Status;
  keepResourceBooks(task, request->ServiceID, request->DestinationPortID, answer->Status,
                    answer->ListElement.Priority);
  request->DestinationPortID = answer->DestinationPortID;
  if (answer->DataSize != 0) {
    uint32_t size = answer->DataSize <= L1_PACKET_DATA_SIZE ? answer->DataSize : L1_PACKET_DATA_SIZE;
    request->DataSize = size;
    memcpy(request->Data, answer->Data, size);
  }
  L1_makeTaskReady(task);
}

/* Whether the task is blocked on a request that has left for another node:
 * addressed elsewhere and in no list of this node any more (the link driver
 * has taken it). Only such a request can be completed by an answer from
 * another node; the kernel task never waits for one. */
static L1_BOOL waitsForRemoteAnswer(L1_TaskControlRecord *task) {
  const L1_Packet *request = task->RequestPacket;
  return task != L1_kernelTask() && request != NULL && !L1_isLocalID(request->DestinationPortID) &&
                 !L1_List_isInAList(&request->ListElement)
             ? L1_TRUE
             : L1_FALSE;
}

/* An answer from another node. A task that is still in the ready list (or
 * whose request packet is asynchronous) did not block on it: the answer is
 * delivered to its input port like a local asynchronous answer, and the task
 * is not inserted into the ready list a second time. An answer for a task
 * that waits for nothing from another node (a forged or stale one) is
 * dropped: completing it would wake a task whose request still waits in a
 * hub of this node, or the running kernel task. */
void L1_returnPacketService(L1_Packet *packet) {
  L1_TaskControlRecord *task = L1_taskOfID(packet->DestinationPortID);
  if (task == NULL || task->TaskState == L1_INACTIVE) {
    L1_returnPacketToItsPool(packet);
    return;
  }
  if (L1_List_isInAList(&task->ListElement) || task->RequestPacket->Timeout == L1_ASYNC) {
    inputPortService(task->TaskInputPort, packet);
    return;
  }
  if (!waitsForRemoteAnswer(task)) {
    L1_returnPacketToItsPool(packet);
    return;
  }
  completeBlockedRequest(task, packet);
  L1_returnPacketToItsPool(packet);
}

/* The link driver task towards a node, or NULL when there is none. */
static L1_TaskControlRecord *routeTaskCR(uint32_t node) {
  return node < L1_RoutingTableSize ? L1_RoutingTable[node] : NULL;
}

/* A packet no route can carry goes back to its pool. A task's own request
 * packet has none: its local requester is answered RC_FAIL instead of
 * staying blocked; anything else is dropped. */
static void dropUnroutable(L1_Packet *packet) {
  if (packet->OwnerPool != NULL) {
    L1_returnPacketToItsPool(packet);
    return;
  }
  L1_TaskControlRecord *requester = L1_taskOfID(packet->RequestingTaskID);
  if (L1_isLocalID(packet->RequestingTaskID) && requester != NULL && requester->RequestPacket == packet) {
    packet->Status = RC_FAIL;
    L1_returnToTask(packet);
  }
}

void L1_remoteService(L1_Packet *packet) {
  L1_TaskControlRecord *driver = routeTaskCR(L1_NODE_OF(packet->DestinationPortID));
  if (driver != NULL && driver->TaskState == L1_STARTED) {
    inputPortService(driver->TaskInputPort, packet);
  } else {
    dropUnroutable(packet);
  }
}
