/*
 * Cases of the direct hand-over only: an interrupt that arrives once a switch
 * has been recorded, while the thread handed the processor has not got going
 * yet, or while the thread that handed it over is still on its way to its
 * wait. The controller holds the thread in question (as a busy host would
 * delay it) until the interrupt has come and gone. The handing thread is held
 * at the hand-over's seam, between its steps; any other thread is held with
 * SuspendThread.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "hand_over_cases.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_platform_api.h"
#include "platforms/win32/posix/object.h"

enum Switch { KERNEL_TO_TASK, TASK_TO_KERNEL };
/* Where interrupt 0 meets a switch from one task (previous) to another (next). */
enum Meeting {
  NEXT_NOT_GOING_YET,        /* next has been let go but its thread is held */
  PREVIOUS_NOT_WAITING_YET,  /* next goes on; previous is held short of its wait */
  PREVIOUS_HOLDING_LOCK,     /* previous is held with the switch recorded, under the node lock */
  PREVIOUS_NOT_WAKING_NEXT   /* previous is held after releasing the node lock, before letting next go */
};

/* ---- The seam: holds one thread once, at one step of a hand-over. */

static constexpr int32_t NO_STEP = -1;
static std::atomic<DWORD> seamThread;
static std::atomic<int32_t> seamStep{NO_STEP};
static std::atomic<bool> heldAtSeam;
static HANDLE seamRelease;

static void holdAtArmedStep(L1_Win32_HandOverStep step) {
  if (GetCurrentThreadId() != seamThread.load() || step != seamStep.load()) {
    return;
  }
  seamStep.store(NO_STEP);
  heldAtSeam.store(true);
  WaitForSingleObject(seamRelease, INFINITE);
}

/* Installs the seam before the node starts, then starts it. */
static void bootNodeWithSeam(void) {
  seamRelease = CreateEventA(NULL, FALSE, FALSE, NULL);
  L1_Win32_handOverSeam = holdAtArmedStep;
  bootScriptedNode();
}

static bool threadIsHeldAtSeam(void) { return heldAtSeam.load(); }

/* The thread threadId will be held at step of its next hand-over; returns
 * once it is held there. issueHandOver makes it hand over. */
static uint32_t holdAtSeam(DWORD threadId, L1_Win32_HandOverStep step, ScriptedAgent *agent, ScriptCommand command,
                           uint32_t target) {
  heldAtSeam.store(false);
  seamThread.store(threadId);
  seamStep.store(step);
  uint32_t done = issue(agent, command, target);
  awaitCondition(threadIsHeldAtSeam, "the handing thread reaches the seam");
  return done;
}

static void releaseSeam(void) { SetEvent(seamRelease); }

/* True when the controller can take the node lock now; gives it back. */
static bool nodeLockIsFree(void) {
  if (WaitForSingleObject(L1_criticalSection, 0) != WAIT_OBJECT_0) {
    return false;
  }
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  return true;
}

/* True once interrupt 0's thread is queued on the node lock: it is let in
 * only when whoever holds the lock releases it. */
static bool isr0WaitsForNodeLock(void) {
  using namespace win32posix;
  HandleReference<MutexObject> lock(L1_criticalSection, ObjectType::Mutex);
  DWORD isrThread = L1_Win32_IsrThreads[ISR_0].context.ThreadId;
  for (uint32_t i = 0; lock && i < lock->waiterSlotsUsed.load(); i++) {
    ThreadControl *waiter = lock->waiters[i].load();
    if (waiter != NULL && waiter->id == isrThread) {
      return true;
    }
  }
  return false;
}

/* Holds a task's thread from the controller, as a busy host would delay it;
 * the thread's own suspensions and resumptions go on underneath. */
static void hold(ScriptedTask task) {
  check(SuspendThread(taskContext(task)->Thread) != (DWORD)-1, "the controller holds a task thread");
}

static void letGo(ScriptedTask task) {
  check(ResumeThread(taskContext(task)->Thread) != (DWORD)-1, "the controller lets a task thread go");
}

static bool taskAIsCurrent(void) { return L1_CurrentTaskCR == taskRecord(TASK_A); }

static ScriptedTask switchTarget;
static bool switchToTargetIsRecorded(void) { return L1_CurrentTaskCR == taskRecord(switchTarget); }

/* Task previous switches to task next, and interrupt 0 comes where meeting
 * says and is let in: it stops next, the task the switch named. nextGoesOn
 * is the count that marks next's going on, and is updated when next has gone
 * on. Returns the count that marks previous's switch as completed. The held
 * thread stays held until letHeldThreadGo. */
