/**
 * @file
 * The trace ring: every kernel trace point writes one entry of four words.
 */
#ifndef L1_TRACE_API_H
#define L1_TRACE_API_H

#include "fennic/L1_types.h"

/** @addtogroup tracing
 * @{ */

/** Event type codes as stored in the low byte of param0. The trace file shows
 * the codes from 250 on as negative (256 less), given after each name. */
enum L1_TraceEventType : uint8_t {
  L1_TASK_SWITCH = 0,              /**< A context switch; param3: the task that runs next. */
  L1_SERVICE_REQUEST = 1,          /**< A task issues a request; param2: ServiceID, param3: PortID. */
  L1_KERNEL_SERVICING_REQUEST = 2, /**< The kernel task starts serving a packet; ServiceID, DestinationPortID. */
  SYNC_PACKET_SENDING = 4,         /**< A packet leaves for another node; RequestingTaskID, SequenceNumber. */
  SYNC_PACKET_ROUTING = 5,         /**< A packet passes through to another node; RequestingTaskID, SequenceNumber. */
  SYNC_PACKET_RECEIVING = 6,       /**< A packet arrives from another node; RequestingTaskID, SequenceNumber. */
  L1_TRACE_EVENTS_LOST = 7,        /**< A streaming node's ring was full: param2 entries were lost, the first of them stamped param3 (its high-frequency time stamp). */
  USER_MARKER = 16,                /**< A marker (L1_Trace_insertMarker()); param2: task index << 16 | markerID, param3: value. */
  SYNC_PACKET_RECEIVING_NOTIFICATION = 250,  /**< -6: an answer leaves for the requester's node. */
  SYNC_PACKET_ROUTING_NOTIFICATION = 251,    /**< -5: an answer passes through to another node. */
  SYNC_PACKET_SENDING_NOTIFICATION = 252,    /**< -4: an answer came back from another node. */
  L1_KERNEL_SERVICING_COMPLETED = 254,       /**< -2: the kernel task has served the packet. */
  L1_SERVICE_COMPLETED = 255                 /**< -1: the requesting task runs again after its request. */
};

/** The slot the next entry is written to. */
uint32_t L1_Trace_getNextTraceLine(void);
/** The slot of the oldest entry held. */
uint32_t L1_Trace_getOldestTraceLine(void);
/** The entries held, from the oldest on: at most the ring's size less one, as
 * the ring gives up its oldest entry when full. */
uint32_t L1_Trace_getNumberOfAvailableTraceLines(void);
/** Lets trace points record again, from the next slot on; takes the node lock. */
void L1_Trace_enableTracing(void);
/** Stops every trace point from recording until L1_Trace_enableTracing();
 * takes the node lock. */
void L1_Trace_disableTracing(void);
/** Records a USER_MARKER with the calling task's index; from a task, under
 * the node lock. Costs a time stamp and four stores; never blocks beyond the
 * lock, and never waits for a full ring.
 * @param markerID the application's marker, from 0 (L1_MARKER_NO_ROUTE is the kernel's).
 * @param value what the viewer shows with it. */
void L1_Trace_insertMarker(uint16_t markerID, uint32_t value);
/** L1_Trace_insertMarker() for interrupt code and other callers that hold
 * the node lock.
 * @param markerID the application's marker.
 * @param value what the viewer shows with it. */
void L1_Trace_insertMarkerIsrSafe(uint16_t markerID, uint32_t value);
/** Writes one entry; the caller holds the node lock. */
void L1_Trace_write_IsrSafe(uint8_t type, uint32_t param2, uint32_t param3);
/** Writes one entry under the node lock. */
void L1_Trace_write(uint8_t type, uint32_t param2, uint32_t param3);
/** Back to the empty ring with tracing on, in the mode
 * L1_Trace_streamFromStart() chose; node start. */
void L1_Trace_reset(void);

/** Node start, once the node lock exists and the ring was reset: from here on
 * threads other than the node's may read the ring (L1_Trace_takeEntries()). */
void L1_Trace_markNodeRunning(void);

/** Whether L1_Trace_markNodeRunning() was called: a reader in a thread of its
 * own that sees L1_TRUE also sees the reset ring and the node lock. Any
 * thread. */
L1_BOOL L1_Trace_nodeRunning(void);

/** Whether the ring starts awaiting a stream: it overwrites its oldest entry
 * as the plain ring does, but counts what it gives up, until
 * L1_Trace_setStreaming() switches it to streaming (the stream opened; the
 * count is then recorded like any loss) or back to plain (the stream never
 * opened; the count is dropped, and the ring holds what it would have held
 * had the node never streamed). The node program's main, before
 * L1_runFennic() (no lock exists yet). */
void L1_Trace_streamFromStart(L1_BOOL streaming);

/** Streaming mode: a reader takes the entries out of the ring as they come
 * (L1_Trace_takeEntries()), and a full ring keeps its entries and counts the
 * new ones as lost instead of giving up the oldest; once there is room again
 * one L1_TRACE_EVENTS_LOST entry records the count. Switching back records
 * a pending count first. Any thread of a started node outside the node
 * lock; the reader's thread while a reader runs. */
void L1_Trace_setStreaming(L1_BOOL streaming);
/** Whether the ring is in streaming mode (L1_Trace_setStreaming()). Any thread. */
L1_BOOL L1_Trace_isStreaming(void);

/** Copies up to max of the oldest entries held, oldest first, into out and
 * gives their slots back to the trace points; returns how many. Streaming
 * mode, one reader at a time, any thread outside the node lock: the copy
 * runs without the lock, because in streaming mode no trace point writes to
 * a slot that is still held. */
uint32_t L1_Trace_takeEntries(L1_TraceEvent *out, uint32_t max);

/** Called by the trace point that fills the streaming ring up to the
 * reader's threshold, under the node lock, once until the reader takes
 * entries again: it must neither block nor take the node lock. */
typedef void (*L1_Trace_ReaderWakeUp)(void);

/** The streaming reader's wake-up (NULL: none) and the number of held
 * entries at which it is called. Before the reader's first take: the node
 * program's main, or the reader's thread before the ring streams. */
void L1_Trace_setReaderWakeUp(L1_Trace_ReaderWakeUp wakeUp, uint32_t fill);

/** Entries the trace points recorded in streaming mode (or awaiting the
 * stream) since node start, kept or lost (loss entries not counted), less
 * what the stream never took when streaming was switched off: so, at the
 * stream's end, the entries it shipped plus the losses it reported. Any
 * thread of a started node. */
uint32_t L1_Trace_getRecordedEntries(void);

/** Entries counted as lost and not yet recorded in the ring. Any thread. */
uint32_t L1_Trace_getPendingLostEntries(void);

/** @} */

#endif
