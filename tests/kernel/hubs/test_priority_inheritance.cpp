/*
 * Resource priority inheritance: local raises bounded by ceilings, the drop
 * back on unlock, transitive chains, and the remote paths run on packets as
 * they leave for, or arrive from, other nodes, with the kernel packet pool
 * full and empty.
 */
#include <gtest/gtest.h>

#include "tests/kernel/hubs/hub_fixture.h"

using namespace testnode;
using namespace hubnode;

namespace {

/* A task of node 0, the owner or requester on the far side of the link. */
constexpr L1_TaskID kRemoteTask = idOn(kRoutedNode, 5);
/* A hub of node 0. */
constexpr L1_HubID kRemoteHub = idOn(kRoutedNode, 7);

// Base for every suite here: x() and y() give the IDs of the two resource hubs, keyOf looks up a
// task's key for a resource, and the helpers below set up remote waits and pick sent packets out
// by service.
class InheritanceTest : public HubFixture {
 protected:
  L1_HubID x() const { return hubID(kResourceHub); }
  L1_HubID y() const { return hubID(kResourceY); }
  // Finds the key the task keeps for the resource in its CriticalSectionWaitingList, or nullptr
  // when it holds none; the tests compare the key's ListElement.Priority with the priority they
  // expect the owner to run at.
  const L1_KeyedListElement *keyOf(uint32_t taskIndex, L1_HubID resource) {
    return L1_KeyedList_findKey(&task(taskIndex).CriticalSectionWaitingList, resource);
  }
  /* Task tests a semaphore of node 0: its request leaves for node 0 and the
   * link driver has transmitted it, so it waits in no list of this node. */
  void sendRemoteTest(uint32_t taskIndex) {
    // The request is built as coming from the task and addressed to a hub of node 0, so it is
    // queued for the link rather than in a local hub.
    request(taskIndex, kRemoteHub, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
    ASSERT_TRUE(waiting(taskIndex));
    // Unlinking the packet stands for its transmission; from here the task blocks but is found in
    // no list of this node, which is the case the remote raise paths must handle.
    L1_List_removePacket(&requestOf(taskIndex));
  }
  // Keeps the packets sent to the link in send order, filtered by service ID, so a test can count
  // how many raises of one kind went out.
  std::vector<L1_Packet *> sentOfService(uint16_t service) {
    std::vector<L1_Packet *> found;
    for (L1_Packet *p : sentToLink()) {
      if (p->ServiceID == service) {
        found.push_back(p);
      }
    }
    return found;
  }
};

/* ---- Local inheritance ---------------------------------------------------- */

struct LocalCase {
  const char *name;
  L1_Priority waiter;
  L1_Priority ceiling;
  L1_Priority owner;
  // The owner's priority while A waits, smaller being more urgent; every case fits min(owner,
  // max(waiter, ceiling)), e.g. waiter 10, ceiling 32, owner 200 gives min(200, 32) = 32.
  L1_Priority expectedOwner;
};

class LocalInheritanceTest : public InheritanceTest, public ::testing::WithParamInterface<LocalCase> {
  // A is the waiter and B the owner; C at 100 takes no part in these cases.
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = GetParam().waiter;
    b = GetParam().owner;
    c = 100;
  }
  // configureNode runs after resetTables has set the default ceiling of 32 and before boot, so the
  // parameter is what the kernel sees.
  void configureNode() override {
    InheritanceTest::configureNode();
    ResourceState.CeilingPriority = GetParam().ceiling;
  }
};

// B must own X before A asks, so A's lock blocks and raises B; the same raised value must appear
// in B's key for X.
TEST_P(LocalInheritanceTest, OwnerRunsAtTheBoundedWaiterPriorityUntilItUnlocks) {
  const LocalCase &tc = GetParam();
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_EQ(priorityOf(kTaskB), tc.expectedOwner);
  EXPECT_EQ(keyOf(kTaskB, x())->ListElement.Priority, tc.expectedOwner);

  // Unlocking hands X to A, so B falls back to its own priority and the key for X moves from B's
  // list to A's.
  EXPECT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_UNLOCK), RC_OK);
  EXPECT_EQ(priorityOf(kTaskB), tc.owner);
  EXPECT_EQ(ResourceState.OwningTaskID, taskID(kTaskA));
  EXPECT_NE(keyOf(kTaskA, x()), nullptr);
  EXPECT_EQ(keyOf(kTaskB, x()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalInheritanceTest,
    ::testing::Values(LocalCase{"BoundedByCeiling", 10, 32, 200, 32},
                      LocalCase{"WaiterLessUrgentThanCeiling", 50, 32, 200, 50},
                      LocalCase{"OwnerMoreUrgentThanCeilingIsNotLowered", 5, 32, 20, 20},
                      LocalCase{"WaiterLessUrgentThanOwner", 250, 32, 200, 200}),
    [](const ::testing::TestParamInfo<LocalCase> &info) { return info.param.name; });

class ThreeTaskTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 10;   /* H */
    b = 200;  /* L */
    c = 100;
  }
};