static uint32_t switchMeetingIsr(ScriptedTask previous, ScriptedTask next, Meeting meeting, uint32_t *nextGoesOn) {
  ScriptedAgent *previousAgent = &taskAgents[previous];
  ScriptedAgent *nextAgent = &taskAgents[next];
  DWORD previousThread = taskContext(previous)->ThreadId;
  switchTarget = next;
  uint32_t previousBack = 0;
  switch (meeting) {
    case NEXT_NOT_GOING_YET:
      hold(next);
      previousBack = issue(previousAgent, CMD_SWITCH_TO, next);
      awaitCondition(switchToTargetIsRecorded, "the switch is recorded");
      enterIsr(isr0, "interrupt 0 is let in after the switch");
      break;
    case PREVIOUS_NOT_WAITING_YET:
      previousBack = issue(previousAgent, CMD_SWITCH_TO, next);
      awaitDone(nextAgent, *nextGoesOn, "the task switched to goes on");
      hold(previous);
      enterIsr(isr0, "interrupt 0 is let in after the switch");
      *nextGoesOn = issue(nextAgent, CMD_PING);
      break;
    case PREVIOUS_HOLDING_LOCK: {
      /* next is held too, so that it is found where the switch left it. */
      hold(next);
      previousBack = holdAtSeam(previousThread, L1_WIN32_SWITCH_RECORDED, previousAgent, CMD_SWITCH_TO, next);
      check(switchToTargetIsRecorded(), "the switch is recorded before the node lock is released");
      check(!nodeLockIsFree(), "nobody can take the node lock while the switch is being recorded");
      uint32_t entered = issue(isr0, CMD_ENTER_ISR);
      awaitCondition(isr0WaitsForNodeLock, "interrupt 0 arrives while the switch holds the node lock");
      releaseSeam();
      awaitDone(isr0, entered, "interrupt 0 is let in once the switch releases the node lock");
      break;
    }
    case PREVIOUS_NOT_WAKING_NEXT:
      previousBack = holdAtSeam(previousThread, L1_WIN32_LOCK_RELEASED, previousAgent, CMD_SWITCH_TO, next);
      check(nodeLockIsFree(), "the node lock is released before the task switched to is let go");
      check(nextAgent->done.load() < *nextGoesOn, "the task switched to does not go on before it is let go");
      enterIsr(isr0, "interrupt 0 is let in before the task switched to is let go");
      break;
  }
  check(taskContext(next)->Interrupted == 1, "the interrupt stops the task the switch named");
  return previousBack;
}

static void letHeldThreadGo(ScriptedTask previous, ScriptedTask next, Meeting meeting) {
  switch (meeting) {
    case NEXT_NOT_GOING_YET:
    case PREVIOUS_HOLDING_LOCK:
      letGo(next);
      break;
    case PREVIOUS_NOT_WAITING_YET:
      letGo(previous);
      break;
    case PREVIOUS_NOT_WAKING_NEXT:
      releaseSeam();
      break;
  }
}

/* The kernel task switches to task A, which waits for that hand-over
 * (interrupted = false) or was stopped by an interrupt (true); the interrupt
 * comes once the switch is recorded. The interrupt's exit chooses the kernel
 * task, which gets the processor back before A goes on. */
static void runIsrAfterKernelSwitch(Meeting meeting, bool interrupted) {
  bootNodeWithSeam();
  uint32_t taskGoesOn;
  if (interrupted) {
    preemptTaskA();
    taskGoesOn = issue(taskA, CMD_PING);
  } else {
    uint32_t kernelBack = runTaskA();
    taskGoesOn = issue(taskA, CMD_SWITCH_TO, KERNEL);
    awaitDone(kernel, kernelBack, "task A hands over to the kernel task");
  }

  uint32_t kernelBack = switchMeetingIsr(KERNEL, TASK_A, meeting, &taskGoesOn);
  check(taskContext(KERNEL)->SelfSuspended == 1 && taskContext(KERNEL)->State == TASK_STATE_SUSPENDED,
        "the kernel task is recorded as waiting for its next hand-over");
  leaveIsr(isr0, "interrupt 0 leaves and chooses the kernel task");
  letHeldThreadGo(KERNEL, TASK_A, meeting);

  awaitDone(kernel, kernelBack, "the kernel task gets the processor back");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task holds the processor");
  check(L1_ScheduleRequest == 0, "the exit that preempts a task clears the schedule request");
  check(taskContext(TASK_A)->Interrupted == 1, "task A stays stopped as interrupted");
  expectStillPending(taskA, taskGoesOn, "task A does not go on before the kernel task serves the interrupt's work");

  uint32_t kernelBackAgain = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, taskGoesOn, "task A goes on when the kernel task switches to it again");
  check(taskContext(TASK_A)->Interrupted == 0 && taskContext(TASK_A)->State == TASK_STATE_RUNNING,
        "task A is marked running");
  check(hasNoStaleResume(TASK_A), "the first switch's wake-up of task A was used up, not left pending");
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBackAgain, "hand-overs go on normally afterwards");
  check(hasNoStaleResume(KERNEL), "no hand-over to the kernel task is left pending");
  passCase();
}

