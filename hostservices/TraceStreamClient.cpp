/* The node's trace stream: open, sender thread, end. */
#include "fennic/TraceStreamClient.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "hostservices/HostClientTransport.h"
#include "hostservices/HostMessage.h"
#include "fennic/detail/HostProtocol.h"
#include "hostservices/StreamSocket.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"
#include "fennic/detail/L1_win32_api.h"

/* Offsets of the open message. */
static const uint32_t OFFSET_NODE = 4;
static const uint32_t OFFSET_HIGH_HZ = 8;
static const uint32_t OFFSET_LOW_HZ = 12;
/* Offset of the session in the reply and the close. */
static const uint32_t OFFSET_FRAME_SESSION = 4;
/* How often the sender looks whether the node runs yet before it reads the
 * ring, in milliseconds. */
static const DWORD NODE_START_POLL_MS = 1;

/* The one stream of this node: set up by main, then owned by the sender
 * thread until it ends. */
static SOCKET connection = INVALID_SOCKET;
static uint32_t sessionID;
static uint32_t nextSequence;
static uint32_t nextEntry;
static std::atomic<bool> running{false};
static std::atomic<bool> opened{false};
static std::atomic<bool> endRequested{false};
static std::atomic<bool> failed{false};
static std::atomic<bool> everOpened{false};
static HANDLE ended;
/* Auto-reset: set by the trace point that fills the ring to the sender's
 * threshold, and by the end's request. */
static HANDLE wakeUp;
static ThsStreamEndpoint serverEndpoint;

L1_BOOL Ths_streamWanted(L1_BOOL streamByDescription) {
  const char *text = getenv(THS_TRACE_STREAM_VARIABLE);
  return (streamByDescription || (text != nullptr && strcmp(text, "1") == 0)) ? L1_TRUE : L1_FALSE;
}

L1_BOOL Ths_parseStreamEndpoint(const char *text, ThsStreamEndpoint *endpoint) {
  char host[THS_MAX_ENDPOINT_LENGTH];
  const char *colon = text != nullptr ? strrchr(text, ':') : nullptr;
  if (colon == nullptr || colon == text || static_cast<size_t>(colon - text) >= sizeof host) {
    return L1_FALSE;
  }
  memcpy(host, text, static_cast<size_t>(colon - text));
  host[colon - text] = '\0';
  char *end = nullptr;
  const unsigned long port = strtoul(colon + 1, &end, 10);
  const uint32_t address = inet_addr(host);
  if (colon[1] == '\0' || *end != '\0' || port == 0 || port > THS_MAX_TCP_PORT || address == INADDR_NONE) {
    return L1_FALSE;
  }
  endpoint->Address = ntohl(address);
  endpoint->Port = static_cast<uint16_t>(port);
  return L1_TRUE;
}

L1_BOOL Ths_streamServerEndpoint(const char *defaultServer, ThsStreamEndpoint *endpoint) {
  const char *text = getenv(THS_TRACE_STREAM_SERVER_VARIABLE);
  const char *chosen = (text != nullptr && *text != '\0') ? text : defaultServer;
  if (Ths_parseStreamEndpoint(chosen, endpoint)) {
    return L1_TRUE;
  }
  fprintf(stderr, "%s: '%s' is no IPV4-ADDRESS:PORT\n", THS_TRACE_STREAM_SERVER_VARIABLE, chosen);
  return L1_FALSE;
}

void Ths_configureTraceStream(L1_BOOL streamByDescription, const char *defaultServer) {
  if (!Ths_streamWanted(streamByDescription)) {
    return;
  }
  ThsStreamEndpoint endpoint;
  L1_Trace_streamFromStart(L1_TRUE);
  if (!Ths_streamServerEndpoint(defaultServer, &endpoint) || Ths_startSender(&endpoint) != RC_OK) {
    fputs("The trace stream did not start: the node keeps its trace in its ring\n", stderr);
    L1_Trace_streamFromStart(L1_FALSE);
  }
}

/* Sends a message of two words: command and session. */
static bool sendShortMessage(uint32_t command) {
  uint8_t message[THS_STREAM_SHORT_FRAME_SIZE];
  Shs_putWordAt(message, command);
  Shs_putWordAt(message + OFFSET_FRAME_SESSION, sessionID);
  return Ths_sendAll(connection, message, sizeof message);
}

/* Ships count entries as one batch. */
static bool sendBatch(const L1_TraceEvent *entries, uint32_t count, uint8_t *frame) {
  Shs_putWordAt(frame, ThsTraceBatch_Command);
  Shs_putWordAt(frame + OFFSET_FRAME_SESSION, sessionID);
  Shs_putWordAt(frame + THS_BATCH_OFFSET_SEQUENCE, nextSequence);
  Shs_putWordAt(frame + THS_BATCH_OFFSET_FIRST_ENTRY, nextEntry);
  Shs_putWordAt(frame + THS_BATCH_OFFSET_COUNT, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t *words = frame + THS_BATCH_HEADER_SIZE + i * THS_STREAM_ENTRY_SIZE;
    Shs_putWordAt(words, entries[i].param0);
    Shs_putWordAt(words + 4, entries[i].param1);
    Shs_putWordAt(words + 8, entries[i].param2);
    Shs_putWordAt(words + 12, entries[i].param3);
  }
  nextSequence++;
  nextEntry += count;
  return Ths_sendAll(connection, frame, THS_BATCH_HEADER_SIZE + count * THS_STREAM_ENTRY_SIZE);
}

/* The sender's last step: the ring back to its plain mode, the connection
 * closed, and whoever waits for the end told. */
