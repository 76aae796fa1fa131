/* Task services and task input ports. */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

class TaskServiceTest : public KernelFixture {
 protected:
  /* Puts task `index`'s request into a hub's waiting list with a time limit,
   * as a hub does with a request that has to wait. */
  void waitInHub(uint32_t index, uint32_t hubIndex, L1_Timeout timeout) {
    // The task is taken off the ready list, and its request is armed with L1_setTimer before being
    // queued in the hub. This matches the state a hub leaves for a waiting request.
    L1_Packet &r = requestOf(index);
    L1_List_removeTask(&task(index));
    r.ServiceID = L1_SEMAPHORE_TEST;
    r.DestinationPortID = hubID(hubIndex);
    r.Timeout = timeout;
    r.Status = kNotAnswered;
    ASSERT_EQ(L1_setTimer(&r), RC_OK);
    L1_List_insertPacket(&hub(hubIndex).WaitingList, &r);
  }
};

// first and second are the statuses expected when the same service is requested twice in a row on
// task C.
struct ServiceCase {
  const char *what;
  uint16_t service;
  L1_Status first;
  L1_Status second;
};

class RepeatedServiceTest : public TaskServiceTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(RepeatedServiceTest, SecondRequestReportsTheState) {
  // Resume and start only succeed on a task that is suspended, or inactive and off the ready list.
  // The state is prepared so that the first request succeeds and the second finds the work already
  // done.
  if (GetParam().service == L1_SID_RESUME_TASK) {
    task(kTaskC).isSuspended = L1_TRUE;
  }
  if (GetParam().service == L1_SID_START_TASK) {
    L1_List_removeTask(&task(kTaskC));
    task(kTaskC).TaskState = L1_INACTIVE;
  }
  EXPECT_EQ(request(kTaskA, taskID(kTaskC), GetParam().service, L1_INFINITE_TIMEOUT), GetParam().first);
  EXPECT_EQ(request(kTaskA, taskID(kTaskC), GetParam().service, L1_INFINITE_TIMEOUT), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedServiceTest,
                         ::testing::Values(ServiceCase{"suspend", L1_SID_SUSPEND_TASK, RC_OK, RC_FAIL},
                                           ServiceCase{"resume", L1_SID_RESUME_TASK, RC_OK, RC_FAIL},
                                           ServiceCase{"start", L1_SID_START_TASK, RC_OK, RC_FAIL},
                                           ServiceCase{"stop", L1_SID_STOP_TASK, RC_OK, RC_FAIL}));

class UnconfiguredTargetTest : public TaskServiceTest, public ::testing::WithParamInterface<uint16_t> {};

/* An index beyond the configured tasks, or the kernel task itself, is no
 * target of a task service: RC_FAIL and nothing touched. */
TEST_P(UnconfiguredTargetTest, RefusedAndNothingTouched) {
  // The targets are the first index past the configured tasks, the last table slot, 0xFF and the
  // kernel task. Each request must fail without creating or ending a context, and without
  // suspending or queueing anything in those slots.
  for (L1_TaskID target : {taskID(kTasks), taskID(kMaxTasks - 1), taskID(0xFF), taskID(kKernel)}) {
    std::vector<uint32_t> before = readyTasks();
    EXPECT_EQ(request(kTaskC, target, GetParam(), L1_INFINITE_TIMEOUT), RC_FAIL) << target;
    EXPECT_EQ(readyTasks(), before);
    EXPECT_TRUE(fake::platform.contextsCreated.empty());
    EXPECT_TRUE(fake::platform.contextsEnded.empty());
    EXPECT_EQ(task(kKernel).isSuspended, L1_FALSE);
    EXPECT_EQ(task(kMaxTasks - 1).isSuspended, L1_FALSE);
    EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[kMaxTasks - 1].WaitingList));
  }
}

INSTANTIATE_TEST_SUITE_P(Services, UnconfiguredTargetTest,
                         ::testing::Values(L1_SID_START_TASK, L1_SID_SUSPEND_TASK, L1_SID_RESUME_TASK,
                                           L1_SID_STOP_TASK, L1_SID_ANY_PACKET));