/* Task A switches to the kernel task; the interrupt comes once the switch is
 * recorded. Its exit finds the kernel task running: the kernel task keeps
 * the processor and will look at its input port. */
static void runIsrAfterTaskSwitch(Meeting meeting) {
  bootNodeWithSeam();
  uint32_t kernelBack = runTaskA();
  uint32_t taskBack = switchMeetingIsr(TASK_A, KERNEL, meeting, &kernelBack);
  leaveIsr(isr0, "interrupt 0 leaves and keeps the kernel task");
  letHeldThreadGo(TASK_A, KERNEL, meeting);

  awaitDone(kernel, kernelBack, "the kernel task goes on");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task holds the processor");
  check(L1_ScheduleRequest == 1, "the kernel task will look at its input port");
  check(taskContext(KERNEL)->Interrupted == 0, "the kernel task is no longer counted as interrupted");
  check(taskContext(TASK_A)->SelfSuspended == 1 && taskContext(TASK_A)->Interrupted == 0,
        "task A waits self-suspended");
  expectStillPending(taskA, taskBack, "task A waits until it is switched to");

  uint32_t kernelBackAgain = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, taskBack, "task A's switch returns when the kernel task switches to it");
  check(hasNoStaleResume(KERNEL), "no hand-over to the kernel task is left pending");
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBackAgain, "hand-overs go on normally afterwards");
  check(hasNoStaleResume(TASK_A), "no hand-over to task A is left pending");
  passCase();
}

/* Task A is switched to, but an interrupt comes before it gets going and its
 * exit gives the processor back to the kernel task: A is left with its
 * wake-up pending and its stop on the way. */
static void catchTaskABeforeItGoesOn(void) {
  uint32_t kernelBack = runTaskA();
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBack, "task A hands over to the kernel task");
  hold(TASK_A);
  kernelBack = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitCondition(taskAIsCurrent, "the kernel task records its switch to task A");
  enterIsr(isr0, "interrupt 0 is let in after the switch");
  leaveIsr(isr0, "interrupt 0 leaves and chooses the kernel task");
  letGo(TASK_A);
  awaitDone(kernel, kernelBack, "the kernel task gets the processor back");
}

/* Interrupt 0's exit has chosen the kernel task (task A was running) and
 * released the locks, but has not let the kernel task go yet, when interrupt
 * 1 enters: it stops the kernel task, the current one, and its own exit
 * keeps it; the kernel task goes on once both have let it go. */
static void caseIsrEntersBeforeExitLetsChosenTaskGo(void) {
  bootNodeWithSeam();
  uint32_t kernelBack = runTaskA();
  enterIsr(isr0, "interrupt 0 stops task A");
  uint32_t isr0Left =
      holdAtSeam(L1_Win32_IsrThreads[ISR_0].context.ThreadId, L1_WIN32_LOCK_RELEASED, isr0, CMD_LEAVE_ISR, 0);
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "interrupt 0's exit records the switch to the kernel task");
  check(nodeLockIsFree(), "the exit releases the node lock before it lets the kernel task go");
  enterIsr(isr1, "interrupt 1 is let in before the kernel task is let go");
  check(taskContext(KERNEL)->Interrupted == 1, "interrupt 1 stops the kernel task, the task the exit chose");
  releaseSeam();
  awaitDone(isr0, isr0Left, "interrupt 0's exit completes");
  expectStillPending(kernel, kernelBack, "the kernel task stays stopped while interrupt 1 runs");
  leaveIsr(isr1, "interrupt 1 leaves and keeps the kernel task");

  awaitDone(kernel, kernelBack, "the kernel task goes on");
  check(L1_ScheduleRequest == 1, "the kernel task will look at its input port");
  check(taskContext(TASK_A)->Interrupted == 1, "task A stays stopped as interrupted");
  check(hasNoStaleResume(KERNEL), "no hand-over to the kernel task is left pending");
  passCase();
}

