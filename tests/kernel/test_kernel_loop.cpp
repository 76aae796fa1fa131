/* Node start, the kernel loop and the scheduling rule. */
#include <gtest/gtest.h>

#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

// Adds readyOnly to the fixture so that a test can choose exactly which tasks compete when the
// kernel picks the next one.
class KernelLoopTest : public KernelFixture {
 protected:
  /* Makes the test node's ready list hold exactly the given tasks. */
  void readyOnly(std::vector<uint32_t> indexes) {
    // Starts at 1 so the kernel task, index 0, is never taken out; it is not in the ready list
    // after boot anyway.
    for (uint32_t i = 1; i < kTasks; i++) {
      L1_List_removeTask(&task(i));
    }
    // Each task goes in through L1_makeTaskReady, so the list ends up ordered by priority and,
    // among equal priorities, in the order given here.
    for (uint32_t i : indexes) {
      L1_makeTaskReady(&task(i));
    }
  }
};

// Lower numbers are more urgent: the link driver comes first, then A and B at 64 in index order,
// then C at 128 and idle at 255. The kernel task is current but not listed.
TEST_F(KernelLoopTest, BootReadiesStartedTasksByPriorityAndHandsOverToTheKernel) {
  EXPECT_EQ(readyTasks(), (std::vector<uint32_t>{kLinkDriver, kTaskA, kTaskB, kTaskC, kIdle}));
  EXPECT_TRUE(fake::platform.initialized);
  EXPECT_EQ(fake::platform.initializedTasks, kTasks);
  EXPECT_EQ(fake::platform.startTasksCalls, 1);
  EXPECT_EQ(L1_CurrentTaskCR, &task(kKernel));
  EXPECT_EQ(L1_List_HeadElement(&L1_FreeKeyList), &L1_KeyListElements[kKeys - 1].ListElement);
  EXPECT_EQ(L1_Trace_getNumberOfAvailableTraceLines(), 0u);
  for (uint32_t i = 1; i < kTasks; i++) {
    // The tasks' request packets belong to no pool, so a refused request of theirs is answered
    // with RC_FAIL instead of being returned to a pool.
    EXPECT_EQ(requestOf(i).OwnerPool, nullptr);
  }
}

// Describes the output port hub's type, whether it gets a state, and what L1_runFennic is expected
// to return.
struct BootCase {
  const char *what;
  L1_ServiceType type;
  bool withState;
  int expected;
};

class BootConfigTest : public KernelFixture, public ::testing::WithParamInterface<BootCase> {};

