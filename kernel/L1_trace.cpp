/*
 * The trace ring: a fixed buffer of four-word entries that overwrites its
 * oldest entry when full, or, streaming, keeps it and counts what it drops.
 * Task threads, interrupt code and the kernel task all write to it, so every
 * write happens under the node lock (the _IsrSafe forms are for callers that
 * already hold it).
 */
#include <atomic>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

static int32_t nextTraceLine;
static int32_t oldestTraceLine;
static L1_BOOL tracingDisabled;
/* What a full ring does with the next entry. */
enum RingMode {
  RING_OVERWRITES,     /* gives up its oldest entry: the plain ring */
  RING_AWAITS_STREAM,  /* the same, but counts what it gives up as lost, until the stream opens */
  RING_STREAMS         /* keeps its entries and counts the new one as lost */
};
static RingMode ringMode;
static RingMode modeAtStart = RING_OVERWRITES;
/* The loss not yet recorded: how many entries, and the high-frequency stamp
 * of the first. */
static uint32_t lostEntries;
static uint32_t firstLostStamp;
/* Entries trace points recorded while streaming or awaiting the stream, kept or lost: what the
 * stream's file and its loss counts must add up to. */
static uint32_t recordedEntries;
/* The streaming reader's wake-up, the fill at which a trace point calls it,
 * and whether it was called since the reader last took entries. */
static L1_Trace_ReaderWakeUp readerWakeUp;
static uint32_t readerWakeUpFill;
static L1_BOOL readerWoken;
/* Set once by node start when the node lock exists; readers in threads of
 * their own (the stream's sender) wait for it before they touch the ring. */
static std::atomic<bool> nodeRunning{false};

/* A marker names its task by the task's index in bits 16 to 23. */
#define L1_MARKER_TASK_SHIFT 16u

static int32_t following(int32_t line) { return (line + 1) % L1_Trace_NumberOfTraceElements; }

void L1_Trace_reset(void) {
  nextTraceLine = 0;
  oldestTraceLine = 0;
  tracingDisabled = L1_FALSE;
  lostEntries = 0;
  recordedEntries = 0;
  readerWoken = L1_FALSE;
  ringMode = modeAtStart;
}

void L1_Trace_markNodeRunning(void) { nodeRunning.store(true, std::memory_order_release); }

L1_BOOL L1_Trace_nodeRunning(void) { return nodeRunning.load(std::memory_order_acquire) ? L1_TRUE : L1_FALSE; }

void L1_Trace_streamFromStart(L1_BOOL streaming) { modeAtStart = streaming ? RING_AWAITS_STREAM : RING_OVERWRITES; }

static L1_BOOL ringIsFull(void) { return following(nextTraceLine) == oldestTraceLine ? L1_TRUE : L1_FALSE; }

/* Writes one entry at nextTraceLine and moves on; the caller holds the lock. */
static void append(uint8_t type, uint32_t param2, uint32_t param3) {
  L1_TraceEvent *event = &L1_Trace_TraceBuffer[nextTraceLine];
  L1_Trace_TimeStamp(event);
  event->param0 += type;
  event->param2 = param2;
  event->param3 = param3;
  nextTraceLine = following(nextTraceLine);
}

/* The plain ring's write: a full ring gives up its oldest entry. */
static void appendOverwriting(uint8_t type, uint32_t param2, uint32_t param3) {
  append(type, param2, param3);
  if (nextTraceLine == oldestTraceLine) {
    oldestTraceLine = following(oldestTraceLine);
  }
}

/* Counts one lost entry stamped stamp; the caller holds the lock. */
static void countLostStamped(uint32_t stamp) {
  if (lostEntries == 0) {
    firstLostStamp = stamp;
  }
  if (lostEntries != UINT32_MAX) {
    lostEntries++;
  }
}

/* Counts one entry a full ring could not take; the caller holds the lock.
 * The free slot at nextTraceLine lends itself for reading the time stamp. */
static void countLost(void) {
  L1_Trace_TimeStamp(&L1_Trace_TraceBuffer[nextTraceLine]);
  countLostStamped(L1_Trace_TraceBuffer[nextTraceLine].param1);
}

