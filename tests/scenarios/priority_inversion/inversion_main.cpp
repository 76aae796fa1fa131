/*
 * The inversion node's program: boots the node and ends with the director's
 * verdict. A watchdog turns a node that hangs into a failure with a message.
 */
#include <unistd.h>

#include <cstring>

#include "inversion_node.h"
#include "kernel/L1_kernel_api.h"
#include "platforms/win32/L1_win32_api.h"

/* Far beyond the course's own length (a few milliseconds). */
#define INVERSION_WATCHDOG_MS 30000u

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

void passInversion(void) {
  writeAll(1, "priority inversion: owner raised to the ceiling, ran before Mid, dropped back on unlock\n");
  _exit(0);
}

void failInversion(const char *what) {
  writeAll(2, "priority inversion: FAILED: ");
  writeAll(2, what);
  writeAll(2, "\n");
  _exit(1);
}

static DWORD WINAPI watchNode(LPVOID parameter) {
  (void)parameter;
  Sleep(INVERSION_WATCHDOG_MS);
  failInversion("the node did not finish its course in time");
}

int main() {
  CreateThread(NULL, 0, watchNode, NULL, 0, NULL);
  int result = L1_runFennic(INVERSION_NUMBER_OF_TASKS, INVERSION_NUMBER_OF_HUBS);
  failInversion(result == -1 ? "L1_runFennic found a configuration error" : "L1_runFennic returned");
}
