/* Receive-pool packets and the injection of received transfer packets. */
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>

#include "driver/L1_packetmngt.h"
#include "fennic/L1_api.h"
#include "tests/driver/link_test_node.h"

namespace {

/* The test node is node 1 (its receive pool is hub 0x104); by default the
 * packet is a request of task 3 of node 0 to hub 0 of this node. */
L1_XferPacket makeXfer(L1_Priority priority, uint32_t dataSize, uint16_t service = 0x0209,
                       L1_TaskID requester = 0x003, L1_PortID destination = 0x100) {
  L1_Packet packet;
  memset(&packet, 0, sizeof packet);
  packet.ServiceID = service;
  packet.ListElement.Priority = priority;
  packet.RequestingTaskID = requester;
  packet.DestinationPortID = destination;
  packet.Timeout = L1_INFINITE_TIMEOUT;
  packet.SequenceNumber = priority;
  packet.DataSize = dataSize;
  memset(packet.Data, 0x42, dataSize);
  L1_XferPacket xfer;
  L1_copyToXferPacket(&xfer, &packet);
  return xfer;
}

uint32_t freeRxPackets() {
  uint32_t count = 0;
  for (L1_ListElement *e = g_node.rxPool.PacketList.SentinelElement.Next; e != NULL; e = e->Next) {
    count++;
  }
  return count;
}

L1_List *kernelInputPort() { return &L1_TaskInputPorts[0].WaitingList; }

class RxInjection : public ::testing::Test {
 protected:
  void SetUp() override { resetLinkTestNode(2); }
};

TEST_F(RxInjection, QueuesAFilledPoolPacketByPriorityUnderTheLock) {
  const L1_XferPacket later = makeXfer(10, 3);
  const L1_XferPacket urgent = makeXfer(3, 0);
  ASSERT_EQ(RC_OK, L1_injectXferPacketIntoKernel(&later));
  ASSERT_EQ(RC_OK, L1_injectXferPacketIntoKernel(&urgent));
  EXPECT_EQ(2, g_node.lockTakes);
  EXPECT_EQ(0, g_node.lockDepth);

  L1_Packet *first = reinterpret_cast<L1_Packet *>(L1_List_getHeadElement(kernelInputPort()));
  L1_Packet *second = reinterpret_cast<L1_Packet *>(L1_List_getHeadElement(kernelInputPort()));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(&g_node.rxPackets[1], first);
  EXPECT_EQ(&g_node.rxPackets[0], second);
  EXPECT_EQ(3u, first->SequenceNumber);
  EXPECT_EQ(0x0209, second->ServiceID);
  EXPECT_EQ(3u, second->DataSize);
  EXPECT_EQ(0x42, second->Data[2]);
  EXPECT_EQ(0, second->Data[3]);
  EXPECT_EQ(&g_node.rxPool.PacketList, second->OwnerPool);
  EXPECT_TRUE(L1_List_isEmpty(kernelInputPort()));
}

/* An empty pool refuses without taking anything, so the device can offer the
 * same packet again once the kernel has given a packet back. */
TEST_F(RxInjection, EmptyPoolRefusesUntilAPacketComesBack) {
  const L1_XferPacket xfer = makeXfer(5, 1);
  ASSERT_EQ(RC_OK, L1_injectXferPacketIntoKernel(&xfer));
  ASSERT_EQ(RC_OK, L1_injectXferPacketIntoKernel(&xfer));
  EXPECT_EQ(RC_TO, L1_injectXferPacketIntoKernel(&xfer));
  EXPECT_EQ(RC_TO, L1_injectXferPacketIntoKernel_IsrSafe(&xfer));
  EXPECT_EQ(0, g_node.lockDepth);

  L1_Packet *served = reinterpret_cast<L1_Packet *>(L1_List_getHeadElement(kernelInputPort()));
  L1_returnPacketToItsPool(served);
  ASSERT_EQ(RC_OK, L1_injectXferPacketIntoKernel(&xfer));
  EXPECT_EQ(0u, freeRxPackets());
  EXPECT_TRUE(L1_List_isMember(kernelInputPort(), &served->ListElement));
}

TEST_F(RxInjection, OversizeOrMissingPacketIsDroppedWithoutTakingAPoolPacket) {
  L1_XferPacket oversize = makeXfer(5, 0);
  oversize.datasize = hton32(L1_PACKET_DATA_SIZE + 1);
  EXPECT_EQ(RC_FAIL, L1_injectXferPacketIntoKernel(&oversize));
  EXPECT_EQ(RC_FAIL, L1_injectXferPacketIntoKernel(NULL));
  EXPECT_EQ(2u, freeRxPackets());
  EXPECT_TRUE(L1_List_isEmpty(kernelInputPort()));
  EXPECT_EQ(0, g_node.lockDepth);
}

/* A node's own requests never come back over a link, only their answers:
 * a received request that names a task of this node as its requester is
 * refused before it takes a pool packet. */
struct RequesterCase {
  const char *what;
  uint16_t service;
  L1_TaskID requester;
  L1_PortID destination;
  L1_Status expected;
};

std::ostream &operator<<(std::ostream &out, const RequesterCase &c) { return out << c.what; }

class RxRequester : public RxInjection, public ::testing::WithParamInterface<RequesterCase> {};

TEST_P(RxRequester, OnlyAnswersMayNameALocalRequester) {
  const RequesterCase &c = GetParam();
  const L1_XferPacket xfer = makeXfer(5, 1, c.service, c.requester, c.destination);
  EXPECT_EQ(c.expected, L1_injectXferPacketIntoKernel_IsrSafe(&xfer));
  if (c.expected == RC_OK) {
    L1_Packet *queued = reinterpret_cast<L1_Packet *>(L1_List_HeadElement(kernelInputPort()));
    ASSERT_EQ(&g_node.rxPackets[0], queued);
    EXPECT_EQ(c.service, queued->ServiceID);
    EXPECT_EQ(c.requester, queued->RequestingTaskID);
    EXPECT_EQ(1u, freeRxPackets());
  } else {
    EXPECT_TRUE(L1_List_isEmpty(kernelInputPort()));
    EXPECT_EQ(2u, freeRxPackets());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RxRequester,
    ::testing::Values(RequesterCase{"hub request from a local task", 0x0209, 0x103, 0x100, RC_FAIL},
                      RequesterCase{"task service from a local task", L1_SID_SUSPEND_TASK, 0x102, 0x103, RC_FAIL},
                      RequesterCase{"local kernel task as requester", 0x0208, 0x100, 0x002, RC_FAIL},
                      RequesterCase{"answer to a local task", L1_SID_RETURN, 0x103, 0x103, RC_OK},
                      RequesterCase{"request from node 0", 0x0209, 0x003, 0x100, RC_OK},
                      RequesterCase{"request from node 2 passing through", 0x0208, 0x203, 0x001, RC_OK}));

TEST_F(RxInjection, IsrSafeVariantsLeaveTheLockToTheCaller) {
  const L1_XferPacket xfer = makeXfer(5, 1);
  EXPECT_EQ(&g_node.rxPackets[0], L1_getRxPacket_IsrSafe());
  EXPECT_EQ(RC_OK, L1_injectXferPacketIntoKernel_IsrSafe(&xfer));
  EXPECT_EQ(0, g_node.lockTakes);
  EXPECT_EQ(nullptr, L1_getRxPacket());
  EXPECT_EQ(1, g_node.lockTakes);
  EXPECT_EQ(0, g_node.lockDepth);
}


/* A link's receive thread that waits for a free receive packet is told of
 * every packet that goes back to the receive pool, under the node lock, and
 * of nothing else: packets of other pools or of none wake nobody. */
int g_returnsTold = 0;
int g_lockDepthWhenTold = 0;

void countReturn() {
  g_returnsTold++;
  g_lockDepthWhenTold = g_node.lockDepth;
}

struct ReturnCase {
  const char *what;
  bool ownedByRxPool; /* else by another pool, or by none */
  bool ownedByAnyPool;
  int told;
};

std::ostream &operator<<(std::ostream &out, const ReturnCase &c) { return out << c.what; }

class RxPacketReturned : public ::testing::TestWithParam<ReturnCase> {
 protected:
  void SetUp() override {
    resetLinkTestNode(0);
    g_returnsTold = 0;
    g_lockDepthWhenTold = 0;
    L1_setRxPacketReturnedHandler(countReturn);
  }
  void TearDown() override { L1_setRxPacketReturnedHandler(NULL); }
};

TEST_P(RxPacketReturned, OnlyReturnsToTheReceivePoolAreTold) {
  const ReturnCase &c = GetParam();
  L1_List otherPool = {};
  L1_Packet &packet = g_node.rxPackets[0];
  packet.OwnerPool = c.ownedByRxPool ? &g_node.rxPool.PacketList : c.ownedByAnyPool ? &otherPool : NULL;
  L1_returnPacketToItsPool(&packet);
  EXPECT_EQ(c.told, g_returnsTold);
  if (c.told > 0) {
    EXPECT_EQ(1, g_lockDepthWhenTold);
    EXPECT_EQ(1u, freeRxPackets());
  }
  L1_setRxPacketReturnedHandler(NULL);
  if (c.ownedByAnyPool) {
    L1_List_getHeadElement(packet.OwnerPool);
    L1_returnPacketToItsPool(&packet);
  }
  EXPECT_EQ(c.told, g_returnsTold) << "told after the handler was removed";
}

INSTANTIATE_TEST_SUITE_P(Cases, RxPacketReturned,
                         ::testing::Values(ReturnCase{"receive-pool packet", true, true, 1},
                                           ReturnCase{"packet of another pool", false, true, 0},
                                           ReturnCase{"packet of no pool", false, false, 0}));

}  // namespace
