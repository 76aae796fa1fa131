/*
 * The tasks of the scale benchmark's systems (make_descriptions.py writes
 * their descriptions). Every node's Client signals the Request semaphore of
 * a node some hops ahead and waits on its own Answer semaphore, which that
 * node's Server signals back. Node0's Coordinator starts all clients at
 * once and times them:
 *
 *  1. every Client makes one request (its whole path is then linked and both
 *     ends run) and checks in; once all have, the Coordinator prints READY;
 *  2. after a pause in which the launcher reads the nodes' processor times,
 *     the Coordinator signals every node's Go and starts its clock; every
 *     Client makes its timed requests and checks in again;
 *  3. once all have, the Coordinator prints how long that took.
 *
 * Every node lists its hubs like Node0 (the script writes them so): a hub
 * of node n is Node0's identifier under n's number.
 */
#include <stdint.h>

#include <chrono>

#include "Node0_ids.h"
#include "fennic/StdioHostClient.h"
#include "fennic/L1_api.h"

/* The timed requests of each Client: the build sets them per system, so
 * that the two-node floor runs about as long as the ring. */
static const int32_t REQUESTS = FENNIC_SCALE_REQUESTS;
/* The host server's input port: the same identifier on every node. */
static const L1_HubID SERVER_PORT = NODE0_STDIO_SERVER_PORT;
/* Bits of an identifier below its node number. */
static const uint32_t NODE_SHIFT = 8;
static const char DECIMAL = 'd';
/* Between READY and the start: time for the launcher to read the processor
 * times of 64 processes from /proc, with room for a loaded machine. */
static const L1_Timeout PAUSE_MS = 300;

static L1_Packet *ownRequest(void) { return L1_CurrentTaskCR->RequestPacket; }

/* Node0's hub node0Hub on the running task's node. */
static L1_HubID ownHub(L1_HubID node0Hub) {
  return (L1_NODE_OF(L1_CurrentTaskCR->TaskID) << NODE_SHIFT) | node0Hub;
}

static L1_Status signal(L1_HubID semaphore) {
  return L1_buildAndInsertPacket(semaphore, ownRequest(), L1_SEMAPHORE_SIGNAL, L1_INFINITE_TIMEOUT);
}

static L1_Status wait(L1_HubID semaphore) {
  return L1_buildAndInsertPacket(semaphore, ownRequest(), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
}

/* One request to the server's Request semaphore and its answer; 0 when
 * both went through, else 1. */
static int32_t request(L1_HubID serverRequest) {
  const L1_Status signalled = signal(serverRequest);
  const L1_Status answered = wait(ownHub(NODE0_HUB_ANSWER));
  return (signalled == RC_OK && answered == RC_OK) ? 0 : 1;
}

/* Argument: the Request semaphore of the node this one asks. */
void Client(L1_TaskArguments arguments) {
  const L1_HubID serverRequest = static_cast<L1_HubID>(reinterpret_cast<uintptr_t>(arguments));
  int32_t failed = request(serverRequest);
  signal(NODE0_HUB_CHECKIN);
  wait(ownHub(NODE0_HUB_GO));
  for (int32_t round = 0; round < REQUESTS; ++round) {
    failed += request(serverRequest);
  }
  if (failed != 0) {
    Shs_putString_W(SERVER_PORT, "FAILED requests: ");
    Shs_putInt_W(SERVER_PORT, failed, DECIMAL);
    Shs_putString_W(SERVER_PORT, "\n");
  }
  signal(NODE0_HUB_CHECKIN);
}

/* Argument: the Answer semaphore of the node that asks this one. Answers
 * the warming-up request and the timed ones, then has nothing left to do. */
void Server(L1_TaskArguments arguments) {
  const L1_HubID clientAnswer = static_cast<L1_HubID>(reinterpret_cast<uintptr_t>(arguments));
  for (int32_t round = 0; round <= REQUESTS; ++round) {
    wait(ownHub(NODE0_HUB_REQUEST));
    signal(clientAnswer);
  }
}

/* Waits for a check-in of every node's Client. */
static void awaitCheckIns(uint32_t nodes) {
  for (uint32_t node = 0; node < nodes; ++node) {
    wait(NODE0_HUB_CHECKIN);
  }
}

/* Argument: the number of nodes, numbered from 0. */
void Coordinator(L1_TaskArguments arguments) {
  const uint32_t nodes = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arguments));
  awaitCheckIns(nodes);
  Shs_putString_W(SERVER_PORT, "READY\n");
  /* Nobody signals Pause: the wait ends with its time-out. */
  L1_buildAndInsertPacket(NODE0_HUB_PAUSE, ownRequest(), L1_SEMAPHORE_TEST, PAUSE_MS);
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t node = 0; node < nodes; ++node) {
    signal((node << NODE_SHIFT) | NODE0_HUB_GO);
  }
  awaitCheckIns(nodes);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  Shs_putString_W(SERVER_PORT, "DONE requests ");
  Shs_putInt_W(SERVER_PORT, static_cast<int32_t>(nodes) * REQUESTS, DECIMAL);
  Shs_putString_W(SERVER_PORT, " us ");
  Shs_putInt_W(SERVER_PORT, static_cast<int32_t>(took.count()), DECIMAL);
  Shs_putString_W(SERVER_PORT, "\n");
}
