/* The command line of a node program with several TCP links: --help only. */
#include <stdio.h>

#include "nodes/common/L1_node_command_line.h"
#include "nodes/common/L1_node_links.h"

static void describeNodeLinks(void) {
  printf("Its links run over TCP:\n");
  for (uint32_t i = 0; i < L1_NumberOfNodeLinks; ++i) {
    const L1_NodeLink &link = L1_NodeLinks[i];
    printf("  to %s (node %d): %s %s, port %u\n", link.peerName, static_cast<int>(link.connection->peerNode),
           link.listens ? "listens on" : "connects to", link.connection->host,
           static_cast<unsigned>(link.connection->portNumber));
  }
  printf("The environment variable %s sets another port for all of\n"
         "them (give every node of the system the same). The program takes no\n"
         "arguments.\n",
         WIN32SOCKETCOM_PORT_VARIABLE);
}

int L1_nodeLinksCommandLine(int argc, char **argv, const char *program, const char *about) {
  return L1_nodeCommandLine(argc, argv, program, about, describeNodeLinks);
}