// A (10) is blocked and B is raised to 32, the ceiling bounding A, so B must be re-sorted ahead of
// C (100); only the entries after the first are checked.
TEST_F(ThreeTaskTest, RaisedOwnerIsResortedInTheReadyList) {
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  std::vector<uint32_t> ready = readyTasks();
  ASSERT_GE(ready.size(), 3u);
  EXPECT_EQ(ready[1], kTaskB) << "behind the link driver (3), ahead of C (100)";
  EXPECT_EQ(ready[2], kTaskC);
}

// C at 100 is less urgent than the 32 B already runs at, so the second block raises nothing;
// waiters stay ordered by priority, A (10) before C (100).
TEST_F(ThreeTaskTest, ALessUrgentSecondWaiterChangesNothing) {
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_TRUE(blocks(kTaskC, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_EQ(priorityOf(kTaskB), 32);
  EXPECT_EQ(ResourceState.OwnerBoostedToPriority, 32);
  std::vector<L1_Packet *> expected = {&requestOf(kTaskA), &requestOf(kTaskC)};
  EXPECT_EQ(waitersOf(kResourceHub), expected);
}

class TwoResourcesTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 40;
    b = 200;
    c = 90;
  }
};

// B holds both resources: A (40, not bounded by X's ceiling 32) waits on X and C (90) on Y, so B
// runs at 40 while its key for Y records 90.
TEST_F(TwoResourcesTest, OwnerDropsToItsNextHeldResourceThenToItsOwnPriority) {
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  ASSERT_EQ(ask(kTaskB, kResourceY, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_TRUE(blocks(kTaskC, kResourceY, L1_RESOURCE_LOCK));
  EXPECT_EQ(priorityOf(kTaskB), 40);
  EXPECT_EQ(keyOf(kTaskB, y())->ListElement.Priority, 90);

  // After X is released B drops to the 90 still kept in its key for Y, and only after Y is
  // released does it reach its own 200.
  EXPECT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_UNLOCK), RC_OK);
  EXPECT_EQ(priorityOf(kTaskB), 90);
  EXPECT_EQ(ask(kTaskB, kResourceY, L1_RESOURCE_UNLOCK), RC_OK);
  EXPECT_EQ(priorityOf(kTaskB), 200);
}

/* ---- Transitive ----------------------------------------------------------- */

struct ChainCase {
  const char *name;
  L1_Priority ceilingY;
  L1_Priority expectedM;
};

/* H (A, 10) waits for X held by L (B, 200), which waits for Y held by M (C, 220). */
class TransitiveTest : public InheritanceTest, public ::testing::WithParamInterface<ChainCase> {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 10;
    b = 200;
    c = 220;
  }
  void configureNode() override {
    InheritanceTest::configureNode();
    ResourceYState.CeilingPriority = GetParam().ceilingY;
  }
};

