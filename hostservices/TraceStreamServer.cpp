/* The trace host server's streams. Every byte a connection delivers is
 * client input: sizes and sessions are checked before they touch memory or
 * a file. */
#include "fennic/detail/TraceStreamServer.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "hostservices/HostMessage.h"
#include "fennic/detail/HostProtocol.h"
#include "hostservices/StreamSocket.h"
#include "hostservices/TraceFileWriter.h"
#include "hostservices/TraceHostServer.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_trace_api.h"

/* Offsets of the open message. */
static const uint32_t OFFSET_NODE = 4;
static const uint32_t OFFSET_HIGH_HZ = 8;
static const uint32_t OFFSET_LOW_HZ = 12;
/* Offset of the session in every message on a stream connection. */
static const uint32_t OFFSET_FRAME_SESSION = 4;
/* Offsets of an entry's words after the first. */
static const uint32_t OFFSET_PARAM1 = 4;
static const uint32_t OFFSET_PARAM2 = 8;
static const uint32_t OFFSET_PARAM3 = 12;
/* Connections the listener queues before its thread accepts them. */
static const int LISTEN_BACKLOG = 16;
/* shutdown() of both directions: SD_BOTH on Windows, SHUT_RDWR elsewhere. */
static const int SHUTDOWN_BOTH = 2;
/* Differences in running entry numbers at or above this are a batch from
 * before the expected one, never a gap. */
static const uint32_t LARGEST_GAP = 0x80000000u;
/* Indentation of the event lines: inside node and trace. */
static const unsigned EVENT_INDENTATION = 2;
/* Room for one message to the console. */
static const size_t REPORT_SIZE = 256;

/* ---- Sockets and locks --------------------------------------------------- */

static void lock(HANDLE mutex) { WaitForSingleObject(mutex, INFINITE); }
static void unlock(HANDLE mutex) { ReleaseMutex(mutex); }

/* Lets the listener bind its port while connections of a server that ended
 * just before still hold it in their closing wait. Nothing on Windows, where
 * the same option would let another program share the port. */
#ifdef _WIN32
static void allowPortReuse(SOCKET listener) { (void)listener; }
#else
static void allowPortReuse(SOCKET listener) {
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}
#endif

/* Connects to the listener once, so that its thread, blocked in accept,
 * sees that it is to stop. */
static void wakeListener(const ThsStreamServer *streams) {
  const SOCKET knock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (knock == INVALID_SOCKET) {
    return;
  }
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(streams->Address == INADDR_ANY ? INADDR_LOOPBACK : streams->Address);
  address.sin_port = htons(streams->Port);
  connect(knock, reinterpret_cast<struct sockaddr *>(&address), sizeof address);
  closesocket(knock);
}

/* ---- Messages ------------------------------------------------------------ */

static void report(const ThsStreamServer *streams, const char *text) {
  if (streams->Console != nullptr) {
    fputs(text, streams->Console);
    fflush(streams->Console);
  }
}

/* ---- Files --------------------------------------------------------------- */

/* Writes the gathered event lines to the file and flushes it; the caller
 * holds FileLock and File is open. */
static L1_Status writeOutput(ThsStream *stream) {
  const size_t length = stream->OutputFill;
  stream->OutputFill = 0;
  if (length > 0 && fwrite(stream->Output, 1, length, stream->File) != length) {
    return RC_FAIL;
  }
  return fflush(stream->File) == 0 && !ferror(stream->File) ? RC_OK : RC_FAIL;
}

/* Gathers the event line of one entry, writing out first when the output
 * is full; the caller holds FileLock. */
static L1_Status gatherLine(ThsStream *stream, const L1_TraceEvent *event) {
  if (THS_STREAM_OUTPUT_SIZE - stream->OutputFill < THS_MAX_EVENT_LINE && writeOutput(stream) != RC_OK) {
    return RC_FAIL;
  }
  stream->OutputFill +=
      static_cast<uint32_t>(Ths_formatEventLine(stream->Output + stream->OutputFill, event, EVENT_INDENTATION,
                                                Ths_LineEnd));
  return RC_OK;
}

/* Closes the stream's file, with the closing lines when its node closed the
 * stream; the caller holds FileLock. The file keeps what was written. */
