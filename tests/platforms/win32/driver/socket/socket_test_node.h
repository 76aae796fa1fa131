/*
 * The test's side of the socket link: records every packet the receive
 * thread injects (checking it comes between interrupt entry and exit), can
 * pretend the receive pool is empty and a packet coming back to it, and
 * provides the routing tables.
 */
#ifndef SOCKET_TEST_NODE_H
#define SOCKET_TEST_NODE_H

#include <chrono>
#include <vector>

#include "driver/L1_linkDriver.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/detail/win32SocketCom.h"

/* Entries of the test node's routing tables: node 0 is the peer, node 1 this node. */
constexpr uint32_t kTestNodes = 2;

/* Forgets injected packets; the next `refusals` offers find the pool empty. */
void resetInjections(uint32_t refusals);
/* Waits until `count` packets have been injected or the guard time passed;
 * returns the packets injected so far. */
std::vector<L1_XferPacket> waitForInjections(size_t count, std::chrono::milliseconds guard);
/* Offers the pool refused since the last reset. */
uint32_t refusedOffers();
/* Waits until `count` offers have been refused or the guard time passed;
 * whether they were. */
bool waitForRefusals(uint32_t count, std::chrono::milliseconds guard);
/* Tells the receive side that a packet went back to the receive pool, as
 * the kernel does: calls the handler the link installed. */
void returnRxPacket();
/* Interrupt entries without their exit; 0 whenever no injection runs. */
int isrNesting();

/* The kernel's no-route handler as the link set-up installed it (NULL: none). */
L1_NoRouteHandler installedNoRouteHandler();
/* The function the link driver task's loop was last given. */
extern L1_TxDriverSendPacket g_loopSendFunction;

#endif