// The order matters: C must own Y and B own X before B blocks on Y, so that A's later block on X
// has a chain to follow from B to C.
TEST_P(TransitiveTest, RaiseTravelsThroughTheOwnersWaitingRequest) {
  ASSERT_EQ(ask(kTaskC, kResourceY, L1_RESOURCE_LOCK), RC_OK);
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskB, kResourceY, L1_RESOURCE_LOCK));
  EXPECT_EQ(priorityOf(kTaskC), 200) << "L waiting at 200 raises M to 200";
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));

  // A's 10 is bounded to 32 by X's ceiling; B's waiting lock on Y is re-sorted to 32 and C gets
  // min(220, max(32, ceilingY)), so 32 or 100.
  EXPECT_EQ(priorityOf(kTaskB), 32);
  EXPECT_EQ(requestOf(kTaskB).ListElement.Priority, 32) << "L's lock of Y re-sorted";
  EXPECT_EQ(priorityOf(kTaskC), GetParam().expectedM);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitiveTest,
                         ::testing::Values(ChainCase{"SameCeiling", 32, 32}, ChainCase{"LessUrgentCeilingOfY", 100, 100}),
                         [](const ::testing::TestParamInfo<ChainCase> &info) { return info.param.name; });

class DeadlockTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 10;
    b = 200;
    c = 220;
  }
};

/* B holds X and waits for Y; C holds Y and waits for X. Raises go round the
 * cycle; they must end. */
TEST_F(DeadlockTest, RaisesAroundACycleOfOwnersEnd) {
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  ASSERT_EQ(ask(kTaskC, kResourceY, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskB, kResourceY, L1_RESOURCE_LOCK));
  EXPECT_TRUE(blocks(kTaskC, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_EQ(priorityOf(kTaskB), 32);
  EXPECT_EQ(priorityOf(kTaskC), 32);
}

/* ---- Owner on another node ------------------------------------------------- */

class RemoteOwnerTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 10;
    b = 64;
    c = 128;
  }
  // X starts locked by a task of node 0, so A's lock finds an owner that can only be raised by
  // sending a packet.
  void configureNode() override {
    InheritanceTest::configureNode();
    ResourceState.Locked = L1_TRUE;
    ResourceState.OwningTaskID = kRemoteTask;
  }
};

// The raise leaves as one kernel-pool packet from hub X to the remote owner, at A's 10 bounded to
// 32 and with no data; its sequence number is the last one taken, which the 16-bit counter shows
// by standing one past it.
TEST_F(RemoteOwnerTest, ChangePriorityPacketGoesToTheOwnersNode) {
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  std::vector<L1_Packet *> sent = sentOfService(L1_CHANGE_PRIORITY);
  ASSERT_EQ(sent.size(), 1u);
  L1_Packet *change = sent[0];
  EXPECT_EQ(change->OwnerPool, &KernelPoolState.PacketList);
  EXPECT_EQ(change->RequestingTaskID, x());
  EXPECT_EQ(change->DestinationPortID, kRemoteTask);
  EXPECT_EQ(change->ListElement.Priority, 32);
  EXPECT_EQ(change->DataSize, 0u);
  EXPECT_NE(change->SequenceNumber, requestOf(kTaskA).SequenceNumber) << "numbers are never handed out twice";
  EXPECT_EQ(NodePacketCounter, (uint16_t)(change->SequenceNumber + 1));
  EXPECT_EQ(requestOf(kTaskA).DestinationPortID, x()) << "the waiting lock is left as it is";
  EXPECT_EQ(waitersOf(kResourceHub)[0], &requestOf(kTaskA));
  bool traced = false;
  // The low byte of param0 is the event type; the sending entry must carry the kernel's task ID
  // and the raise's sequence number.
  for (const L1_TraceEvent &e : traceEntries()) {
    traced |= (e.param0 & 0xFFu) == SYNC_PACKET_SENDING && e.param2 == taskID(kKernel) &&
              e.param3 == change->SequenceNumber;
  }
  EXPECT_TRUE(traced);
}