static void closeFile(ThsStream *stream, bool closingLines) {
  if (stream->File == nullptr) {
    return;
  }
  if (closingLines) {
    Ths_writeTraceEnd(stream->File, Ths_LineEnd);
  }
  fclose(stream->File);
  stream->File = nullptr;
}

/* Ends a stream whose file cannot be written any more (a full disk, say);
 * the caller holds FileLock. */
static void stopOnWriteError(ThsStream *stream) {
  char text[REPORT_SIZE];
  snprintf(text, sizeof text,
           "TraceHostServer: writing Fennic_Node%u.trace failed (%s): the recording of node %u stops, "
           "the file keeps what was written\n",
           static_cast<unsigned>(stream->NodeId), strerror(errno), static_cast<unsigned>(stream->NodeId));
  report(stream->Server, text);
  closeFile(stream, false);
}

/* Creates the stream's file with every line before the first event. */
static FILE *startFile(const ThsStreamServer *streams, uint32_t nodeId, uint32_t highHz, uint32_t lowHz) {
  FILE *file = Ths_createTraceFile(nodeId, streams->Console);
  if (file == nullptr) {
    return nullptr;
  }
  if (Ths_writeOutSIDs_xml(file, Ths_ServiceNames, 1, Ths_LineEnd) != RC_OK ||
      Ths_writeTraceStart_xml(file, lowHz, highHz, 1, Ths_LineEnd) != RC_OK || fflush(file) != 0) {
    fclose(file);
    return nullptr;
  }
  return file;
}

/* ---- Open ---------------------------------------------------------------- */

/* Answers an open on its connection: the session, or 0 for a refusal. */
static void sendOpenReply(SOCKET connection, uint32_t sessionID) {
  uint8_t reply[THS_STREAM_SHORT_FRAME_SIZE];
  Shs_putWordAt(reply, ThsStreamOpen_Reply);
  Shs_putWordAt(reply + OFFSET_FRAME_SESSION, sessionID);
  Ths_sendAll(connection, reply, sizeof reply);
}

/* Ends the stream a node had before it opened a new one (it restarted):
 * closes its file without closing lines, so that nothing of the old stream
 * reaches the new file, and cuts its connection, which ends its thread.
 * The caller holds the server's Lock. */
static void endEarlierStream(ThsStreamServer *streams, const ThsStream *newer) {
  for (ThsStream &stream : streams->Streams) {
    if (&stream != newer && stream.InUse && stream.SessionID != 0 && stream.NodeId == newer->NodeId) {
      lock(stream.FileLock);
      closeFile(&stream, false);
      unlock(stream.FileLock);
      shutdown(stream.Connection, SHUTDOWN_BOTH);
    }
  }
}

/* Opens the stream for the open message in bytes: ends an earlier stream of
 * the same node, creates the node's trace file with everything before the
 * first event line and gives the stream its session. RC_FAIL when refused. */
static L1_Status openStream(ThsStream *stream, const uint8_t *bytes) {
  ThsStreamServer *streams = stream->Server;
  stream->NodeId = Shs_wordAt(bytes + OFFSET_NODE);
  stream->Input = static_cast<uint8_t *>(malloc(THS_STREAM_INPUT_SIZE));
  stream->Output = static_cast<char *>(malloc(THS_STREAM_OUTPUT_SIZE));
  if (stream->Input == nullptr || stream->Output == nullptr) {
    return RC_FAIL;
  }
  lock(streams->Lock);
  endEarlierStream(streams, stream);
  FILE *file = startFile(streams, stream->NodeId, Shs_wordAt(bytes + OFFSET_HIGH_HZ), Shs_wordAt(bytes + OFFSET_LOW_HZ));
  if (file != nullptr) {
    stream->SessionID = ++streams->LastSessionID;
  }
  unlock(streams->Lock);
  lock(stream->FileLock);
  stream->File = file;
  unlock(stream->FileLock);
  return file != nullptr ? RC_OK : RC_FAIL;
}

/* ---- Batches ------------------------------------------------------------- */

static L1_TraceEvent entryAt(const uint8_t *words) {
  return L1_TraceEvent{Shs_wordAt(words), Shs_wordAt(words + OFFSET_PARAM1), Shs_wordAt(words + OFFSET_PARAM2),
                       Shs_wordAt(words + OFFSET_PARAM3)};
}

/* Gathers a batch's count entries, found after its header; a gap the
 * running entry numbers show (entries the server never got) goes first, as
 * the loss entry a node writes, stamped with the first entry after the gap
 * and carrying the last stamp before it. The caller holds FileLock. */
