/*
 * The tasks of the line system. Alpha's Producer signals Omega's Request
 * semaphore and waits for Omega's Consumer to signal its Answer, a number of
 * rounds; every packet between them crosses Relay. Before that it addresses a
 * node the system does not have, which is refused. Each node then dumps its
 * trace to Omega's host server; Relay's Watcher does so once Alpha says it is
 * finished.
 */
#include "Alpha_ids.h"
#include "Omega_ids.h"
#include "Relay_ids.h"
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"

/* Request and answer rounds: enough that the trace rings hold many of them. */
static const int ROUNDS = 200;

/* A hub on a node the system does not have: no routing table names it. */
static const L1_HubID HUB_ON_UNKNOWN_NODE = 7u << 8;
/* Requests to it: each is refused and traced, the first alone reported. */
static const int NO_ROUTE_PROBES = 2;

static L1_Packet *ownRequest(void) { return L1_CurrentTaskCR->RequestPacket; }

/* Whether every request to the unknown node was refused at once. */
static bool unknownNodeRefused(void) {
  bool refused = true;
  for (int probe = 0; probe < NO_ROUTE_PROBES; ++probe) {
    refused = refused && L1_buildAndInsertPacket(HUB_ON_UNKNOWN_NODE, ownRequest(), L1_SEMAPHORE_SIGNAL,
                                                 L1_INFINITE_TIMEOUT) == RC_FAIL;
  }
  return refused;
}

void Producer(L1_TaskArguments arguments) {
  (void)arguments;
  if (unknownNodeRefused()) {
    Shs_putString_W(ALPHA_STDIO_SERVER_PORT, "Alpha: requests to node 7 refused\n");
  }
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
