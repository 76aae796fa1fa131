/*
 * The kernel task's loop: one packet per pass from the kernel input port,
 * forwarded towards another node or dispatched to its service; deferred work
 * and the hand-over to a task when the input port is empty.
 */
#include "fennic/L1_hub_api.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

typedef void (*L1_ServiceFunction)(L1_Packet *packet);

/* Forwarding nodes count themselves in the upper half of the sequence number. */
#define L1_SEQUENCE_HOP 0x10000u

static void returnFromRemoteNode(L1_Packet *packet) {
  L1_Trace_write(SYNC_PACKET_SENDING_NOTIFICATION, packet->RequestingTaskID, packet->SequenceNumber);
  L1_returnPacketService(packet);
}

/* Indexed by the low byte of ServiceID. */
static const L1_ServiceFunction serviceTable[L1_NUMBER_OF_SERVICES] = {
    L1_startTaskService,             /* L1_SID_START_TASK */
    L1_suspendTaskService,           /* L1_SID_SUSPEND_TASK */
    L1_resumeTaskService,            /* L1_SID_RESUME_TASK */
    L1_stopTaskService,              /* L1_SID_STOP_TASK */
    L1_anyPacketService,             /* L1_SID_ANY_PACKET */
    L1_timerPacketService,           /* L1_SID_WAIT_TASK */
    L1_timerPacketService,           /* L1_SID_AWAKE_TASK */
    returnFromRemoteNode,            /* L1_SID_RETURN */
    L1_genericHubService,            /* L1_SID_SEND_TO_HUB */
    L1_genericHubService,            /* L1_SID_RECEIVE_FROM_HUB */
    L1_genericHubControl,            /* L1_SID_IOCTL_HUB */
    L1_changePriorityService,        /* L1_CHANGE_PRIORITY */
    L1_changePacketPriorityService,  /* L1_SID_CHANGE_PACKET_PRIORITY */
};

static L1_Packet *takeFromInputPort(void) {
  L1_enterCriticalSection();
  L1_Packet *packet = (L1_Packet *)L1_List_getHeadElement(&L1_TaskInputPorts[0].WaitingList);
  L1_leaveCriticalSection();
  return packet;
}

static L1_BOOL kernelPoolHasFreePacket(void) {
  uint32_t index = L1_INDEX_OF(L1_KernelPacketPoolID);
  if (index >= L1_NodeNumberOfHubs) {
    return L1_FALSE;
  }
  const L1_PacketPool_HubState *pool = (const L1_PacketPool_HubState *)L1_LocalHubs[index].HubState;
  return pool != NULL && !L1_List_isEmpty(&pool->PacketList) ? L1_TRUE : L1_FALSE;
}

/* Retries deferred work while a kernel packet is free; a handler that still
 * finds none queues itself again, which ends the walk. */
static void runPendingRequests(void) {
  while (kernelPoolHasFreePacket() && !L1_List_isEmpty(&L1_PendingRequestsQueue)) {
    L1_Packet *packet = L1_PendingRequestsQueue_getRequest();
    L1_PendingRequestHandler handler = packet->PendingRequestHandler;
    packet->PendingRequestHandler = NULL;
    if (handler != NULL) {
      handler(packet);
    }
  }
}

/* An unlock gives the task's key back as soon as the kernel sees it,
 * whatever the unlock's outcome. */
static void dropUnlockedKey(L1_Packet *packet) {
  L1_TaskControlRecord *requester = L1_taskOfID(packet->RequestingTaskID);
  if (requester != NULL) {
    L1_KeyedList_removeKey(&requester->CriticalSectionWaitingList, packet->DestinationPortID);
  }
}

/* A lock needs a free key to record the resource once it is granted; with
 * the key store used up the lock is refused before the hub sees it. */
static L1_BOOL refuseLockWithoutFreeKey(L1_Packet *packet) {
  if (!L1_List_isEmpty(&L1_FreeKeyList)) {
    return L1_FALSE;
  }
  packet->Status = RC_FAIL;
  L1_returnToTask(packet);
  return L1_TRUE;
}

static void forward(L1_Packet *packet, L1_BOOL requesterIsLocal) {
  if (requesterIsLocal) {
    L1_Trace_write(SYNC_PACKET_SENDING, packet->RequestingTaskID, packet->SequenceNumber);
  } else {
    packet->SequenceNumber += L1_SEQUENCE_HOP;
    L1_Trace_write(packet->ServiceID == L1_SID_RETURN ? SYNC_PACKET_ROUTING_NOTIFICATION : SYNC_PACKET_ROUTING,
                   packet->RequestingTaskID, packet->SequenceNumber);
  }
  L1_remoteService(packet);
}

/* A service this kernel does not know is refused like any request it cannot
 * serve: the requester learns it at once, on this node or another, and a
 * pool packet goes back to its pool on the way (the kernel reports through
 * Status and the trace, never with messages). */
static void refuseUnknownService(L1_Packet *packet) {
  packet->Status = RC_FAIL;
  L1_returnToTask(packet);
}

static void serve(L1_Packet *packet, L1_BOOL requesterIsLocal) {
  if (!requesterIsLocal) {
    L1_Trace_write(SYNC_PACKET_RECEIVING, packet->RequestingTaskID, packet->SequenceNumber);
  }
  L1_Trace_write(L1_KERNEL_SERVICING_REQUEST, packet->ServiceID, packet->DestinationPortID);
  uint8_t service = L1_Packet_service(packet);
  if (service < L1_NUMBER_OF_SERVICES) {
    serviceTable[service](packet);
  } else {
    refuseUnknownService(packet);
  }
  L1_Trace_write(L1_KERNEL_SERVICING_COMPLETED, packet->ServiceID, packet->DestinationPortID);
}

void L1_KernelLoopPass(void) {
  L1_Packet *packet = takeFromInputPort();
  if (packet == NULL) {
    runPendingRequests();
    L1_Reschedule(L1_kernelTask());
    return;
  }
  L1_BOOL requesterIsLocal = L1_isLocalID(packet->RequestingTaskID);
  if (requesterIsLocal && packet->ServiceID == L1_RESOURCE_UNLOCK) {
    dropUnlockedKey(packet);
  }
  if (requesterIsLocal && packet->ServiceID == L1_RESOURCE_LOCK && refuseLockWithoutFreeKey(packet)) {
    return;
  }
  if (!L1_isLocalID(packet->DestinationPortID)) {
    forward(packet, requesterIsLocal);
    return;
  }
  serve(packet, requesterIsLocal);
}

void L1_KernelLoop(void) {
  for (;;) {
    L1_KernelLoopPass();
  }
}
