/*
 * The trace ring: a fixed buffer of four-word entries that overwrites its
 * oldest entry when full. Task threads, interrupt code and the kernel task all
 * write to it, so every write happens under the node lock (the _IsrSafe forms
 * are for callers that already hold it).
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

static int32_t nextTraceLine;
static int32_t oldestTraceLine;
static L1_BOOL tracingDisabled;

/* A marker names its task by the task's index in bits 16 to 23. */
#define L1_MARKER_TASK_SHIFT 16u

static int32_t following(int32_t line) { return (line + 1) % L1_Trace_NumberOfTraceElements; }

void L1_Trace_reset(void) {
  nextTraceLine = 0;
  oldestTraceLine = 0;
  tracingDisabled = L1_FALSE;
}

void L1_Trace_write_IsrSafe(uint8_t type, uint32_t param2, uint32_t param3) {
  if (tracingDisabled || L1_Trace_NumberOfTraceElements <= 0) {
    return;
  }
  L1_TraceEvent *event = &L1_Trace_TraceBuffer[nextTraceLine];
  L1_Trace_TimeStamp(event);
  event->param0 += type;
  event->param2 = param2;
  event->param3 = param3;
  nextTraceLine = following(nextTraceLine);
  if (nextTraceLine == oldestTraceLine) {
    oldestTraceLine = following(oldestTraceLine);
  }
}

void L1_Trace_write(uint8_t type, uint32_t param2, uint32_t param3) {
  L1_enterCriticalSection();
  L1_Trace_write_IsrSafe(type, param2, param3);
  L1_leaveCriticalSection();
}

uint32_t L1_Trace_getNextTraceLine(void) { return (uint32_t)nextTraceLine; }

uint32_t L1_Trace_getOldestTraceLine(void) { return (uint32_t)oldestTraceLine; }

uint32_t L1_Trace_getNumberOfAvailableTraceLines(void) {
  int32_t available = nextTraceLine - oldestTraceLine;
  if (available < 0) {
    available += L1_Trace_NumberOfTraceElements;
  }
  return (uint32_t)available;
}

void L1_Trace_enableTracing(void) {
  L1_enterCriticalSection();
  tracingDisabled = L1_FALSE;
  L1_leaveCriticalSection();
}

void L1_Trace_disableTracing(void) {
  L1_enterCriticalSection();
  tracingDisabled = L1_TRUE;
  L1_leaveCriticalSection();
}

void L1_Trace_insertMarkerIsrSafe(uint16_t markerID, uint32_t value) {
  uint32_t taskIndex = L1_CurrentTaskCR != NULL ? L1_INDEX_OF(L1_CurrentTaskCR->TaskID) : 0u;
  L1_Trace_write_IsrSafe(USER_MARKER, markerID | (taskIndex << L1_MARKER_TASK_SHIFT), value);
}

void L1_Trace_insertMarker(uint16_t markerID, uint32_t value) {
  L1_enterCriticalSection();
  L1_Trace_insertMarkerIsrSafe(markerID, value);
  L1_leaveCriticalSection();
}
