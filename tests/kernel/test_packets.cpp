/* Packets: payload utilities, pools, sequence numbers, the pending queue and
 * the task side of a request. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

/* ---- Payload accessors and byte utilities. */

TEST(PayloadTest, ValuesTravelMostSignificantByteFirst) {
  // Multi-byte values are stored most significant byte first. Reading 16 bits at offset 4
  // therefore gives the upper half, 0x1122, of the 32-bit value written there.
  L1_Packet p{};
  ASSERT_EQ(L1_Packet_setUINT32(&p, 4, 0x11223344u), RC_OK);
  EXPECT_EQ(std::vector<int>(p.Data + 4, p.Data + 8), (std::vector<int>{0x11, 0x22, 0x33, 0x44}));
  uint16_t v16 = 0;
  ASSERT_EQ(L1_Packet_getUINT16(&p, 4, &v16), RC_OK);
  EXPECT_EQ(v16, 0x1122);
  uint32_t v32 = 0;
  ASSERT_EQ(L1_Packet_getUINT32(&p, 4, &v32), RC_OK);
  EXPECT_EQ(v32, 0x11223344u);
  ASSERT_EQ(L1_Packet_setUINT16(&p, 30, 0xABCD), RC_OK);
  EXPECT_EQ(p.Data[30], 0xAB);
  EXPECT_EQ(p.Data[31], 0xCD);
  uint8_t v8 = 0;
  ASSERT_EQ(L1_Packet_setUINT8(&p, 0, 0x5A), RC_OK);
  ASSERT_EQ(L1_Packet_getUINT8(&p, 0, &v8), RC_OK);
  EXPECT_EQ(v8, 0x5A);
}

TEST(PayloadTest, NullPacketOrValueFails) {
  L1_Packet p{};
  uint8_t v8;
  uint16_t v16;
  uint32_t v32;
  EXPECT_EQ(L1_Packet_getUINT8(nullptr, 0, &v8), RC_FAIL);
  EXPECT_EQ(L1_Packet_getUINT16(&p, 0, nullptr), RC_FAIL);
  EXPECT_EQ(L1_Packet_getUINT32(nullptr, 0, &v32), RC_FAIL);
  EXPECT_EQ(L1_Packet_getUINT16(nullptr, 0, &v16), RC_FAIL);
  EXPECT_EQ(L1_Packet_setUINT8(nullptr, 0, 1), RC_FAIL);
  EXPECT_EQ(L1_Packet_setUINT16(nullptr, 0, 1), RC_FAIL);
  EXPECT_EQ(L1_Packet_setUINT32(nullptr, 0, 1), RC_FAIL);
}

// The pointer is stored in the payload and read back unchanged. L1_POINTER_SIZE must match the
// host's pointer width for every byte to fit.
TEST(PayloadTest, PointersKeepAllTheirBytes) {
  L1_Packet p{};
  L1_Packet *target = &p;
  L1_Packet_putPointer(&p, target);
  EXPECT_EQ(L1_Packet_getPointer(&p), target);
  EXPECT_EQ(L1_POINTER_SIZE, sizeof(void *));
}

TEST(ByteOrderTest, NetworkOrderIsBigEndian) {
  // The bytes in memory come out as 1, 2, 3, 4 whatever the host's byte order; ntoh turns them
  // back into the original values.
  uint32_t n32 = hton32(0x01020304u);
  unsigned char bytes[4];
  memcpy(bytes, &n32, 4);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{1, 2, 3, 4}));
  uint16_t n16 = hton16(0x0102);
  memcpy(bytes, &n16, 2);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(ntoh32(n32), 0x01020304u);
  EXPECT_EQ(ntoh16(n16), 0x0102);
}

