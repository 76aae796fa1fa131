/* The command line of a node program with one TCP link: --help only. */
#include <stdio.h>

#include "nodes/common/L1_node_command_line.h"
#include "nodes/common/L1_single_link_node.h"

// Prints the connection record's host and port as they stand when help runs.
static void describeSingleLink(void) {
  printf("The link runs over TCP on %s, port %u; the environment variable\n"
         "%s sets another port (give both nodes the same). The program\n"
         "takes no arguments.\n",
         Win32SocketConnection_TCPPort_socket.host,
         static_cast<unsigned>(Win32SocketConnection_TCPPort_socket.portNumber), WIN32SOCKETCOM_PORT_VARIABLE);
}

// Passes no option taker, so every argument other than --help or -h is refused as unknown.
int L1_singleLinkNodeCommandLine(int argc, char **argv, const char *program, const char *about) {
  return L1_nodeCommandLine(argc, argv, program, about, describeSingleLink, NULL);
}
