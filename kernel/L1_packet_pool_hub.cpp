/*
 * Packet pool hub: a stack of free packets from a configured array. Allocation
 * answers carry the packet's pointer in Data (L1_POINTER_SIZE bytes);
 * deallocation requests carry it the same way.
 *
 * The free list is shared: L1_returnPacketToItsPool pushes onto it from other
 * threads and interrupt code under the node lock, so the hub takes the same
 * lock for its own changes.
 */
#include "fennic/L1_hub_api.h"

#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

static L1_PacketPool_HubState *stateOf(L1_Hub *hub) {
  return (L1_PacketPool_HubState *)hub->HubState;
}

/* Whether candidate is a packet of this pool's array that is not free and in
 * no other list: only such a packet may be pushed back without corrupting a
 * list (a foreign pointer, or a packet given back twice, would). */
static L1_BOOL isReturnable(const L1_PacketPool_HubState *state, const L1_Packet *candidate) {
  uintptr_t first = (uintptr_t)state->PacketPool;
  uintptr_t address = (uintptr_t)candidate;
  if (address < first || address >= first + (uintptr_t)state->Size * sizeof(L1_Packet) ||
      (address - first) % sizeof(L1_Packet) != 0) {
    return L1_FALSE;
  }
  return L1_List_isInAList(&candidate->ListElement) ? L1_FALSE : L1_TRUE;
}

/* Deallocation: served when it gives back a packet of this pool that is in
 * use, refused (RC_FAIL) otherwise. Allocation: served while a packet is free. */
L1_BOOL PacketPoolSyncCondition(L1_Hub *hub, L1_Packet *packet) {
  L1_PacketPool_HubState *state = stateOf(hub);
  if (L1_Packet_isSendToHub(packet)) {
    if (packet->DataSize >= L1_POINTER_SIZE && isReturnable(state, (const L1_Packet *)L1_Packet_getPointer(packet))) {
      return L1_TRUE;
    }
    packet->Status = RC_FAIL;
    return L1_FALSE;
  }
  L1_enterCriticalSection();
  L1_BOOL available = L1_List_isEmpty(&state->PacketList) ? L1_FALSE : L1_TRUE;
  L1_leaveCriticalSection();
  return available;
}

/* Deallocation pushes the packet on top of the free list (last given back,
 * first handed out); allocation pops the top packet into the answer. */
void PacketPoolUpdate(L1_Hub *hub, L1_Packet *packet) {
  L1_PacketPool_HubState *state = stateOf(hub);
  if (L1_Packet_isSendToHub(packet)) {
    L1_Packet *returned = (L1_Packet *)L1_Packet_getPointer(packet);
    L1_enterCriticalSection();
    L1_putPacketOnPool_IsrSafe(&state->PacketList, returned);
    L1_leaveCriticalSection();
    packet->DataSize = 0;
    return;
  }
  L1_enterCriticalSection();
  L1_Packet *taken = (L1_Packet *)L1_List_getHeadElement(&state->PacketList);
  L1_leaveCriticalSection();
  L1_Packet_putPointer(packet, taken);
  packet->DataSize = L1_POINTER_SIZE;
}

/* Opening fills the free list so that array element 0 is handed out first.
 * A packet that already belongs to the pool is left alone, so opening a pool
 * again at run time neither links a free packet twice nor takes back packets
 * that are in use. Other control codes do nothing. */
void PacketPoolIoctl(L1_Hub *hub, L1_HubControlType control) {
  if (control != L1_IOCTL_HUB_OPEN) {
    return;
  }
  L1_PacketPool_HubState *state = stateOf(hub);
  L1_enterCriticalSection();
  for (uint32_t i = state->Size; i > 0; --i) {
    L1_Packet *packet = &state->PacketPool[i - 1];
    if (packet->OwnerPool != &state->PacketList) {
      packet->OwnerPool = &state->PacketList;
      L1_List_putHeadElement(&state->PacketList, &packet->ListElement);
    }
  }
  L1_leaveCriticalSection();
}
