/* Answering requests, forwarding to other nodes and answers coming back. */
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

class AnswerTest : public KernelFixture {
 protected:
  L1_List &linkDriverPort() { return L1_TaskInputPorts[kLinkDriver].WaitingList; }
  L1_List &rxFree() { return RxPoolState.PacketList; }
  uint32_t freeRxPackets() {
    uint32_t count = 0;
    for (const L1_ListElement *e = L1_List_HeadElement(&rxFree()); e != NULL; e = e->Next) {
      count++;
    }
    return count;
  }
  bool traced(uint8_t type) const {
    for (uint8_t t : traceTypes()) {
      if (t == type) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(AnswerTest, RequestToAnotherNodeGoesToItsLinkDriverAndWaits) {
  L1_HubID remoteSemaphore = idOn(kRoutedNode, 0x02);
  EXPECT_EQ(request(kTaskA, remoteSemaphore, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT), kNotAnswered);
  EXPECT_TRUE(L1_List_isMember(&linkDriverPort(), &requestOf(kTaskA).ListElement));
  EXPECT_FALSE(isReady(kTaskA));
  std::vector<L1_TraceEvent> entries = traceEntries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[2].param0 & 0xFFu, SYNC_PACKET_SENDING);
  EXPECT_EQ(entries[2].param2, taskID(kTaskA));
  EXPECT_EQ(entries[2].param3, requestOf(kTaskA).SequenceNumber);
  EXPECT_FALSE(traced(L1_KERNEL_SERVICING_REQUEST));
}

struct PassThroughCase {
  const char *what;
  uint16_t service;
  uint8_t traceType;
};

class PassThroughTest : public AnswerTest, public ::testing::WithParamInterface<PassThroughCase> {};

TEST_P(PassThroughTest, ForwardingCountsTheHop) {
  L1_Packet *p = arriving(idOn(kUnroutedNode, 3), idOn(kRoutedNode, 1), GetParam().service);
  post(p);
  runKernel();
  EXPECT_EQ(p->SequenceNumber, 0x00030011u);
  EXPECT_TRUE(L1_List_isMember(&linkDriverPort(), &p->ListElement));
  std::vector<L1_TraceEvent> entries = traceEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].param0 & 0xFFu, GetParam().traceType);
  EXPECT_EQ(entries[0].param3, 0x00030011u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassThroughTest,
                         ::testing::Values(PassThroughCase{"request", L1_SEMAPHORE_SIGNAL, SYNC_PACKET_ROUTING},
                                           PassThroughCase{"return", L1_SID_RETURN, SYNC_PACKET_ROUTING_NOTIFICATION}));

struct UnroutableCase {
  const char *what;
  uint32_t node;
  bool stopDriver;
};

class UnroutableTest : public AnswerTest, public ::testing::WithParamInterface<UnroutableCase> {
 protected:
  void SetUp() override {
    AnswerTest::SetUp();
    if (GetParam().stopDriver) {
      task(kLinkDriver).TaskState = L1_INACTIVE;
    }
  }
};

TEST_P(UnroutableTest, PoolPacketGoesBackToItsPool) {
  L1_Packet *p = arriving(idOn(kUnroutedNode, 3), idOn(GetParam().node, 1), L1_SEMAPHORE_SIGNAL);
  post(p);
  runKernel();
  EXPECT_EQ(L1_List_HeadElement(&rxFree()), &p->ListElement);
  EXPECT_TRUE(L1_List_isEmpty(&linkDriverPort()));
}

/* A task's own request packet has no pool: the task is answered RC_FAIL
 * rather than left blocked for ever. */
TEST_P(UnroutableTest, TasksOwnRequestIsRefused) {
  EXPECT_EQ(request(kTaskA, idOn(GetParam().node, 2), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT), RC_FAIL);
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_TRUE(L1_List_isEmpty(&linkDriverPort()));
}

TEST_P(UnroutableTest, PacketOfNoPoolAndNoLocalRequesterIsDropped) {
  L1_Packet stray{};
  stray.RequestingTaskID = idOn(kUnroutedNode, 3);
  stray.DestinationPortID = idOn(GetParam().node, 1);
  stray.ServiceID = L1_SEMAPHORE_SIGNAL;
  post(&stray);
  runKernel();
  EXPECT_FALSE(L1_List_isInAList(&stray.ListElement));
  EXPECT_TRUE(L1_List_isEmpty(&linkDriverPort()));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnroutableTest,
                         ::testing::Values(UnroutableCase{"no route", kUnroutedNode, false},
                                           UnroutableCase{"beyond the routing table", kNodeBeyondRoutes, false},
                                           UnroutableCase{"link driver stopped", kRoutedNode, true}));

/* Packets for a node without a route leave a marker naming their
 * destination and are reported to the platform's handler; a route whose
 * driver is stopped is no unknown node. */
struct NoRouteCase {
  const char *what;
  uint32_t node;
  bool stopDriver;
  bool reported;
};

std::vector<uint32_t> noRouteReports;

class NoRouteTest : public AnswerTest, public ::testing::WithParamInterface<NoRouteCase> {
 protected:
  void SetUp() override {
    AnswerTest::SetUp();
    noRouteReports.clear();
    L1_setNoRouteHandler([](uint32_t node) { noRouteReports.push_back(node); });
    if (GetParam().stopDriver) {
      task(kLinkDriver).TaskState = L1_INACTIVE;
    }
  }
  void TearDown() override {
    L1_setNoRouteHandler(NULL);
    AnswerTest::TearDown();
  }
  std::vector<uint32_t> markerValues() const {
    std::vector<uint32_t> values;
    for (const L1_TraceEvent &e : traceEntries()) {
      if ((e.param0 & 0xFFu) == USER_MARKER && (e.param2 & 0xFFFFu) == L1_MARKER_NO_ROUTE) {
        values.push_back(e.param3);
      }
    }
    return values;
  }
};

TEST_P(NoRouteTest, PassingAndOwnPacketsAreTracedAndReported) {
  const L1_PortID destination = idOn(GetParam().node, 1);
  post(arriving(idOn(kUnroutedNode, 3), destination, L1_SEMAPHORE_SIGNAL));
  runKernel();
  EXPECT_EQ(request(kTaskA, destination, L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT), RC_FAIL);
  const std::vector<uint32_t> reports(GetParam().reported ? 2u : 0u, GetParam().node);
  const std::vector<uint32_t> markers(GetParam().reported ? 2u : 0u, destination);
  EXPECT_EQ(noRouteReports, reports);
  EXPECT_EQ(markerValues(), markers);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRouteTest,
                         ::testing::Values(NoRouteCase{"no route", kUnroutedNode, false, true},
                                           NoRouteCase{"beyond the routing table", kNodeBeyondRoutes, false, true},
                                           NoRouteCase{"link driver stopped", kRoutedNode, true, false}));

TEST_F(AnswerTest, RequestFromAnotherNodeIsAnsweredBackThroughTheLink) {
  L1_TaskID remoteTask = idOn(kRoutedNode, 3);
  L1_Packet *p = arriving(remoteTask, taskID(kTaskC), L1_SID_SUSPEND_TASK);
  post(p);
  runKernel();
  EXPECT_EQ(task(kTaskC).isSuspended, L1_TRUE);
  EXPECT_EQ(p->Status, RC_OK);
  EXPECT_EQ(p->ServiceID, L1_SID_RETURN);
  EXPECT_EQ(p->DestinationPortID, remoteTask);
  EXPECT_TRUE(L1_List_isMember(&linkDriverPort(), &p->ListElement));
  EXPECT_EQ(traceTypes(), (std::vector<uint8_t>{SYNC_PACKET_RECEIVING, L1_KERNEL_SERVICING_REQUEST,
                                                SYNC_PACKET_RECEIVING_NOTIFICATION, L1_KERNEL_SERVICING_COMPLETED,
                                                L1_TASK_SWITCH}));
  EXPECT_EQ(traceEntries()[3].param2, L1_SID_RETURN);
  EXPECT_EQ(traceEntries()[3].param3, remoteTask);
}

TEST_F(AnswerTest, AnswerFromAnotherNodeCompletesTheBlockedRequest) {
  ASSERT_EQ(request(kTaskA, idOn(kRoutedNode, 2), L1_PORT_RECEIVE, L1_INFINITE_TIMEOUT), kNotAnswered);
  L1_List_removePacket(&requestOf(kTaskA));
  L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(kTaskA), L1_SID_RETURN);
  answer->Status = RC_OK;
  answer->DataSize = 3;
  memcpy(answer->Data, "abc", 3);
  post(answer);
  runKernel();
  L1_Packet &r = requestOf(kTaskA);
  EXPECT_EQ(r.Status, RC_OK);
  EXPECT_EQ(r.DataSize, 3u);
  EXPECT_EQ(memcmp(r.Data, "abc", 3), 0);
  EXPECT_EQ(r.DestinationPortID, taskID(kTaskA));
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_EQ(L1_List_HeadElement(&rxFree()), &answer->ListElement);
  EXPECT_TRUE(traced(SYNC_PACKET_SENDING_NOTIFICATION));
}

