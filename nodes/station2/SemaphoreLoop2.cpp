/*
 * The example application: a thousand times over, wait for node 0's
 * semaphore and signal this node's Sema2, so the two nodes advance in step;
 * then dump the trace and wait for a key on the host console.
 */
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"
#include "Station2_ids.h"

/* Rounds of the loop with node 0 before the trace is dumped. */
#define LOOP_ROUNDS 1000

void SemaphoreLoop2(L1_TaskArguments arguments) {
  (void)arguments;
  L1_Packet *request = L1_CurrentTaskCR->RequestPacket;
  for (;;) {
    Shs_putString_W(STATION2_STDIO_SERVER_PORT, "Starting Loop on Station2\n");
    for (int round = 0; round < LOOP_ROUNDS; ++round) {
      L1_buildAndInsertPacket(STATION2_STATION1_HUB_SEMA1, request, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
      L1_buildAndInsertPacket(STATION2_HUB_SEMA2, request, L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
    }
    Shs_putString_W(STATION2_STDIO_SERVER_PORT, "Acquired Data, writing out tracebuffer on Station2\n");
    DumpTraceBuffer_W(STATION2_STDIO_SERVER_PORT);
    Shs_putString_W(STATION2_STDIO_SERVER_PORT, "Done, press enter to continue\n");
    char key;
    Shs_getChar_W(STATION2_STDIO_SERVER_PORT, &key);
  }
}
