/*
 * Which tasks of this node have a request out on another node: a task's own
 * request packet that the kernel handed to a link driver task and whose
 * answer has not come back. Only such a task may be given an answer from
 * another node; any other answer is stale or forged. Kernel task only.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"

/* Task indexes are the low byte of an identifier. */
#define L1_REMOTE_REQUEST_SLOTS 256u

static L1_BOOL outstanding[L1_REMOTE_REQUEST_SLOTS];

void L1_RemoteRequests_reset(void) {
  for (uint32_t i = 0; i < L1_REMOTE_REQUEST_SLOTS; i++) {
    outstanding[i] = L1_FALSE;
  }
}

void L1_RemoteRequests_noteSent(const L1_Packet *packet) {
  L1_TaskControlRecord *task = L1_isLocalID(packet->RequestingTaskID) ? L1_taskOfID(packet->RequestingTaskID) : NULL;
  if (task != NULL && task->RequestPacket == packet) {
    outstanding[L1_INDEX_OF(task->TaskID)] = L1_TRUE;
  }
}

L1_BOOL L1_RemoteRequests_isOutstanding(const L1_TaskControlRecord *task) {
  return outstanding[L1_INDEX_OF(task->TaskID)];
}

void L1_RemoteRequests_settle(const L1_TaskControlRecord *task) {
  outstanding[L1_INDEX_OF(task->TaskID)] = L1_FALSE;
}
