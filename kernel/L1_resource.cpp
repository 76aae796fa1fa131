/*
 * Resource hub: a lock with an owner. A free resource is locked at once; a
 * lock on a held one waits (and raises the owner, see the priority
 * inheritance); an unlock by the holder frees it or hands it straight to the
 * most urgent waiting lock. Kernel task only, called by the generic hub
 * service.
 */
#include "fennic/L1_hub_api.h"

#include "fennic/L1_packet_api.h"

static L1_Resource_HubState *stateOf(L1_Hub *hub) {
  return (L1_Resource_HubState *)hub->HubState;
}

static L1_BOOL isHeldBy(const L1_Resource_HubState *state, L1_TaskID task) {
  return state->Locked == L1_TRUE && state->OwningTaskID == task ? L1_TRUE : L1_FALSE;
}

/* Unlock: served when the requester holds the resource, refused (RC_FAIL)
 * otherwise. Lock: served when free, refused when the requester already holds
 * it (a task cannot lock twice), made to wait when another task holds it. */
L1_BOOL ResourceSyncCondition(L1_Hub *hub, L1_Packet *packet) {
  L1_Resource_HubState *state = stateOf(hub);
  if (L1_Packet_isSendToHub(packet)) {
    if (isHeldBy(state, packet->RequestingTaskID)) {
      packet->Status = RC_OK;
      return L1_TRUE;
    }
    packet->Status = RC_FAIL;
    return L1_FALSE;
  }
  if (state->Locked != L1_TRUE) {
    return L1_TRUE;
  }
  if (state->OwningTaskID == packet->RequestingTaskID) {
    packet->Status = RC_FAIL;
  }
  return L1_FALSE;
}

/* Unlock frees the resource; lock takes it for the requester, not yet raised. */
void ResourceUpdate(L1_Hub *hub, L1_Packet *packet) {
  L1_Resource_HubState *state = stateOf(hub);
  if (L1_Packet_isSendToHub(packet)) {
    state->Locked = L1_FALSE;
    return;
  }
  state->Locked = L1_TRUE;
  state->OwningTaskID = packet->RequestingTaskID;
  state->OwnerBoostedToPriority = L1_NOT_BOOSTED;
}