/* Records the pending loss if the ring has room for it; the caller holds
 * the lock. */
static void recordLoss(void) {
  if (lostEntries > 0 && !ringIsFull()) {
    append(L1_TRACE_EVENTS_LOST, lostEntries, firstLostStamp);
    lostEntries = 0;
  }
}

/* Wakes the streaming reader once when the ring has filled to its
 * threshold; the caller holds the lock. */
static void wakeReaderAtFill(void) {
  if (!readerWoken && readerWakeUp != NULL && L1_Trace_getNumberOfAvailableTraceLines() >= readerWakeUpFill) {
    readerWoken = L1_TRUE;
    readerWakeUp();
  }
}

void L1_Trace_write_IsrSafe(uint8_t type, uint32_t param2, uint32_t param3) {
  if (tracingDisabled || L1_Trace_NumberOfTraceElements <= 0) {
    return;
  }
  if (ringMode == RING_AWAITS_STREAM) {
    recordedEntries++;
    if (ringIsFull()) {
      countLostStamped(L1_Trace_TraceBuffer[oldestTraceLine].param1);
    }
    appendOverwriting(type, param2, param3);
    return;
  }
  if (ringMode == RING_STREAMS) {
    recordedEntries++;
    recordLoss();
    if (ringIsFull()) {
      countLost();
      return;
    }
    append(type, param2, param3);
    wakeReaderAtFill();
    return;
  }
  appendOverwriting(type, param2, param3);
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

void L1_Trace_setStreaming(L1_BOOL streaming) {
  L1_enterCriticalSection();
  if (!streaming && ringMode != RING_OVERWRITES) {
    /* What is still held, and a loss not yet recorded, never reach the
     * stream: they stay with the plain ring. */
    recordedEntries -= L1_Trace_getNumberOfAvailableTraceLines() + lostEntries;
  }
  if (!streaming && ringMode == RING_AWAITS_STREAM) {
    /* The stream never opened: what the ring gave up meanwhile the plain
     * ring would have given up too, so it holds exactly what it would hold
     * had the node never streamed. */
    lostEntries = 0;
  }
  if (!streaming && lostEntries > 0 && L1_Trace_NumberOfTraceElements > 0) {
    appendOverwriting(L1_TRACE_EVENTS_LOST, lostEntries, firstLostStamp);
    lostEntries = 0;
  }
  ringMode = streaming ? RING_STREAMS : RING_OVERWRITES;
  L1_leaveCriticalSection();
}

L1_BOOL L1_Trace_isStreaming(void) {
  L1_enterCriticalSection();
  const L1_BOOL streaming = ringMode == RING_STREAMS ? L1_TRUE : L1_FALSE;
  L1_leaveCriticalSection();
  return streaming;
}

uint32_t L1_Trace_takeEntries(L1_TraceEvent *out, uint32_t max) {
  if (out == NULL || L1_Trace_NumberOfTraceElements <= 0) {
    return 0;
  }
  L1_enterCriticalSection();
  const int32_t first = oldestTraceLine;
  uint32_t count = L1_Trace_getNumberOfAvailableTraceLines();
  L1_leaveCriticalSection();
  if (count > max) {
    count = max;
  }
  int32_t line = first;
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = L1_Trace_TraceBuffer[line];
    line = following(line);
  }
  L1_enterCriticalSection();
  oldestTraceLine = line;
  readerWoken = L1_FALSE;
  recordLoss();
  L1_leaveCriticalSection();
  return count;
}

void L1_Trace_setReaderWakeUp(L1_Trace_ReaderWakeUp wakeUp, uint32_t fill) {
  readerWakeUp = wakeUp;
  readerWakeUpFill = fill;
}

uint32_t L1_Trace_getPendingLostEntries(void) {
  L1_enterCriticalSection();
  const uint32_t lost = lostEntries;
  L1_leaveCriticalSection();
  return lost;
}

uint32_t L1_Trace_getRecordedEntries(void) {
  L1_enterCriticalSection();
  const uint32_t recorded = recordedEntries;
  L1_leaveCriticalSection();
  return recorded;
}
