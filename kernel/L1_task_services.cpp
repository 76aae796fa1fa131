/*
 * Task services: start, suspend, resume and stop a task of this node, and
 * wait for a packet on one's own input port. Kernel task only, from the
 * dispatch of the kernel loop.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

/* The task a service addresses; NULL for an index that names no configured
 * task, and for the kernel task, which no task service may change. */
static L1_TaskControlRecord *targetOf(const L1_Packet *packet) {
  L1_TaskControlRecord *task = L1_taskOfID(packet->DestinationPortID);
  return task == L1_kernelTask() ? NULL : task;
}

/* Whether the task is one the node cannot do without: the idle task keeps
 * the ready list from running dry (so a node with nothing to do sleeps in it
 * instead of spinning in the kernel loop), and the link driver tasks carry
 * every packet to and from other nodes. The kernel task is never a target. */
static L1_BOOL isProtectedTask(const L1_TaskControlRecord *task) {
  if (L1_INDEX_OF(task->TaskID) == L1_IDLE_TASK_INDEX) {
    return L1_TRUE;
  }
  for (uint32_t node = 0; node < L1_RoutingTableSize; node++) {
    if (L1_RoutingTable[node] == task) {
      return L1_TRUE;
    }
  }
  return L1_FALSE;
}

/* A task acting on itself issues the request on its own request packet;
 * anything else (another task, or a packet from another node) is a request
 * from outside, which may not stop or suspend a protected task. */
static L1_BOOL mayStopOrSuspend(const L1_TaskControlRecord *task, const L1_Packet *packet) {
  return packet == task->RequestPacket || !isProtectedTask(task) ? L1_TRUE : L1_FALSE;
}

static void answer(L1_Packet *packet, L1_Status status) {
  packet->Status = status;
  L1_returnToTask(packet);
}

void L1_startTaskService(L1_Packet *packet) {
  L1_TaskControlRecord *task = targetOf(packet);
  if (task == NULL || task->TaskState != L1_INACTIVE) {
    answer(packet, RC_FAIL);
    return;
  }
  L1_initializeContextOfTask(task);
  task->TaskState = L1_STARTED;
  L1_makeTaskReady(task);
  answer(packet, RC_OK);
}

void L1_suspendTaskService(L1_Packet *packet) {
  L1_TaskControlRecord *task = targetOf(packet);
  if (task == NULL || task->isSuspended || !mayStopOrSuspend(task, packet)) {
    answer(packet, RC_FAIL);
    return;
  }
  task->isSuspended = L1_TRUE;
  answer(packet, RC_OK);
}

void L1_resumeTaskService(L1_Packet *packet) {
  L1_TaskControlRecord *task = targetOf(packet);
  if (task == NULL || task->isSuspended != L1_TRUE) {
    answer(packet, RC_FAIL);
    return;
  }
  task->isSuspended = L1_FALSE;
  answer(packet, RC_OK);
}

/* Takes the task out of the ready list and its request packet out of
 * whatever list it waits in. A request still in the kernel input port (shared
 * with other threads, so unlinked under the node lock) has no time limit or
 * pending entry yet; one that waited in a hub or a port, or sleeps, gets both
 * cancelled so that no expiry or retry acts on it later. */
static void removeWaitingPackets(L1_TaskControlRecord *task) {
  L1_Packet *request = task->RequestPacket;
  if (L1_List_isInAList(&task->ListElement)) {
    L1_List_removeTask(task);
  }
  L1_enterCriticalSection();
  L1_BOOL inKernelInputPort = L1_List_isMember(&L1_TaskInputPorts[0].WaitingList, &request->ListElement);
  if (inKernelInputPort) {
    L1_List_removePacket(request);
  }
  L1_leaveCriticalSection();
  if (inKernelInputPort) {
    return;
  }
  L1_List_removePacket(request);
  L1_PendingRequestsQueue_cancelRequest(request);
  L1_resetTimer(request);
}

/* A task stopping itself (every task whose entry function returns) gets no
 * answer; a refused stop of a protected task is answered RC_FAIL. */
void L1_stopTaskService(L1_Packet *packet) {
  L1_TaskControlRecord *task = targetOf(packet);
  L1_Status status = RC_FAIL;
  if (task != NULL && task->TaskState != L1_INACTIVE && mayStopOrSuspend(task, packet)) {
    removeWaitingPackets(task);
    L1_RemoteRequests_settle(task);
    task->isSuspended = L1_FALSE;
    task->ListElement.Priority = task->IntrinsicPriority;
    task->TaskState = L1_INACTIVE;
    L1_deinitializeContextOfTask(task);
    status = RC_OK;
  }
  packet->Status = status;
  if (packet->RequestingTaskID != packet->DestinationPortID) {
    L1_returnToTask(packet);
  }
}

/* A wait hands over a native pointer, so only a task of this node may wait;
 * a wait from another node would sit in the port and hold its packet. */
void L1_anyPacketService(L1_Packet *packet) {
  L1_TaskControlRecord *task = targetOf(packet);
  if (task == NULL || !L1_isLocalID(packet->RequestingTaskID)) {
    answer(packet, RC_FAIL);
    return;
  }
  inputPortService(task->TaskInputPort, packet);
}
