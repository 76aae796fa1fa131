/*
 * Cases of the direct hand-over only: an interrupt that arrives once a switch
 * has been recorded, while the thread handed the processor has not got going
 * yet, or while the thread that handed it over is still on its way to its
 * wait. The controller holds the thread in question (as a busy host would
 * delay it) until the interrupt has come and gone.
 */
#include <gtest/gtest.h>

#include "hand_over_cases.h"
#include "kernel/L1_kernel_api.h"
#include "kernel/L1_platform_api.h"

enum Switch { KERNEL_TO_TASK, TASK_TO_KERNEL };
enum Delayed { NEXT_NOT_GOING_YET, PREVIOUS_NOT_WAITING_YET };

/* Holds a task's thread from the controller, as a busy host would delay it;
 * the thread's own suspensions and resumptions go on underneath. */
static void hold(ScriptedTask task) {
  check(SuspendThread(taskContext(task)->Thread) != (DWORD)-1, "the controller holds a task thread");
}

static void letGo(ScriptedTask task) {
  check(ResumeThread(taskContext(task)->Thread) != (DWORD)-1, "the controller lets a task thread go");
}

static bool taskAIsCurrent(void) { return L1_CurrentTaskCR == taskRecord(TASK_A); }
static bool kernelIsCurrent(void) { return L1_CurrentTaskCR == taskRecord(KERNEL); }

/* The kernel task switches to task A, which waits for that hand-over
 * (interrupted = false) or was stopped by an interrupt (true); the interrupt
 * comes once the switch is recorded. The interrupt's exit chooses the kernel
 * task, which gets the processor back before A goes on. */
static void runIsrAfterKernelSwitch(Delayed delayed, bool interrupted) {
  bootScriptedNode();
  uint32_t taskGoesOn;
  if (interrupted) {
    preemptTaskA();
    taskGoesOn = issue(taskA, CMD_PING);
  } else {
    uint32_t kernelBack = runTaskA();
    taskGoesOn = issue(taskA, CMD_SWITCH_TO, KERNEL);
    awaitDone(kernel, kernelBack, "task A hands over to the kernel task");
  }

  uint32_t kernelBack;
  if (delayed == NEXT_NOT_GOING_YET) {
    hold(TASK_A);
    kernelBack = issue(kernel, CMD_SWITCH_TO, TASK_A);
    awaitCondition(taskAIsCurrent, "the kernel task records its switch to task A");
  } else {
    kernelBack = issue(kernel, CMD_SWITCH_TO, TASK_A);
    awaitDone(taskA, taskGoesOn, "task A goes on after the kernel's switch");
    hold(KERNEL);
  }
  enterIsr(isr0, "interrupt 0 is let in after the switch");
  check(taskContext(TASK_A)->Interrupted == 1, "the interrupt stops task A, the task the switch named");
  if (delayed == PREVIOUS_NOT_WAITING_YET) {
    taskGoesOn = issue(taskA, CMD_PING);
  }
  check(taskContext(KERNEL)->SelfSuspended == 1 && taskContext(KERNEL)->State == TASK_STATE_SUSPENDED,
        "the kernel task is recorded as waiting for its next hand-over");
  leaveIsr(isr0, "interrupt 0 leaves and chooses the kernel task");
  letGo(delayed == NEXT_NOT_GOING_YET ? TASK_A : KERNEL);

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
static void runIsrAfterTaskSwitch(Delayed delayed) {
  bootScriptedNode();
  uint32_t kernelBack = runTaskA();
  uint32_t taskBack;
  if (delayed == NEXT_NOT_GOING_YET) {
    hold(KERNEL);
    taskBack = issue(taskA, CMD_SWITCH_TO, KERNEL);
    awaitCondition(kernelIsCurrent, "task A records its switch to the kernel task");
  } else {
    taskBack = issue(taskA, CMD_SWITCH_TO, KERNEL);
    awaitDone(kernel, kernelBack, "the kernel task goes on after A's switch");
    hold(TASK_A);
  }
  enterIsr(isr0, "interrupt 0 is let in after the switch");
  check(taskContext(KERNEL)->Interrupted == 1, "the interrupt stops the kernel task, the task the switch named");
  if (delayed == PREVIOUS_NOT_WAITING_YET) {
    kernelBack = issue(kernel, CMD_PING);
  }
  leaveIsr(isr0, "interrupt 0 leaves and keeps the kernel task");
  letGo(delayed == NEXT_NOT_GOING_YET ? KERNEL : TASK_A);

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

static void caseStopAndRestartOfTaskCaughtBeforeItGoesOn(void) { runStopAndRestart(catchTaskABeforeItGoesOn); }

static void caseKernelToWaitingTaskNotGoingYet(void) { runIsrAfterKernelSwitch(NEXT_NOT_GOING_YET, false); }
static void caseKernelToInterruptedTaskNotGoingYet(void) { runIsrAfterKernelSwitch(NEXT_NOT_GOING_YET, true); }
static void caseKernelNotWaitingYetForWaitingTask(void) { runIsrAfterKernelSwitch(PREVIOUS_NOT_WAITING_YET, false); }
static void caseKernelNotWaitingYetForInterruptedTask(void) {
  runIsrAfterKernelSwitch(PREVIOUS_NOT_WAITING_YET, true);
}
static void caseTaskToKernelNotGoingYet(void) { runIsrAfterTaskSwitch(NEXT_NOT_GOING_YET); }
static void caseTaskNotWaitingYetForKernel(void) { runIsrAfterTaskSwitch(PREVIOUS_NOT_WAITING_YET); }

static const HandOverCase directCases[] = {
    {"IsrBeforeWaitingTaskGoesOnAfterKernelSwitch", caseKernelToWaitingTaskNotGoingYet},
    {"IsrBeforeInterruptedTaskGoesOnAfterKernelSwitch", caseKernelToInterruptedTaskNotGoingYet},
    {"IsrBeforeKernelWaitsAfterSwitchToWaitingTask", caseKernelNotWaitingYetForWaitingTask},
    {"IsrBeforeKernelWaitsAfterSwitchToInterruptedTask", caseKernelNotWaitingYetForInterruptedTask},
    {"IsrBeforeKernelGoesOnAfterTaskSwitch", caseTaskToKernelNotGoingYet},
    {"IsrBeforeTaskWaitsAfterSwitchToKernel", caseTaskNotWaitingYetForKernel},
    {"StopAndRestartOfTaskCaughtBeforeItGoesOn", caseStopAndRestartOfTaskCaughtBeforeItGoesOn},
};

class HandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, Direct) { EXPECT_EXIT(GetParam().run(), ::testing::ExitedWithCode(0), ""); }

INSTANTIATE_TEST_SUITE_P(Cases, HandOver, ::testing::ValuesIn(withSharedCases(directCases, std::size(directCases))),
                         [](const ::testing::TestParamInfo<HandOverCase> &info) { return info.param.name; });