/* Only a request that has left for another node (addressed there and taken
 * by the link driver) can be completed by an answer from a link. Any other
 * answer is forged or stale: it goes back to its pool and the task stays
 * blocked on what it really waits for. */
struct LinkAnswerCase {
  const char *what;
  uint32_t task;
  L1_PortID requestTo;
  bool stillQueued; /* the request is in a hub or in the link driver's port */
  bool completes;
};

std::ostream &operator<<(std::ostream &out, const LinkAnswerCase &c) { return out << c.what; }

class LinkAnswerTest : public AnswerTest, public ::testing::WithParamInterface<LinkAnswerCase> {
 protected:
  /* The kernel task never issues a blocking request: its request packet is
   * dressed as one that has left for another node, so that only its being
   * the kernel task can refuse the answer. */
  void blockOnRequest(const LinkAnswerCase &c) {
    L1_Packet &r = requestOf(c.task);
    if (c.task == kKernel) {
      r.ServiceID = L1_PORT_RECEIVE;
      r.DestinationPortID = c.requestTo;
      r.Timeout = L1_INFINITE_TIMEOUT;
    } else {
      request(c.task, c.requestTo, L1_PORT_RECEIVE, L1_INFINITE_TIMEOUT);
      ASSERT_TRUE(L1_List_isInAList(&r.ListElement));
      if (!c.stillQueued) {
        L1_List_removePacket(&r);
      }
    }
    /* A hub marks a request RC_OK when it queues it: reset to tell an answer. */
    r.Status = kNotAnswered;
  }
};

