/*
 * The tasks of the inversion example. Holder's Low locks Waiter's Shared and
 * wakes Holder's Medium, which tells Waiter's High to go and then computes in
 * slices. High's lock waits for Low, and Waiter's kernel raises Low to High's
 * priority over the link; Low, now more urgent than Medium, runs, unlocks, and
 * High gets Shared while Medium still computes. High tells Medium so, Medium
 * stops, and only then does Low, back at its own priority, run again.
 *
 * User markers record what the tasks see: Low its current priority at each
 * step, Medium the start and the end of its work.
 */
#include <stdint.h>

#include "Holder_ids.h"
#include "Waiter_ids.h"
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"

/* Marker IDs; value: Low's current priority, Medium's slices so far. */
static const uint16_t PRIORITY_MARKER = 1;
static const uint16_t WORK_STARTED_MARKER = 2;
static const uint16_t WORK_DONE_MARKER = 3;

/* Medium's work: a few milliseconds per slice, and a bound so that Medium
 * ends, many seconds later, even if Low were never raised above it. */
static const uint32_t SPINS_PER_SLICE = 1000000;
static const uint32_t MAX_SLICES = 5000;

/* The host server's input port: the same identifier on both nodes. */
static const L1_HubID SERVER = WAITER_STDIO_SERVER_PORT;

static L1_Packet *ownRequest(void) { return L1_CurrentTaskCR->RequestPacket; }

static L1_Status request(L1_PortID hub, uint16_t service, L1_Timeout timeout) {
  return L1_buildAndInsertPacket(hub, ownRequest(), service, timeout);
}

static void markOwnPriority(void) { L1_Trace_insertMarker(PRIORITY_MARKER, L1_CurrentTaskCR->ListElement.Priority); }

/* Computes without asking the kernel for anything: only a more urgent task
 * takes the processor from it. */
static void computeOneSlice(void) {
  volatile uint32_t sum = 0;
  for (uint32_t spin = 0; spin < SPINS_PER_SLICE; ++spin) {
    sum = sum + spin;
  }
}

void High(L1_TaskArguments arguments) {
  (void)arguments;
  request(WAITER_HOLDER_HUB_GO, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  const L1_Status locked = request(WAITER_HUB_SHARED, L1_RESOURCE_LOCK, L1_INFINITE_TIMEOUT);
  request(WAITER_HUB_SHARED, L1_RESOURCE_UNLOCK, L1_INFINITE_TIMEOUT);
  request(WAITER_HOLDER_HUB_SERVED, L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  Shs_putString_W(SERVER, locked == RC_OK ? "Waiter: High got Shared\n" : "Waiter: High's lock failed\n");
  DumpTraceBuffer_W(SERVER);
}

void Low(L1_TaskArguments arguments) {
  (void)arguments;
  request(HOLDER_WAITER_HUB_SHARED, L1_RESOURCE_LOCK, L1_INFINITE_TIMEOUT);
  markOwnPriority();
  /* Medium is more urgent: it runs from here on, until Low is raised. */
  request(HOLDER_HUB_BUSY, L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  markOwnPriority();
  request(HOLDER_WAITER_HUB_SHARED, L1_RESOURCE_UNLOCK, L1_INFINITE_TIMEOUT);
  markOwnPriority();
  DumpTraceBuffer_W(SERVER);
  Shs_putString_W(SERVER, "Holder: trace written\n");
}

void Medium(L1_TaskArguments arguments) {
  (void)arguments;
  request(HOLDER_HUB_BUSY, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  L1_Trace_insertMarker(WORK_STARTED_MARKER, 0);
  /* High tests Go on this node: the signal is answered here at once, so
   * Medium stays ready, ahead of Low, from here to its end. */
  request(HOLDER_HUB_GO, L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
  uint32_t slices = 0;
  while (slices < MAX_SLICES && request(HOLDER_HUB_SERVED, L1_SEMAPHORE_TEST, L1_NO_WAIT) != RC_OK) {
    computeOneSlice();
    ++slices;
  }
  L1_Trace_insertMarker(WORK_DONE_MARKER, slices);
  Shs_putString_W(SERVER, slices < MAX_SLICES ? "Holder: Medium stopped, High was served\n"
                                              : "Holder: Medium worked to its end\n");
}
