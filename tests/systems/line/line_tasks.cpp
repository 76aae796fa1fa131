/*
 * The tasks of the line system. Alpha's Producer signals Omega's Request
 * semaphore and waits for Omega's Consumer to signal its Answer, a number of
 * rounds; every packet between them crosses Relay. Each node then dumps its
 * trace to Omega's host server; Relay's Watcher does so once Alpha says it is
 * finished.
 */
#include "Alpha_ids.h"
#include "Omega_ids.h"
#include "Relay_ids.h"
#include "hostservices/StdioHostClient.h"
#include "hostservices/TraceHostClient.h"
#include "kernel/L1_api.h"

/* Request and answer rounds: enough that the trace rings hold many of them. */
static const int ROUNDS = 200;

static L1_Packet *ownRequest(void) { return L1_CurrentTaskCR->RequestPacket; }

void Producer(L1_TaskArguments arguments) {
  (void)arguments;
  for (int round = 0; round < ROUNDS; ++round) {
    L1_buildAndInsertPacket(ALPHA_OMEGA_HUB_REQUEST, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(ALPHA_HUB_ANSWER, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  }
  /* Relay dumps at once, while its ring still holds the loop's forwarding
   * rather than that of Alpha's console and dump. */
  L1_buildAndInsertPacket(ALPHA_RELAY_HUB_FINISHED, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  Shs_putString_W(ALPHA_STDIO_SERVER_PORT, "Alpha: all answers came back\n");
  DumpTraceBuffer_W(ALPHA_STDIO_SERVER_PORT);
}

void Watcher(L1_TaskArguments arguments) {
  (void)arguments;
  L1_buildAndInsertPacket(RELAY_HUB_FINISHED, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  DumpTraceBuffer_W(RELAY_STDIO_SERVER_PORT);
  Shs_putString_W(RELAY_STDIO_SERVER_PORT, "Relay: trace written\n");
}

void Consumer(L1_TaskArguments arguments) {
  (void)arguments;
  for (int round = 0; round < ROUNDS; ++round) {
    L1_buildAndInsertPacket(OMEGA_HUB_REQUEST, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(OMEGA_ALPHA_HUB_ANSWER, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(OMEGA_STDIO_SERVER_PORT, "Omega: all requests served\n");
  DumpTraceBuffer_W(OMEGA_STDIO_SERVER_PORT);
}
