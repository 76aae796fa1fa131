/*
 * The scheduler thread's hand-overs with real threads: interrupts that nest,
 * that end while a task runs, while a task is on its way to the kernel task,
 * while the kernel task runs or hands over; and a task stopped and started
 * again. Each case runs in a process of its own (a death test that must exit
 * with 0); a broken hand-over shows as a message and a non-zero exit or as a
 * hang cut by the bounded waits.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "kernel/L1_kernel_api.h"
#include "kernel/L1_platform_api.h"
#include "scripted_node.h"

static ScriptedAgent *const kernel = &taskAgents[KERNEL];
static ScriptedAgent *const taskA = &taskAgents[TASK_A];
static ScriptedAgent *const isr0 = &isrAgents[ISR_0];
static ScriptedAgent *const isr1 = &isrAgents[ISR_1];

/* The kernel task gives the processor to task A, which answers. Returns the
 * count that marks the kernel's switch as completed (when it runs again). */
static uint32_t runTaskA(void) {
  uint32_t kernelBack = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, issue(taskA, CMD_PING), "task A runs after the kernel's switch to it");
  return kernelBack;
}

static void enterIsr(ScriptedAgent *isr, const char *what) { awaitDone(isr, issue(isr, CMD_ENTER_ISR), what); }

static void leaveIsr(ScriptedAgent *isr, const char *what) { awaitDone(isr, issue(isr, CMD_LEAVE_ISR), what); }

/* True when no hand-over to the task is pending: a stale ResumeEvent signal
 * would make its next switch return without the processor. Consumes it. */
static bool hasNoStaleResume(ScriptedTask task) {
  return WaitForSingleObject(taskContext(task)->ResumeEvent, 0) == WAIT_TIMEOUT;
}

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

static void caseNestedIsrs(void) {
  bootScriptedNode();
  uint32_t kernelBack = runTaskA();

  enterIsr(isr0, "interrupt 0 is let in");
  check(L1_ISRNesting == 1, "the first interrupt raises the nesting to 1");
  check(taskContext(TASK_A)->Interrupted == 1, "task A is stopped for the interrupt");
  check(taskContext(TASK_A)->State == TASK_STATE_SUSPENDED, "task A is marked suspended");

  enterIsr(isr1, "interrupt 1 enters while interrupt 0 runs, without a hand-over");
  check(L1_ISRNesting == 2, "the nested interrupt raises the nesting to 2");

  uint32_t pingA = issue(taskA, CMD_PING);
  leaveIsr(isr0, "interrupt 0 leaves while interrupt 1 is still inside");
  check(L1_ISRNesting == 1, "the inner exit lowers the nesting to 1");
  expectStillPending(taskA, pingA, "task A stays stopped until the last interrupt leaves");
  check(L1_CurrentTaskCR == taskRecord(TASK_A), "the inner exit hands nothing back");

  leaveIsr(isr1, "interrupt 1 leaves last");
  check(L1_ISRNesting == 0, "the last exit lowers the nesting to 0");
  awaitDone(kernel, kernelBack, "the kernel task runs after the outermost exit");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task holds the processor");
  check(L1_ScheduleRequest == 0, "the exit that preempts a task clears the schedule request");
  expectStillPending(taskA, pingA, "the interrupted task stays stopped while the kernel task runs");
  check(taskContext(TASK_A)->Interrupted == 1, "the interrupted task keeps Interrupted = 1");

  issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, pingA, "the interrupted task goes on when the kernel task switches to it");
  check(taskContext(TASK_A)->Interrupted == 0, "Interrupted is back to 0");
  check(taskContext(TASK_A)->State == TASK_STATE_RUNNING, "task A is marked running");
  check(hasNoStaleResume(TASK_A), "task A was resumed with ResumeThread, not with its ResumeEvent");
  passCase();
}

static void caseIsrEndsWhileKernelRuns(void) {
  bootScriptedNode();
  enterIsr(isr0, "interrupt 0 is let in");
  check(taskContext(KERNEL)->Interrupted == 1, "the kernel task is stopped for the interrupt");
  leaveIsr(isr0, "interrupt 0 leaves");
  awaitDone(kernel, issue(kernel, CMD_PING), "the kernel task keeps the processor");
  check(L1_ScheduleRequest == 1, "the exit sets the schedule request for the kernel task");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task holds the processor");
  check(taskContext(KERNEL)->Interrupted == 0 && taskContext(KERNEL)->State == TASK_STATE_RUNNING,
        "the kernel task is marked running again");
  check(hasNoStaleResume(KERNEL), "the kernel task was resumed with ResumeThread");
  passCase();
}

