/*
 * Port hub: a rendezvous without state. A send and a receive always wait for
 * each other; the generic service pairs them and moves the sender's data.
 */
#include "fennic/L1_hub_api.h"

/* Never served alone: whichever side comes first waits for the other. */
L1_BOOL LocalPortSyncCondition(L1_Hub *hub, L1_Packet *packet) {
  (void)hub;
  (void)packet;
  return L1_FALSE;
}