// With both kernel packets taken, the raise cannot be sent and is parked once in
// L1_PendingRequestsQueue.
TEST_F(RemoteOwnerTest, WithBothKernelPacketsInUseTheRaiseWaitsUntilOneIsFree) {
  std::vector<L1_Packet *> inUse = drainKernelPool();
  ASSERT_EQ(inUse.size(), 2u);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_TRUE(sentOfService(L1_CHANGE_PRIORITY).empty());
  EXPECT_EQ(sizeOf(L1_PendingRequestsQueue), 1u);

  /* A more urgent request arrives and re-sorts the waiting lock: it is queued
   * once, and the raise that finally goes out carries the newest priority. */
  L1_Packet *resort = arriving(L1_SID_CHANGE_PACKET_PRIORITY, taskID(kTaskA), x(), 6);
  L1_Packet_setUINT8(resort, 0, 5);
  resort->DataSize = 1;
  ResourceState.CeilingPriority = 0;
  post(resort);
  runKernel();
  EXPECT_EQ(sizeOf(L1_PendingRequestsQueue), 1u);
  EXPECT_TRUE(sentOfService(L1_CHANGE_PRIORITY).empty());

  // Freeing one kernel packet lets the idle kernel retry the parked raise: exactly one packet, at
  // the newest priority 5, and the queue empties.
  L1_returnPacketToItsPool(inUse[0]);
  idleKernel();
  std::vector<L1_Packet *> sent = sentOfService(L1_CHANGE_PRIORITY);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->ListElement.Priority, 5);
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
  EXPECT_EQ(requestOf(kTaskA).DestinationPortID, x());
}

// A lock with a 20-tick timeout expires while its raise is still parked; the timeout must also
// remove the raise, so freeing a packet afterwards sends nothing.
TEST_F(RemoteOwnerTest, ALockThatTimesOutLeavesNoDeferredRaiseBehind) {
  std::vector<L1_Packet *> inUse = drainKernelPool();
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK, 20));
  advanceTime(20);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
  L1_returnPacketToItsPool(inUse[0]);
  idleKernel();
  EXPECT_TRUE(sentOfService(L1_CHANGE_PRIORITY).empty());
}

/* ---- Local owner waiting in a hub of another node --------------------------- */

class OwnerWaitsRemotelyTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 10;
    b = 200;
    c = 128;
  }
};

// B owns X and then waits on a semaphore of node 0, so raising B must also reach its request in
// node 0's hub.
TEST_F(OwnerWaitsRemotelyTest, RaiseFollowsTheOwnersRequestToItsHub) {
  ASSERT_EQ(ask(kTaskB, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  sendRemoteTest(kTaskB);
  std::vector<L1_Packet *> inUse = drainKernelPool();
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  EXPECT_EQ(priorityOf(kTaskB), 32);
  EXPECT_TRUE(sentOfService(L1_SID_CHANGE_PACKET_PRIORITY).empty());

  // Freeing a kernel packet lets the parked raise go out as a change-packet-priority from B to the
  // remote hub: packet priority 201 is B's request priority 200 plus 1, and data byte 0 holds the
  // new priority 32.
  L1_returnPacketToItsPool(inUse[1]);
  idleKernel();
  std::vector<L1_Packet *> sent = sentOfService(L1_SID_CHANGE_PACKET_PRIORITY);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->RequestingTaskID, taskID(kTaskB));
  EXPECT_EQ(sent[0]->DestinationPortID, kRemoteHub);
  EXPECT_EQ(sent[0]->ListElement.Priority, 201) << "the owner's request priority + 1";
  EXPECT_EQ(sent[0]->DataSize, 1u);
  EXPECT_EQ(sent[0]->Data[0], 32);
  EXPECT_EQ(requestOf(kTaskA).DestinationPortID, x()) << "the deferred lock request was not rewritten";
  EXPECT_EQ(waitersOf(kResourceHub)[0], &requestOf(kTaskA));
}

/* ---- Packets arriving from other nodes --------------------------------------- */

struct ChangeCase {
  const char *name;
  // B already holds a key for the remote resource.
  bool ownerHoldsKey;
  // B's lock of the remote resource has left this node and its answer has not come back.
  bool lockAnswerInFlight;
  L1_Priority owner;
  L1_Priority raise;
  L1_Priority expectedOwner;
};

class ChangePriorityServiceTest : public InheritanceTest, public ::testing::WithParamInterface<ChangeCase> {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 64;
    b = GetParam().owner;
    c = 128;
  }
};