static void caseIsrEndsWhileTaskOnWayToKernel(void) {
  bootScriptedNode();
  uint32_t kernelBack = runTaskA();
  awaitDone(taskA, issue(taskA, CMD_SET_SCHEDULE_REQUEST), "task A queues a request");
  enterIsr(isr0, "interrupt 0 is let in");
  leaveIsr(isr0, "interrupt 0 leaves");
  awaitDone(taskA, issue(taskA, CMD_PING), "task A continues after the interrupt");
  check(L1_CurrentTaskCR == taskRecord(TASK_A), "task A keeps the processor");
  expectStillPending(kernel, kernelBack, "the kernel task does not run before task A hands over");

  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBack, "task A hands over to the kernel task by itself");
  check(taskContext(TASK_A)->SelfSuspended == 1, "task A waits self-suspended");
  passCase();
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

static bool threadIsGone(long osThreadId) {
  struct stat status;
  std::string path = "/proc/self/task/" + std::to_string(osThreadId);
  return stat(path.c_str(), &status) != 0;
}

static long stoppedThread;
static bool stoppedThreadIsGone(void) { return threadIsGone(stoppedThread); }

/* Task A is stopped and started again; its thread was waiting for a
 * hand-over (interrupted = false) or stopped for an interrupt (true). */
static void runStopAndRestart(bool interrupted) {
  bootScriptedNode();
  uint32_t kernelBack = runTaskA();
  stoppedThread = taskA->osThreadId.load();
  if (interrupted) {
    enterIsr(isr0, "interrupt 0 is let in");
    leaveIsr(isr0, "interrupt 0 leaves");
    awaitDone(kernel, kernelBack, "the kernel task preempts task A");
    check(taskContext(TASK_A)->Interrupted == 1, "task A is stopped as interrupted");
  } else {
    issue(taskA, CMD_SWITCH_TO, KERNEL);
    awaitDone(kernel, kernelBack, "task A hands over to the kernel task");
  }

  awaitDone(kernel, issue(kernel, CMD_STOP_TASK, TASK_A), "the kernel task stops task A");
  L1_TaskContext *context = taskContext(TASK_A);
  check(context->Thread == NULL && context->SuspendEvent == NULL && context->ResumeEvent == NULL,
        "the stopped task's handles are closed and cleared");
  check(context->State == TASK_STATE_TERMINATED, "the stopped task is marked terminated");
  check(context->Interrupted == 0 && context->SelfSuspended == 0, "the stopped task's hand-over marks are cleared");
  awaitCondition(stoppedThreadIsGone, "the stopped task's thread ends");

  awaitDone(kernel, issue(kernel, CMD_START_TASK, TASK_A), "the kernel task starts task A again");
  check(taskContext(TASK_A) == context, "the context record is re-used");
  check(context->State == TASK_STATE_CREATED && context->Thread != NULL, "a new thread exists");
  Sleep(100);
  check(taskA->entries.load() == 1, "the new thread waits for its first hand-over");

  uint32_t kernelBackAgain = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, issue(taskA, CMD_PING), "the restarted task runs when switched to");
  check(taskA->entries.load() == 2, "the restarted task ran its entry point again");
  check(context->State == TASK_STATE_RUNNING, "the restarted task is marked running");
  check(taskA->osThreadId.load() != stoppedThread, "the restarted task runs in a new thread");
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBackAgain, "the restarted task hands over normally");
  passCase();
}

static void caseStopAndRestartWaitingTask(void) { runStopAndRestart(false); }
static void caseStopAndRestartInterruptedTask(void) { runStopAndRestart(true); }

struct HandOverCase {
  const char *name;
  void (*run)(void);
};

static const HandOverCase handOverCases[] = {
    {"NestedIsrsHandBackOnlyAtOutermostExit", caseNestedIsrs},
    {"IsrEndingWhileKernelRunsKeepsKernel", caseIsrEndsWhileKernelRuns},
    {"IsrEndingWhileTaskOnWayToKernelLetsTaskGoOn", caseIsrEndsWhileTaskOnWayToKernel},
    {"IsrDuringKernelHandOverCancelsIt", caseIsrDuringKernelHandOver},
    {"IsrDuringTaskHandOverChoosingKernelCompletesIt", caseIsrDuringTaskHandOverChoosingKernel},
    {"IsrDuringTaskHandOverChoosingTaskCompletesIt", caseIsrDuringTaskHandOverChoosingTask},
    {"StopAndRestartOfWaitingTask", caseStopAndRestartWaitingTask},
    {"StopAndRestartOfInterruptedTask", caseStopAndRestartInterruptedTask},
};

void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }

class HandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, RunsToCompletionInItsOwnProcess) {
  EXPECT_EXIT(GetParam().run(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, HandOver, ::testing::ValuesIn(handOverCases),
                         [](const ::testing::TestParamInfo<HandOverCase> &info) { return info.param.name; });
