#include "verdict.h"

#include <unistd.h>

#include <cstring>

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

void passNode(const char *line) {
  writeAll(1, "remote inheritance: ");
  writeAll(1, line);
  writeAll(1, "\n");
  _exit(0);
}

void failNode(const char *what, const char *detail) {
  writeAll(2, "remote inheritance: FAILED: ");
  writeAll(2, what);
  if (detail[0] != '\0') {
    writeAll(2, " (");
    writeAll(2, detail);
    writeAll(2, ")");
  }
  writeAll(2, "\n");
  _exit(1);
}
