/* The trace host server's streams. Every byte a connection delivers is
 * client input: sizes and sessions are checked before they touch memory or
 * a file. */
#include "hostservices/TraceStreamServer.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "hostservices/HostMessage.h"
#include "hostservices/HostProtocol.h"
#include "hostservices/TraceFileWriter.h"
#include "hostservices/TraceHostServer.h"
#include "kernel/L1_packet_api.h"
#include "kernel/L1_trace_api.h"

/* Offsets of the open message. */
static const uint32_t OFFSET_NODE = 4;
static const uint32_t OFFSET_HIGH_HZ = 8;
static const uint32_t OFFSET_LOW_HZ = 12;
/* Offset of the session in every message on a stream connection. */
static const uint32_t OFFSET_FRAME_SESSION = 4;
/* Hosts without the flag raise no signal on a send to a closed connection. */
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif
/* Winsock version asked for: 2.2, the first with everything used here. */
static const WORD STREAM_WINSOCK_VERSION = 0x0202;
/* Connections the listener queues before the server task accepts them. */
static const int LISTEN_BACKLOG = 16;
/* Differences in running entry numbers at or above this are a batch from
 * before the expected one, never a gap. */
static const uint32_t LARGEST_GAP = 0x80000000u;

/* ---- Sockets ------------------------------------------------------------- */

/* Whether a recv on s would not block: data, its end, or an error waits. */
static bool readable(SOCKET s) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  struct timeval none = {0, 0};
  return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &none) > 0;
}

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

L1_Status Ths_openStreamListener(ThsStreamServer *streams, uint32_t address4, uint16_t port) {
  WSADATA data;
  WSAStartup(STREAM_WINSOCK_VERSION, &data);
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
  return RC_OK;
}

/* ---- Streams ------------------------------------------------------------- */

static void report(const ThsStreamServer *streams, const char *text) {
  if (streams->Console != nullptr) {
    fputs(text, streams->Console);
    fflush(streams->Console);
  }
}

/* Ends a stream: with the closing lines when it was closed by its node,
 * without them when it was cut; the file keeps what was written. */
static void endStream(ThsStream *stream, bool closingLines) {
  if (closingLines) {
    Ths_writeTraceEnd(stream->File, Ths_LineEnd);
  }
  fclose(stream->File);
  if (stream->Connection != INVALID_SOCKET) {
    closesocket(stream->Connection);
  }
  free(stream->Input);
  memset(stream, 0, sizeof *stream);
  stream->Connection = INVALID_SOCKET;
}

/* Ends a stream whose file cannot be written any more (a full disk, say). */
static void stopOnWriteError(ThsStreamServer *streams, ThsStream *stream) {
  char text[256];
  snprintf(text, sizeof text,
           "TraceHostServer: writing Fennic_Node%u.trace failed (%s): the recording of node %u stops, "
           "the file keeps what was written\n",
           static_cast<unsigned>(stream->NodeId), strerror(errno), static_cast<unsigned>(stream->NodeId));
  report(streams, text);
  endStream(stream, false);
}

static bool anyStreamOpen(const ThsStreamServer *streams) {
  for (uint32_t i = 0; i < THS_MAX_STREAMS; ++i) {
    if (streams->Streams[i].InUse || streams->Waiting[i].Connection != INVALID_SOCKET) {
      return true;
    }
  }
  return false;
}

void Ths_initStreamServer(ThsStreamServer *streams, FILE *console) {
  memset(streams, 0, sizeof *streams);
  streams->Listener = INVALID_SOCKET;
  for (uint32_t i = 0; i < THS_MAX_STREAMS; ++i) {
    streams->Streams[i].Connection = INVALID_SOCKET;
    streams->Waiting[i].Connection = INVALID_SOCKET;
  }
  streams->Console = console;
}

/* ---- Open ---------------------------------------------------------------- */

/* Answers an open on its connection: the session, or 0 for a refusal. */
static void sendOpenReply(SOCKET connection, uint32_t sessionID) {
  uint8_t reply[THS_STREAM_SHORT_FRAME_SIZE];
  Shs_putWordAt(reply, ThsStreamOpen_Reply);
  Shs_putWordAt(reply + OFFSET_FRAME_SESSION, sessionID);
  send(connection, reinterpret_cast<const char *>(reply), sizeof reply, MSG_NOSIGNAL);
}

