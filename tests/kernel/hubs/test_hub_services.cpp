/*
 * The generic hub service and the semaphore, port, resource and packet pool
 * functions, driven through the kernel task as tasks issue their requests.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "tests/kernel/hubs/hub_fixture.h"

using namespace testnode;
using namespace hubnode;

namespace {

class HubServiceTest : public HubFixture {};

/* ---- Semaphore ----------------------------------------------------------- */

TEST_F(HubServiceTest, SignalsAreCountedAndTestsConsumeThemUntilOneWaits) {
  // With no tester waiting, each of the three signals is counted.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ask(kTaskA, kSemaphoreHub, L1_SEMAPHORE_SIGNAL), RC_OK);
  }
  EXPECT_EQ(SemaphoreState.Count, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ask(kTaskB, kSemaphoreHub, L1_SEMAPHORE_TEST), RC_OK);
  }
  EXPECT_EQ(SemaphoreState.Count, 0);
  // With the count at zero the fourth test has to wait, so the task leaves the ready list.
  EXPECT_TRUE(blocks(kTaskB, kSemaphoreHub, L1_SEMAPHORE_TEST));
  EXPECT_FALSE(isReady(kTaskB));

  // A signal while B waits answers B directly and leaves the waiting list empty.
  EXPECT_EQ(ask(kTaskA, kSemaphoreHub, L1_SEMAPHORE_SIGNAL), RC_OK);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_OK);
  EXPECT_TRUE(isReady(kTaskB));
  EXPECT_EQ(SemaphoreState.Count, 0) << "a signal handed to a waiting tester is not counted";
  EXPECT_TRUE(waitersOf(kSemaphoreHub).empty());
}

// 65535 plus one gives 0, so the count wraps as a 16-bit value and the signal is still answered
// RC_OK.
TEST_F(HubServiceTest, SemaphoreCountWrapsAt16Bits) {
  SemaphoreState.Count = 65535;
  EXPECT_EQ(ask(kTaskA, kSemaphoreHub, L1_SEMAPHORE_SIGNAL), RC_OK);
  EXPECT_EQ(SemaphoreState.Count, 0);
}

// L1_NO_WAIT turns the empty case into an immediate RC_FAIL: no waiter is queued and no timeout is
// put on the timer list.
TEST_F(HubServiceTest, TestWithoutWaitOnEmptySemaphoreFailsAtOnce) {
  EXPECT_EQ(ask(kTaskA, kSemaphoreHub, L1_SEMAPHORE_TEST, L1_NO_WAIT), RC_FAIL);
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_TRUE(waitersOf(kSemaphoreHub).empty());
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
}

// The priorities of A, B and C, which tasks test first and second, which task signals, and which
// one the signal should wake.
struct WaitingOrderCase {
  const char *name;
  L1_Priority a, b, c;
  uint32_t firstWaiter, secondWaiter, signaller, expectedWoken;
};

// Overrides the hook so the parameters are in place before boot, since SetUp reaches it through
// configureNode.
class SemaphoreWaitingOrderTest : public HubFixture, public ::testing::WithParamInterface<WaitingOrderCase> {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = GetParam().a;
    b = GetParam().b;
    c = GetParam().c;
  }
};

TEST_P(SemaphoreWaitingOrderTest, OneSignalWakesTheMostUrgentTesterFirstComeAmongEquals) {
  const WaitingOrderCase &tc = GetParam();
  EXPECT_TRUE(blocks(tc.firstWaiter, kSemaphoreHub, L1_SEMAPHORE_TEST));
  EXPECT_TRUE(blocks(tc.secondWaiter, kSemaphoreHub, L1_SEMAPHORE_TEST));
  EXPECT_EQ(ask(tc.signaller, kSemaphoreHub, L1_SEMAPHORE_SIGNAL), RC_OK);
  // The waiter not woken has to remain, alone, on the semaphore's waiting list.
  uint32_t other = tc.expectedWoken == tc.firstWaiter ? tc.secondWaiter : tc.firstWaiter;
  EXPECT_EQ(requestOf(tc.expectedWoken).Status, RC_OK);
  EXPECT_TRUE(waiting(other));
  EXPECT_EQ(SemaphoreState.Count, 0);
  ASSERT_EQ(waitersOf(kSemaphoreHub).size(), 1u);
  EXPECT_EQ(waitersOf(kSemaphoreHub)[0], &requestOf(other));
}

