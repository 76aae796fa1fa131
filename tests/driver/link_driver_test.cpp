/* The link driver task's transmit loop. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "driver/L1_linkDriver.h"
#include "fennic/L1_list_api.h"
#include "tests/driver/link_test_node.h"

namespace {

struct SentPacket {
  uint32_t size;
  uint32_t dataSize;
  uint32_t portid;
};

std::vector<SentPacket> g_sent;
L1_BOOL g_sendResult = L1_TRUE;

L1_BOOL recordSend(L1_XferPacket *xferPacket, uint32_t xferPacketSize) {
  g_sent.push_back({xferPacketSize, L1_XferPacket_dataSize(xferPacket), xferPacket->portid});
  return g_sendResult;
}

class TxDriverLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLinkTestNode(kTestRxPoolCapacity);
    g_sent.clear();
    g_sendResult = L1_TRUE;
    memset(&request_, 0, sizeof request_);
    request_.RequestingTaskID = 0x103;
    request_.DestinationPortID = 0x0000;
    request_.DataSize = 5;
  }

  /* A pool packet as the kernel hands it over: off the pool's free list. */
  L1_Packet *takePoolPacket(uint32_t dataSize) {
    L1_Packet *packet = reinterpret_cast<L1_Packet *>(L1_List_getHeadElement(&g_node.rxPool.PacketList));
    packet->DataSize = dataSize;
    packet->DestinationPortID = 0x0002;
    return packet;
  }

  L1_Packet request_;  /* a task's own request packet: no pool */
};

TEST_F(TxDriverLoop, NullSendFunctionReturnsWithoutWaiting) {
  int waits = 0;
  g_node.onWait = [&waits] { waits++; };
  EXPECT_EQ(L1_FALSE, L1_txDriverLoop(NULL));
  EXPECT_EQ(0, waits);
}

/* Each packet goes out at 32 + DataSize bytes; a pool packet is back in its
 * pool before the loop waits again; a request packet stays with its task. */
TEST_F(TxDriverLoop, SendsEachPacketAndGivesOnlyPoolPacketsBack) {
  L1_Packet *empty = takePoolPacket(0);
  L1_Packet *full = takePoolPacket(32);
  g_node.inputPort = {empty, &request_, full};
  std::vector<std::string> pools;
  L1_Packet *previous = NULL;
  g_node.onWait = [&] {
    if (previous != NULL) {
      pools.push_back(L1_List_isMember(&g_node.rxPool.PacketList, &previous->ListElement) ? "pool" : "kept");
    }
    previous = g_node.inputPort.empty() ? NULL : g_node.inputPort.front();
  };

  EXPECT_EQ(L1_FALSE, L1_txDriverLoop(recordSend));

  ASSERT_EQ(3u, g_sent.size());
  EXPECT_EQ(32u, g_sent[0].size);
  EXPECT_EQ(37u, g_sent[1].size);
  EXPECT_EQ(64u, g_sent[2].size);
  EXPECT_EQ((std::vector<std::string>{"pool", "kept", "pool"}), pools);
  EXPECT_FALSE(L1_List_isInAList(&request_.ListElement));
  EXPECT_EQ(0, g_node.lockDepth);
}

/* No acknowledgements: a failed send is treated as sent, and a packet too
 * large for a link is dropped; either way a pool packet returns to its pool. */
TEST_F(TxDriverLoop, FailedOrImpossibleSendsStillReturnPoolPackets) {
  g_sendResult = L1_FALSE;
  L1_Packet *failing = takePoolPacket(4);
  L1_Packet *oversize = takePoolPacket(L1_PACKET_DATA_SIZE + 1);
  g_node.inputPort = {failing, oversize};

  EXPECT_EQ(L1_FALSE, L1_txDriverLoop(recordSend));

  ASSERT_EQ(1u, g_sent.size());
  EXPECT_EQ(36u, g_sent[0].size);
  EXPECT_TRUE(L1_List_isMember(&g_node.rxPool.PacketList, &failing->ListElement));
  EXPECT_TRUE(L1_List_isMember(&g_node.rxPool.PacketList, &oversize->ListElement));
}

}  // namespace
