/*
 * Cases of the mediated hand-over only: an interrupt that arrives while the
 * scheduler thread has a task's request for a hand-over pending. The
 * scheduler thread is held so that both requests meet in one of its waits.
 */
#include <gtest/gtest.h>

#include "hand_over_cases.h"
#include "platforms/win32/kernel/L1_handover_mediated.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_platform_api.h"

static bool isrNestingIsOne(void) { return L1_ISRNesting == 1; }
static bool taskRequestedSwitchToKernel(void) { return TaskCR2Resume == taskRecord(KERNEL); }
static bool taskRequestedSwitchToA(void) { return TaskCR2Resume == taskRecord(TASK_A); }

/* Holds the scheduler thread while `prepare` leaves requests pending, so that
 * they meet in one wait, then lets it go. */
static void withSchedulerHeld(void (*prepare)(void)) {
  check(SuspendThread(L1_Win32_schedulerThread) != (DWORD)-1, "the scheduler thread can be held");
  prepare();
  check(ResumeThread(L1_Win32_schedulerThread) == 1, "the scheduler thread is let go");
}

/* Interrupt 0 asks for the processor; returns once its request is pending
 * (it sets its event under the node lock). */
static void isr0RequestsProcessor(void) {
  issue(isr0, CMD_ENTER_ISR);
  awaitCondition(isrNestingIsOne, "interrupt 0 enters");
  passNodeLock();
}

static void prepareKernelHandOverAndIsr(void) {
  issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitCondition(taskRequestedSwitchToA, "the kernel task starts its switch to task A");
  passNodeLock();
  isr0RequestsProcessor();
}

static void caseIsrDuringKernelHandOver(void) {
  bootScriptedNode();
  uint32_t kernelBack = kernel->done.load() + 1;
  uint32_t isrIn = isr0->done.load() + 1;
  withSchedulerHeld(prepareKernelHandOverAndIsr);
  awaitDone(isr0, isrIn, "the interrupt wins over the pending hand-over");
  check(taskContext(KERNEL)->Interrupted == 1, "the kernel task is stopped inside its switch");
  leaveIsr(isr0, "interrupt 0 leaves and chooses the kernel task");
  awaitDone(kernel, kernelBack, "the kernel task's switch returns at once");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task keeps the processor");
  check(L1_ScheduleRequest == 1, "the kernel task will look at its input port");
  check(TaskCR2Resume == NULL, "no voluntary switch is pending");
  check(taskAgents[TASK_A].entries.load() == 0, "task A never got the processor");

  uint32_t kernelBackAgain = runTaskA();
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBackAgain, "hand-overs go on normally afterwards");
  passCase();
}

static void prepareTaskHandOverAndIsr(void) {
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitCondition(taskRequestedSwitchToKernel, "task A starts its switch to the kernel task");
  passNodeLock();
  isr0RequestsProcessor();
}

/* The interrupted hand-over of a task completes whichever task the exit
 * chooses: the kernel task (no schedule request) or task A itself. */
static void runIsrDuringTaskHandOver(bool scheduleRequest) {
  bootScriptedNode();
  uint32_t kernelBack = runTaskA();
  if (scheduleRequest) {
    awaitDone(taskA, issue(taskA, CMD_SET_SCHEDULE_REQUEST), "task A sets the schedule request");
  }
  uint32_t taskBack = taskA->done.load() + 1;
  uint32_t isrIn = isr0->done.load() + 1;
  withSchedulerHeld(prepareTaskHandOverAndIsr);
  awaitDone(isr0, isrIn, "the interrupt wins over the pending hand-over");
  leaveIsr(isr0, "interrupt 0 leaves");
  awaitDone(kernel, kernelBack, "task A's hand-over to the kernel task takes place");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task holds the processor");
  check(taskContext(TASK_A)->Interrupted == 0, "task A is no longer counted as interrupted");
  check(taskContext(TASK_A)->SelfSuspended == 1, "task A waits self-suspended");
  expectStillPending(taskA, taskBack, "task A waits until it is switched to");

  issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, taskBack, "task A's switch returns when the kernel task switches to it");
  passCase();
}

static void caseIsrDuringTaskHandOverChoosingKernel(void) { runIsrDuringTaskHandOver(false); }
static void caseIsrDuringTaskHandOverChoosingTask(void) { runIsrDuringTaskHandOver(true); }

static const HandOverCase mediatedCases[] = {
    {"IsrDuringKernelHandOverCancelsIt", caseIsrDuringKernelHandOver},
    {"IsrDuringTaskHandOverChoosingKernelCompletesIt", caseIsrDuringTaskHandOverChoosingKernel},
    {"IsrDuringTaskHandOverChoosingTaskCompletesIt", caseIsrDuringTaskHandOverChoosingTask},
};

class HandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, Mediated) { EXPECT_EXIT(GetParam().run(), ::testing::ExitedWithCode(0), ""); }

INSTANTIATE_TEST_SUITE_P(Cases, HandOver,
                         ::testing::ValuesIn(withSharedCases(mediatedCases, std::size(mediatedCases))),
                         [](const ::testing::TestParamInfo<HandOverCase> &info) { return info.param.name; });
