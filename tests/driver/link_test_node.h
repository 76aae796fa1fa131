/*
 * A node of tables for the link driver tests: a receive pool, the kernel
 * input port, a node lock that records its use, and a task input port whose
 * packets the test scripts.
 */
#ifndef LINK_TEST_NODE_H
#define LINK_TEST_NODE_H

#include <deque>
#include <functional>

#include "fennic/L1_types.h"

/* Packets the receive pool owns in the test node. */
constexpr uint32_t kTestRxPoolCapacity = 4;

struct LinkTestNode {
  L1_Packet rxPackets[kTestRxPoolCapacity];
  L1_PacketPool_HubState rxPool;
  int lockDepth = 0;  /* node lock takes not yet released */
  int lockTakes = 0;  /* node lock takes since reset */
  /* What L1_WaitForPacket hands out, in order; RC_FAIL once empty. */
  std::deque<L1_Packet *> inputPort;
  /* Called at the start of every L1_WaitForPacket. */
  std::function<void()> onWait;
};

extern LinkTestNode g_node;

/* Empties the kernel input port and fills the receive pool with `count`
 * packets, element 0 on top; packets hold junk to show stale contents. */
void resetLinkTestNode(uint32_t count);

#endif
