/*
 * Task input ports: packets delivered to a task wait there until the task
 * collects them with an any-packet request, or the request waits for them.
 * Kernel task only.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"

static L1_BOOL isWaitRequest(const L1_Packet *packet) {
  return packet->ServiceID == L1_SID_ANY_PACKET ? L1_TRUE : L1_FALSE;
}

/* Answers the wait request with a pointer to the delivered packet. */
static void L1_inputPortSynchronizePackets(L1_Packet *waitRequest, L1_Packet *delivered) {
  L1_Packet_putPointer(waitRequest, delivered);
  waitRequest->DataSize = L1_POINTER_SIZE;
  waitRequest->Status = RC_OK;
  L1_returnToTask(waitRequest);
}

/* The wait request waits in the port for its time limit; Timeout 0 fails at once. */
static void waitInPort(L1_Port *port, L1_Packet *waitRequest) {
  if (L1_setTimer(waitRequest) != RC_OK) {
    waitRequest->Status = RC_FAIL;
    L1_returnToTask(waitRequest);
    return;
  }
  L1_List_insertPacket(&port->WaitingList, waitRequest);
}

/* Two wait requests never answer each other: the later one queues. */
void inputPortService(L1_Port *port, L1_Packet *packet) {
  L1_Packet *head = (L1_Packet *)L1_List_HeadElement(&port->WaitingList);
  if (head == NULL) {
    if (isWaitRequest(packet)) {
      waitInPort(port, packet);
    } else {
      L1_List_insertPacket(&port->WaitingList, packet);
    }
  } else if (isWaitRequest(packet) && !isWaitRequest(head)) {
    L1_List_removePacket(head);
    L1_inputPortSynchronizePackets(packet, head);
  } else if (isWaitRequest(head) && !isWaitRequest(packet)) {
    L1_List_removePacket(head);
    L1_resetTimer(head);
    L1_inputPortSynchronizePackets(head, packet);
  } else if (isWaitRequest(packet)) {
    waitInPort(port, packet);
  } else {
    L1_List_insertPacket(&port->WaitingList, packet);
  }
}
