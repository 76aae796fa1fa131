/*
 * The trace dump: ships the node's trace ring to the trace host server
 * whose input port is ServerInputPort, which writes the node's trace file.
 */
#ifndef HOSTSERVICES_TRACE_HOST_CLIENT_H
#define HOSTSERVICES_TRACE_HOST_CLIENT_H

#include "kernel/L1_types.h"

/* Disables tracing, opens a session, sends every held element oldest first
 * and closes the session; tracing is enabled again unless a data or close
 * send failed. On a node whose trace streams, ends the stream instead
 * (Ths_endTraceStream): the streamed file gets its closing lines; when the
 * stream never opened, dumps the ring as any node does. Blocks the calling
 * task (a task, not interrupt code or the
 * kernel task) and uses its request packet. RC_OK or RC_FAIL. */
L1_Status DumpTraceBuffer_W(L1_HubID ServerInputPort);

/* The dump's steps; same callers. Opens a session announcing
 * nbrOfTraceLines elements; *pSessionID receives its identifier. On failure
 * the lock is given back and tracing enabled again. */
L1_Status Ths_OpenSession_W(L1_HubID ThsPort, uint32_t *pSessionID, uint32_t nbrOfTraceLines);
/* Sends nbrOfTraceLines elements of the ring traceBuffer (ringSize
 * elements) from index first on, wrapping at the ring's end. */
L1_Status Ths_SendTraceData_W(L1_HubID ThsPort, uint32_t SessionID, uint32_t nbrOfTraceLines,
                              const L1_TraceEvent *traceBuffer, uint32_t ringSize, uint32_t first);
/* Closes the session; the server writes the file. */
L1_Status Ths_CloseSession_W(L1_HubID ThsPort, uint32_t SessionID);

#endif
