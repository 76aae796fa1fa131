/*
 * Answering requests: to a task of this node, back to the requester's node,
 * and answers that come back from other nodes; forwarding towards the link
 * driver task of a destination node. Kernel task only.
 */
#include <string.h>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_trace_api.h"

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

/* Precondition: the packet's RequestingTaskID names a task of this node.
 * An answer for an index no task has goes back to its pool, if any. */
static void returnToLocalTask(L1_Packet *packet) {
  L1_TaskControlRecord *task = L1_taskOfID(packet->RequestingTaskID);
  if (task == NULL) {
    L1_returnPacketToItsPool(packet);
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
 * time limit: an expiry that comes in the same instant then finds nothing. A
 * packet that names no requester has nobody to answer: a pool packet goes
 * back to its pool (nothing else holds it any more). */
void L1_returnToTask(L1_Packet *packet) {
  L1_resetTimer(packet);
  if (packet->RequestingTaskID == 0) {
    L1_returnPacketToItsPool(packet);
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

/* An answer from another node, for the task its destination names. Only a
 * task whose own request is out on another node takes it (a forged or stale
 * answer, or one for a task that waits for nothing from another node, such
 * as the idle task, or whose request still waits for the link driver to take
 * it, is given back to its pool: delivered, it would wake a
 * task that waits for something else or pile up in an input port nobody
 * reads). A task that is still in the ready list (or whose request packet
 * is asynchronous) did not block on it: the answer is delivered to its input
 * port like a local asynchronous answer, and the task is not inserted into
 * the ready list a second time. */
void L1_returnPacketService(L1_Packet *packet) {
  L1_TaskControlRecord *task = L1_taskOfID(packet->DestinationPortID);
  if (task == NULL || task == L1_kernelTask() || task->TaskState == L1_INACTIVE ||
      !L1_RemoteRequests_isOutstanding(task) || L1_List_isInAList(&task->RequestPacket->ListElement)) {
    L1_returnPacketToItsPool(packet);
    return;
  }
  L1_RemoteRequests_settle(task);
  if (L1_List_isInAList(&task->ListElement) || task->RequestPacket->Timeout == L1_ASYNC) {
    inputPortService(task->TaskInputPort, packet);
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

static L1_NoRouteHandler noRouteHandler;

void L1_setNoRouteHandler(L1_NoRouteHandler handler) { noRouteHandler = handler; }

/* Leaves a trace of a packet no route leads to, and tells the platform. */
static void noteNoRoute(const L1_Packet *packet) {
  L1_Trace_insertMarker(L1_MARKER_NO_ROUTE, packet->DestinationPortID);
  if (noRouteHandler != NULL) {
    noRouteHandler(L1_NODE_OF(packet->DestinationPortID));
  }
}

void L1_remoteService(L1_Packet *packet) {
  L1_TaskControlRecord *driver = routeTaskCR(L1_NODE_OF(packet->DestinationPortID));
  if (driver == NULL) {
    noteNoRoute(packet);
  }
  if (driver != NULL && driver->TaskState == L1_STARTED) {
    L1_RemoteRequests_noteSent(packet);
    inputPortService(driver->TaskInputPort, packet);
  } else {
    dropUnroutable(packet);
  }
}
