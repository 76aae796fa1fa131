/*
 * The tasks of the standstill system: Front's Writer dumps Front's trace
 * and says so on the host's console; then it and every Waiter wait on a
 * semaphore that nobody signals, their argument.
 */
#include <stdint.h>

#include "Front_ids.h"
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"

static void waitForEver(L1_TaskArguments never) {
  const L1_HubID semaphore = static_cast<L1_HubID>(reinterpret_cast<uintptr_t>(never));
  L1_buildAndInsertPacket(semaphore, L1_CurrentTaskCR->RequestPacket, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
}

void Writer(L1_TaskArguments arguments) {
  DumpTraceBuffer_W(FRONT_STDIO_SERVER_PORT);
  Shs_putString_W(FRONT_STDIO_SERVER_PORT, "Front: trace written\n");
  waitForEver(arguments);
}

void Waiter(L1_TaskArguments arguments) { waitForEver(arguments); }
