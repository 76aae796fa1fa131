/*
 * The task side of a request: a task fills its packet, queues it on the
 * kernel input port and hands the processor to the kernel task, which
 * answers it. Pool and any-packet requests are thin wrappers around it.
 * Everything here runs in the requesting task's thread.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

void L1_insertPacketInKernel(L1_Packet *packet, L1_TaskControlRecord *requester) {
  L1_enterCriticalSection();
  packet->SequenceNumber = L1_takeSequenceNumber_IsrSafe();
  L1_List_insertPacket(&L1_TaskInputPorts[0].WaitingList, packet);
  L1_ScheduleRequest = L1_TRUE;
  if (requester != NULL && packet->Timeout != L1_ASYNC) {
    L1_List_removeTask(requester);
  }
  L1_leaveCriticalSection();
}

/* A packet whose requester is not a configured task of this node is refused
 * with RC_FAIL before anything is queued. */
L1_Status L1_buildAndInsertPacket(L1_PortID PortID, L1_Packet *packet, uint16_t ServiceID, L1_Timeout Timeout) {
  L1_TaskControlRecord *requester = L1_taskOfID(packet->RequestingTaskID);
  if (requester == NULL) {
    return RC_FAIL;
  }
  L1_Trace_write(L1_SERVICE_REQUEST, ServiceID, PortID);
  packet->ServiceID = ServiceID;
  packet->DestinationPortID = PortID;
  packet->ListElement.Priority = requester->ListElement.Priority;
  packet->Timeout = Timeout;
  L1_insertPacketInKernel(packet, requester);
  L1_Reschedule(requester);
  L1_Trace_write(L1_SERVICE_COMPLETED, ServiceID, PortID);
  return packet->Status;
}

L1_Status L1_buildAllocateRequest(L1_HubID HubID, L1_ServiceType PoolType, void **Memory, L1_Timeout Timeout) {
  L1_Packet *request = L1_CurrentTaskCR->RequestPacket;
  L1_Status status = L1_buildAndInsertPacket(HubID, request, L1_SERVICE_ID(PoolType, L1_SID_RECEIVE_FROM_HUB), Timeout);
  *Memory = status == RC_OK ? L1_Packet_getPointer(request) : NULL;
  return status;
}

L1_Status L1_buildDeallocateRequest_W(L1_HubID HubID, L1_ServiceType PoolType, void *Memory) {
  L1_Packet *request = L1_CurrentTaskCR->RequestPacket;
  L1_Packet_putPointer(request, Memory);
  request->DataSize = L1_POINTER_SIZE;
  return L1_buildAndInsertPacket(HubID, request, L1_SERVICE_ID(PoolType, L1_SID_SEND_TO_HUB), L1_INFINITE_TIMEOUT);
}

L1_Status L1_AllocatePacket(L1_HubID HubID, L1_Packet **packet, L1_Timeout Timeout) {
  void *memory = NULL;
  L1_Status status = L1_buildAllocateRequest(HubID, L1_PACKETPOOL, &memory, Timeout);
  L1_Packet *allocated = (L1_Packet *)memory;
  if (status == RC_OK && allocated != NULL) {
    allocated->RequestingTaskID = L1_CurrentTaskCR->TaskID;
    allocated->ListElement.Priority = L1_CurrentTaskCR->RequestPacket->ListElement.Priority;
  }
  *packet = allocated;
  return status;
}

L1_Status L1_DeallocatePacket_W(L1_HubID HubID, L1_Packet *packet) {
  packet->RequestingTaskID = 0;
  packet->DestinationPortID = 0;
  packet->DataSize = 0;
  return L1_buildDeallocateRequest_W(HubID, L1_PACKETPOOL, packet);
}

L1_Status L1_WaitForPacket(L1_Packet **packet, L1_Timeout Timeout) {
  L1_Packet *request = L1_CurrentTaskCR->RequestPacket;
  L1_Status status = L1_buildAndInsertPacket(L1_CurrentTaskCR->TaskID, request, L1_SID_ANY_PACKET, Timeout);
  if (status == RC_OK) {
    *packet = (L1_Packet *)L1_Packet_getPointer(request);
  }
  return status;
}
