/*
 * Hand-over cases both hand-overs pass alike: interrupts that nest, that end
 * while a task runs, while a task is on its way to the kernel task or while
 * the kernel task runs; a task stopped and started again; and many
 * interrupts landing at every step of many hand-overs.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "hand_over_cases.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_platform_api.h"

/* Hand-overs and interrupts of the storm: enough that interrupts land at
 * every step of a hand-over many times over. */
#define STORM_TURNS 20000u
#define STORM_INTERRUPTS 2000u

// Shorthands for the node's four agents, used by the cases here and by the direct and mediated
// case files.
ScriptedAgent *const kernel = &taskAgents[KERNEL];
ScriptedAgent *const taskA = &taskAgents[TASK_A];
ScriptedAgent *const isr0 = &isrAgents[ISR_0];
ScriptedAgent *const isr1 = &isrAgents[ISR_1];

// The kernel task's switch to task A completes only when the processor comes back to the kernel
// task, so its completion count is returned for the caller to await later. The ping that follows
// can be answered only once A has the processor, so awaiting it proves the switch took place.
uint32_t runTaskA(void) {
  uint32_t kernelBack = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, issue(taskA, CMD_PING), "task A runs after the kernel's switch to it");
  return kernelBack;
}

// Each leg issues one command and waits for it within the bound; if the interrupt thread does not
// complete it in time, the case fails.
void enterIsr(ScriptedAgent *isr, const char *what) { awaitDone(isr, issue(isr, CMD_ENTER_ISR), what); }

void leaveIsr(ScriptedAgent *isr, const char *what) { awaitDone(isr, issue(isr, CMD_LEAVE_ISR), what); }

// The interrupt arrives while task A runs with no schedule request set, so its exit hands the
// processor back to the kernel task. That is when the kernel's earlier switch to A completes.
void preemptTaskA(void) {
  uint32_t kernelBack = runTaskA();
  enterIsr(isr0, "interrupt 0 is let in");
  leaveIsr(isr0, "interrupt 0 leaves");
  awaitDone(kernel, kernelBack, "the kernel task preempts task A");
  check(taskContext(TASK_A)->Interrupted == 1, "task A is stopped as interrupted");
}

// Polls with a zero timeout: WAIT_TIMEOUT means ResumeEvent is not signalled, so no wake-up is
// left there for a later wait to consume.
bool hasNoStaleResume(ScriptedTask task) {
  return WaitForSingleObject(taskContext(task)->ResumeEvent, 0) == WAIT_TIMEOUT;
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

  // Issued while A is stopped, so the returned count marks the point A must not reach until it is
  // handed the processor. expectStillPending and awaitDone below both check this same command.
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

  // The completion count of this switch is not kept: the case ends before A would hand the
  // processor back.
  issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, pingA, "the interrupted task goes on when the kernel task switches to it");
  check(taskContext(TASK_A)->Interrupted == 0, "Interrupted is back to 0");
  check(taskContext(TASK_A)->State == TASK_STATE_RUNNING, "task A is marked running");
  check(hasNoStaleResume(TASK_A), "task A was resumed with ResumeThread, not with its ResumeEvent");
  passCase();
}

// No other task has run, so the interrupt stops the kernel task itself. Its exit keeps the kernel
// task and sets the schedule request instead of handing over.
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
  // A schedule request set before the interrupt makes the exit leave A running. Without it, as in
  // preemptTaskA, the exit would give the processor to the kernel task.
  awaitDone(taskA, issue(taskA, CMD_SET_SCHEDULE_REQUEST), "task A queues a request");
  enterIsr(isr0, "interrupt 0 is let in");
  leaveIsr(isr0, "interrupt 0 leaves");
  awaitDone(taskA, issue(taskA, CMD_PING), "task A continues after the interrupt");
  check(L1_CurrentTaskCR == taskRecord(TASK_A), "task A keeps the processor");
  expectStillPending(kernel, kernelBack, "the kernel task does not run before task A hands over");

  // Only A's own switch lets the kernel task's earlier switch complete, and it leaves A waiting
  // self-suspended.
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBack, "task A hands over to the kernel task by itself");
  check(taskContext(TASK_A)->SelfSuspended == 1, "task A waits self-suspended");
  passCase();
}

// stat fails once the thread's entry under /proc/self/task is gone, which is taken to mean the
// thread has ended.
static bool threadIsGone(long osThreadId) {
  struct stat status;
  std::string path = "/proc/self/task/" + std::to_string(osThreadId);
  return stat(path.c_str(), &status) != 0;
}

// Kept at file scope because awaitCondition takes a condition with no arguments.
static long stoppedThread;
static bool stoppedThreadIsGone(void) { return threadIsGone(stoppedThread); }