// rxFree is read before arriving() takes a packet from the Rx pool, so equality afterwards means
// the packet was given back. B is raised only if it holds or is about to hold the remote resource,
// and never made less urgent: a raise to 40 leaves an owner at 20 unchanged.
TEST_P(ChangePriorityServiceTest, RaisesTheOwnerAndGivesThePacketBack) {
  const ChangeCase &tc = GetParam();
  if (tc.ownerHoldsKey) {
    ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&task(kTaskB).CriticalSectionWaitingList, kRemoteHub, tc.owner),
              RC_OK);
  }
  if (tc.lockAnswerInFlight) {
    request(kTaskB, kRemoteHub, L1_RESOURCE_LOCK, L1_INFINITE_TIMEOUT);
    L1_List_removePacket(&requestOf(kTaskB));
  }
  size_t rxFree = sizeOf(RxPoolState.PacketList);
  post(arriving(L1_CHANGE_PRIORITY, kRemoteHub, taskID(kTaskB), tc.raise));
  runKernel();
  EXPECT_EQ(priorityOf(kTaskB), tc.expectedOwner);
  EXPECT_EQ(sizeOf(RxPoolState.PacketList), rxFree) << "the change-priority packet went back to its pool";
  // An in-flight lock also ends with a key for the remote resource, at the raised priority.
  bool expectKey = tc.ownerHoldsKey || tc.lockAnswerInFlight;
  ASSERT_EQ(keyOf(kTaskB, kRemoteHub) != nullptr, expectKey);
  if (expectKey) {
    EXPECT_EQ(keyOf(kTaskB, kRemoteHub)->ListElement.Priority, tc.expectedOwner);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePriorityServiceTest,
    ::testing::Values(ChangeCase{"KeyHeld", true, false, 200, 40, 40},
                      ChangeCase{"LockGrantedAnswerOnTheWay", false, true, 200, 40, 40},
                      ChangeCase{"NoSuchResource", false, false, 200, 40, 200},
                      ChangeCase{"OwnerMoreUrgentThanTheRaise", true, false, 20, 40, 20}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return info.param.name; });

class ArrivingChangeTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 64;
    b = 200;
    c = 128;
  }
};

// B holds the remote key at 200 and waits remotely, so the arriving raise to 40 both raises B and
// passes 40 on, in data byte 0, to the hub holding B's request.
TEST_F(ArrivingChangeTest, RaisedOwnerWaitingRemotelyPassesTheRaiseOn) {
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&task(kTaskB).CriticalSectionWaitingList, kRemoteHub, 200), RC_OK);
  sendRemoteTest(kTaskB);
  size_t rxFree = sizeOf(RxPoolState.PacketList);
  post(arriving(L1_CHANGE_PRIORITY, kRemoteHub, taskID(kTaskB), 40));
  runKernel();
  EXPECT_EQ(priorityOf(kTaskB), 40);
  std::vector<L1_Packet *> sent = sentOfService(L1_SID_CHANGE_PACKET_PRIORITY);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->Data[0], 40);
  EXPECT_EQ(sent[0]->DestinationPortID, kRemoteHub);
  EXPECT_EQ(sizeOf(RxPoolState.PacketList), rxFree);
}

/* The deferred hand-on finds, when retried, that the owner's request now
 * waits on this node: nothing is sent, and the change-priority packet goes
 * back to its pool rather than leaking. */
