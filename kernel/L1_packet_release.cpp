/*
 * Giving a packet back to the pool it came from. Pool free lists are shared
 * with the link driver and interrupt code, so they are filled back under the
 * node lock.
 */
#include "kernel/L1_list_api.h"
#include "kernel/L1_packet_api.h"
#include "kernel/L1_platform_api.h"

void L1_returnPacketToItsPool_IsrSafe(L1_Packet *packet) {
  if (packet == NULL || packet->OwnerPool == NULL) {
    return;
  }
  L1_List_putHeadElement(packet->OwnerPool, &packet->ListElement);
}

void L1_returnPacketToItsPool(L1_Packet *packet) {
  if (packet == NULL || packet->OwnerPool == NULL) {
    return;
  }
  L1_enterCriticalSection();
  L1_returnPacketToItsPool_IsrSafe(packet);
  L1_leaveCriticalSection();
}
