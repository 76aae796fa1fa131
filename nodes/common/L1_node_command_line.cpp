/*
 * Reads a node program's arguments: each one is either help or handed to the option taker, which
 * gives how many arguments it used. Help is printed only once every argument has been accepted.
 */
#include "fennic/L1_node_command_line.h"

#include <stdio.h>
#include <string.h>

/* Exit codes: help shown, and a command line the node cannot take. */
static const int HELP_SHOWN = 0;
static const int USAGE_ERROR = 2;

static int isHelp(const char *argument) {
  return strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0;
}

int L1_nodeCommandLine(int argc, char **argv, const char *program, const char *about,
                       L1_LinkDescriber describeLinks, L1_NodeOptionTaker takeOption) {
  bool helpAsked = false;
  for (int next = 1; next < argc; ++next) {
    if (isHelp(argv[next])) {
      helpAsked = true;
      continue;
    }
    // With no taker, every argument other than help counts as unknown and is refused.
    const int taken = takeOption != NULL ? takeOption(program, argc - next, argv + next) : 0;
    if (taken == L1_NODE_OPTION_FAILED) {
      return USAGE_ERROR;
    }
    if (taken == 0) {
      fprintf(stderr, "%s: unknown argument '%s'\nTry '%s --help' for more information.\n", program, argv[next],
              program);
      return USAGE_ERROR;
    }
    // The loop's own increment covers one argument. For example, a taker that uses 2 (an option
    // and its value) moves next on by one more.
    next += taken - 1;
  }
  // Any refused argument has already returned, so help is never printed after an error.
  if (!helpAsked) {
    return L1_NODE_COMMAND_LINE_RUN_NODE;
  }
  printf("Usage: %s\n%s", program, about);
  describeLinks();
  return HELP_SHOWN;
}