TEST_P(LinkAnswerTest, OnlyARequestThatLeftIsCompleted) {
  const LinkAnswerCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(blockOnRequest(c));
  ASSERT_FALSE(isReady(c.task));
  L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(c.task), L1_SID_RETURN);
  answer->Status = RC_OK;
  post(answer);
  runKernel();

  EXPECT_EQ(L1_List_HeadElement(&rxFree()), &answer->ListElement);
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[c.task].WaitingList));
  EXPECT_EQ(isReady(c.task), c.completes);
  EXPECT_EQ(requestOf(c.task).Status, c.completes ? RC_OK : kNotAnswered);
  EXPECT_EQ(L1_List_isInAList(&requestOf(c.task).ListElement), c.stillQueued);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkAnswerTest,
    ::testing::Values(LinkAnswerCase{"left for another node", kTaskA, idOn(kRoutedNode, 2), false, true},
                      LinkAnswerCase{"waits in a hub of this node", kTaskA, hubID(kPortHub), true, false},
                      LinkAnswerCase{"addressed to this node", kTaskB, hubID(kPortHub), false, false},
                      LinkAnswerCase{"not yet taken by the link driver", kTaskC, idOn(kRoutedNode, 2), true, false},
                      LinkAnswerCase{"kernel task", kKernel, idOn(kRoutedNode, 2), false, false}));

/* An asynchronous request to another node left its task in the ready list:
 * the answer goes to the task's input port and the task is not inserted a
 * second time. */
TEST_F(AnswerTest, AnswerToAnAsynchronousRemoteRequestGoesToTheInputPort) {
  request(kTaskA, idOn(kRoutedNode, 2), L1_SEMAPHORE_SIGNAL, L1_ASYNC);
  std::vector<uint32_t> before = readyTasks();
  L1_List_removePacket(&requestOf(kTaskA));
  requestOf(kTaskA).Status = kNotAnswered;
  L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(kTaskA), L1_SID_RETURN);
  answer->Status = RC_OK;
  post(answer);
  runKernel();
  EXPECT_EQ(readyTasks(), before);
  EXPECT_EQ(L1_List_HeadElement(&L1_TaskInputPorts[kTaskA].WaitingList), &answer->ListElement);
  EXPECT_EQ(requestOf(kTaskA).Status, kNotAnswered);
}