/* Ends the stream a node had before it opened a new one (it restarted):
 * the new file replaces the old one, and nothing of the old stream reaches it. */
static void endEarlierStream(ThsStreamServer *streams, uint32_t nodeId) {
  for (uint32_t i = 0; i < THS_MAX_STREAMS; ++i) {
    if (streams->Streams[i].InUse && streams->Streams[i].NodeId == nodeId) {
      endStream(&streams->Streams[i], false);
    }
  }
}

static ThsStream *freeStream(ThsStreamServer *streams) {
  for (uint32_t i = 0; i < THS_MAX_STREAMS; ++i) {
    if (!streams->Streams[i].InUse) {
      return &streams->Streams[i];
    }
  }
  return nullptr;
}

/* Creates the stream's file with every line before the first event. */
static L1_Status startFile(ThsStreamServer *streams, ThsStream *stream, uint32_t highHz, uint32_t lowHz) {
  stream->File = Ths_createTraceFile(stream->NodeId, streams->Console);
  if (stream->File == nullptr) {
    return RC_FAIL;
  }
  if (Ths_writeOutSIDs_xml(stream->File, Ths_ServiceNames, 1, Ths_LineEnd) != RC_OK ||
      Ths_writeTraceStart_xml(stream->File, lowHz, highHz, 1, Ths_LineEnd) != RC_OK || fflush(stream->File) != 0) {
    fclose(stream->File);
    stream->File = nullptr;
    return RC_FAIL;
  }
  return RC_OK;
}

/* Opens a stream for the open message in bytes, arrived on connection:
 * ends an earlier stream of the same node (its file keeps what arrived,
 * without closing lines), creates the node's trace file with everything
 * before the first event line and hands it the connection. Nullptr when
 * refused. */
static ThsStream *openStream(ThsStreamServer *streams, const uint8_t *bytes, SOCKET connection) {
  const uint32_t nodeId = Shs_wordAt(bytes + OFFSET_NODE);
  endEarlierStream(streams, nodeId);
  ThsStream *stream = freeStream(streams);
  uint8_t *input = static_cast<uint8_t *>(malloc(THS_MAX_BATCH_SIZE));
  if (stream == nullptr || input == nullptr) {
    free(input);
    return nullptr;
  }
  stream->NodeId = nodeId;
  if (startFile(streams, stream, Shs_wordAt(bytes + OFFSET_HIGH_HZ), Shs_wordAt(bytes + OFFSET_LOW_HZ)) != RC_OK) {
    free(input);
    return nullptr;
  }
  stream->InUse = L1_TRUE;
  stream->SessionID = ++streams->LastSessionID;
  stream->Connection = connection;
  stream->Input = input;
  return stream;
}

/* ---- Connections --------------------------------------------------------- */

static void acceptConnections(ThsStreamServer *streams) {
  while (streams->Listener != INVALID_SOCKET && readable(streams->Listener)) {
    const SOCKET connection = accept(streams->Listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) {
      return;
    }
    ThsWaitingConnection *slot = nullptr;
    for (uint32_t i = 0; i < THS_MAX_STREAMS && slot == nullptr; ++i) {
      if (streams->Waiting[i].Connection == INVALID_SOCKET) {
        slot = &streams->Waiting[i];
      }
    }
    if (slot == nullptr) {
      closesocket(connection);
      continue;
    }
    slot->Connection = connection;
    slot->Fill = 0;
  }
}

static void dropWaiting(ThsWaitingConnection *waiting) {
  closesocket(waiting->Connection);
  waiting->Connection = INVALID_SOCKET;
  waiting->Fill = 0;
}

/* Reads the open message of a waiting connection and opens its stream,
 * answering on the connection; a connection whose first message is no open
 * is closed. */
static void readOpen(ThsStreamServer *streams, ThsWaitingConnection *waiting) {
  const int got = recv(waiting->Connection, reinterpret_cast<char *>(waiting->Open + waiting->Fill),
                       static_cast<int>(sizeof waiting->Open - waiting->Fill), 0);
  if (got <= 0) {
    dropWaiting(waiting);
    return;
  }
  waiting->Fill += static_cast<uint32_t>(got);
  if (waiting->Fill < sizeof waiting->Open) {
    return;
  }
  if (Shs_wordAt(waiting->Open) != ThsStreamOpen_Command) {
    report(streams, "TraceHostServer: a stream connection began with no open and was refused\n");
    dropWaiting(waiting);
    return;
  }
  const ThsStream *stream = openStream(streams, waiting->Open, waiting->Connection);
  sendOpenReply(waiting->Connection, stream != nullptr ? stream->SessionID : THS_STREAM_REFUSED);
  if (stream == nullptr) {
    dropWaiting(waiting);
    return;
  }
  waiting->Connection = INVALID_SOCKET;
  waiting->Fill = 0;
}

