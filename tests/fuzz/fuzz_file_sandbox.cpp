/* The confined fopen of fuzz_file_sandbox.h. The header is not included
 * here: its macro would turn the real fopen below into a call to itself. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

FILE *FuzzFileSandbox_fopen(const char *name, const char *mode);

FILE *FuzzFileSandbox_fopen(const char *name, const char *mode) {
  if (strchr(name, '/') != nullptr) {
    errno = EACCES;
    return nullptr;
  }
  return fopen(name, mode);
}
