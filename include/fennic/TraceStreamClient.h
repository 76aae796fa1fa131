/**
 * @file
 * A node's side of trace streaming: the ring in streaming mode and a sender
 * thread that connects to the trace host server's stream listener, opens
 * the node's stream there, takes the entries out of the ring in batches and
 * ships them over that connection. The sender thread is no task: it issues
 * no kernel requests (no task ever waits for the stream to open), so
 * streaming adds no entries of its own to the trace, and it touches the ring only through L1_Trace_takeEntries.
 */
#ifndef HOSTSERVICES_TRACE_STREAM_CLIENT_H
#define HOSTSERVICES_TRACE_STREAM_CLIENT_H

#include "fennic/L1_types.h"

/** @addtogroup host_trace_dump
 * @{ */

/** "1" makes any node program that knows its trace host server stream. */
#define THS_TRACE_STREAM_VARIABLE "FENNIC_TRACE_STREAM"

/** The sender takes again at once while a take finds the ring busy (a
 * THS_SENDER_WAKE_DIVISOR-th full or more); otherwise it sleeps until the
 * ring is that full (a trace point wakes it, once per crossing) or
 * THS_SENDER_LONGEST_WAIT_MS have passed.
 * The wake-up bounds a burst: the delivered ring of 4096 entries keeps three
 * quarters free when it wakes the sender, 1.5 ms at 2,000,000 entries per
 * second. The longest sleep is half the 100 ms within which entries reach
 * the file, the other half for the connection and the server's write. */
#define THS_SENDER_WAKE_DIVISOR 4
/** The sender's longest sleep (above). */
#define THS_SENDER_LONGEST_WAIT_MS 50u

/** "HOST:PORT" of the server's stream listener, instead of the one the
 * system's description gives (IPv4 address, port 1 to 65535). */
#define THS_TRACE_STREAM_SERVER_VARIABLE "FENNIC_TRACE_STREAM_SERVER"

/** Longest address part of HOST:PORT: a dotted IPv4 address and its zero. */
#define THS_MAX_ENDPOINT_LENGTH 16u
/** Highest port HOST:PORT may name. */
#define THS_MAX_TCP_PORT 65535u

/** The sender tries to connect this often, THS_CONNECT_RETRY_MS apart: the
 * host node may start up to 10 s after the others. */
#define THS_CONNECT_ATTEMPTS 1000u
/** Pause between two connection attempts (above). */
#define THS_CONNECT_RETRY_MS 10u

/** Where the server's stream listener is. */
typedef struct ThsStreamEndpoint {
  uint16_t Port;     /**< TCP port. */
  uint32_t Address;  /**< IPv4, host byte order. */
} ThsStreamEndpoint;

/** Whether the node streams: by its description, or because
 * FENNIC_TRACE_STREAM is "1". Any caller. */
L1_BOOL Ths_streamWanted(L1_BOOL streamByDescription);

/** Reads "A.B.C.D:PORT" into endpoint; L1_FALSE when it is not one. */
L1_BOOL Ths_parseStreamEndpoint(const char *text, ThsStreamEndpoint *endpoint);

/** The stream listener's endpoint: FENNIC_TRACE_STREAM_SERVER when set,
 * else defaultServer; L1_FALSE, said on standard error, when it is no
 * endpoint. Any caller. */
L1_BOOL Ths_streamServerEndpoint(const char *defaultServer, ThsStreamEndpoint *endpoint);

/** The node program's main, before L1_runFennic: when Ths_streamWanted, makes
 * the ring await the stream, so that from the first entry on nothing is
 * given up uncounted, and starts the sender thread towards the listener at
 * Ths_streamServerEndpoint(defaultServer). If the stream cannot open, the
 * sender says so on standard error and the ring goes back to its plain mode. */
void Ths_configureTraceStream(L1_BOOL streamByDescription, const char *defaultServer);

/** Starts the sender thread towards the listener at endpoint; the ring must
 * await the stream (L1_Trace_streamFromStart). Once the node runs, the
 * thread connects, opens the stream, switches the ring to streaming and
 * ships it. Main or any thread of the node. */
L1_Status Ths_startSender(const ThsStreamEndpoint *endpoint);

/** Whether the server has opened the stream and the sender ships the ring.
 * Any caller. */
L1_BOOL Ths_traceStreamOpen(void);

/** How a stream ended. */
typedef enum ThsStreamEnd {
  THS_STREAM_SHIPPED,      /**< every entry shipped, the file has its closing lines */
  THS_STREAM_CUT,          /**< the connection failed after the stream opened */
  THS_STREAM_NEVER_OPENED  /**< no stream runs, or it never opened: the ring
                            * is the plain ring */
} ThsStreamEnd;

/** Ends the stream: the sender ships every entry recorded before the call,
 * closes the session, which gives the file its closing lines, and stops; a
 * sender still trying to open the stream gives up. The ring goes back to its
 * plain mode. Blocks the calling thread until then. Any thread but the
 * sender's. */
ThsStreamEnd Ths_endTraceStream(void);

/** @} */

#endif
