/*
 * Node start, the body every task thread runs, and the kernel task's entry.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

/* Task and hub indexes are the low byte of an identifier. */
#define L1_MAX_LOCAL_OBJECTS 256u

/* Opens every hub in index order; RC_FAIL at the first hub that needs state
 * and has none (only ports live without it). */
static L1_Status openHubs(uint32_t numberOfHubs) {
  for (uint32_t i = 0; i < numberOfHubs; i++) {
    L1_Hub *hub = &L1_LocalHubs[i];
    if (hub->HubControlFunction != NULL) {
      hub->HubControlFunction(hub, L1_IOCTL_HUB_OPEN);
    }
    if (hub->HubType != L1_PORT && hub->HubState == NULL) {
      return RC_FAIL;
    }
  }
  return RC_OK;
}

static void readyStartedTasks(uint32_t numberOfTasks) {
  for (uint32_t i = 1; i < numberOfTasks; i++) {
    L1_TaskControlRecord *task = &L1_TaskControlBlock[i];
    task->RequestPacket->OwnerPool = NULL;
    if (task->TaskState == L1_STARTED) {
      L1_List_insertTask(&L1_ReadyList, task);
    }
  }
}

/* Called once by main. Counts outside 1..256 are a configuration error. */
int L1_runFennic(uint32_t NodeNumberOfTasks, uint32_t NodeNumberOfHubs) {
  if (NodeNumberOfTasks == 0 || NodeNumberOfTasks > L1_MAX_LOCAL_OBJECTS || NodeNumberOfHubs > L1_MAX_LOCAL_OBJECTS) {
    return -1;
  }
  L1_NodeNumberOfTasks = NodeNumberOfTasks;
  L1_NodeNumberOfHubs = NodeNumberOfHubs;
  L1_ISRNesting = 0;
  L1_ScheduleRequest = L1_FALSE;
  L1_Trace_reset();
  L1_RemoteRequests_reset();
  L1_initializePlatform(NodeNumberOfTasks);
  L1_initFreeKeyList();
  if (openHubs(NodeNumberOfHubs) != RC_OK) {
    return -1;
  }
  readyStartedTasks(NodeNumberOfTasks);
  L1_startTasks();
  return 0;
}

/* In the task's own thread, when it first gets the processor. A task whose
 * entry function returns stops itself; the stop is never answered. */
void L1_runTask(L1_TaskControlRecord *task) {
  L1_enterCriticalSection();
  task->RequestPacket->SequenceNumber = 0;
  L1_leaveCriticalSection();
  task->EntryPoint(task->Arguments);
  L1_buildAndInsertPacket(task->TaskID, task->RequestPacket, L1_SID_STOP_TASK, L1_INFINITE_TIMEOUT);
}

void L1_KernelEntryPoint(L1_TaskArguments arguments) {
  (void)arguments;
  L1_initTimer();
  L1_initLinkDriver();
  L1_KernelLoop();
}
