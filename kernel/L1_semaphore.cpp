/*
 * Semaphore hub: Count signals not yet consumed. A signal never waits; a test
 * consumes one count or waits. Kernel task only, called by the generic hub
 * service.
 */
#include "fennic/L1_hub_api.h"

#include "fennic/L1_packet_api.h"

static L1_Semaphore_HubState *stateOf(L1_Hub *hub) {
  return (L1_Semaphore_HubState *)hub->HubState;
}

/* A signal can always be served; a test while a count is left. */
L1_BOOL SemaphoreSyncCondition(L1_Hub *hub, L1_Packet *packet) {
  if (L1_Packet_isSendToHub(packet)) {
    return L1_TRUE;
  }
  return stateOf(hub)->Count != 0 ? L1_TRUE : L1_FALSE;
}

/* Count is 16-bit and wraps: 65535 signals plus one give 0. */
void SemaphoreUpdate(L1_Hub *hub, L1_Packet *packet) {
  L1_Semaphore_HubState *state = stateOf(hub);
  if (L1_Packet_isSendToHub(packet)) {
    state->Count = (uint16_t)(state->Count + 1u);
  } else {
    state->Count = (uint16_t)(state->Count - 1u);
  }
}