// Repeats the reset that SetUp does but leaves out the boot, so the hub can be changed before
// L1_runFennic runs. For example, a resource with no state gives -1, the platform never starts the
// tasks, and the ready list stays empty.
TEST_P(BootConfigTest, StatelessHubsOtherThanPortsStopTheStart) {
  fake::reset();
  resetTables();
  hub(kOutputPortHub).HubType = GetParam().type;
  hub(kOutputPortHub).HubState = GetParam().withState ? &SemaphoreState : nullptr;
  EXPECT_EQ(L1_runFennic(kTasks, kHubs), GetParam().expected);
  EXPECT_EQ(fake::platform.startTasksCalls, GetParam().expected == 0 ? 1 : 0);
  EXPECT_EQ(L1_List_isEmpty(&L1_ReadyList), GetParam().expected != 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BootConfigTest,
                         ::testing::Values(BootCase{"port without state", L1_PORT, false, 0},
                                           BootCase{"resource without state", L1_RESOURCE, false, -1},
                                           BootCase{"semaphore without state", L1_SEMAPHORE, false, -1},
                                           BootCase{"semaphore with state", L1_SEMAPHORE, true, 0}));

// Both counts are refused before the platform is initialized.
TEST_F(KernelLoopTest, ImpossibleTaskCountsAreAConfigurationError) {
  fake::reset();
  EXPECT_EQ(L1_runFennic(0, kHubs), -1);
  EXPECT_EQ(L1_runFennic(257, kHubs), -1);
  EXPECT_FALSE(fake::platform.initialized);
}

// Reacts only to the open control and treats HubState as a semaphore state, so it may only be
// installed on the semaphore hub.
void openCounter(L1_Hub *hub, L1_HubControlType control) {
  if (control == L1_IOCTL_HUB_OPEN) {
    ((L1_Semaphore_HubState *)hub->HubState)->Count++;
  }
}

TEST_F(KernelLoopTest, BootOpensEveryHubWithItsControlFunction) {
  fake::reset();
  resetTables();
  hub(kSemaphoreHub).HubControlFunction = openCounter;
  ASSERT_EQ(L1_runFennic(kTasks, kHubs), 0);
  EXPECT_EQ(SemaphoreState.Count, 1);
}

// A and B share priority 64, and A arrived first, so it runs first. When C drops to 3, it becomes
// more urgent than both and takes the next switch.
TEST_F(KernelLoopTest, EqualPrioritiesRunInArrivalOrderAndUrgentOnesFirst) {
  readyOnly({kIdle});
  L1_makeTaskReady(&task(kTaskA));
  L1_makeTaskReady(&task(kTaskB));
  runKernel();
  EXPECT_EQ(lastSwitchTarget(), &task(kTaskA));
  L1_changeTaskPriority(&task(kTaskC), 3);
  L1_makeTaskReady(&task(kTaskC));
  runKernel();
  EXPECT_EQ(lastSwitchTarget(), &task(kTaskC));
  EXPECT_EQ(fake::platform.switches.back().from, &task(kKernel));
}

// The link driver is at the head of the list but suspended, so the scheduler chooses the next
// ready task instead.
TEST_F(KernelLoopTest, SuspendedTasksArePassedOver) {
  task(kLinkDriver).isSuspended = L1_TRUE;
  runKernel();
  EXPECT_EQ(lastSwitchTarget(), &task(kTaskA));
}

/* With no runnable task the kernel task keeps the processor and its loop
 * goes on instead of switching to nothing. */
TEST_F(KernelLoopTest, NoRunnableTaskKeepsTheKernelRunning) {
  // The suspended tasks stay in the ready list. The request flag is cleared even though no task
  // can be chosen. After that, an empty list also produces no switch.
  for (uint32_t i = 1; i < kTasks; i++) {
    task(i).isSuspended = L1_TRUE;
  }
  L1_ScheduleRequest = L1_TRUE;
  runKernel();
  EXPECT_TRUE(fake::platform.switches.empty());
  EXPECT_TRUE(L1_ScheduleRequest == L1_FALSE);
  readyOnly({});
  runKernel();
  EXPECT_TRUE(fake::platform.switches.empty());
}

// Describes whether the schedule request is set before the first reschedule, or set by the fake
// interrupt just before the next lock.
struct LateWorkCase {
  const char *what;
  bool flagBeforeLook;
  bool interruptBeforeLock;
};

class LateWorkTest : public KernelLoopTest, public ::testing::WithParamInterface<LateWorkCase> {};

/* Work that arrives between the look at the empty input port and the switch
 * keeps the kernel task running for another pass. */
TEST_P(LateWorkTest, KernelDoesNotSwitchAway) {
  if (GetParam().flagBeforeLook) {
    L1_ScheduleRequest = L1_TRUE;
  }
  if (GetParam().interruptBeforeLock) {
    fake::platform.interruptBeforeNextLock = [] { L1_ScheduleRequest = L1_TRUE; };
  }
  // Makes the reschedule run as the kernel task. The first call sees the flag, clears it and
  // stays. The second call finds the flag clear and switches to the head of the ready list.
  L1_CurrentTaskCR = &task(kKernel);
  L1_Reschedule(&task(kKernel));
  EXPECT_TRUE(fake::platform.switches.empty());
  EXPECT_TRUE(L1_ScheduleRequest == L1_FALSE);
  L1_Reschedule(&task(kKernel));
  EXPECT_EQ(lastSwitchTarget(), &task(kLinkDriver));
}

INSTANTIATE_TEST_SUITE_P(Cases, LateWorkTest,
                         ::testing::Values(LateWorkCase{"flag already set", true, false},
                                           LateWorkCase{"interrupt just before disabling", false, true}));

TEST_F(KernelLoopTest, TaskSwitchesAreTracedInBothDirections) {
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  std::vector<L1_TraceEvent> entries = traceEntries();
  ASSERT_EQ(traceTypes(), (std::vector<uint8_t>{L1_SERVICE_REQUEST, L1_TASK_SWITCH, L1_KERNEL_SERVICING_REQUEST,
                                                L1_KERNEL_SERVICING_COMPLETED, L1_TASK_SWITCH, L1_SERVICE_COMPLETED}));
  // Entry 1 is the switch into the kernel, and entry 4 is the switch out to the link driver, which
  // heads the ready list once A is answered.
  EXPECT_EQ(entries[1].param2, 1u);
  EXPECT_EQ(entries[1].param3, taskID(kKernel));
  EXPECT_EQ(entries[4].param3, taskID(kLinkDriver));
  EXPECT_EQ(entries[0].param2, L1_SID_SUSPEND_TASK);
  EXPECT_EQ(entries[0].param3, taskID(kTaskC));
}

/* A service the kernel does not know is traced like any other and refused:
 * the requester does not stay blocked. */
TEST_F(KernelLoopTest, UnknownServiceIsTracedAndRefused) {
  for (const uint16_t service : {uint16_t{13}, uint16_t{0xFF}}) {
    SCOPED_TRACE(service);
    // Resetting the trace on each pass lets entries 2 and 3 always be this request's servicing
    // pair.
    L1_Trace_reset();
    EXPECT_EQ(request(kTaskA, taskID(kTaskB), service, L1_INFINITE_TIMEOUT), RC_FAIL);
    EXPECT_TRUE(isReady(kTaskA));
    std::vector<L1_TraceEvent> entries = traceEntries();
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[2].param0 & 0xFFu, L1_KERNEL_SERVICING_REQUEST);
    EXPECT_EQ(entries[2].param2, service);
    EXPECT_EQ(entries[3].param0 & 0xFFu, L1_KERNEL_SERVICING_COMPLETED);
  }
}

