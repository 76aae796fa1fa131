/* The kernel and platform calls the socket link makes, recorded for the tests. */
#include "tests/platforms/win32/driver/socket/socket_test_node.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "driver/L1_packetmngt.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"

// The link looks up its peer connections here, one slot per test node.
Win32SocketConnection *linkPort_RoutingTable[kTestNodes];
const uint32_t L1_RoutingTableSize = kTestNodes;
// Stays NULL until L1_txDriverLoop has been called.
L1_TxDriverSendPacket g_loopSendFunction = NULL;

namespace {

std::mutex g_mutex;
std::condition_variable g_injected;
std::vector<L1_XferPacket> g_packets;
// Offers still to be refused before packets are recorded again. Set by resetInjections.
uint32_t g_refusalsLeft = 0;
uint32_t g_refused = 0;
// Incremented by L1_enterISR and decremented by L1_leaveISR, so it is 1 inside a single, unnested
// interrupt.
std::atomic<int> g_isrNesting{0};
std::atomic<L1_RxPacketReturnedHandler> g_returnedHandler{NULL};
std::atomic<L1_NoRouteHandler> g_noRouteHandler{NULL};

}  // namespace

void resetInjections(uint32_t refusals) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_packets.clear();
  g_refusalsLeft = refusals;
  g_refused = 0;
}

std::vector<L1_XferPacket> waitForInjections(size_t count, std::chrono::milliseconds guard) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // The predicate wait also returns on timeout, so the returned copy may hold fewer than count
  // packets.
  g_injected.wait_for(lock, guard, [count] { return g_packets.size() >= count; });
  return g_packets;
}

uint32_t refusedOffers() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_refused;
}

bool waitForRefusals(uint32_t count, std::chrono::milliseconds guard) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // The result is the predicate's value, so a timeout with too few refusals gives false.
  return g_injected.wait_for(lock, guard, [count] { return g_refused >= count; });
}

void returnRxPacket() {
  // The handler is loaded once, so a concurrent store cannot swap in NULL between the check and
  // the call.
  const L1_RxPacketReturnedHandler handler = g_returnedHandler.load();
  if (handler != NULL) {
    handler();
  }
}

int isrNesting() { return g_isrNesting.load(); }

void L1_setRxPacketReturnedHandler(L1_RxPacketReturnedHandler handler) { g_returnedHandler.store(handler); }

void L1_setNoRouteHandler(L1_NoRouteHandler handler) { g_noRouteHandler.store(handler); }

L1_NoRouteHandler installedNoRouteHandler() { return g_noRouteHandler.load(); }

void L1_enterISR(void) { g_isrNesting++; }

void L1_leaveISR(void) { g_isrNesting--; }

L1_Status L1_injectXferPacketIntoKernel(const L1_XferPacket *rxPacket) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Injection outside an interrupt (0) or nested (2) fails. It is neither recorded nor counted as
  // a refusal.
  if (g_isrNesting.load() != 1) {
    return RC_FAIL;
  }
  // With resetInjections(2), the first two offers return RC_TO and the third is recorded.
  if (g_refusalsLeft > 0) {
    g_refusalsLeft--;
    g_refused++;
    g_injected.notify_all();
    return RC_TO;
  }
  g_packets.push_back(*rxPacket);
  g_injected.notify_all();
  return RC_OK;
}

L1_BOOL L1_txDriverLoop(L1_TxDriverSendPacket txDriverSendPacket) {
  g_loopSendFunction = txDriverSendPacket;
  // Only records the send function and returns L1_FALSE at once, without running a loop.
  return L1_FALSE;
}
