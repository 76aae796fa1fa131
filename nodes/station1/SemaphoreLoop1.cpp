/*
 * Node 0's side of the example loop: a thousand times over, signal this
 * node's semaphore (which Station2 waits for) and wait for Station2's Sema2;
 * then dump this node's trace to Station2's trace host server.
 */
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"
#include "Station1_ids.h"

/* Rounds of the loop, the same number Station2 runs. */
#define LOOP_ROUNDS 1000

void SemaphoreLoop1(L1_TaskArguments arguments) {
  (void)arguments;
  L1_Packet *request = L1_CurrentTaskCR->RequestPacket;
  Shs_putString_W(STATION1_STDIO_SERVER_PORT, "Starting Loop on Station1\n");
  for (int round = 0; round < LOOP_ROUNDS; ++round) {
    L1_buildAndInsertPacket(STATION1_HUB_SEMA1, request, L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(STATION1_STATION2_HUB_SEMA2, request, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(STATION1_STDIO_SERVER_PORT, "Acquired Data, writing out tracebuffer on Station1\n");
  DumpTraceBuffer_W(STATION1_STDIO_SERVER_PORT);
  Shs_putString_W(STATION1_STDIO_SERVER_PORT, "Done on Station1\n");
}
