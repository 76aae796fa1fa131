/*
 * Giving a packet back to the pool it came from. Pool free lists are shared
 * with the link driver and interrupt code, so they are filled back under the
 * node lock. Whoever waits for a free packet outside the kernel is told.
 */
#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

static L1_PoolRefillHandler refillHandler;

void L1_setPoolRefillHandler(L1_PoolRefillHandler handler) {
  refillHandler = handler;
}

void L1_putPacketOnPool_IsrSafe(L1_List *pool, L1_Packet *packet) {
  L1_List_putHeadElement(pool, &packet->ListElement);
  if (refillHandler != NULL) {
    refillHandler(pool);
  }
}

void L1_returnPacketToItsPool_IsrSafe(L1_Packet *packet) {
  if (packet == NULL || packet->OwnerPool == NULL) {
    return;
  }
  L1_putPacketOnPool_IsrSafe(packet->OwnerPool, packet);
}

void L1_returnPacketToItsPool(L1_Packet *packet) {
  if (packet == NULL || packet->OwnerPool == NULL) {
    return;
  }
  L1_enterCriticalSection();
  L1_returnPacketToItsPool_IsrSafe(packet);
  L1_leaveCriticalSection();
}