// In the first case C at 5 beats B at 10 although B waited first. In the second, B at 5 beats C at
// 10. In the third, A and B are both 64, so B, which waited first, wakes; C signals at 128.
INSTANTIATE_TEST_SUITE_P(Cases, SemaphoreWaitingOrderTest,
                         ::testing::Values(WaitingOrderCase{"LessUrgentFirst", 64, 10, 5, kTaskB, kTaskC, kTaskA, kTaskC},
                                           WaitingOrderCase{"MoreUrgentFirst", 64, 5, 10, kTaskB, kTaskC, kTaskA, kTaskB},
                                           WaitingOrderCase{"EqualFirstComeFirst", 64, 64, 128, kTaskB, kTaskA, kTaskC, kTaskB}),
                         [](const ::testing::TestParamInfo<WaitingOrderCase> &info) { return info.param.name; });

/* ---- Port ---------------------------------------------------------------- */

struct RendezvousCase {
  const char *name;
  bool senderFirst;
};

class PortRendezvousTest : public HubFixture, public ::testing::WithParamInterface<RendezvousCase> {};

TEST_P(PortRendezvousTest, SenderDataMovesToReceiverWhicheverComesFirst) {
  static const L1_BYTE payload[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  L1_Packet &sender = requestOf(kTaskA);
  L1_Packet &receiver = requestOf(kTaskB);
  memcpy(sender.Data, payload, sizeof payload);
  sender.DataSize = sizeof payload;
  // The receiver's size is set to something other than 4, so the check that follows proves the
  // sender's size replaced it.
  receiver.DataSize = 7;
  // Whichever side comes first waits; the second is answered at once and pairs with it.
  if (GetParam().senderFirst) {
    EXPECT_TRUE(blocks(kTaskA, kPortHub, L1_PORT_SEND));
    EXPECT_EQ(ask(kTaskB, kPortHub, L1_PORT_RECEIVE), RC_OK);
  } else {
    EXPECT_TRUE(blocks(kTaskB, kPortHub, L1_PORT_RECEIVE));
    EXPECT_EQ(ask(kTaskA, kPortHub, L1_PORT_SEND), RC_OK);
  }
  EXPECT_EQ(sender.Status, RC_OK);
  EXPECT_EQ(receiver.Status, RC_OK);
  EXPECT_EQ(receiver.DataSize, sizeof payload);
  EXPECT_EQ(memcmp(receiver.Data, payload, sizeof payload), 0);
  // The sender's DataSize is cleared once its data has moved.
  EXPECT_EQ(sender.DataSize, 0u);
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_TRUE(isReady(kTaskB));
  EXPECT_TRUE(waitersOf(kPortHub).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PortRendezvousTest,
                         ::testing::Values(RendezvousCase{"SenderFirst", true}, RendezvousCase{"ReceiverFirst", false}),
                         [](const ::testing::TestParamInfo<RendezvousCase> &info) { return info.param.name; });

// Data carried by a signal is copied into the request of the tester it wakes.
TEST_F(HubServiceTest, SignalDataReachesTheTesterItWakes) {
  EXPECT_TRUE(blocks(kTaskB, kSemaphoreHub, L1_SEMAPHORE_TEST));
  requestOf(kTaskA).Data[0] = 0x5A;
  requestOf(kTaskA).DataSize = 1;
  EXPECT_EQ(ask(kTaskA, kSemaphoreHub, L1_SEMAPHORE_SIGNAL), RC_OK);
  EXPECT_EQ(requestOf(kTaskB).DataSize, 1u);
  EXPECT_EQ(requestOf(kTaskB).Data[0], 0x5A);
}

TEST_F(HubServiceTest, OversizedDataFromAnotherNodeIsBoundedByThePayload) {
  EXPECT_TRUE(blocks(kTaskB, kPortHub, L1_PORT_RECEIVE));
  // A send from task 4 on kRoutedNode, taken from the receive pool and claiming 1000 bytes.
  L1_Packet *send = arriving(L1_PORT_SEND, idOn(kRoutedNode, 4), hubID(kPortHub), 50);
  send->DataSize = 1000;
  post(send);
  runKernel();
  EXPECT_EQ(requestOf(kTaskB).Status, RC_OK);
  // The copy is capped at L1_PACKET_DATA_SIZE.
  EXPECT_EQ(requestOf(kTaskB).DataSize, L1_PACKET_DATA_SIZE);
}

/* ---- Same kind queues ---------------------------------------------------- */

TEST_F(HubServiceTest, RequestOfTheWaitersKindQueuesEvenWhenTheStateWouldServeIt) {
  // C waits, then the count is set to 1 directly. B's test still queues, because a tester is
  // already waiting, and the count stays 1.
  EXPECT_TRUE(blocks(kTaskC, kSemaphoreHub, L1_SEMAPHORE_TEST));
  SemaphoreState.Count = 1;
  EXPECT_TRUE(blocks(kTaskB, kSemaphoreHub, L1_SEMAPHORE_TEST));
  EXPECT_EQ(SemaphoreState.Count, 1);
  std::vector<L1_Packet *> expected = {&requestOf(kTaskB), &requestOf(kTaskC)};
  // B at 64 sits ahead of C at 128 although it came later.
  EXPECT_EQ(waitersOf(kSemaphoreHub), expected) << "queued by priority";
}

// C at 128 and then A at 64 queue as senders; the receive pairs with A, and C keeps waiting.
TEST_F(HubServiceTest, SendersQueueAndTheMostUrgentPairsFirst) {
  requestOf(kTaskC).Data[0] = 'c';
  requestOf(kTaskC).DataSize = 1;
  requestOf(kTaskA).Data[0] = 'a';
  requestOf(kTaskA).DataSize = 1;
  EXPECT_TRUE(blocks(kTaskC, kPortHub, L1_PORT_SEND));
  EXPECT_TRUE(blocks(kTaskA, kPortHub, L1_PORT_SEND));
  EXPECT_EQ(ask(kTaskB, kPortHub, L1_PORT_RECEIVE), RC_OK);
  EXPECT_EQ(requestOf(kTaskB).Data[0], 'a');
  EXPECT_TRUE(waiting(kTaskC));
}

/* ---- Resource ------------------------------------------------------------ */

TEST_F(HubServiceTest, LockUnlockRefusalsAndHandOver) {
  // The resource's hub ID is the key the owner's CriticalSectionWaitingList holds while the owner
  // has it locked.
  const L1_HubID x = hubID(kResourceHub);
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_EQ(ResourceState.Locked, L1_TRUE);
  EXPECT_EQ(ResourceState.OwningTaskID, taskID(kTaskA));
  EXPECT_NE(L1_KeyedList_findKey(&task(kTaskA).CriticalSectionWaitingList, x), nullptr);

  // A second lock by the owner and an unlock by a non-owner both fail at once and leave ownership
  // unchanged.
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_LOCK), RC_FAIL) << "a task cannot lock twice";
  EXPECT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_UNLOCK), RC_FAIL) << "not the owner";
  EXPECT_EQ(ResourceState.OwningTaskID, taskID(kTaskA));

  // B waits, and A's unlock hands the resource to B: Locked never goes false, and the key moves
  // from A's list to B's.
  EXPECT_TRUE(blocks(kTaskB, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_UNLOCK), RC_OK);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_OK);
  EXPECT_EQ(ResourceState.Locked, L1_TRUE) << "handed over, never free in between";
  EXPECT_EQ(ResourceState.OwningTaskID, taskID(kTaskB));
  EXPECT_EQ(L1_KeyedList_findKey(&task(kTaskA).CriticalSectionWaitingList, x), nullptr);
  EXPECT_NE(L1_KeyedList_findKey(&task(kTaskB).CriticalSectionWaitingList, x), nullptr);

  // With no one waiting, the unlock clears Locked.
  EXPECT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_UNLOCK), RC_OK);
  EXPECT_EQ(ResourceState.Locked, L1_FALSE);
}