/* An answer from another node for a task with no request out there (the
 * idle task, which never issues one; a task whose remote request was
 * already answered, blocking or asynchronous) is dropped: it goes back to
 * the receive pool and reaches no input port. A flood of them, more than
 * the pool holds, therefore never drains the pool. */
struct UnmatchedAnswerCase {
  const char *what;
  uint32_t task;
  L1_Timeout firstRequest;  /* the remote request issued before, or 0 for none */
};

std::ostream &operator<<(std::ostream &out, const UnmatchedAnswerCase &c) { return out << c.what; }

class UnmatchedAnswerTest : public AnswerTest, public ::testing::WithParamInterface<UnmatchedAnswerCase> {
 protected:
  /* The link driver takes the request and the answer comes back. */
  void answerFirstRequest(const UnmatchedAnswerCase &c) {
    request(c.task, idOn(kRoutedNode, 2), L1_SEMAPHORE_TEST, c.firstRequest);
    L1_List_removePacket(&requestOf(c.task));
    L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(c.task), L1_SID_RETURN);
    answer->Status = RC_OK;
    post(answer);
    runKernel();
    L1_Packet *delivered = (L1_Packet *)L1_List_getHeadElement(&L1_TaskInputPorts[c.task].WaitingList);
    L1_returnPacketToItsPool(delivered);
  }
};

TEST_P(UnmatchedAnswerTest, FloodOfAnswersGoesBackToThePool) {
  const UnmatchedAnswerCase &c = GetParam();
  if (c.firstRequest != 0) {
    ASSERT_NO_FATAL_FAILURE(answerFirstRequest(c));
  }
  const std::vector<uint32_t> ready = readyTasks();
  requestOf(c.task).Status = kNotAnswered;
  constexpr int kFlood = 30;
  for (int i = 0; i < kFlood; i++) {
    L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(c.task), L1_SID_RETURN);
    ASSERT_NE(answer, nullptr) << "receive pool drained after " << i << " answers";
    answer->Status = RC_OK;
    post(answer);
    runKernel();
  }
  EXPECT_EQ(freeRxPackets(), kRxPoolSize);
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[c.task].WaitingList));
  EXPECT_EQ(requestOf(c.task).Status, kNotAnswered);
  EXPECT_EQ(readyTasks(), ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnmatchedAnswerTest,
                         ::testing::Values(UnmatchedAnswerCase{"idle task", kIdle, 0},
                                           UnmatchedAnswerCase{"blocking request already answered", kTaskA,
                                                               L1_INFINITE_TIMEOUT},
                                           UnmatchedAnswerCase{"asynchronous request already answered", kTaskB,
                                                               L1_ASYNC}));

/* A task stopped while its request is out on another node no longer waits
 * for it: after a new start, the late answer does not complete anything. */
TEST_F(AnswerTest, LateAnswerAfterStopAndStartIsDropped) {
  request(kTaskC, idOn(kRoutedNode, 2), L1_SEMAPHORE_TEST, L1_INFINITE_TIMEOUT);
  L1_List_removePacket(&requestOf(kTaskC));
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_STOP_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_START_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  L1_List_removeTask(&task(kTaskC));
  requestOf(kTaskC).Status = kNotAnswered;
  L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(kTaskC), L1_SID_RETURN);
  post(answer);
  runKernel();
  EXPECT_FALSE(isReady(kTaskC));
  EXPECT_EQ(requestOf(kTaskC).Status, kNotAnswered);
  EXPECT_EQ(L1_List_HeadElement(&rxFree()), &answer->ListElement);
}

/* Packets from another node that no service takes, or that ask for what
 * only this node's own tasks may have (a native pointer), are refused; the
 * refusal travels back as an answer, and a packet naming no requester goes
 * straight back to the receive pool. Either way the receive packet is never
 * kept, so a flood of them leaves the pool full. */
