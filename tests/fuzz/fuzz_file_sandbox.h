/*
 * Keeps the host server's file opens inside the working directory while it
 * is fuzzed. The fuzz target compiles the server's sources with this header
 * included first (-include), so their fopen calls go to
 * FuzzFileSandbox_fopen, which refuses a name with a directory part: only
 * files directly inside the working directory can be opened, created or
 * truncated, whatever name a client sends. The fuzzer's own files (corpus,
 * crash reports) are opened by code compiled without it.
 */
#ifndef TESTS_FUZZ_FUZZ_FILE_SANDBOX_H
#define TESTS_FUZZ_FUZZ_FILE_SANDBOX_H

#include <stdio.h>

/* fopen for a name without '/'; NULL with errno EACCES otherwise. Any thread. */
FILE *FuzzFileSandbox_fopen(const char *name, const char *mode);

#define fopen FuzzFileSandbox_fopen

#endif