/* Refusals hold while locks wait: an unlock by a task that does not hold the
 * resource must not hand it to a waiter behind its owner's back, and the
 * holder's second lock must not queue behind its own resource for ever. */
TEST_F(HubServiceTest, RefusalsStandWhileLocksWait) {
  // The refusals are checked again while B's lock waits.
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskB, kResourceHub, L1_RESOURCE_LOCK));

  // C's unlock fails and does not pass the resource to B.
  EXPECT_EQ(ask(kTaskC, kResourceHub, L1_RESOURCE_UNLOCK), RC_FAIL);
  EXPECT_EQ(ResourceState.OwningTaskID, taskID(kTaskA));
  EXPECT_TRUE(waiting(kTaskB));

  // The owner's second lock fails instead of queuing behind B.
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_LOCK), RC_FAIL);
  std::vector<L1_Packet *> expected = {&requestOf(kTaskB)};
  EXPECT_EQ(waitersOf(kResourceHub), expected);
}

// C at 128 waits first and B at 64 second; the unlock goes to B by priority.
TEST_F(HubServiceTest, UnlockHandsTheResourceToTheMostUrgentWaiter) {
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskC, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_TRUE(blocks(kTaskB, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_UNLOCK), RC_OK);
  EXPECT_EQ(ResourceState.OwningTaskID, taskID(kTaskB));
  EXPECT_TRUE(waiting(kTaskC));
  EXPECT_EQ(ResourceState.OwnerBoostedToPriority, 255) << "a new owner starts unraised";
}

