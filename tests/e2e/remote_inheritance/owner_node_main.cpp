/*
 * The owner node's program: boots the node and ends with the director's
 * verdict. A watchdog turns a node that hangs into a failure that shows the
 * course so far.
 */
#include "fennic/L1_api.h"
#include "owner_node.h"
#include "fennic/detail/L1_win32_api.h"
#include "remote_inheritance.h"
#include "verdict.h"

/* Far beyond the course's length (a few round trips) and beyond Mid's
 * patience, so that Mid's own verdict comes first. */
#define OWNER_NODE_WATCHDOG_MS 60000u

static DWORD WINAPI watchNode(LPVOID parameter) {
  (void)parameter;
  Sleep(OWNER_NODE_WATCHDOG_MS);
  failNode("node 1 did not finish its course in time", ownerNodeCourse());
}

int main() {
  CreateThread(NULL, 0, watchNode, NULL, 0, NULL);
  int result = L1_runFennic(OWNER_NODE_NUMBER_OF_TASKS, OWNER_NODE_NUMBER_OF_HUBS);
  failNode("node 1 stopped", result == -1 ? "configuration error" : "L1_runFennic returned");
}
