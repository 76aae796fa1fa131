/*
 * Keeps the host server's file opens inside the working directory while it
 * is fuzzed. Linked into the fuzz target in place of the host services'
 * own Shs_openHostFile, it refuses a name with a directory part: only files
 * directly inside the working directory can be opened, created or
 * truncated, whatever name a client sends. The fuzzer's own files (corpus,
 * crash reports) do not go through it.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "hostservices/HostFiles.h"

FILE *Shs_openHostFile(const char *name, const char *mode) {
  if (strchr(name, '/') != nullptr) {
    errno = EACCES;
    return nullptr;
  }
  return fopen(name, mode);
}
