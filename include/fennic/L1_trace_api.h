/*
 * The trace ring: every kernel trace point writes one entry of four words.
 */
#ifndef L1_TRACE_API_H
#define L1_TRACE_API_H

#include "fennic/L1_types.h"

/* Event type codes as stored in the low byte of param0. */
enum L1_TraceEventType : uint8_t {
  L1_TASK_SWITCH = 0,
  L1_SERVICE_REQUEST = 1,
  L1_KERNEL_SERVICING_REQUEST = 2,
  SYNC_PACKET_SENDING = 4,
  SYNC_PACKET_ROUTING = 5,
  SYNC_PACKET_RECEIVING = 6,
  USER_MARKER = 16,
  SYNC_PACKET_RECEIVING_NOTIFICATION = 250,  /* -6 */
  SYNC_PACKET_ROUTING_NOTIFICATION = 251,    /* -5 */
  SYNC_PACKET_SENDING_NOTIFICATION = 252,    /* -4 */
  L1_KERNEL_SERVICING_COMPLETED = 254,       /* -2 */
  L1_SERVICE_COMPLETED = 255                 /* -1 */
};

uint32_t L1_Trace_getNextTraceLine(void);
uint32_t L1_Trace_getOldestTraceLine(void);
uint32_t L1_Trace_getNumberOfAvailableTraceLines(void);
void L1_Trace_enableTracing(void);
void L1_Trace_disableTracing(void);
void L1_Trace_insertMarker(uint16_t markerID, uint32_t value);
void L1_Trace_insertMarkerIsrSafe(uint16_t markerID, uint32_t value);
/* Writes one entry; the caller holds the node lock. */
void L1_Trace_write_IsrSafe(uint8_t type, uint32_t param2, uint32_t param3);
/* Writes one entry under the node lock. */
void L1_Trace_write(uint8_t type, uint32_t param2, uint32_t param3);
/* Back to the empty ring with tracing on; node start. */
void L1_Trace_reset(void);

#endif