// leaveTaskABehind leaves task A in the state under test with the kernel task holding the
// processor, so the kernel task can stop it. A's thread id is read first, because stopping A
// clears its handles.
void runStopAndRestart(void (*leaveTaskABehind)(void)) {
  bootScriptedNode();
  leaveTaskABehind();
  stoppedThread = taskA->osThreadId.load();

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
  // Gives the new thread time to misbehave. entries still counts only the first thread's call, so
  // a value of 1 shows the new thread has not yet run the entry point before being handed the
  // processor.
  Sleep(100);
  check(taskA->entries.load() == 1, "the new thread waits for its first hand-over");

  // The ping is queued behind the switch; only the new thread can answer it, and it does so after
  // calling the entry point a second time.
  uint32_t kernelBackAgain = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, issue(taskA, CMD_PING), "the restarted task runs when switched to");
  check(taskA->entries.load() == 2, "the restarted task ran its entry point again");
  check(context->State == TASK_STATE_RUNNING, "the restarted task is marked running");
  check(taskA->osThreadId.load() != stoppedThread, "the restarted task runs in a new thread");
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBackAgain, "the restarted task hands over normally");
  passCase();
}

// Leaves A self-suspended, waiting for its next hand-over, with the kernel task running.
static void handOverFromTaskA(void) {
  uint32_t kernelBack = runTaskA();
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBack, "task A hands over to the kernel task");
}

static void caseStopAndRestartWaitingTask(void) { runStopAndRestart(handOverFromTaskA); }
static void caseStopAndRestartInterruptedTask(void) { runStopAndRestart(preemptTaskA); }

/* The kernel task and task A hand the processor to each other while both
 * interrupts keep coming, nesting now and then; every agent checks that it
 * runs alone whenever it runs. At the end nothing is left half done. */
static void caseInterruptsDuringManyHandOvers(void) {
  bootScriptedNode();
  // The interrupt agents and task A get their commands first, so they are already looping when the
  // kernel's turn-taking starts. The kernel's command completes after A has handed the processor
  // back STORM_TURNS times.
  uint32_t isr0Done = issue(isr0, CMD_RAISE_INTERRUPTS, STORM_INTERRUPTS);
  uint32_t isr1Done = issue(isr1, CMD_RAISE_INTERRUPTS, STORM_INTERRUPTS);
  // A's command completes only when A runs again after its last hand-back; the switch further down
  // provides that run.
  uint32_t taskTurnsDone = issue(taskA, CMD_TAKE_TURNS, STORM_TURNS);
  awaitDone(kernel, issue(kernel, CMD_TAKE_TURNS, STORM_TURNS), "the kernel task and task A take all their turns");
  awaitDone(isr0, isr0Done, "interrupt 0 comes and goes all its times");
  awaitDone(isr1, isr1Done, "interrupt 1 comes and goes all its times");
  check(L1_ISRNesting == 0, "no interrupt is left inside");
  check(L1_CurrentTaskCR == taskRecord(KERNEL), "the kernel task holds the processor after A's last turn");
  check(taskContext(TASK_A)->SelfSuspended == 1 && taskContext(TASK_A)->Interrupted == 0,
        "task A waits for its next hand-over, not stopped by an interrupt");

  // This extra round checks that the storm left no pending wake-up that would make the next
  // hand-over misfire.
  uint32_t kernelBack = issue(kernel, CMD_SWITCH_TO, TASK_A);
  awaitDone(taskA, taskTurnsDone, "task A's last turn ends when it is switched to");
  issue(taskA, CMD_SWITCH_TO, KERNEL);
  awaitDone(kernel, kernelBack, "hand-overs go on normally afterwards");
  check(hasNoStaleResume(KERNEL) && hasNoStaleResume(TASK_A), "no hand-over is left pending");
  passCase();
}

// Each variant runs these shared cases before its own. Every name becomes a GoogleTest test name,
// so names must stay unique and use only identifier characters.
static const HandOverCase sharedCases[] = {
    {"NestedIsrsHandBackOnlyAtOutermostExit", caseNestedIsrs},
    {"IsrEndingWhileKernelRunsKeepsKernel", caseIsrEndsWhileKernelRuns},
    {"IsrEndingWhileTaskOnWayToKernelLetsTaskGoOn", caseIsrEndsWhileTaskOnWayToKernel},
    {"StopAndRestartOfWaitingTask", caseStopAndRestartWaitingTask},
    {"StopAndRestartOfInterruptedTask", caseStopAndRestartInterruptedTask},
    {"InterruptsDuringManyHandOvers", caseInterruptsDuringManyHandOvers},
};

// Lets GoogleTest show a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }

// The shared cases come first, then count entries from cases. With count zero the result holds
// only the shared cases.
std::vector<HandOverCase> withSharedCases(const HandOverCase *cases, size_t count) {
  std::vector<HandOverCase> all(std::begin(sharedCases), std::end(sharedCases));
  all.insert(all.end(), cases, cases + count);
  return all;
}