// A is answered at once and goes back in behind B, which has the same priority.
TEST_F(KernelLoopTest, ABlockingRequestAnsweredAtOnceLetsEqualTasksRunFirst) {
  ASSERT_EQ(request(kTaskA, taskID(kTaskC), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT), RC_OK);
  EXPECT_EQ(readyTasks(), (std::vector<uint32_t>{kLinkDriver, kTaskB, kTaskA, kTaskC, kIdle}));
}

void returningEntry(L1_TaskArguments arguments) { ++*(int *)arguments; }

// After the entry returns, the task is inactive, out of the ready list, and has its context ended
// exactly once. Its request packet is marked RC_OK, but nothing is queued anywhere.
TEST_F(KernelLoopTest, TaskWhoseEntryReturnsStopsItselfWithoutAnswer) {
  int runs = 0;
  task(kTaskC).EntryPoint = returningEntry;
  task(kTaskC).Arguments = &runs;
  requestOf(kTaskC).SequenceNumber = 99;
  requestOf(kTaskC).Status = kNotAnswered;
  L1_CurrentTaskCR = &task(kTaskC);
  L1_runTask(&task(kTaskC));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(task(kTaskC).TaskState, L1_INACTIVE);
  EXPECT_FALSE(isReady(kTaskC));
  EXPECT_EQ(fake::platform.contextsEnded, std::vector<L1_TaskControlRecord *>{&task(kTaskC)});
  EXPECT_EQ(requestOf(kTaskC).Status, RC_OK);
  EXPECT_FALSE(L1_List_isInAList(&requestOf(kTaskC).ListElement));
  EXPECT_TRUE(L1_List_isEmpty(&L1_TaskInputPorts[kTaskC].WaitingList));
}

// Idle at priority 2 moves ahead of the link driver. A task outside the list only gets its new
// priority and is not inserted.
TEST_F(KernelLoopTest, TaskPriorityChangeResortsTheReadyList) {
  L1_changeTaskPriority(&task(kIdle), 2);
  EXPECT_EQ(readyTasks().front(), kIdle);
  L1_List_removeTask(&task(kTaskC));
  L1_changeTaskPriority(&task(kTaskC), 1);
  EXPECT_FALSE(isReady(kTaskC));
  EXPECT_EQ(task(kTaskC).ListElement.Priority, 1);
}

// Calling L1_makeTaskReady on a task that is already ready neither duplicates it nor moves it.
TEST_F(KernelLoopTest, MakingAReadyTaskReadyAgainLeavesTheListIntact) {
  std::vector<uint32_t> before = readyTasks();
  L1_makeTaskReady(&task(kTaskA));
  EXPECT_EQ(readyTasks(), before);
}

}  // namespace