static L1_Status gatherBatch(ThsStream *stream, const uint8_t *frame, uint32_t count) {
  const uint32_t firstEntry = Shs_wordAt(frame + THS_BATCH_OFFSET_FIRST_ENTRY);
  const uint8_t *entries = frame + THS_BATCH_HEADER_SIZE;
  const uint32_t missing = firstEntry - stream->NextEntry;
  if (count > 0 && missing > 0 && missing < LARGEST_GAP) {
    const L1_TraceEvent loss = {L1_TRACE_EVENTS_LOST, Shs_wordAt(entries + OFFSET_PARAM1), missing, stream->LastStamp};
    if (gatherLine(stream, &loss) != RC_OK) {
      return RC_FAIL;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    const L1_TraceEvent event = entryAt(entries + i * THS_STREAM_ENTRY_SIZE);
    if (gatherLine(stream, &event) != RC_OK) {
      return RC_FAIL;
    }
    stream->LastStamp = event.param1;
  }
  stream->NextEntry = firstEntry + count;
  return RC_OK;
}

/* What parsing one message of the input left the stream in. */
enum FrameResult { FRAME_INCOMPLETE, FRAME_DONE, FRAME_STREAM_ENDED };

/* A batch at the start of the input: refused when its size or session is
 * wrong (a size beyond the bound ends the stream, whose framing is then
 * lost), gathered otherwise. *used: the bytes it took. The caller holds
 * FileLock. */
static FrameResult takeBatch(ThsStream *stream, const uint8_t *input, uint32_t fill, uint32_t *used) {
  if (fill < THS_BATCH_HEADER_SIZE) {
    return FRAME_INCOMPLETE;
  }
  const uint32_t count = Shs_wordAt(input + THS_BATCH_OFFSET_COUNT);
  char text[REPORT_SIZE];
  if (count > THS_MAX_BATCH_ENTRIES) {
    snprintf(text, sizeof text,
             "TraceHostServer: a batch of %u entries (at most %u) was refused; the stream of node %u ends\n",
             static_cast<unsigned>(count), THS_MAX_BATCH_ENTRIES, static_cast<unsigned>(stream->NodeId));
    report(stream->Server, text);
    closeFile(stream, false);
    return FRAME_STREAM_ENDED;
  }
  *used = THS_BATCH_HEADER_SIZE + count * THS_STREAM_ENTRY_SIZE;
  if (fill < *used) {
    return FRAME_INCOMPLETE;
  }
  const uint32_t session = Shs_wordAt(input + OFFSET_FRAME_SESSION);
  if (session != stream->SessionID) {
    snprintf(text, sizeof text, "TraceHostServer: a batch for session %u was refused on the stream of session %u\n",
             static_cast<unsigned>(session), static_cast<unsigned>(stream->SessionID));
    report(stream->Server, text);
    return FRAME_DONE;
  }
  if (gatherBatch(stream, input, count) != RC_OK) {
    stopOnWriteError(stream);
    return FRAME_STREAM_ENDED;
  }
  return FRAME_DONE;
}

/* The message at the start of the input. The caller holds FileLock. */
static FrameResult takeFrame(ThsStream *stream, const uint8_t *input, uint32_t fill, uint32_t *used) {
  if (fill < sizeof(uint32_t)) {
    return FRAME_INCOMPLETE;
  }
  const uint32_t command = Shs_wordAt(input);
  if (command == ThsTraceBatch_Command) {
    return takeBatch(stream, input, fill, used);
  }
  if (command == ThsCloseSession_Command && fill < THS_STREAM_SHORT_FRAME_SIZE) {
    return FRAME_INCOMPLETE;
  }
  if (command == ThsCloseSession_Command && Shs_wordAt(input + OFFSET_FRAME_SESSION) == stream->SessionID) {
    if (writeOutput(stream) != RC_OK) {
      stopOnWriteError(stream);
      return FRAME_STREAM_ENDED;
    }
    closeFile(stream, true);
    return FRAME_STREAM_ENDED;
  }
  char text[REPORT_SIZE];
  snprintf(text, sizeof text, "TraceHostServer: message %u refused on the stream of node %u, which ends\n",
           static_cast<unsigned>(command), static_cast<unsigned>(stream->NodeId));
  report(stream->Server, text);
  closeFile(stream, false);
  return FRAME_STREAM_ENDED;
}

/* Appends every whole message of the input and writes the lines out, so
 * that the file holds everything received before the thread waits again;
 * keeps an incomplete message for the next receive. The caller holds
 * FileLock and File is open. False when the stream ended. */
static bool appendInput(ThsStream *stream) {
  uint32_t start = 0;
  for (;;) {
    uint32_t used = 0;
    const FrameResult result = takeFrame(stream, stream->Input + start, stream->InputFill - start, &used);
    if (result == FRAME_STREAM_ENDED) {
      return false;
    }
    if (result == FRAME_INCOMPLETE) {
      break;
    }
    start += used;
  }
  stream->InputFill -= start;
  memmove(stream->Input, stream->Input + start, stream->InputFill);
  if (writeOutput(stream) != RC_OK) {
    stopOnWriteError(stream);
    return false;
  }
  return true;
}

/* Receives and appends until the stream ends: closed by its node, cut, or
 * superseded by a newer stream of its node (which closed the file). */
static void serveStream(ThsStream *stream) {
  for (;;) {
    const int got = recv(stream->Connection, reinterpret_cast<char *>(stream->Input + stream->InputFill),
                         static_cast<int>(THS_STREAM_INPUT_SIZE - stream->InputFill), 0);
    lock(stream->FileLock);
    const bool open = stream->File != nullptr;
    if (open && got <= 0) {
      char text[REPORT_SIZE];
      snprintf(text, sizeof text,
               "TraceHostServer: the stream of node %u ended without its close; the file keeps what arrived\n",
               static_cast<unsigned>(stream->NodeId));
      report(stream->Server, text);
      closeFile(stream, false);
    }
    if (open && got > 0) {
      stream->InputFill += static_cast<uint32_t>(got);
    }
    const bool goesOn = open && got > 0 && appendInput(stream);
    unlock(stream->FileLock);
    if (!goesOn) {
      return;
    }
  }
}

/* ---- Threads ------------------------------------------------------------- */

/* A connection's thread: reads the open, answers it, serves the stream, and
 * gives the slot back. A connection whose first message is no open is
 * refused. */
static DWORD WINAPI streamThread(LPVOID parameter) {
  ThsStream *stream = static_cast<ThsStream *>(parameter);
  ThsStreamServer *streams = stream->Server;
  uint8_t open[THS_STREAM_OPEN_SIZE];
  if (!Ths_receiveAll(stream->Connection, open, sizeof open)) {
    /* Gone before it opened: nothing to record. */
  } else if (Shs_wordAt(open) != ThsStreamOpen_Command) {
    report(streams, "TraceHostServer: a stream connection began with no open and was refused\n");
  } else {
    const L1_Status opened = openStream(stream, open);
    sendOpenReply(stream->Connection, opened == RC_OK ? stream->SessionID : THS_STREAM_REFUSED);
    if (opened == RC_OK) {
      serveStream(stream);
    }
  }
  free(stream->Input);
  free(stream->Output);
  /* Under the lock: a newer stream of the node may be cutting the connection. */
  lock(streams->Lock);
  closesocket(stream->Connection);
  stream->Connection = INVALID_SOCKET;
  stream->Input = nullptr;
  stream->Output = nullptr;
  stream->InputFill = 0;
  stream->OutputFill = 0;
  stream->SessionID = 0;
  stream->InUse = L1_FALSE;
  unlock(streams->Lock);
  return 0;
}

/* A free slot for a new connection, its last thread waited for; nullptr
 * when every slot serves. The caller holds the server's Lock. */
static ThsStream *freeSlot(ThsStreamServer *streams) {
  for (ThsStream &stream : streams->Streams) {
    if (!stream.InUse) {
      if (stream.Thread != nullptr) {
        WaitForSingleObject(stream.Thread, INFINITE);
        CloseHandle(stream.Thread);
        stream.Thread = nullptr;
      }
      return &stream;
    }
  }
  return nullptr;
}

/* Hands an accepted connection to a thread of its own; closes it when the
 * server stops or every slot serves. */
static void serveConnection(ThsStreamServer *streams, SOCKET connection) {
  lock(streams->Lock);
  ThsStream *stream = streams->Stopping ? nullptr : freeSlot(streams);
  if (stream != nullptr) {
    stream->InUse = L1_TRUE;
    stream->Connection = connection;
    stream->NextEntry = 0;
    stream->LastStamp = 0;
    stream->Thread = CreateThread(nullptr, 0, streamThread, stream, 0, nullptr);
    if (stream->Thread == nullptr) {
      stream->InUse = L1_FALSE;
      stream = nullptr;
    }
  }
  unlock(streams->Lock);
  if (stream == nullptr) {
    closesocket(connection);
  }
}

/* The listener's thread: accepts until the server stops. */
static DWORD WINAPI listenerThread(LPVOID parameter) {
  ThsStreamServer *streams = static_cast<ThsStreamServer *>(parameter);
  for (;;) {
    const SOCKET connection = accept(streams->Listener, nullptr, nullptr);
    lock(streams->Lock);
    const bool stopping = streams->Stopping;
    unlock(streams->Lock);
    if (stopping) {
      if (connection != INVALID_SOCKET) {
        closesocket(connection);
      }
      return 0;
    }
    if (connection != INVALID_SOCKET) {
      serveConnection(streams, connection);
    }
  }
}

/* ---- Server -------------------------------------------------------------- */

void Ths_initStreamServer(ThsStreamServer *streams, FILE *console) {
  streams->Listener = INVALID_SOCKET;
  streams->Port = 0;
  streams->Address = 0;
  streams->ListenerThread = nullptr;
  streams->Lock = CreateMutexA(nullptr, FALSE, nullptr);
  streams->Stopping = L1_FALSE;
  streams->LastSessionID = 0;
  streams->Console = console;
  for (ThsStream &stream : streams->Streams) {
    memset(&stream, 0, sizeof stream);
    stream.Server = streams;
    stream.Connection = INVALID_SOCKET;
    stream.FileLock = CreateMutexA(nullptr, FALSE, nullptr);
  }
}

L1_Status Ths_openStreamListener(ThsStreamServer *streams, uint32_t address4, uint16_t port) {
  Ths_startSockets();
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    return RC_FAIL;
  }
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(address4);
  address.sin_port = htons(port);
  int length = sizeof address;
  allowPortReuse(listener);
  if (bind(listener, reinterpret_cast<struct sockaddr *>(&address), sizeof address) != 0 ||
      listen(listener, LISTEN_BACKLOG) != 0 ||
      getsockname(listener, reinterpret_cast<struct sockaddr *>(&address), &length) != 0) {
    closesocket(listener);
    return RC_FAIL;
  }
  streams->Listener = listener;
  streams->Port = ntohs(address.sin_port);
  streams->Address = ntohl(address.sin_addr.s_addr);
  streams->ListenerThread = CreateThread(nullptr, 0, listenerThread, streams, 0, nullptr);
  if (streams->ListenerThread == nullptr) {
    closesocket(listener);
    streams->Listener = INVALID_SOCKET;
    return RC_FAIL;
  }
  return RC_OK;
}

