/*
 * The trace host server's streams: nodes in streaming mode connect to the
 * server's stream listener, open their stream there with a message that
 * names the node, and send their trace entries in batches; the server appends them to the node's
 * trace file as they arrive. Everything here runs in the stdio host server
 * task, which takes a bounded bite of every stream in turn between the host
 * messages it serves, so no stream can starve the console or another stream.
 */
#ifndef HOSTSERVICES_TRACE_STREAM_SERVER_H
#define HOSTSERVICES_TRACE_STREAM_SERVER_H

#include <stdio.h>

#include "hostservices/HostProtocol.h"
#include "kernel/L1_types.h"
#include "platforms/win32/L1_win32_api.h"

/* Streams one server records at once: a stream per node of a large
 * system, each with an input buffer of one batch. */
#define THS_MAX_STREAMS 64u

/* How long the server task waits for a host message while streams are
 * open and have nothing waiting, in milliseconds: short against the 100 ms
 * within which arriving entries must be in the file. */
#define THS_STREAM_POLL_MS 10u

/* One node's stream: from its open to its close, its connection's end or a
 * write error. */
typedef struct ThsStream {
  L1_BOOL InUse;
  uint32_t SessionID;
  uint32_t NodeId;
  FILE *File;
  SOCKET Connection;
  uint32_t NextSequence;    /* batch sequence number expected next */
  uint32_t NextEntry;       /* running number of the entry expected next */
  uint32_t LastStamp;       /* high-frequency stamp of the last entry written */
  uint8_t *Input;           /* THS_MAX_BATCH_SIZE bytes of received, unparsed stream */
  uint32_t InputFill;
} ThsStream;

/* An accepted connection whose open message has not all arrived. */
typedef struct ThsWaitingConnection {
  SOCKET Connection;  /* INVALID_SOCKET: free */
  uint8_t Open[THS_STREAM_OPEN_SIZE];
  uint32_t Fill;
} ThsWaitingConnection;

typedef struct ThsStreamServer {
  SOCKET Listener;  /* INVALID_SOCKET while the server takes no streams */
  uint16_t Port;
  uint32_t Address;  /* IPv4, host byte order */
  ThsStream Streams[THS_MAX_STREAMS];
  ThsWaitingConnection Waiting[THS_MAX_STREAMS];
  uint32_t LastSessionID;
  uint32_t NextTurn;  /* the stream served first in the next turn */
  L1_BOOL Busy;       /* the last turn left input behind */
  FILE *Console;
} ThsStreamServer;

/* No streams, no listener; messages go to console. Server task or a test. */
void Ths_initStreamServer(ThsStreamServer *streams, FILE *console);

/* Opens the stream listener on address and port (IPv4, host byte order;
 * port 0: one the system chooses, for tests), so that nodes can open their
 * streams. Server task or a test, once. */
L1_Status Ths_openStreamListener(ThsStreamServer *streams, uint32_t address, uint16_t port);

/* How long the server task may wait for its next host message:
 * without limit while there is no listener and no stream, not at all while a stream has
 * input left from the last turn, else THS_STREAM_POLL_MS. Server task. */
L1_Timeout Ths_streamWait(const ThsStreamServer *streams);

/* One turn: accepts connections, reads their opens and answers them, and takes at most one
 * batch's worth of input from every stream, starting with a different
 * stream each turn; appends the entries and flushes the files. Server task. */
void Ths_serveStreams(ThsStreamServer *streams);

/* Ends every stream without closing lines and closes the listener (server
 * shutdown, tests). */
void Ths_shutdownStreams(ThsStreamServer *streams);

#endif
