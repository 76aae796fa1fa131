/*
 * High, the resource node's one working task. Course:
 *   wait until Low (node 1) holds the resource;
 *   start Mid on node 1, so that a busy task stands between Low and the CPU;
 *   lock the resource: High waits, and Low is raised from here;
 *   once granted, unlock it again and tell node 1's director.
 */
#include "fennic/L1_api.h"
#include "remote_inheritance.h"
#include "resource_node.h"
#include "verdict.h"

static L1_Status request(L1_HubID hub, uint16_t service) {
  return L1_buildAndInsertPacket(hub, L1_CurrentTaskCR->RequestPacket, service, L1_INFINITE_TIMEOUT);
}

void inheritanceHigh(L1_TaskArguments arguments) {
  (void)arguments;
  if (request(INHERITANCE_GO_ID, L1_SEMAPHORE_TEST) != RC_OK) {
    failNode("node 0: High's wait for Low's lock failed", "");
  }
  if (request(INHERITANCE_MID_GO_ID, L1_SEMAPHORE_SIGNAL) != RC_OK) {
    failNode("node 0: High could not start Mid on node 1", "");
  }
  if (request(INHERITANCE_RESOURCE_ID, L1_RESOURCE_LOCK) != RC_OK) {
    failNode("node 0: High's lock of the resource was refused", "");
  }
  if (request(INHERITANCE_RESOURCE_ID, L1_RESOURCE_UNLOCK) != RC_OK) {
    failNode("node 0: High's unlock was refused", "");
  }
  if (request(INHERITANCE_DONE_ID, L1_SEMAPHORE_SIGNAL) != RC_OK) {
    failNode("node 0: High could not report to node 1", "");
  }
  passNode("node 0: High got the resource once its owner on node 1 had unlocked it");
}
