/*
 * A node's side of trace streaming: the ring in streaming mode, a stream
 * session opened with the trace host server by a task, and a sender thread
 * that takes the entries out of the ring in batches and ships them over the
 * stream's TCP connection. The sender thread is no task: it issues no kernel
 * requests, so streaming adds no entries of its own to the trace, and it
 * touches the ring only through L1_Trace_takeEntries.
 */
#ifndef HOSTSERVICES_TRACE_STREAM_CLIENT_H
#define HOSTSERVICES_TRACE_STREAM_CLIENT_H

#include "kernel/L1_types.h"

/* "1" makes any node program that knows its trace host server stream. */
#define THS_TRACE_STREAM_VARIABLE "FENNIC_TRACE_STREAM"

/* How often the sender looks into an empty ring, in milliseconds: a ring of
 * 4096 entries fills in 8 ms at 500,000 entries per second. */
#define THS_SENDER_POLL_MS 1u

/* Where a stream's batches go: the reply to the open. */
typedef struct ThsStreamEndpoint {
  uint32_t SessionID;
  uint16_t Port;
  uint32_t Address;  /* IPv4, host byte order */
} ThsStreamEndpoint;

/* Whether the node streams: by its description, or because
 * FENNIC_TRACE_STREAM is "1". Any caller. */
L1_BOOL Ths_streamWanted(L1_BOOL streamByDescription);

/* The node program's main, before L1_runFennic: when Ths_streamWanted,
 * remembers the server's input port and puts the ring into streaming mode,
 * so that from the first entry on nothing is given up unseen. */
void Ths_configureTraceStream(L1_HubID serverPort, L1_BOOL streamByDescription);

/* The idle task, first thing: when configured to stream, opens the stream
 * session, connects and starts the sender thread. If any of that fails it
 * says so on standard error and the ring goes back to its plain mode. */
void Ths_startConfiguredTraceStream(void);

/* Opens a stream session with the server at ThsPort (lock, open, answer,
 * unlock on the calling task's request packet). A task only. */
L1_Status Ths_OpenStream_W(L1_HubID ThsPort, ThsStreamEndpoint *endpoint);

/* Connects to the endpoint and starts the sender thread; the ring must be
 * in streaming mode. A task only. */
L1_Status Ths_startSender(const ThsStreamEndpoint *endpoint);

/* Whether a sender thread ships the trace. Any caller. */
L1_BOOL Ths_traceStreamRunning(void);

/* Ends the stream: the sender ships every entry recorded before the call,
 * closes the session, which gives the file its closing lines, and stops;
 * the ring goes back to its plain mode. Blocks the calling thread until
 * then. RC_FAIL when no stream ran or its connection failed. Any thread but
 * the sender's. */
L1_Status Ths_endTraceStream(void);

#endif