static void stopSending(void) {
  L1_Trace_setStreaming(L1_FALSE);
  if (connection != INVALID_SOCKET) {
    closesocket(connection);
  }
  connection = INVALID_SOCKET;
  opened = false;
  running = false;
  SetEvent(ended);
}

/* One attempt to connect to the server's stream listener. */
static bool connectOnce(void) {
  connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (connection == INVALID_SOCKET) {
    return false;
  }
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(serverEndpoint.Address);
  address.sin_port = htons(serverEndpoint.Port);
  if (connect(connection, reinterpret_cast<struct sockaddr *>(&address), sizeof address) != 0) {
    closesocket(connection);
    connection = INVALID_SOCKET;
    return false;
  }
  return true;
}

/* Connects, trying again while the host node is still starting, and opens
 * the stream: names the node and its counters, takes the session. */
static bool openStream(void) {
  bool connected = false;
  for (uint32_t attempt = 0; attempt < THS_CONNECT_ATTEMPTS && !connected && !endRequested; ++attempt) {
    connected = connectOnce();
    if (!connected) {
      Sleep(THS_CONNECT_RETRY_MS);
    }
  }
  if (!connected) {
    return false;
  }
  uint8_t open[THS_STREAM_OPEN_SIZE];
  Shs_putWordAt(open, ThsStreamOpen_Command);
  Shs_putWordAt(open + OFFSET_NODE, L1_NODE_OF(L1_kernelTask()->TaskID));
  Shs_putWordAt(open + OFFSET_HIGH_HZ, L1_Trace_getHighCounterFrequency());
  Shs_putWordAt(open + OFFSET_LOW_HZ, L1_Trace_getLowCounterFrequency());
  uint8_t reply[THS_STREAM_SHORT_FRAME_SIZE];
  if (!Ths_sendAll(connection, open, sizeof open) || !Ths_receiveAll(connection, reply, sizeof reply) ||
      Shs_wordAt(reply) != ThsStreamOpen_Reply ||
      Shs_wordAt(reply + OFFSET_FRAME_SESSION) == THS_STREAM_REFUSED) {
    return false;
  }
  sessionID = Shs_wordAt(reply + OFFSET_FRAME_SESSION);
  /* From here on the ring keeps what the sender has not taken. */
  L1_Trace_setStreaming(L1_TRUE);
  opened = true;
  everOpened = true;
  return true;
}

/* The ring's wake-up for the sender: under the node lock, so no more than
 * the event. */
static void wakeSender(void) { SetEvent(wakeUp); }

/* Entries held at which the ring wakes the sender; a take of as many finds
 * a busy ring, and the sender takes again at once. */
static uint32_t wakeFill(void) {
  return static_cast<uint32_t>(L1_Trace_NumberOfTraceElements) / THS_SENDER_WAKE_DIVISOR;
}

/* The sender thread: opens the stream once the node runs, then takes
 * batches out of the ring and ships them; after a take that found the ring
 * less than busy it sleeps until the ring wakes it or the longest wait has
 * passed. */
static DWORD WINAPI senderThread(LPVOID unused) {
  (void)unused;
  static L1_TraceEvent entries[THS_MAX_BATCH_ENTRIES];
  static uint8_t frame[THS_MAX_BATCH_SIZE];
  /* The ring and its lock are the running node's. */
  while (!L1_Trace_nodeRunning()) {
    Sleep(NODE_START_POLL_MS);
  }
  if (!openStream()) {
    fputs("The trace host server took no stream: the node keeps its trace in its ring\n", stderr);
    failed = true;
    stopSending();
    return 0;
  }
  for (;;) {
    /* Read before taking, so that every entry recorded before the end was
     * asked for is shipped before the close. */
    const bool ending = endRequested;
    const uint32_t count = L1_Trace_takeEntries(entries, THS_MAX_BATCH_ENTRIES);
    if (count > 0 && !sendBatch(entries, count, frame)) {
      fputs("Trace stream to the host server lost: the node keeps its trace in its ring\n", stderr);
      failed = true;
      stopSending();
      return 0;
    }
    if (count == 0 && ending) {
      if (!sendShortMessage(ThsCloseSession_Command)) {
        failed = true;
      }
      stopSending();
      return 0;
    }
    if (count < wakeFill() && !ending) {
      WaitForSingleObject(wakeUp, THS_SENDER_LONGEST_WAIT_MS);
    }
  }
}

L1_Status Ths_startSender(const ThsStreamEndpoint *endpoint) {
  if (running || endpoint == nullptr) {
    return RC_FAIL;
  }
  if (ended == nullptr) {
    ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  if (wakeUp == nullptr) {
    wakeUp = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  if (ended == nullptr || wakeUp == nullptr || Ths_startSockets() != RC_OK) {
    return RC_FAIL;
  }
  serverEndpoint = *endpoint;
  ResetEvent(ended);
  nextSequence = 0;
  nextEntry = 0;
  endRequested = false;
  failed = false;
  everOpened = false;
  L1_Trace_setReaderWakeUp(wakeSender, wakeFill());
  running = true;
  HANDLE thread = CreateThread(nullptr, 0, senderThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    running = false;
    return RC_FAIL;
  }
  CloseHandle(thread);
  return RC_OK;
}

L1_BOOL Ths_traceStreamOpen(void) { return opened ? L1_TRUE : L1_FALSE; }

ThsStreamEnd Ths_endTraceStream(void) {
  if (!running) {
    return THS_STREAM_NEVER_OPENED;
  }
  endRequested = true;
  SetEvent(wakeUp);
  WaitForSingleObject(ended, INFINITE);
  if (!everOpened) {
    return THS_STREAM_NEVER_OPENED;
  }
  return failed ? THS_STREAM_CUT : THS_STREAM_SHIPPED;
}
