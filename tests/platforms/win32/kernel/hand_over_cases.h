/*
 * The hand-over cases: those both hand-overs must pass alike
 * (test_hand_over.cpp) and those that only one of them has, each in a file
 * of its own (test_hand_over_direct.cpp, test_hand_over_mediated.cpp). Each
 * case runs in a process of its own (a death test that must exit with 0); a
 * broken hand-over shows as a message and a non-zero exit, or as a hang cut
 * by the bounded waits.
 */
#ifndef HAND_OVER_CASES_H
#define HAND_OVER_CASES_H

#include <ostream>
#include <vector>

#include "scripted_node.h"

struct HandOverCase {
  const char *name;
  void (*run)(void);
};

void PrintTo(const HandOverCase &c, std::ostream *os);

/* The cases of both hand-overs followed by count cases of one of them. */
std::vector<HandOverCase> withSharedCases(const HandOverCase *cases, size_t count);

extern ScriptedAgent *const kernel;
extern ScriptedAgent *const taskA;
extern ScriptedAgent *const isr0;
extern ScriptedAgent *const isr1;

/* The kernel task gives the processor to task A, which answers. Returns the
 * count that marks the kernel's switch as completed (when it runs again). */
uint32_t runTaskA(void);
void enterIsr(ScriptedAgent *isr, const char *what);
void leaveIsr(ScriptedAgent *isr, const char *what);
/* Task A runs, then interrupt 0 comes and goes: the kernel task preempts A,
 * which stays stopped with Interrupted = 1. */
void preemptTaskA(void);
/* leaveTaskABehind leaves task A holding no processor, in some state, with
 * the kernel task running; then the kernel task stops A, starts it again and
 * switches to it: A runs its entry point again in a new thread. */
void runStopAndRestart(void (*leaveTaskABehind)(void));
/* True when no hand-over to the task is pending: a stale ResumeEvent signal
 * would make its next switch return without the processor. Consumes it. */
bool hasNoStaleResume(ScriptedTask task);

#endif
