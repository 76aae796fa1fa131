/*
 * Node 1's entry point, shaped like Station1's: the shared command-line handling sees the
 * arguments and the about text first, and only its run value starts Fennic with five tasks and six
 * hubs.
 */
#include "kernel/L1_api.h"
#include "nodes/common/L1_single_link_node.h"
#include "nodes/station2/L1_node_config.h"

static const char *const STATION2_ABOUT =
    "Station2 is node 1 of the two-node Fennic example. It connects to Station1\n"
    "(node 0), retrying until Station1 listens, and hosts the console and trace\n"
    "host server of both nodes: after a thousand semaphore exchanges with node 0\n"
    "it writes Fennic_Node1.trace, and Fennic_Node0.trace for Station1, into the\n"
    "working directory, then waits for Enter to run again. Each file begins with\n"
    "its node's Fennic_Node<N>.entities, from the working directory if it has\n"
    "one, else the one installed with the program.\n";

int main(int argc, char **argv) {
  const int answered = L1_singleLinkNodeCommandLine(argc, argv, "Station2", STATION2_ABOUT);
  // Any other answer ends the program, with that value as its exit status.
  if (answered != L1_SINGLE_LINK_RUN_NODE) {
    return answered;
  }
  return L1_runFennic(STATION2_NUMBER_OF_TASKS, STATION2_NUMBER_OF_HUBS);
}