uint32_t Ths_streamsRunning(ThsStreamServer *streams) {
  uint32_t running = 0;
  lock(streams->Lock);
  for (const ThsStream &stream : streams->Streams) {
    running += stream.InUse ? 1u : 0u;
  }
  unlock(streams->Lock);
  return running;
}

void Ths_shutdownStreams(ThsStreamServer *streams) {
  if (streams->Lock == nullptr) {
    return;
  }
  lock(streams->Lock);
  streams->Stopping = L1_TRUE;
  for (ThsStream &stream : streams->Streams) {
    if (stream.InUse) {
      shutdown(stream.Connection, SHUTDOWN_BOTH);
    }
  }
  unlock(streams->Lock);
  if (streams->ListenerThread != nullptr) {
    wakeListener(streams);
    WaitForSingleObject(streams->ListenerThread, INFINITE);
    CloseHandle(streams->ListenerThread);
    streams->ListenerThread = nullptr;
  }
  if (streams->Listener != INVALID_SOCKET) {
    closesocket(streams->Listener);
    streams->Listener = INVALID_SOCKET;
  }
  for (ThsStream &stream : streams->Streams) {
    if (stream.Thread != nullptr) {
      WaitForSingleObject(stream.Thread, INFINITE);
      CloseHandle(stream.Thread);
      stream.Thread = nullptr;
    }
    CloseHandle(stream.FileLock);
    stream.FileLock = nullptr;
  }
  CloseHandle(streams->Lock);
  streams->Lock = nullptr;
}
