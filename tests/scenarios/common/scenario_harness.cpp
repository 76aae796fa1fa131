#include "tests/scenarios/common/scenario_harness.h"

#include <unistd.h>

#include <cstring>

#include "kernel/L1_kernel_api.h"
#include "platforms/win32/L1_win32_api.h"

static const char *scenarioName = "scenario";
static DWORD watchdogLimitMs;

static void writeAll(int fd, const char *text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written <= 0) {
      return;
    }
    text += written;
    length -= (size_t)written;
  }
}

void scenarioPrint(const char *text) { writeAll(1, text); }

void scenarioPass(const char *verdict) {
  writeAll(1, scenarioName);
  writeAll(1, ": ");
  writeAll(1, verdict);
  writeAll(1, "\n");
  _exit(0);
}

void scenarioFail(const char *what) {
  writeAll(2, scenarioName);
  writeAll(2, ": FAILED: ");
  writeAll(2, what);
  writeAll(2, "\n");
  _exit(1);
}

static DWORD WINAPI watchNode(LPVOID parameter) {
  (void)parameter;
  Sleep(watchdogLimitMs);
  scenarioFail("the node did not finish in time");
}

void runScenarioNode(const char *name, uint32_t numberOfTasks, uint32_t numberOfHubs, uint32_t watchdogMs) {
  scenarioName = name;
  watchdogLimitMs = watchdogMs;
  CreateThread(NULL, 0, watchNode, NULL, 0, NULL);
  int result = L1_runFennic(numberOfTasks, numberOfHubs);
  scenarioFail(result == -1 ? "L1_runFennic found a configuration error" : "L1_runFennic returned");
}