/* ---- Packet pool --------------------------------------------------------- */

TEST_F(HubServiceTest, PoolHandsOutElementZeroFirstAndTheLastReturnedNext) {
  // An allocation answers with the packet's address in the request data; element 0 comes out
  // first, then element 1.
  EXPECT_EQ(ask(kTaskA, kPoolHub, L1_PACKETPOOL_ALLOCATE, L1_NO_WAIT), RC_OK);
  EXPECT_EQ(L1_Packet_getPointer(&requestOf(kTaskA)), &PoolPackets[0]);
  EXPECT_EQ(requestOf(kTaskA).DataSize, L1_POINTER_SIZE);
  EXPECT_EQ(ask(kTaskB, kPoolHub, L1_PACKETPOOL_ALLOCATE, L1_NO_WAIT), RC_OK);
  EXPECT_EQ(L1_Packet_getPointer(&requestOf(kTaskB)), &PoolPackets[1]);
  // With both packets out, a no-wait allocation fails.
  EXPECT_EQ(ask(kTaskC, kPoolHub, L1_PACKETPOOL_ALLOCATE, L1_NO_WAIT), RC_FAIL);

  // Packet 1 is given back and is the next one handed out, so the free list returns the last
  // packet returned first.
  EXPECT_EQ(giveBack(kTaskB, kPoolHub, &PoolPackets[1]), RC_OK);
  EXPECT_EQ(requestOf(kTaskB).DataSize, 0u);
  EXPECT_EQ(ask(kTaskC, kPoolHub, L1_PACKETPOOL_ALLOCATE, L1_NO_WAIT), RC_OK);
  EXPECT_EQ(L1_Packet_getPointer(&requestOf(kTaskC)), &PoolPackets[1]);
}

