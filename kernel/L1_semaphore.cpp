/*
 * Semaphore hub: Count signals not yet consumed. A signal never waits; a test
 * consumes one count or waits. Kernel task only, called by the generic hub
 * service.
 */
#include "kernel/L1_hub_api.h"

static L1_Semaphore_HubState *stateOf(L1_Hub *hub) {
  return (L1_Semaphore_HubState *)hub->HubState;
}

static L1_BOOL isSignal(const L1_Packet *packet) {
  return (packet->ServiceID & 0xFFu) == L1_SID_SEND_TO_HUB ? L1_TRUE : L1_FALSE;
}

/* A signal can always be served; a test while a count is left. */
L1_BOOL SemaphoreSyncCondition(L1_Hub *hub, L1_Packet *packet) {
  if (isSignal(packet)) {
    return L1_TRUE;
  }
  return stateOf(hub)->Count != 0 ? L1_TRUE : L1_FALSE;
}

/* Count is 16-bit and wraps: 65535 signals plus one give 0. */
void SemaphoreUpdate(L1_Hub *hub, L1_Packet *packet) {
  L1_Semaphore_HubState *state = stateOf(hub);
  if (isSignal(packet)) {
    state->Count = (uint16_t)(state->Count + 1u);
  } else {
    state->Count = (uint16_t)(state->Count - 1u);
  }
}