/* The idle task and the link driver tasks keep the node alive: no other
 * task and no other node may stop or suspend them. The request is answered
 * RC_FAIL and the target goes on as before. */
struct ProtectedCase {
  // service is the request. target indexes the protected task. fromOtherNode chooses between a
  // request from a node-0 packet and one from local task A.
  const char *what;
  uint16_t service;
  uint32_t target;
  bool fromOtherNode;
};

// Prints the case's description, so a failing parameter is named by it.
std::ostream &operator<<(std::ostream &out, const ProtectedCase &c) { return out << c.what; }

class ProtectedTaskTest : public TaskServiceTest, public ::testing::WithParamInterface<ProtectedCase> {
 protected:
  /* The request as a packet from node 0 that the link receive code queued;
   * gives the answer's Status once the kernel has handed it to the link. */
  L1_Status requestFromOtherNode(const ProtectedCase &c) {
    L1_Packet *packet = arriving(idOn(kRoutedNode, 3), taskID(c.target), c.service);
    packet->Status = kNotAnswered;
    post(packet);
    runKernel();
    const L1_Packet *sent = (const L1_Packet *)L1_List_HeadElement(&L1_TaskInputPorts[kLinkDriver].WaitingList);
    // If no answer reaches the link driver's port as an L1_SID_RETURN, the helper gives
    // kNotAnswered, which fails the RC_FAIL check.
    return sent == packet && packet->ServiceID == L1_SID_RETURN ? packet->Status : kNotAnswered;
  }
};