TEST(ByteUtilityTest, MemcpyStrlenStrncpy) {
  char to[8] = "xxxxxxx";
  // A null argument makes L1_memcpy return -1 without writing anything. Otherwise it returns the
  // count copied and adds no terminator, so "abc" leaves the fourth 'x' in place.
  EXPECT_EQ(L1_memcpy(to, nullptr, 3), -1);
  EXPECT_EQ(L1_memcpy(nullptr, "abc", 3), -1);
  EXPECT_STREQ(to, "xxxxxxx");
  EXPECT_EQ(L1_memcpy(to, "abc", 0), 0);
  EXPECT_EQ(L1_memcpy(to, "abc", 3), 3);
  EXPECT_EQ(std::string(to, 4), "abcx");
  EXPECT_EQ(L1_strlen(nullptr), -1);
  EXPECT_EQ(L1_strlen(""), 0);
  EXPECT_EQ(L1_strlen("abc"), 3);

  char dest[8];
  memset(dest, 'x', sizeof dest);
  // Like the standard strncpy, a shorter source is padded with zero bytes up to n (six here), and
  // bytes past n keep their 'x'.
  EXPECT_EQ(L1_strncpy(dest, "abc", 6), dest);
  EXPECT_EQ(std::string(dest, 8), std::string("abc\0\0\0xx", 8));
  memset(dest, 'x', sizeof dest);
  // A source longer than n copies exactly n bytes and writes no terminator.
  L1_strncpy(dest, "abcdef", 3);
  EXPECT_EQ(std::string(dest, 4), "abcx");
  EXPECT_EQ(L1_strncpy(nullptr, "a", 1), nullptr);
  EXPECT_EQ(L1_strncpy(dest, nullptr, 1), nullptr);
}

/* ---- Pools, sequence numbers, the pending queue. */

class PacketTest : public KernelFixture {};

TEST_F(PacketTest, ReturnedPacketIsHandedOutFirstAndPoollessPacketsStayPut) {
  L1_List *free = &KernelPoolState.PacketList;
  // The fixture's kernel pool holds exactly two packets, free in array order. After two takes the
  // free list is empty.
  ASSERT_EQ(L1_List_HeadElement(free), &KernelPoolPackets[0].ListElement);
  L1_Packet *first = (L1_Packet *)L1_List_getHeadElement(free);
  L1_Packet *second = (L1_Packet *)L1_List_getHeadElement(free);
  EXPECT_EQ(first, &KernelPoolPackets[0]);
  EXPECT_EQ(second, &KernelPoolPackets[1]);
  EXPECT_TRUE(L1_List_isEmpty(free));
  // A returned packet goes to the head of its pool's free list.
  L1_returnPacketToItsPool(second);
  EXPECT_EQ(L1_List_getHeadElement(free), &second->ListElement);

  L1_Packet *request = &requestOf(kTaskA);
  // A task's request packet belongs to no pool, so returning it links it nowhere; returning null
  // is accepted. A lock depth of zero means every lock taken was released.
  L1_returnPacketToItsPool(request);
  L1_returnPacketToItsPool(nullptr);
  EXPECT_FALSE(L1_List_isInAList(&request->ListElement));
  EXPECT_TRUE(L1_List_isEmpty(free));
  EXPECT_EQ(fake::platform.lockDepth, 0);
}

