/*
 * The tasks of the pipeline. Producer's Source signals Consumer's Request
 * semaphore and waits for Consumer's Sink to signal its Answer, a number of
 * rounds; every packet between them crosses the three relays. Then Source
 * tells each relay's Watcher that it is done, and every node dumps its trace
 * to Consumer's host server.
 */
#include <stdint.h>

#include <initializer_list>

#include "Consumer_ids.h"
#include "Producer_ids.h"
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"

/* Request and answer rounds: enough that the trace rings hold many of them. */
static const int ROUNDS = 200;
/* The host server's input port: the same identifier on every node. */
static const L1_HubID SERVER = PRODUCER_STDIO_SERVER_PORT;

static L1_Packet *ownRequest(void) { return L1_CurrentTaskCR->RequestPacket; }

void Source(L1_TaskArguments arguments) {
  (void)arguments;
  for (int round = 0; round < ROUNDS; ++round) {
    L1_buildAndInsertPacket(PRODUCER_CONSUMER_HUB_REQUEST, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(PRODUCER_HUB_ANSWER, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  }
  /* The relays dump at once, while their rings still hold the loop's
   * forwarding rather than that of the consoles and dumps. */
  for (const L1_HubID finished : {PRODUCER_RELAY1_HUB_FINISHED, PRODUCER_RELAY2_HUB_FINISHED,
                                  PRODUCER_RELAY3_HUB_FINISHED}) {
    L1_buildAndInsertPacket(finished, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(SERVER, "Producer: all answers came back\n");
  DumpTraceBuffer_W(SERVER);
}

/* Every relay's task; its argument is the relay's Finished semaphore. */
void Watcher(L1_TaskArguments arguments) {
  const L1_HubID finished = static_cast<L1_HubID>(reinterpret_cast<uintptr_t>(arguments));
  L1_buildAndInsertPacket(finished, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  DumpTraceBuffer_W(SERVER);
  Shs_putString_W(SERVER, "Relay: trace written\n");
}

void Sink(L1_TaskArguments arguments) {
  (void)arguments;
  for (int round = 0; round < ROUNDS; ++round) {
    L1_buildAndInsertPacket(CONSUMER_HUB_REQUEST, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
    L1_buildAndInsertPacket(CONSUMER_PRODUCER_HUB_ANSWER, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  }
  Shs_putString_W(SERVER, "Consumer: all requests served\n");
  DumpTraceBuffer_W(SERVER);
}
