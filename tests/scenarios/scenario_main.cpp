/*
 * The scenario node's program: boots the node and ends with the director's
 * verdict. A watchdog turns a node that hangs into a failure with a message.
 */
#include <unistd.h>

#include <cstring>

#include "kernel/L1_kernel_api.h"
#include "platforms/win32/L1_win32_api.h"
#include "scenario_node.h"

/* Far beyond the scenario's own waits (about 1.1 s). */
#define SCENARIO_WATCHDOG_MS 30000u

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

void printLine(const char *text) { writeAll(1, text); }

void passScenario(void) {
  writeAll(1, "scenario: passed\n");
  _exit(0);
}

void failScenario(const char *what) {
  writeAll(2, "scenario: FAILED: ");
  writeAll(2, what);
  writeAll(2, "\n");
  _exit(1);
}

static DWORD WINAPI watchNode(LPVOID parameter) {
  (void)parameter;
  Sleep(SCENARIO_WATCHDOG_MS);
  failScenario("the node did not finish its script in time");
}

int main() {
  CreateThread(NULL, 0, watchNode, NULL, 0, NULL);
  int result = L1_runFennic(SCENARIO_NUMBER_OF_TASKS, SCENARIO_NUMBER_OF_HUBS);
  failScenario(result == -1 ? "L1_runFennic found a configuration error" : "L1_runFennic returned");
}
