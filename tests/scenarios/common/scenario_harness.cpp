/*
 * Provides the scenario verdicts and boot. Each verdict prefixes the scenario name and ends the
 * process through L1_exitWithLine. runScenarioNode records the name and the watchdog limit, starts
 * a watchdog thread, then runs the kernel.
 */
#include "tests/scenarios/common/scenario_harness.h"

#include "fennic/L1_kernel_api.h"
#include "nodes/common/L1_last_words.h"
#include "fennic/detail/L1_win32_api.h"

static const char *scenarioName = "scenario";
static DWORD watchdogLimitMs;

void scenarioPrint(const char *text) { L1_writeAll(1, {text}); }

void scenarioPass(const char *verdict) { L1_exitWithLine(1, 0, {scenarioName, ": ", verdict}); }

void scenarioFail(const char *what) { L1_exitWithLine(2, 1, {scenarioName, ": FAILED: ", what}); }

static DWORD WINAPI watchNode(LPVOID parameter) {
  (void)parameter;
  // The watchdog sleeps the limit once. If no verdict has ended the process by then, it fails the
  // run.
  Sleep(watchdogLimitMs);
  scenarioFail("the node did not finish in time");
}

void runScenarioNode(const char *name, uint32_t numberOfTasks, uint32_t numberOfHubs, uint32_t watchdogMs) {
  scenarioName = name;
  watchdogLimitMs = watchdogMs;
  CreateThread(NULL, 0, watchNode, NULL, 0, NULL);
  int result = L1_runFennic(numberOfTasks, numberOfHubs);
  // L1_runFennic returned, so the run fails: a result of -1 is reported as a configuration error,
  // any other result as a plain return.
  scenarioFail(result == -1 ? "L1_runFennic found a configuration error" : "L1_runFennic returned");
}