static void caseStopAndRestartOfTaskCaughtBeforeItGoesOn(void) { runStopAndRestart(catchTaskABeforeItGoesOn); }

static void caseKernelToWaitingTaskNotGoingYet(void) { runIsrAfterKernelSwitch(NEXT_NOT_GOING_YET, false); }
static void caseKernelToInterruptedTaskNotGoingYet(void) { runIsrAfterKernelSwitch(NEXT_NOT_GOING_YET, true); }
static void caseKernelNotWaitingYetForWaitingTask(void) { runIsrAfterKernelSwitch(PREVIOUS_NOT_WAITING_YET, false); }
static void caseKernelNotWaitingYetForInterruptedTask(void) {
  runIsrAfterKernelSwitch(PREVIOUS_NOT_WAITING_YET, true);
}
static void caseTaskToKernelNotGoingYet(void) { runIsrAfterTaskSwitch(NEXT_NOT_GOING_YET); }
static void caseTaskNotWaitingYetForKernel(void) { runIsrAfterTaskSwitch(PREVIOUS_NOT_WAITING_YET); }
static void caseKernelHoldingLockForWaitingTask(void) { runIsrAfterKernelSwitch(PREVIOUS_HOLDING_LOCK, false); }
static void caseKernelHoldingLockForInterruptedTask(void) { runIsrAfterKernelSwitch(PREVIOUS_HOLDING_LOCK, true); }
static void caseKernelNotWakingWaitingTask(void) { runIsrAfterKernelSwitch(PREVIOUS_NOT_WAKING_NEXT, false); }
static void caseKernelNotWakingInterruptedTask(void) { runIsrAfterKernelSwitch(PREVIOUS_NOT_WAKING_NEXT, true); }
static void caseTaskHoldingLockForKernel(void) { runIsrAfterTaskSwitch(PREVIOUS_HOLDING_LOCK); }
static void caseTaskNotWakingKernel(void) { runIsrAfterTaskSwitch(PREVIOUS_NOT_WAKING_NEXT); }

static const HandOverCase directCases[] = {
    {"IsrBeforeWaitingTaskGoesOnAfterKernelSwitch", caseKernelToWaitingTaskNotGoingYet},
    {"IsrBeforeInterruptedTaskGoesOnAfterKernelSwitch", caseKernelToInterruptedTaskNotGoingYet},
    {"IsrBeforeKernelWaitsAfterSwitchToWaitingTask", caseKernelNotWaitingYetForWaitingTask},
    {"IsrBeforeKernelWaitsAfterSwitchToInterruptedTask", caseKernelNotWaitingYetForInterruptedTask},
    {"IsrBeforeKernelGoesOnAfterTaskSwitch", caseTaskToKernelNotGoingYet},
    {"IsrBeforeTaskWaitsAfterSwitchToKernel", caseTaskNotWaitingYetForKernel},
    {"IsrWhileKernelRecordsSwitchToWaitingTask", caseKernelHoldingLockForWaitingTask},
    {"IsrWhileKernelRecordsSwitchToInterruptedTask", caseKernelHoldingLockForInterruptedTask},
    {"IsrBeforeKernelLetsWaitingTaskGo", caseKernelNotWakingWaitingTask},
    {"IsrBeforeKernelLetsInterruptedTaskGo", caseKernelNotWakingInterruptedTask},
    {"IsrWhileTaskRecordsSwitchToKernel", caseTaskHoldingLockForKernel},
    {"IsrBeforeTaskLetsKernelGo", caseTaskNotWakingKernel},
    {"IsrBeforeExitLetsChosenTaskGo", caseIsrEntersBeforeExitLetsChosenTaskGo},
    {"StopAndRestartOfTaskCaughtBeforeItGoesOn", caseStopAndRestartOfTaskCaughtBeforeItGoesOn},
};

class HandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, Direct) { EXPECT_EXIT(GetParam().run(), ::testing::ExitedWithCode(0), ""); }

INSTANTIATE_TEST_SUITE_P(Cases, HandOver, ::testing::ValuesIn(withSharedCases(directCases, std::size(directCases))),
                         [](const ::testing::TestParamInfo<HandOverCase> &info) { return info.param.name; });
