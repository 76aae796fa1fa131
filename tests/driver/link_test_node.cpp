/* The test node's tables and the kernel and platform calls the driver makes. */
#include "tests/driver/link_test_node.h"

#include <string.h>

#include <gtest/gtest.h>

#include "fennic/L1_api.h"

// Shared by the stubs below and the tests; resetLinkTestNode puts it back to its starting state
// before each test.
LinkTestNode g_node;

L1_Port L1_TaskInputPorts[2];
L1_Hub L1_LocalHubs[6];
const L1_HubID L1_RxPacketPoolID = 0x104;

void resetLinkTestNode(uint32_t count) {
  memset(L1_TaskInputPorts, 0, sizeof L1_TaskInputPorts);
  memset(L1_LocalHubs, 0, sizeof L1_LocalHubs);
  // Pool packets are filled with junk so that tests can tell stale bytes from bytes that a copy
  // zeroed.
  memset(g_node.rxPackets, 0xEE, sizeof g_node.rxPackets);
  memset(&g_node.rxPool, 0, sizeof g_node.rxPool);
  g_node.rxPool.Size = static_cast<uint16_t>(count);
  g_node.rxPool.PacketPool = g_node.rxPackets;
  // Pushing from the last packet down to the first leaves rxPackets[0] at the head. With count 2,
  // [1] goes in first, then [0], so the first packet taken is rxPackets[0].
  for (uint32_t i = count; i > 0; i--) {
    L1_Packet *packet = &g_node.rxPackets[i - 1];
    // The links are cleared because the memset above left junk in them.
    packet->ListElement.Prev = NULL;
    packet->ListElement.Next = NULL;
    // L1_returnPacketToItsPool uses this to find the list to put the packet back on.
    packet->OwnerPool = &g_node.rxPool.PacketList;
    L1_List_putHeadElement(&g_node.rxPool.PacketList, &packet->ListElement);
  }
  L1_Hub *hub = &L1_LocalHubs[L1_INDEX_OF(L1_RxPacketPoolID)];
  hub->HubType = L1_PACKETPOOL;
  hub->HubState = &g_node.rxPool;
  g_node.lockDepth = 0;
  g_node.lockTakes = 0;
  g_node.inputPort.clear();
  g_node.onWait = nullptr;
}

// lockDepth shows that every take was released; lockTakes lets tests tell the _IsrSafe variants,
// which take no lock.
void L1_enterCriticalSection(void) {
  g_node.lockDepth++;
  g_node.lockTakes++;
}

void L1_leaveCriticalSection(void) { g_node.lockDepth--; }

// onWait runs before the next packet is popped, so a test can check what happened to the previous
// packet. An empty script returns RC_FAIL, and the transmit-loop tests end on that.
L1_Status L1_WaitForPacket(L1_Packet **packet, L1_Timeout Timeout) {
  EXPECT_EQ(L1_INFINITE_TIMEOUT, Timeout);
  if (g_node.onWait) {
    g_node.onWait();
  }
  if (g_node.inputPort.empty()) {
    return RC_FAIL;
  }
  *packet = g_node.inputPort.front();
  g_node.inputPort.pop_front();
  return RC_OK;
}