TEST_P(ProtectedTaskTest, RefusedAndTheTaskGoesOn) {
  const ProtectedCase &c = GetParam();
  const std::vector<uint32_t> before = readyTasks();
  const L1_Status status = c.fromOtherNode ? requestFromOtherNode(c)
                                           : request(kTaskA, taskID(c.target), c.service, L1_INFINITE_TIMEOUT);
  EXPECT_EQ(status, RC_FAIL);
  EXPECT_EQ(task(c.target).TaskState, L1_STARTED);
  EXPECT_EQ(task(c.target).isSuspended, L1_FALSE);
  EXPECT_TRUE(isReady(c.target));
  EXPECT_TRUE(fake::platform.contextsEnded.empty());
  if (c.fromOtherNode) {
    // The ready list is compared only for the remote case. There, no local task sent the request,
    // so nothing local should have moved.
    EXPECT_EQ(readyTasks(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtectedTaskTest,
    ::testing::Values(ProtectedCase{"stop of the idle task by a task", L1_SID_STOP_TASK, kIdle, false},
                      ProtectedCase{"suspend of the idle task by a task", L1_SID_SUSPEND_TASK, kIdle, false},
                      ProtectedCase{"stop of the link driver by a task", L1_SID_STOP_TASK, kLinkDriver, false},
                      ProtectedCase{"suspend of the link driver by a task", L1_SID_SUSPEND_TASK, kLinkDriver, false},
                      ProtectedCase{"stop of the idle task from another node", L1_SID_STOP_TASK, kIdle, true},
                      ProtectedCase{"suspend of the idle task from another node", L1_SID_SUSPEND_TASK, kIdle, true},
                      ProtectedCase{"stop of the link driver from another node", L1_SID_STOP_TASK, kLinkDriver,
                                    true},
                      ProtectedCase{"suspend of the link driver from another node", L1_SID_SUSPEND_TASK,
                                    kLinkDriver, true}));

/* With its idle task kept, a node whose other tasks all wait hands the
 * processor to the idle task instead of keeping the kernel task running. */
TEST_F(TaskServiceTest, NodeWithEverythingBlockedSwitchesToTheIdleTask) {
  // The idle task can't be suspended. Once the other four tasks are off the ready list, the kernel
  // must switch to the idle task.
  ASSERT_EQ(request(kTaskA, taskID(kIdle), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT), RC_FAIL);
  for (uint32_t index : {kLinkDriver, kTaskA, kTaskB, kTaskC}) {
    L1_List_removeTask(&task(index));
  }
  runKernel();
  EXPECT_EQ(lastSwitchTarget(), &task(kIdle));
}

TEST_F(TaskServiceTest, SelfSuspendedTaskIsReadyButNotChosenUntilResumed) {
  // The link driver stays in the ready list but is passed over for task A. When A resumes it, the
  // driver becomes the next switch target.
  ASSERT_EQ(request(kLinkDriver, taskID(kLinkDriver), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_TRUE(isReady(kLinkDriver));
  EXPECT_EQ(lastSwitchTarget(), &task(kTaskA));
  ASSERT_EQ(request(kTaskA, taskID(kLinkDriver), L1_SID_RESUME_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_EQ(lastSwitchTarget(), &task(kLinkDriver));
}

TEST_F(TaskServiceTest, StartReadiesAtPresentPriorityAndKeepsSuspension) {
  L1_List_removeTask(&task(kTaskC));
  task(kTaskC).TaskState = L1_INACTIVE;
  task(kTaskC).isSuspended = L1_TRUE;
  // Start readies the task and creates one context for it, but leaves its suspended flag set.
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_START_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_EQ(task(kTaskC).TaskState, L1_STARTED);
  EXPECT_TRUE(isReady(kTaskC));
  EXPECT_EQ(task(kTaskC).isSuspended, L1_TRUE);
  EXPECT_EQ(fake::platform.contextsCreated, std::vector<L1_TaskControlRecord *>{&task(kTaskC)});
}

/* Stopping a task whose request waits in a hub with a time limit takes the
 * request out of the hub, the timer list and the pending queue; the expiry
 * later finds nothing to answer. */
TEST_F(TaskServiceTest, StopCancelsTheWaitingRequestsLimitAndPendingEntry) {
  waitInHub(kTaskC, kSemaphoreHub, 50);
  L1_Packet &r = requestOf(kTaskC);
  // The lambda captures nothing, so it converts to the plain handler pointer that addRequest
  // takes.
  ASSERT_EQ(L1_PendingRequestsQueue_addRequest(&r, [](L1_Packet *) { return RC_OK; }), RC_OK);
  L1_changeTaskPriority(&task(kTaskC), 20);
  task(kTaskC).isSuspended = L1_TRUE;
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_STOP_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_TRUE(L1_List_isEmpty(&hub(kSemaphoreHub).WaitingList));
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
  EXPECT_FALSE(fake::timer.armed);
  EXPECT_TRUE(L1_List_isEmpty(&L1_PendingRequestsQueue));
  // Stop also clears the suspension and resets the priority from 20 to 128.
  EXPECT_EQ(task(kTaskC).TaskState, L1_INACTIVE);
  EXPECT_EQ(task(kTaskC).isSuspended, L1_FALSE);
  EXPECT_EQ(task(kTaskC).ListElement.Priority, 128);
  EXPECT_EQ(fake::platform.contextsEnded, std::vector<L1_TaskControlRecord *>{&task(kTaskC)});
  // After 100 ticks, well past the limit of 50, the request must still be unanswered and the task
  // off the ready list. A later start must make it ready again.
  advanceTime(100);
  EXPECT_EQ(r.Status, kNotAnswered);
  EXPECT_FALSE(isReady(kTaskC));
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_START_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_TRUE(isReady(kTaskC));
}

/* A stop that catches the request still in the kernel input port unlinks it
 * there; the request has no time limit yet, so none is touched. */
TEST_F(TaskServiceTest, StopOfARequestStillInTheKernelInputPort) {
  // Task B's hub wait with a limit of 300 keeps the timer list non-empty. This shows that stop
  // leaves other limits and the armed timeout alone.
  waitInHub(kTaskB, kPortHub, 300);
  L1_Packet &r = requestOf(kTaskC);
  r.ServiceID = L1_SEMAPHORE_TEST;
  r.DestinationPortID = hubID(kSemaphoreHub);
  r.Timeout = 20;
  L1_insertPacketInKernel(&r, &task(kTaskC));
  L1_Packet &stop = requestOf(kTaskA);
  stop.ServiceID = L1_SID_STOP_TASK;
  stop.DestinationPortID = taskID(kTaskC);
  stop.Timeout = L1_INFINITE_TIMEOUT;
  // Task A is taken off the ready list as if it had sent the stop, so isReady afterwards shows
  // that stop answers the requester and readies it.
  L1_List_removeTask(&task(kTaskA));
  L1_stopTaskService(&stop);
  EXPECT_FALSE(L1_List_isInAList(&r.ListElement));
  EXPECT_EQ(L1_List_HeadElement(&L1_TaskInputPorts[0].WaitingList), nullptr);
  EXPECT_EQ(L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList), &requestOf(kTaskB).TimeoutTimer.TimerListElement);
  EXPECT_TRUE(fake::timer.armed);
  EXPECT_EQ(fake::timer.armedTimeout, 300u);
  EXPECT_EQ(stop.Status, RC_OK);
  EXPECT_TRUE(isReady(kTaskA));
}

TEST_F(TaskServiceTest, StopOfASleepingTaskCancelsTheSleep) {
  // A self wait of 30 ticks leaves the request unanswered with the timer armed.
  ASSERT_EQ(request(kTaskC, taskID(kTaskC), L1_SID_WAIT_TASK, 30), kNotAnswered);
  ASSERT_TRUE(fake::timer.armed);
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_STOP_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_FALSE(fake::timer.armed);
  // At 50 ticks the cancelled sleep must not wake task C or answer its request.
  advanceTime(50);
  EXPECT_FALSE(isReady(kTaskC));
  EXPECT_EQ(requestOf(kTaskC).Status, kNotAnswered);
}

/* ---- Input ports. */

TEST_F(TaskServiceTest, WaitWithoutTimeOnAnEmptyPortFails) {
  // With L1_NO_WAIT and no packet in the port, the request fails immediately. It is not left in
  // the port's waiting list or in the timer list.
  EXPECT_EQ(request(kTaskA, taskID(kTaskA), L1_SID_ANY_PACKET, L1_NO_WAIT), RC_FAIL);
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[kTaskA].WaitingList));
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
}

TEST_F(TaskServiceTest, DeliveredPacketAnswersTheWaitAndCancelsItsLimit) {
  ASSERT_EQ(request(kTaskA, taskID(kTaskA), L1_SID_ANY_PACKET, 50), kNotAnswered);
  ASSERT_TRUE(fake::timer.armed);
  // The packet arrives 20 ticks into the 50-tick limit. The wait is answered RC_OK with the
  // packet's pointer in the request, and the limit is cancelled and disarmed.
  advanceTime(20);
  L1_Packet delivered{};
  delivered.ListElement.Priority = 9;
  inputPortService(task(kTaskA).TaskInputPort, &delivered);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_OK);
  EXPECT_EQ(L1_Packet_getPointer(&requestOf(kTaskA)), &delivered);
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
  EXPECT_FALSE(fake::timer.armed);
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[kTaskA].WaitingList));
}

TEST_F(TaskServiceTest, WaitThatTimesOutIsAnsweredRcTo) {
  ASSERT_EQ(request(kTaskA, taskID(kTaskA), L1_SID_ANY_PACKET, 50), kNotAnswered);
  // At 49 ticks the limit hasn't expired. The 50th tick answers RC_TO and readies the task.
  advanceTime(49);
  EXPECT_EQ(requestOf(kTaskA).Status, kNotAnswered);
  advanceTime(1);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
  EXPECT_TRUE(isReady(kTaskA));
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[kTaskA].WaitingList));
}

TEST_F(TaskServiceTest, TwoWaitRequestsNeverAnswerEachOther) {
  L1_Packet first{}, second{};
  first.ServiceID = second.ServiceID = L1_SID_ANY_PACKET;
  first.Timeout = second.Timeout = L1_INFINITE_TIMEOUT;
  first.Status = second.Status = kNotAnswered;
  L1_Port &port = L1_TaskInputPorts[kTaskB];
  // Both packets are wait requests, so the second is queued in the port's waiting list instead of
  // being handed to the first as a delivered packet.
  inputPortService(&port, &first);
  inputPortService(&port, &second);
  EXPECT_EQ(first.Status, kNotAnswered);
  EXPECT_EQ(second.Status, kNotAnswered);
  EXPECT_TRUE(L1_List_isMember(&port.WaitingList, &second.ListElement));
}

}  // namespace
