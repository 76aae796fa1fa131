/*
 * Writes texts straight to a file descriptor, retrying short writes, and can then end the process
 * with _exit; writeText does the writing for both entry points.
 */
#include "nodes/common/L1_last_words.h"

#include <string.h>
#include <unistd.h>

/* Writes text whole; false when a write fails. */
static bool writeText(int fd, const char *text) {
  size_t length = strlen(text);
  while (length > 0) {
    const long written = (long)write(fd, text, length);
    // Zero or an error ends the text rather than retrying for ever.
    if (written <= 0) {
      return false;
    }
    // After a short write, the rest of the text is tried again.
    text += written;
    length -= (size_t)written;
  }
  return true;
}

void L1_writeAll(int fd, std::initializer_list<const char *> texts) {
  for (const char *text : texts) {
    if (!writeText(fd, text)) {
      return;
    }
  }
}

void L1_exitWithLine(int fd, int exitCode, std::initializer_list<const char *> texts) {
  L1_writeAll(fd, texts);
  L1_writeAll(fd, {"\n"});
  _exit(exitCode);
}