/* ---- Batches ------------------------------------------------------------- */

/* Records a gap the running entry numbers show: entries the server never
 * got, as the loss entry a node writes, stamped with the first entry after
 * the gap and carrying the last stamp before it. */
static L1_Status writeGap(ThsStream *stream, uint32_t missing, uint32_t stampAfter) {
  const L1_TraceEvent loss = {L1_TRACE_EVENTS_LOST, stampAfter, missing, stream->LastStamp};
  return Ths_writeEventLines_xml(stream->File, &loss, 1, 2, Ths_LineEnd);
}

/* Appends a batch's count entries, found at entries. */
static L1_Status writeBatch(ThsStream *stream, const uint8_t *frame, uint32_t count) {
  const uint32_t sequence = Shs_wordAt(frame + THS_BATCH_OFFSET_SEQUENCE);
  const uint32_t firstEntry = Shs_wordAt(frame + THS_BATCH_OFFSET_FIRST_ENTRY);
  const uint8_t *entries = frame + THS_BATCH_HEADER_SIZE;
  const uint32_t missing = firstEntry - stream->NextEntry;
  if (count > 0 && missing > 0 && missing < LARGEST_GAP &&
      writeGap(stream, missing, Shs_wordAt(entries + sizeof(uint32_t))) != RC_OK) {
    return RC_FAIL;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *words = entries + i * THS_STREAM_ENTRY_SIZE;
    const L1_TraceEvent event = {Shs_wordAt(words), Shs_wordAt(words + 4), Shs_wordAt(words + 8),
                                 Shs_wordAt(words + 12)};
    if (Ths_writeEventLines_xml(stream->File, &event, 1, 2, Ths_LineEnd) != RC_OK) {
      return RC_FAIL;
    }
    stream->LastStamp = event.param1;
  }
  stream->NextSequence = sequence + 1;
  stream->NextEntry = firstEntry + count;
  return RC_OK;
}

/* What parsing one message of the input left the stream in. */
enum FrameResult { FRAME_INCOMPLETE, FRAME_DONE, FRAME_STREAM_ENDED };

/* A batch at the start of the input: refused when its size or session is
 * wrong (a size beyond the bound ends the stream, whose framing is then
 * lost), appended otherwise. *used: the bytes it took. */
static FrameResult takeBatch(ThsStreamServer *streams, ThsStream *stream, uint32_t *used) {
  if (stream->InputFill < THS_BATCH_HEADER_SIZE) {
    return FRAME_INCOMPLETE;
  }
  const uint32_t count = Shs_wordAt(stream->Input + THS_BATCH_OFFSET_COUNT);
  char text[256];
  if (count > THS_MAX_BATCH_ENTRIES) {
    snprintf(text, sizeof text,
             "TraceHostServer: a batch of %u entries (at most %u) was refused; the stream of node %u ends\n",
             static_cast<unsigned>(count), THS_MAX_BATCH_ENTRIES, static_cast<unsigned>(stream->NodeId));
    report(streams, text);
    endStream(stream, false);
    return FRAME_STREAM_ENDED;
  }
  *used = THS_BATCH_HEADER_SIZE + count * THS_STREAM_ENTRY_SIZE;
  if (stream->InputFill < *used) {
    return FRAME_INCOMPLETE;
  }
  const uint32_t session = Shs_wordAt(stream->Input + OFFSET_FRAME_SESSION);
  if (session != stream->SessionID) {
    snprintf(text, sizeof text, "TraceHostServer: a batch for session %u was refused on the stream of session %u\n",
             static_cast<unsigned>(session), static_cast<unsigned>(stream->SessionID));
    report(streams, text);
    return FRAME_DONE;
  }
  if (writeBatch(stream, stream->Input, count) != RC_OK) {
    stopOnWriteError(streams, stream);
    return FRAME_STREAM_ENDED;
  }
  return FRAME_DONE;
}

