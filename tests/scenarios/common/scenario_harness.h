/*
 * What every self-checking scenario node shares: its verdict and last words,
 * and a watchdog that turns a node that hangs into a failure.
 *
 * Last words go out with one write each, then _exit: once tasks run, a
 * stopped task thread may hold a stdio lock, which exit's clean-up would
 * wait on for ever.
 */
#ifndef SCENARIO_HARNESS_H
#define SCENARIO_HARNESS_H

#include <stdint.h>

/* Boots the node with its tables and never returns: the node's director
 * ends the run with scenarioPass or scenarioFail; a node still running after
 * watchdogMs, or a kernel that refuses the tables, fails the run. name
 * prefixes every verdict. Called once, from main. */
[[noreturn]] void runScenarioNode(const char *name, uint32_t numberOfTasks, uint32_t numberOfHubs,
                                  uint32_t watchdogMs);

/* Verdicts, from any thread: "<name>: <verdict>" on standard output and exit
 * code 0, or "<name>: FAILED: <what>" on standard error and exit code 1. */
[[noreturn]] void scenarioPass(const char *verdict);
[[noreturn]] void scenarioFail(const char *what);

/* One line on standard output with one write. Any thread. */
void scenarioPrint(const char *text);

#endif
