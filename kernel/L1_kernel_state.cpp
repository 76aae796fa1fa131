/*
 * Node-wide kernel state and the node's identity: which task is the kernel
 * task, which node this is, and which local task an identifier names.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"

L1_List L1_ReadyList;
L1_TaskControlRecord *L1_CurrentTaskCR;
volatile L1_BOOL L1_ScheduleRequest;
uint16_t L1_ISRNesting;
uint32_t L1_NodeNumberOfTasks;
uint32_t L1_NodeNumberOfHubs;

L1_TaskControlRecord *L1_kernelTask(void) { return &L1_TaskControlBlock[0]; }

uint32_t L1_thisNode(void) { return L1_NODE_OF(L1_TaskControlBlock[0].TaskID); }

L1_BOOL L1_isLocalID(uint32_t id) { return L1_NODE_OF(id) == L1_thisNode() ? L1_TRUE : L1_FALSE; }

L1_TaskControlRecord *L1_taskOfID(L1_TaskID id) {
  uint32_t index = L1_INDEX_OF(id);
  return index < L1_NodeNumberOfTasks ? &L1_TaskControlBlock[index] : NULL;
}
