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
/** Back to the empty ring with tracing on; node start. */
void L1_Trace_reset(void);

/** @} */

#endif