TEST_F(ArrivingChangeTest, DeferredHandOnThatFindsTheRequestLocalReleasesItsPacket) {
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&task(kTaskB).CriticalSectionWaitingList, kRemoteHub, 200), RC_OK);
  sendRemoteTest(kTaskB);
  std::vector<L1_Packet *> inUse = drainKernelPool();
  size_t rxFree = sizeOf(RxPoolState.PacketList);
  post(arriving(L1_CHANGE_PRIORITY, kRemoteHub, taskID(kTaskB), 40));
  runKernel();
  // With the kernel pool empty the hand-on is parked and keeps its Rx packet, one fewer free than
  // before.
  EXPECT_EQ(sizeOf(L1_PendingRequestsQueue), 1u);
  EXPECT_EQ(sizeOf(RxPoolState.PacketList), rxFree - 1) << "kept for its retry";

  // The answer to B's remote test readies B, which then blocks on a local semaphore, so its
  // request now waits on this node when the parked hand-on is retried.
  L1_Packet *answer = arriving(L1_SID_RETURN, kRemoteHub, taskID(kTaskB), 40);
  answer->Status = RC_OK;
  post(answer);
  runKernel();
  ASSERT_TRUE(isReady(kTaskB));
  EXPECT_TRUE(blocks(kTaskB, kSemaphoreHub, L1_SEMAPHORE_TEST));

  // The retry must send nothing, drop its queue entry, give the Rx packet back and leave the freed
  // kernel packet unused, the other one still being held by the test.
  L1_returnPacketToItsPool(inUse[0]);
  idleKernel();
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
  EXPECT_TRUE(sentOfService(L1_SID_CHANGE_PACKET_PRIORITY).empty());
  EXPECT_EQ(sizeOf(RxPoolState.PacketList), rxFree);
  EXPECT_EQ(sizeOf(KernelPoolState.PacketList), 1u) << "no kernel packet used";
}

class ChangePacketPriorityServiceTest : public InheritanceTest {
  void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) override {
    a = 64;
    b = 100;
    c = 128;
  }
};

/* Node 0's task waits for X behind A; its owner on node 0 was raised and the
 * raise arrives for its waiting lock: re-sorted to the head, it raises X's
 * owner C in turn. */
TEST_F(ChangePacketPriorityServiceTest, ResortsTheOwnersWaitingRequestAndRaisesTheNextOwner) {
  ASSERT_EQ(ask(kTaskC, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  L1_Packet *remoteLock = arriving(L1_RESOURCE_LOCK, kRemoteTask, x(), 200);
  post(remoteLock);
  runKernel();
  EXPECT_EQ(priorityOf(kTaskC), 64);
  size_t rxFree = sizeOf(RxPoolState.PacketList);

  // The remote owner's raise asks for 20 in data byte 0; the re-sorted lock moves ahead of A and
  // raises C to max(20, 32) = 32.
  L1_Packet *change = arriving(L1_SID_CHANGE_PACKET_PRIORITY, kRemoteTask, x(), 201);
  L1_Packet_setUINT8(change, 0, 20);
  change->DataSize = 1;
  post(change);
  runKernel();
  std::vector<L1_Packet *> expected = {remoteLock, &requestOf(kTaskA)};
  EXPECT_EQ(waitersOf(kResourceHub), expected);
  EXPECT_EQ(remoteLock->ListElement.Priority, 20);
  EXPECT_EQ(priorityOf(kTaskC), 32) << "bounded by X's ceiling";
  EXPECT_EQ(sizeOf(RxPoolState.PacketList), rxFree);
}

// No request of the remote task waits in X, so the packet changes neither A's request nor C, and
// goes back to the Rx pool.
TEST_F(ChangePacketPriorityServiceTest, PacketThatFindsNoWaitingRequestChangesNothing) {
  ASSERT_EQ(ask(kTaskC, kResourceHub, L1_RESOURCE_LOCK), RC_OK);
  EXPECT_TRUE(blocks(kTaskA, kResourceHub, L1_RESOURCE_LOCK));
  size_t rxFree = sizeOf(RxPoolState.PacketList);
  L1_Packet *change = arriving(L1_SID_CHANGE_PACKET_PRIORITY, kRemoteTask, x(), 201);
  L1_Packet_setUINT8(change, 0, 20);
  change->DataSize = 1;
  post(change);
  runKernel();
  EXPECT_EQ(requestOf(kTaskA).ListElement.Priority, 64);
  EXPECT_EQ(priorityOf(kTaskC), 64);
  EXPECT_EQ(sizeOf(RxPoolState.PacketList), rxFree);
}

}  // namespace
