/*
 * Node 0's entry point: the shared command-line handling goes first, with the about text; only
 * when it answers with the run value does Fennic start with this node's four tasks and three hubs.
 */
#include "kernel/L1_api.h"
#include "nodes/common/L1_single_link_node.h"
#include "nodes/station1/L1_node_config.h"

static const char *const STATION1_ABOUT =
    "Station1 is node 0 of the two-node Fennic example. It waits for Station2\n"
    "(node 1) to connect, then runs its example task: a thousand semaphore\n"
    "exchanges with node 1, after which it sends its trace to Station2's host\n"
    "server, which prints Station1's console lines and writes Fennic_Node0.trace.\n";

int main(int argc, char **argv) {
  const int answered = L1_singleLinkNodeCommandLine(argc, argv, "Station1", STATION1_ABOUT);
  // Any other answer becomes the exit status.
  if (answered != L1_SINGLE_LINK_RUN_NODE) {
    return answered;
  }
  return L1_runFennic(STATION1_NUMBER_OF_TASKS, STATION1_NUMBER_OF_HUBS);
}