// A and B empty the pool and C waits; A's return goes straight to C, and the free list stays
// empty.
TEST_F(HubServiceTest, DeallocationHandsItsPacketStraightToAWaitingAllocator) {
  ASSERT_EQ(ask(kTaskA, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
  ASSERT_EQ(ask(kTaskB, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
  EXPECT_TRUE(blocks(kTaskC, kPoolHub, L1_PACKETPOOL_ALLOCATE));
  EXPECT_EQ(giveBack(kTaskA, kPoolHub, &PoolPackets[0]), RC_OK);
  EXPECT_EQ(requestOf(kTaskC).Status, RC_OK);
  EXPECT_EQ(L1_Packet_getPointer(&requestOf(kTaskC)), &PoolPackets[0]);
  EXPECT_EQ(requestOf(kTaskC).DataSize, L1_POINTER_SIZE);
  EXPECT_EQ(requestOf(kTaskA).DataSize, 0u);
  EXPECT_TRUE(L1_List_isEmpty(&PoolState.PacketList));
}

struct BadReturnCase {
  const char *name;
  // Called each time a test needs the pointer to offer.
  const void *(*pointer)();
  /* Also offered while an allocator waits (a free packet cannot be then). */
  bool withWaiter;
};

class PoolBadReturnTest : public HubFixture, public ::testing::WithParamInterface<BadReturnCase> {};

/* A pointer the pool does not own as an allocated packet would corrupt its
 * free list (a free packet linked twice makes a cycle); it is refused, also
 * while an allocator waits and would otherwise receive it. */
TEST_P(PoolBadReturnTest, IsRefusedAndNothingMoves) {
  // A holds packet 0 and packet 1 stays free; the free count must not change after the refused
  // return.
  ASSERT_EQ(ask(kTaskA, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
  size_t freeBefore = sizeOf(PoolState.PacketList);
  EXPECT_EQ(giveBack(kTaskB, kPoolHub, GetParam().pointer()), RC_FAIL);
  EXPECT_EQ(sizeOf(PoolState.PacketList), freeBefore);

  if (!GetParam().withWaiter) {
    return;
  }
  // B takes packet 1 and C waits; the bad pointer is refused again, and C keeps waiting instead of
  // receiving it.
  ASSERT_EQ(ask(kTaskB, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
  EXPECT_TRUE(blocks(kTaskC, kPoolHub, L1_PACKETPOOL_ALLOCATE));
  EXPECT_EQ(giveBack(kTaskB, kPoolHub, GetParam().pointer()), RC_FAIL);
  EXPECT_TRUE(waiting(kTaskC));
}

// A packet outside every pool.
L1_Packet ForeignPacket;

// The cases are a null pointer, a packet outside any pool, a receive pool packet, an address 8
// bytes into a pool packet, and packet 1 while it is still free.
INSTANTIATE_TEST_SUITE_P(
    Cases, PoolBadReturnTest,
    ::testing::Values(
        BadReturnCase{"Null", []() -> const void * { return nullptr; }, true},
        BadReturnCase{"ForeignPacket", []() -> const void * { return &ForeignPacket; }, true},
        BadReturnCase{"OtherPoolsPacket", []() -> const void * { return &RxPoolPackets[0]; }, true},
        BadReturnCase{"InsideAPacket", []() -> const void * { return (const char *)&PoolPackets[1] + 8; }, true},
        BadReturnCase{"AlreadyFree", []() -> const void * { return &PoolPackets[1]; }, false}),
    [](const ::testing::TestParamInfo<BadReturnCase> &info) { return info.param.name; });

// Boot links the receive pool's packets in index order, each naming the receive pool list as its
// owner.
TEST_F(HubServiceTest, PoolsAreOpenedAtBootWithElementZeroOnTop) {
  std::vector<L1_Packet *> free = packetsIn(RxPoolState.PacketList);
  ASSERT_EQ(free.size(), (size_t)kRxPoolSize);
  for (uint32_t i = 0; i < kRxPoolSize; i++) {
    EXPECT_EQ(free[i], &RxPoolPackets[i]);
    EXPECT_EQ(free[i]->OwnerPool, &RxPoolState.PacketList);
  }
}

/* ---- Control ------------------------------------------------------------- */

/* Opening a pool again at run time must neither link a free packet a second
 * time nor take back a packet that is in use; the requester is answered. */
TEST_F(HubServiceTest, ControlRequestIsAnsweredAndReopeningAPoolChangesNothing) {
  // With packet 0 allocated, the pool is opened again through the control service. B is answered
  // RC_OK and stays ready, and the free list still holds only packet 1.
  ASSERT_EQ(ask(kTaskA, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
  EXPECT_EQ(ask(kTaskB, kPoolHub, L1_SERVICE_ID(L1_IOCTL_HUB_OPEN, L1_SID_IOCTL_HUB)), RC_OK);
  EXPECT_TRUE(isReady(kTaskB));
  std::vector<L1_Packet *> expected = {&PoolPackets[1]};
  EXPECT_EQ(packetsIn(PoolState.PacketList), expected);
}

struct ControlCase {
  const char *name;
  L1_HubID hub;
  L1_Status expected;
};

class HubControlTest : public HubFixture, public ::testing::WithParamInterface<ControlCase> {};

// A waits with no time limit yet is always answered: a hub without a control function gives RC_OK,
// and indexes at or beyond kHubCount give RC_FAIL.
TEST_P(HubControlTest, BlockingRequesterIsAlwaysAnswered) {
  EXPECT_EQ(request(kTaskA, GetParam().hub, L1_SID_IOCTL_HUB, L1_INFINITE_TIMEOUT), GetParam().expected);
  EXPECT_TRUE(isReady(kTaskA));
}

INSTANTIATE_TEST_SUITE_P(Cases, HubControlTest,
                         ::testing::Values(ControlCase{"HubWithoutControlFunction", hubID(kSemaphoreHub), RC_OK},
                                           ControlCase{"UnconfiguredIndex", hubID(kHubCount), RC_FAIL},
                                           ControlCase{"IndexBeyondTable", hubID(200), RC_FAIL}),
                         [](const ::testing::TestParamInfo<ControlCase> &info) { return info.param.name; });

/* ---- Requests naming no hub of their type -------------------------------- */

struct StrayCase {
  const char *name;
  L1_HubID hub;
  uint16_t service;
};

class StrayRequestTest : public HubFixture, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StrayRequestTest, IsRefusedWithoutTouchingAnyHub) {
  // A counted signal and a waiting receive give a stray request something to consume or pair with.
  SemaphoreState.Count = 1;
  EXPECT_TRUE(blocks(kTaskB, kPortHub, L1_PORT_RECEIVE));
  // Copies taken before the request, so any change to the hubs can be seen afterwards.
  L1_Semaphore_HubState semaphoreBefore = SemaphoreState;
  L1_Resource_HubState resourceBefore = ResourceState;
  size_t poolBefore = sizeOf(PoolState.PacketList);

  EXPECT_EQ(request(kTaskA, GetParam().hub, GetParam().service, L1_INFINITE_TIMEOUT), RC_FAIL);
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_EQ(SemaphoreState.Count, semaphoreBefore.Count);
  EXPECT_EQ(ResourceState.Locked, resourceBefore.Locked);
  EXPECT_EQ(sizeOf(PoolState.PacketList), poolBefore);
  EXPECT_TRUE(waiting(kTaskB)) << "the waiting receive was not paired";
  // Only the port keeps a waiter, B's receive; every other hub's waiting list is empty.
  for (uint32_t hub = 0; hub < kHubCount; hub++) {
    EXPECT_EQ(waitersOf(hub).size(), hub == kPortHub ? 1u : 0u) << "hub " << hub;
  }
}

// The cases are indexes past the configured hubs or past the table, services of another hub type,
// and the send-to-hub ID with no hub type combined into it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrayRequestTest,
    ::testing::Values(StrayCase{"UnconfiguredIndex", hubID(kHubCount), L1_SEMAPHORE_SIGNAL},
                      StrayCase{"IndexBeyondTable", hubID(255), L1_SEMAPHORE_TEST},
                      StrayCase{"PortSendToSemaphore", hubID(kSemaphoreHub), L1_PORT_SEND},
                      StrayCase{"SemaphoreTestOfResource", hubID(kResourceHub), L1_SEMAPHORE_TEST},
                      StrayCase{"LockOfPool", hubID(kPoolHub), L1_RESOURCE_LOCK},
                      StrayCase{"SemaphoreSignalToPort", hubID(kPortHub), L1_SEMAPHORE_SIGNAL},
                      StrayCase{"NoHubType", hubID(kSemaphoreHub), L1_SID_SEND_TO_HUB}),
    [](const ::testing::TestParamInfo<StrayCase> &info) { return info.param.name; });

/* ---- Time limits of hub waits -------------------------------------------- */

struct HubWaitCase {
  // The hub index, the service that must wait, and the partner service task A issues to pair with
  // it.
  const char *name;
  uint32_t hub;
  uint16_t wait;
  uint16_t partner;
};

class HubWaitTimeoutTest : public HubFixture, public ::testing::WithParamInterface<HubWaitCase> {
 protected:
  /* Brings the hub into the state in which `wait` must wait and `partner`
   * (issued by task A) would pair with it. */
  void prepare() {
    const HubWaitCase &tc = GetParam();
    // For the resource, A's lock makes B's lock wait. For the pool, A and C empty it so B's
    // allocation waits. Semaphore and port need no setup.
    if (tc.hub == kResourceHub) {
      ASSERT_EQ(ask(kTaskA, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
    } else if (tc.hub == kPoolHub) {
      ASSERT_EQ(ask(kTaskA, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
      ASSERT_EQ(ask(kTaskC, kPoolHub, L1_PACKETPOOL_ALLOCATE), RC_OK);
    }
  }
  // The pool's partner is a deallocation of packet 0 through giveBack, because the pointer has to
  // travel in the request data.
  L1_Status partner() {
    const HubWaitCase &tc = GetParam();
    if (tc.hub == kPoolHub) {
      return giveBack(kTaskA, kPoolHub, &PoolPackets[0]);
    }
    return ask(kTaskA, tc.hub, tc.partner, L1_NO_WAIT);
  }
};

TEST_P(HubWaitTimeoutTest, ExpiryAnswersRcToAndLeavesNothingToPairWith) {
  prepare();
  // With a limit of 50, B still waits after 49 ticks and gets RC_TO at 50. No waiter and no timer
  // list entry remain.
  EXPECT_TRUE(blocks(kTaskB, GetParam().hub, GetParam().wait, 50));
  advanceTime(49);
  EXPECT_TRUE(waiting(kTaskB));
  advanceTime(1);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_TO);
  EXPECT_TRUE(isReady(kTaskB));
  EXPECT_TRUE(waitersOf(GetParam().hub).empty());
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));

  // The partner finds nothing to pair with, and its own result is not checked.
  partner();
  EXPECT_EQ(requestOf(kTaskB).Status, RC_TO) << "a timed-out request is never answered again";
}

// Pairing after 20 ticks answers RC_OK, clears the timer list and disarms the fake timer, so
// another 100 ticks change nothing.
TEST_P(HubWaitTimeoutTest, PairingBeforeExpiryCancelsTheLimit) {
  prepare();
  EXPECT_TRUE(blocks(kTaskB, GetParam().hub, GetParam().wait, 50));
  advanceTime(20);
  EXPECT_EQ(partner(), RC_OK);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_OK);
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
  EXPECT_FALSE(fake::timer.armed);
  advanceTime(100);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_OK);
}

// One case per kind of wait; the port is covered in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, HubWaitTimeoutTest,
    ::testing::Values(HubWaitCase{"SemaphoreTest", kSemaphoreHub, L1_SEMAPHORE_TEST, L1_SEMAPHORE_SIGNAL},
                      HubWaitCase{"PortReceive", kPortHub, L1_PORT_RECEIVE, L1_PORT_SEND},
                      HubWaitCase{"PortSend", kPortHub, L1_PORT_SEND, L1_PORT_RECEIVE},
                      HubWaitCase{"ResourceLock", kResourceHub, L1_RESOURCE_LOCK, L1_RESOURCE_UNLOCK},
                      HubWaitCase{"PoolAllocate", kPoolHub, L1_PACKETPOOL_ALLOCATE, L1_PACKETPOOL_DEALLOCATE}),
    [](const ::testing::TestParamInfo<HubWaitCase> &info) { return info.param.name; });

}  // namespace