struct RefusedRemoteCase {
  const char *what;
  uint16_t service;
  L1_PortID to;
  L1_TaskID from;
};

std::ostream &operator<<(std::ostream &out, const RefusedRemoteCase &c) { return out << c.what; }

class RefusedRemoteTest : public AnswerTest, public ::testing::WithParamInterface<RefusedRemoteCase> {};

TEST_P(RefusedRemoteTest, RefusedAndThePacketGoesBack) {
  const RefusedRemoteCase &c = GetParam();
  constexpr int kFlood = 30;
  for (int i = 0; i < kFlood; i++) {
    L1_Packet *packet = arriving(c.from, c.to, c.service);
    ASSERT_NE(packet, nullptr) << "receive pool drained after " << i << " packets";
    post(packet);
    runKernel();
    if (c.from == 0) {
      EXPECT_EQ(L1_List_HeadElement(&rxFree()), &packet->ListElement);
    } else {
      ASSERT_EQ(L1_List_HeadElement(&linkDriverPort()), &packet->ListElement);
      EXPECT_EQ(packet->ServiceID, L1_SID_RETURN);
      EXPECT_EQ(packet->Status, RC_FAIL);
      EXPECT_EQ(packet->DestinationPortID, c.from);
      /* The link driver sends it and gives it back. */
      L1_List_removePacket(packet);
      L1_returnPacketToItsPool(packet);
    }
  }
  EXPECT_EQ(freeRxPackets(), kRxPoolSize);
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[kIdle].WaitingList));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRemoteTest,
    ::testing::Values(RefusedRemoteCase{"service 13", 13, taskID(kTaskA), idOn(kRoutedNode, 3)},
                      RefusedRemoteCase{"service 0xFF", 0xFF, taskID(kTaskA), idOn(kRoutedNode, 3)},
                      RefusedRemoteCase{"service 0x0D with a hub type", 0x060D, hubID(kRxPoolHub), idOn(kRoutedNode, 3)},
                      RefusedRemoteCase{"unknown service naming no requester", 0xFF, taskID(kTaskA), 0},
                      RefusedRemoteCase{"hub request naming no requester", L1_SEMAPHORE_SIGNAL, hubID(kPortHub), 0},
                      RefusedRemoteCase{"wait for a packet on the idle task's port", L1_SID_ANY_PACKET,
                                        taskID(kIdle), idOn(kRoutedNode, 3)},
                      RefusedRemoteCase{"allocation from the receive pool", L1_PACKETPOOL_ALLOCATE,
                                        hubID(kRxPoolHub), idOn(kRoutedNode, 3)}));

TEST_F(AnswerTest, AnswerForAStoppedTaskIsReleased) {
  task(kTaskC).TaskState = L1_INACTIVE;
  L1_List_removeTask(&task(kTaskC));
  L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(kTaskC), L1_SID_RETURN);
  post(answer);
  runKernel();
  EXPECT_FALSE(isReady(kTaskC));
  EXPECT_EQ(L1_List_HeadElement(&rxFree()), &answer->ListElement);
}

TEST_F(AnswerTest, RemoteLockGrantRecordsTheResourceWithTheAnswersPriority) {
  L1_HubID remoteResource = idOn(kRoutedNode, 4);
  ASSERT_EQ(request(kTaskA, remoteResource, L1_RESOURCE_LOCK, L1_INFINITE_TIMEOUT), kNotAnswered);
  L1_List_removePacket(&requestOf(kTaskA));
  L1_Packet *answer = arriving(idOn(kRoutedNode, 0), taskID(kTaskA), L1_SID_RETURN);
  answer->Status = RC_OK;
  answer->ListElement.Priority = 33;
  post(answer);
  runKernel();
  L1_KeyedListElement *key = L1_KeyedList_findKey(&task(kTaskA).CriticalSectionWaitingList, remoteResource);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ListElement.Priority, 33);
}

