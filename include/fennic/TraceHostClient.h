/**
 * @file
 * The trace dump: ships the node's trace ring to the trace host server
 * whose input port is ServerInputPort, which writes the node's trace file.
 */
#ifndef HOSTSERVICES_TRACE_HOST_CLIENT_H
#define HOSTSERVICES_TRACE_HOST_CLIENT_H

#include "fennic/L1_types.h"

/** @addtogroup host_trace_dump
 * @{ */

/** Disables tracing, opens a session, sends every held element oldest first
 * and closes the session; tracing is enabled again unless a data or close
 * send failed. Blocks the calling task (a task, not interrupt code or the
 * kernel task) and uses its request packet. RC_OK or RC_FAIL. The ring is
 * not emptied: a later dump sends the same elements again with those
 * recorded since. The dump itself is not traced.
 * @retval RC_OK the server has the node's trace and writes its file.
 * @retval RC_FAIL the server refused or an exchange failed. */
L1_Status DumpTraceBuffer_W(L1_HubID ServerInputPort);

/** The dump's steps; same callers. Opens a session announcing
 * nbrOfTraceLines elements; *pSessionID receives its identifier. On failure
 * the lock is given back and tracing enabled again.
 * @retval RC_OK open. @retval RC_FAIL pSessionID is NULL, the exchange failed or the server refused. */
L1_Status Ths_OpenSession_W(L1_HubID ThsPort, uint32_t *pSessionID, uint32_t nbrOfTraceLines);
/** Sends nbrOfTraceLines elements of the ring traceBuffer (ringSize
 * elements) from index first on, wrapping at the ring's end.
 * @retval RC_OK sent (also when there is nothing to send).
 * @retval RC_FAIL traceBuffer is NULL, ringSize 0, or a send failed (the rest is not sent). */
L1_Status Ths_SendTraceData_W(L1_HubID ThsPort, uint32_t SessionID, uint32_t nbrOfTraceLines,
                              const L1_TraceEvent *traceBuffer, uint32_t ringSize, uint32_t first);
/** Closes the session; the server writes the file.
 * @retval RC_OK sent. @retval RC_FAIL the send failed. */
L1_Status Ths_CloseSession_W(L1_HubID ThsPort, uint32_t SessionID);

/** @} */

#endif
