/*
 * Time stamps of trace events: the raw performance counter, with no
 * division, so that a trace point stays cheap; the reader of the trace file
 * converts with the counter frequency shipped along with the dump.
 */
#include "fennic/L1_platform_api.h"

/* param0 keeps its low byte free for the event type the trace point adds. */
#define L1_WIN32_TRACE_TYPE_BITS 8

L1_Status L1_Trace_TimeStamp(L1_TraceEvent *pEvent) {
  L1_TimeStamp stamp;
  if (pEvent == NULL) {
    return RC_FAIL;
  }
  L1_Timer_getTimeStamp(&stamp);
  pEvent->param0 = stamp.lowFreqTicks << L1_WIN32_TRACE_TYPE_BITS;
  pEvent->param1 = stamp.highFreqTicks;
  return RC_OK;
}

uint32_t L1_Trace_getHighCounterFrequency(void) { return L1_Timer_getHighCounterFrequency(); }

uint32_t L1_Trace_getLowCounterFrequency(void) { return L1_Timer_getLowCounterFrequency(); }
