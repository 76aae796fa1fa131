/*
 * The pending-request queue: kernel work deferred until a kernel packet is
 * free, queued through the packets' second link. Kernel task only.
 */
#include <stddef.h>

#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"

// Ordered by priority through L1_List_insert; it links PendingRequestListElement, so a packet can
// wait here while its ListElement is in another list.
L1_List L1_PendingRequestsQueue;

/* The packet whose PendingRequestListElement is link. */
static L1_Packet *packetOfPendingLink(L1_ListElement *link) {
  // Subtracts the member's offset from the link address to get back to the packet that contains
  // it.
  return (L1_Packet *)((char *)link - offsetof(L1_Packet, PendingRequestListElement));
}

L1_Status L1_PendingRequestsQueue_addRequest(L1_Packet *packet, L1_PendingRequestHandler handler) {
  if (packet == NULL || handler == NULL) {
    return RC_FAIL;
  }
  packet->PendingRequestHandler = handler;
  // The queue order follows the packet's own priority at the time it is queued.
  packet->PendingRequestListElement.Priority = packet->ListElement.Priority;
  L1_List_insert(&L1_PendingRequestsQueue, &packet->PendingRequestListElement);
  return RC_OK;
}

L1_Packet *L1_PendingRequestsQueue_getRequest(void) {
  // Pops the most urgent request; its handler stays in the packet for the caller to run.
  L1_ListElement *link = L1_List_getHeadElement(&L1_PendingRequestsQueue);
  return link == NULL ? NULL : packetOfPendingLink(link);
}

void L1_PendingRequestsQueue_cancelRequest(L1_Packet *packet) {
  // A packet in no list is left as it is, handler included.
  if (L1_List_isInAList(&packet->PendingRequestListElement)) {
    packet->PendingRequestHandler = NULL;
    L1_List_remove(&packet->PendingRequestListElement);
  }
}

L1_Status L1_PendingRequestsQueue_removeRequest(L1_Packet *packet) {
  // The handler is cleared even when the packet is not in this queue and RC_FAIL is returned.
  packet->PendingRequestHandler = NULL;
  if (!L1_List_isMember(&L1_PendingRequestsQueue, &packet->PendingRequestListElement)) {
    return RC_FAIL;
  }
  L1_List_remove(&packet->PendingRequestListElement);
  return RC_OK;
}