/* The message at the start of the stream's input. */
static FrameResult takeFrame(ThsStreamServer *streams, ThsStream *stream, uint32_t *used) {
  if (stream->InputFill < sizeof(uint32_t)) {
    return FRAME_INCOMPLETE;
  }
  const uint32_t command = Shs_wordAt(stream->Input);
  if (command == ThsTraceBatch_Command) {
    return takeBatch(streams, stream, used);
  }
  if (command == ThsCloseSession_Command && stream->InputFill >= THS_STREAM_SHORT_FRAME_SIZE &&
      Shs_wordAt(stream->Input + OFFSET_FRAME_SESSION) == stream->SessionID) {
    endStream(stream, true);
    return FRAME_STREAM_ENDED;
  }
  if (command == ThsCloseSession_Command && stream->InputFill < THS_STREAM_SHORT_FRAME_SIZE) {
    return FRAME_INCOMPLETE;
  }
  char text[256];
  snprintf(text, sizeof text, "TraceHostServer: message %u refused on the stream of node %u, which ends\n",
           static_cast<unsigned>(command), static_cast<unsigned>(stream->NodeId));
  report(streams, text);
  endStream(stream, false);
  return FRAME_STREAM_ENDED;
}

/* Takes at most one buffer of input from the stream's connection and
 * appends every whole batch in it. */
static void serveStream(ThsStreamServer *streams, ThsStream *stream) {
  const int got = recv(stream->Connection, reinterpret_cast<char *>(stream->Input + stream->InputFill),
                       static_cast<int>(THS_MAX_BATCH_SIZE - stream->InputFill), 0);
  if (got <= 0) {
    char text[256];
    snprintf(text, sizeof text,
             "TraceHostServer: the stream of node %u ended without its close; the file keeps what arrived\n",
             static_cast<unsigned>(stream->NodeId));
    report(streams, text);
    if (fflush(stream->File) != 0) {
      stopOnWriteError(streams, stream);
      return;
    }
    endStream(stream, false);
    return;
  }
  stream->InputFill += static_cast<uint32_t>(got);
  if (stream->InputFill == THS_MAX_BATCH_SIZE) {
    streams->Busy = L1_TRUE;
  }
  uint32_t used = 0;
  for (;;) {
    const FrameResult result = takeFrame(streams, stream, &used);
    if (result == FRAME_STREAM_ENDED) {
      return;
    }
    if (result == FRAME_INCOMPLETE) {
      break;
    }
    stream->InputFill -= used;
    memmove(stream->Input, stream->Input + used, stream->InputFill);
  }
  if (fflush(stream->File) != 0 || ferror(stream->File)) {
    stopOnWriteError(streams, stream);
  }
}

L1_Timeout Ths_streamWait(const ThsStreamServer *streams) {
  if (streams->Listener == INVALID_SOCKET && !anyStreamOpen(streams)) {
    return L1_INFINITE_TIMEOUT;
  }
  return streams->Busy ? L1_NO_WAIT : THS_STREAM_POLL_MS;
}

void Ths_serveStreams(ThsStreamServer *streams) {
  acceptConnections(streams);
  for (uint32_t i = 0; i < THS_MAX_STREAMS; ++i) {
    if (streams->Waiting[i].Connection != INVALID_SOCKET && readable(streams->Waiting[i].Connection)) {
      readOpen(streams, &streams->Waiting[i]);
    }
  }
  streams->Busy = L1_FALSE;
  for (uint32_t k = 0; k < THS_MAX_STREAMS; ++k) {
    ThsStream *stream = &streams->Streams[(streams->NextTurn + k) % THS_MAX_STREAMS];
    if (stream->InUse && stream->Connection != INVALID_SOCKET && readable(stream->Connection)) {
      serveStream(streams, stream);
    }
  }
  streams->NextTurn = (streams->NextTurn + 1) % THS_MAX_STREAMS;
}

void Ths_shutdownStreams(ThsStreamServer *streams) {
  for (uint32_t i = 0; i < THS_MAX_STREAMS; ++i) {
    if (streams->Streams[i].InUse) {
      endStream(&streams->Streams[i], false);
    }
    if (streams->Waiting[i].Connection != INVALID_SOCKET) {
      dropWaiting(&streams->Waiting[i]);
    }
  }
  if (streams->Listener != INVALID_SOCKET) {
    closesocket(streams->Listener);
    streams->Listener = INVALID_SOCKET;
  }
}
