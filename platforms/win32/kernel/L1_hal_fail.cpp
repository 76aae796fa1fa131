/*
 * The platform's last words: an operating-system call the node cannot do
 * without has failed. The message goes out in one write on the unbuffered
 * standard error, and the process ends without the C library's clean-up,
 * which could block on a stdio lock held by a stopped task thread.
 */
#include <cstdio>
#include <cstdlib>

#include "fennic/detail/L1_hal.h"

/* Longest line written; longer messages are cut. */
#define L1_WIN32_FAIL_LINE_SIZE 160u

static const char L1_Win32_failPrefix[] = "Fennic platform: ";

/* Appends text to line at *length, keeping room for the newline and the end. */
static void appendText(char *line, size_t *length, const char *text) {
  while (*text != '\0' && *length < L1_WIN32_FAIL_LINE_SIZE - 2u) {
    line[(*length)++] = *text++;
  }
}

void L1_Win32_failNode(const char *message) {
  char line[L1_WIN32_FAIL_LINE_SIZE];
  size_t length = 0;
  appendText(line, &length, L1_Win32_failPrefix);
  appendText(line, &length, message);
  line[length++] = '\n';
  line[length] = '\0';
  fputs(line, stderr);
  std::_Exit(L1_WIN32_PLATFORM_FAILURE_EXIT_CODE);
}