TEST_F(PacketTest, SequenceNumbersWrapAt16Bits) {
  // The packet gets 65535, and the counter wraps to 0 instead of reaching 65536.
  NodePacketCounter = 65535;
  ASSERT_EQ(request(kTaskA, taskID(kTaskB), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_EQ(requestOf(kTaskA).SequenceNumber, 65535u);
  EXPECT_EQ(NodePacketCounter, 0);
}

/* An interrupt that takes a number just before the kernel task takes the
 * node lock must not get the same number as the kernel task. */
TEST_F(PacketTest, KernelAndInterruptNeverShareASequenceNumber) {
  // Starting at 7, the interrupt and the kernel task each take one number. The counter must end at
  // 9, and the two numbers must differ.
  NodePacketCounter = 7;
  uint32_t interruptNumber = 0;
  fake::platform.interruptBeforeNextLock = [&] { interruptNumber = L1_takeSequenceNumber_IsrSafe(); };
  uint32_t kernelNumber = L1_takeSequenceNumber();
  EXPECT_NE(kernelNumber, interruptNumber);
  EXPECT_EQ(NodePacketCounter, 9);
}

L1_Status recordHandler(L1_Packet *packet);
// Collects every packet the handler is called with. Only
// PendingWorkRunsOnlyWhileAKernelPacketIsFree clears and checks it.
std::vector<L1_Packet *> handled;
L1_Status recordHandler(L1_Packet *packet) {
  handled.push_back(packet);
  return RC_OK;
}

TEST_F(PacketTest, PendingQueueServesByPriorityThenArrival) {
  L1_Packet p[3]{};
  p[0].ListElement.Priority = 10;
  p[1].ListElement.Priority = 3;
  p[2].ListElement.Priority = 10;
  for (L1_Packet &packet : p) {
    ASSERT_EQ(L1_PendingRequestsQueue_addRequest(&packet, recordHandler), RC_OK);
  }
  // p[1] (priority 3) comes first. p[0] and p[2] share priority 10 and come out in arrival order.
  // An empty queue gives null.
  EXPECT_EQ(L1_PendingRequestsQueue_getRequest(), &p[1]);
  EXPECT_EQ(L1_PendingRequestsQueue_getRequest(), &p[0]);
  EXPECT_EQ(L1_PendingRequestsQueue_getRequest(), &p[2]);
  EXPECT_EQ(L1_PendingRequestsQueue_getRequest(), nullptr);
  EXPECT_EQ(p[0].PendingRequestHandler, recordHandler);
}

TEST_F(PacketTest, PendingQueueRefusesNullsAndCancelsQuietly) {
  L1_Packet p{}, q{};
  EXPECT_EQ(L1_PendingRequestsQueue_addRequest(nullptr, recordHandler), RC_FAIL);
  EXPECT_EQ(L1_PendingRequestsQueue_addRequest(&p, nullptr), RC_FAIL);
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
  // Cancelling a packet that isn't queued changes nothing. Removing one that isn't queued fails.
  L1_PendingRequestsQueue_cancelRequest(&p);
  EXPECT_EQ(L1_PendingRequestsQueue_removeRequest(&p), RC_FAIL);
  ASSERT_EQ(L1_PendingRequestsQueue_addRequest(&p, recordHandler), RC_OK);
  ASSERT_EQ(L1_PendingRequestsQueue_addRequest(&q, recordHandler), RC_OK);
  // Cancelling unlinks the packet and clears its handler, leaving q as the only entry.
  L1_PendingRequestsQueue_cancelRequest(&p);
  EXPECT_EQ(p.PendingRequestHandler, nullptr);
  EXPECT_EQ(L1_PendingRequestsQueue_removeRequest(&q), RC_OK);
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
}

TEST_F(PacketTest, PendingWorkRunsOnlyWhileAKernelPacketIsFree) {
  handled.clear();
  L1_Packet p{};
  // The free list is saved by value and replaced with an empty one. Restoring it into the same
  // object keeps the packets' back-pointers to its sentinel valid.
  L1_List saved = KernelPoolState.PacketList;
  KernelPoolState.PacketList = L1_List{};
  ASSERT_EQ(L1_PendingRequestsQueue_addRequest(&p, recordHandler), RC_OK);
  runKernel();
  EXPECT_TRUE(handled.empty());
  KernelPoolState.PacketList = saved;
  runKernel();
  EXPECT_EQ(handled, std::vector<L1_Packet *>{&p});
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
}

/* ---- The task side of a request. */

TEST_F(PacketTest, RequestCarriesTheTasksPresentPriorityAndBlocksIt) {
  L1_changeTaskPriority(&task(kTaskC), 20);
  L1_Packet &r = requestOf(kTaskC);
  L1_CurrentTaskCR = &task(kTaskC);
  // With onEnterKernel cleared, the packet can still be inspected in the kernel input port. The
  // runKernel call at the end then processes it.
  fake::platform.onEnterKernel = nullptr;
  r.Timeout = L1_INFINITE_TIMEOUT;
  L1_buildAndInsertPacket(taskID(kTaskA), &r, L1_SID_RESUME_TASK, L1_INFINITE_TIMEOUT);
  // The packet takes the task's priority as changed to 20. Task C leaves the ready list, and
  // exactly one switch, from C to the kernel task, is recorded.
  EXPECT_EQ(r.ListElement.Priority, 20);
  EXPECT_EQ(r.DestinationPortID, taskID(kTaskA));
  EXPECT_EQ(r.ServiceID, L1_SID_RESUME_TASK);
  EXPECT_TRUE(L1_List_isMember(&L1_TaskInputPorts[0].WaitingList, &r.ListElement));
  EXPECT_FALSE(isReady(kTaskC));
  EXPECT_TRUE(L1_ScheduleRequest == L1_FALSE);
  ASSERT_EQ(fake::platform.switches.size(), 1u);
  EXPECT_EQ(fake::platform.switches[0].from, &task(kTaskC));
  EXPECT_EQ(fake::platform.switches[0].to, &task(kKernel));
  runKernel();
}

TEST_F(PacketTest, AsynchronousRequestLeavesTheTaskInItsPlace) {
  std::vector<uint32_t> before = readyTasks();
  L1_CurrentTaskCR = &task(kTaskA);
  fake::platform.onEnterKernel = nullptr;
  // L1_ASYNC does not block the requester, so the ready list is unchanged.
  L1_buildAndInsertPacket(taskID(kTaskB), &requestOf(kTaskA), L1_SID_SUSPEND_TASK, L1_ASYNC);
  EXPECT_EQ(readyTasks(), before);
  runKernel();
}

TEST_F(PacketTest, RequestOfAnUnconfiguredTaskIsRefused) {
  L1_Packet stray{};
  // kTasks + 1 is past the configured tasks. The request must fail before it is queued, before any
  // switch, and before a sequence number is taken.
  stray.RequestingTaskID = taskID(kTasks + 1);
  stray.Status = kNotAnswered;
  EXPECT_EQ(L1_buildAndInsertPacket(taskID(kTaskA), &stray, L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT), RC_FAIL);
  EXPECT_TRUE(kernelInputEmpty());
  EXPECT_TRUE(fake::platform.switches.empty());
  EXPECT_EQ(NodePacketCounter, 0);
}

TEST_F(PacketTest, WaitForPacketHandsOverTheMostUrgentDeliveredPacket) {
  L1_Packet low{}, urgent{};
  low.ListElement.Priority = 10;
  urgent.ListElement.Priority = 3;
  inputPortService(task(kTaskA).TaskInputPort, &low);
  inputPortService(task(kTaskA).TaskInputPort, &urgent);
  L1_CurrentTaskCR = &task(kTaskA);
  L1_Packet *got = nullptr;
  // L1_NO_WAIT returns the most urgent delivered packet at once. The requesting task's own request
  // packet carries it as a pointer, hence the DataSize.
  ASSERT_EQ(L1_WaitForPacket(&got, L1_NO_WAIT), RC_OK);
  EXPECT_EQ(got, &urgent);
  EXPECT_EQ(requestOf(kTaskA).DataSize, L1_POINTER_SIZE);
  ASSERT_EQ(L1_WaitForPacket(&got, L1_NO_WAIT), RC_OK);
  EXPECT_EQ(got, &low);
  L1_Packet *untouched = &low;
  // With the port empty the call fails, and the caller's pointer is left as it was.
  EXPECT_EQ(L1_WaitForPacket(&untouched, L1_NO_WAIT), RC_FAIL);
  EXPECT_EQ(untouched, &low);
}

}  // namespace
