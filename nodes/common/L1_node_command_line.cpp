#include "nodes/common/L1_node_command_line.h"

#include <stdio.h>
#include <string.h>

/* Exit codes: help shown, and a command line the node cannot take. */
static const int HELP_SHOWN = 0;
static const int USAGE_ERROR = 2;

static int isHelp(const char *argument) {
  return strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0;
}

int L1_nodeCommandLine(int argc, char **argv, const char *program, const char *about,
                       L1_LinkDescriber describeLinks) {
  if (argc < 2) {
    return L1_NODE_COMMAND_LINE_RUN_NODE;
  }
  int unknown = 1;
  while (unknown < argc && isHelp(argv[unknown])) {
    ++unknown;
  }
  if (unknown == argc) {
    printf("Usage: %s\n%s", program, about);
    describeLinks();
    return HELP_SHOWN;
  }
  fprintf(stderr, "%s: unknown argument '%s'\nTry '%s --help' for more information.\n", program, argv[unknown],
          program);
  return USAGE_ERROR;
}
