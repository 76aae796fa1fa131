/*
 * Boots node 0; should its kernel ever return, the process ends with a failure.
 */
#include "fennic/L1_api.h"
#include "remote_inheritance.h"
#include "verdict.h"

int main() {
  int result = L1_runFennic(RESOURCE_NODE_NUMBER_OF_TASKS, RESOURCE_NODE_NUMBER_OF_HUBS);
  failNode("node 0 stopped", result == -1 ? "configuration error" : "L1_runFennic returned");
}