TEST_F(AnswerTest, LocalLockGrantAndUnlockKeepTheBooks) {
  L1_TaskControlRecord &a = task(kTaskA);
  L1_Packet &r = requestOf(kTaskA);
  L1_List_removeTask(&a);
  r.ServiceID = L1_RESOURCE_LOCK;
  r.DestinationPortID = hubID(kResourceHub);
  r.ListElement.Priority = 40;
  r.Status = RC_OK;
  r.Timeout = L1_INFINITE_TIMEOUT;
  L1_returnToTask(&r);
  ASSERT_NE(L1_KeyedList_findKey(&a.CriticalSectionWaitingList, hubID(kResourceHub)), nullptr);
  EXPECT_TRUE(isReady(kTaskA));


  L1_KeyedList_changeKeyPriority(&a.CriticalSectionWaitingList, hubID(kResourceHub), 2);
  L1_changeTaskPriority(&a, 2);
  EXPECT_EQ(readyTasks().front(), kTaskA);
  L1_List_removeTask(&a);
  L1_KeyedList_removeKey(&a.CriticalSectionWaitingList, hubID(kResourceHub));
  r.ServiceID = L1_RESOURCE_UNLOCK;
  r.Status = RC_OK;
  L1_returnToTask(&r);
  EXPECT_EQ(a.ListElement.Priority, 64);
  EXPECT_EQ(readyTasks(), (std::vector<uint32_t>{kLinkDriver, kTaskB, kTaskA, kTaskC, kIdle}));
}

/* The key goes as soon as the kernel sees the unlock, whatever its outcome. */
TEST_F(AnswerTest, UnlockDropsTheKeyBeforeItIsServed) {
  L1_TaskControlRecord &a = task(kTaskA);
  L1_KeyedList_insertKeyWithPriority(&a.CriticalSectionWaitingList, hubID(kResourceHub), 40);
  request(kTaskA, hubID(kResourceHub), L1_RESOURCE_UNLOCK, L1_INFINITE_TIMEOUT);
  EXPECT_EQ(L1_KeyedList_findKey(&a.CriticalSectionWaitingList, hubID(kResourceHub)), nullptr);
  EXPECT_EQ(L1_List_HeadElement(&L1_FreeKeyList), &L1_KeyListElements[kKeys - 1].ListElement);
}

TEST_F(AnswerTest, UnlockFallsBackToTheNextHeldResource) {
  L1_TaskControlRecord &a = task(kTaskA);
  L1_KeyedList_insertKeyWithPriority(&a.CriticalSectionWaitingList, 0x101, 40);
  L1_KeyedList_insertKeyWithPriority(&a.CriticalSectionWaitingList, 0x102, 90);
  L1_KeyedList_removeKey(&a.CriticalSectionWaitingList, 0x101);
  L1_Packet &r = requestOf(kTaskA);
  L1_List_removeTask(&a);
  r.ServiceID = L1_RESOURCE_UNLOCK;
  r.Status = RC_OK;
  r.Timeout = L1_INFINITE_TIMEOUT;
  L1_returnToTask(&r);
  EXPECT_EQ(a.ListElement.Priority, 90);
}

/* With every key in use a further lock is refused before the hub sees it, so
 * no keyed list is ever built from an empty store. */
TEST_F(AnswerTest, LockWithoutAFreeKeyIsRefused) {
  L1_KeyedList_insertKeyWithPriority(&task(kTaskB).CriticalSectionWaitingList, 0x1F0, 40);
  L1_KeyedList_insertKeyWithPriority(&task(kTaskB).CriticalSectionWaitingList, 0x1F1, 40);
  ASSERT_TRUE(L1_List_isEmpty(&L1_FreeKeyList));
  EXPECT_EQ(request(kTaskA, hubID(kResourceHub), L1_RESOURCE_LOCK, L1_INFINITE_TIMEOUT), RC_FAIL);
  EXPECT_TRUE(L1_List_isEmpty(&task(kTaskA).CriticalSectionWaitingList));
  EXPECT_TRUE(L1_List_isEmpty(&hub(kResourceHub).WaitingList));
  EXPECT_TRUE(isReady(kTaskA));
}

TEST_F(AnswerTest, PacketOfNoTaskIsNotAnswered) {
  L1_Packet orphan{};
  orphan.Status = RC_OK;
  L1_returnToTask(&orphan);
  EXPECT_FALSE(L1_List_isInAList(&orphan.ListElement));
  EXPECT_EQ(readyTasks(), (std::vector<uint32_t>{kLinkDriver, kTaskA, kTaskB, kTaskC, kIdle}));
}

}  // namespace
