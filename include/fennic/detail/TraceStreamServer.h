/*
 * The trace host server's streams: nodes in streaming mode connect to the
 * server's stream listener, open their stream there with a message that
 * names the node, and send their trace entries in batches; the server
 * appends them to the node's trace file as they arrive.
 *
 * Streams never pass through the stdio host server task. The listener runs
 * in a host thread of its own, and every accepted connection is served by a
 * host thread of its own (no kernel task: they issue no kernel requests), so
 * a busy stream starves neither the console service of the server task nor
 * another stream: each waits only for its own connection and its own file.
 * The file's format and the batch messages are those of the host protocol
 * (HostProtocol.h).
 */
#ifndef HOSTSERVICES_TRACE_STREAM_SERVER_H
#define HOSTSERVICES_TRACE_STREAM_SERVER_H

#include <stdio.h>

#include "fennic/detail/HostProtocol.h"
#include "fennic/L1_types.h"
#include "fennic/detail/L1_win32_api.h"

/* Streams one server records at once: a stream per node of a large
 * system, each with a thread of its own. */
#define THS_MAX_STREAMS 64u

/* Bytes a stream thread takes from its connection at once: several whole
 * batches, so that a busy stream costs one receive and one file write per
 * several batches. At least THS_MAX_BATCH_SIZE. */
#define THS_STREAM_INPUT_SIZE (4u * THS_MAX_BATCH_SIZE)

/* Bytes of event lines a stream thread gathers before it writes them. */
#define THS_STREAM_OUTPUT_SIZE (256u * 1024u)

struct ThsStreamServer;

/* One node's stream, from its connection's accept to its close, its
 * connection's end or a write error; served by its own thread. */
typedef struct ThsStream {
  struct ThsStreamServer *Server;
  HANDLE Thread;       /* the serving thread; kept until the slot is used again */
  L1_BOOL InUse;       /* a thread serves the slot (server's Lock) */
  uint32_t SessionID;  /* 0 until the stream is open (server's Lock) */
  uint32_t NodeId;
  SOCKET Connection;
  /* The trace file and what guards it: a newer stream of the same node
   * closes it, under FileLock, and leaves NULL. */
  HANDLE FileLock;
  FILE *File;
  uint32_t NextEntry;  /* running number of the entry expected next */
  uint32_t LastStamp;  /* high-frequency stamp of the last entry written */
  uint8_t *Input;      /* THS_STREAM_INPUT_SIZE bytes of received, unparsed stream */
  uint32_t InputFill;
  char *Output;        /* THS_STREAM_OUTPUT_SIZE bytes of event lines not yet written */
  uint32_t OutputFill;
} ThsStream;

typedef struct ThsStreamServer {
  SOCKET Listener;  /* INVALID_SOCKET while the server takes no streams */
  uint16_t Port;
  uint32_t Address;  /* IPv4, host byte order */
  HANDLE ListenerThread;
  HANDLE Lock;        /* guards the slots' InUse and SessionID, LastSessionID and Stopping */
  L1_BOOL Stopping;   /* Ths_shutdownStreams runs: accept no more */
  ThsStream Streams[THS_MAX_STREAMS];
  uint32_t LastSessionID;
  FILE *Console;
} ThsStreamServer;

/* No streams, no listener; messages go to console. Server task or a test. */
void Ths_initStreamServer(ThsStreamServer *streams, FILE *console);

/* Opens the stream listener on address and port (IPv4, host byte order;
 * port 0: one the system chooses, for tests) and starts its thread, so that
 * nodes can open their streams. Server task or a test, once. */
L1_Status Ths_openStreamListener(ThsStreamServer *streams, uint32_t address, uint16_t port);

/* Connections being served: opening, streaming, or ending. Any thread. */
uint32_t Ths_streamsRunning(ThsStreamServer *streams);

/* Stops the listener, ends every stream without closing lines and waits for
 * every thread (server shutdown, tests). */
void Ths_shutdownStreams(ThsStreamServer *streams);

#endif
