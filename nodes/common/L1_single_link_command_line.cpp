/* The command line of a node program with one TCP link: --help only. */
#include <stdio.h>
#include <string.h>

#include "nodes/common/L1_single_link_node.h"

/* Exit codes: help shown, and a command line the node cannot take. */
static const int HELP_SHOWN = 0;
static const int USAGE_ERROR = 2;

static int isHelp(const char *argument) {
  return strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0;
}

int L1_singleLinkNodeCommandLine(int argc, char **argv, const char *program, const char *about) {
  if (argc < 2) {
    return L1_SINGLE_LINK_RUN_NODE;
  }
  int unknown = 1;
  while (unknown < argc && isHelp(argv[unknown])) {
    ++unknown;
  }
  if (unknown == argc) {
    printf("Usage: %s\n%s"
           "The link runs over TCP on %s, port %u; the environment variable\n"
           "%s sets another port (give both nodes the same). The program\n"
           "takes no arguments.\n",
           program, about, Win32SocketConnection_TCPPort_socket.host,
           static_cast<unsigned>(Win32SocketConnection_TCPPort_socket.portNumber), WIN32SOCKETCOM_PORT_VARIABLE);
    return HELP_SHOWN;
  }
  fprintf(stderr, "%s: unknown argument '%s'\nTry '%s --help' for more information.\n", program, argv[unknown],
          program);
  return USAGE_ERROR;
}
