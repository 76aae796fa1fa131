/* The node's trace stream: open, sender thread, end. */
#include "hostservices/TraceStreamClient.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "hostservices/HostClientTransport.h"
#include "hostservices/HostMessage.h"
#include "hostservices/HostProtocol.h"
#include "kernel/L1_kernel_api.h"
#include "kernel/L1_packet_api.h"
#include "kernel/L1_platform_api.h"
#include "kernel/L1_trace_api.h"
#include "platforms/win32/L1_win32_api.h"

/* Hosts without the flag raise no signal on a send to a closed connection. */
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

/* Offsets of the open message. */
static const uint32_t OFFSET_NODE = 4;
static const uint32_t OFFSET_HIGH_HZ = 8;
static const uint32_t OFFSET_LOW_HZ = 12;
static const uint32_t OFFSET_STATUS = 4;
/* Offset of the session in the attach and close messages. */
static const uint32_t OFFSET_FRAME_SESSION = 4;
/* Winsock version asked for: 2.2. */
static const WORD STREAM_WINSOCK_VERSION = 0x0202;

/* The one stream of this node: set up by a task, then owned by the sender
 * thread until it ends. */
static L1_HubID configuredServer;
static L1_BOOL configured;
static SOCKET connection = INVALID_SOCKET;
static uint32_t sessionID;
static uint32_t nextSequence;
static uint32_t nextEntry;
static std::atomic<bool> running{false};
static std::atomic<bool> endRequested{false};
static std::atomic<bool> failed{false};
static HANDLE ended;

L1_BOOL Ths_streamWanted(L1_BOOL streamByDescription) {
  const char *text = getenv(THS_TRACE_STREAM_VARIABLE);
  return (streamByDescription || (text != nullptr && strcmp(text, "1") == 0)) ? L1_TRUE : L1_FALSE;
}

void Ths_configureTraceStream(L1_HubID serverPort, L1_BOOL streamByDescription) {
  configured = Ths_streamWanted(streamByDescription);
  configuredServer = serverPort;
  L1_Trace_streamFromStart(configured);
}

L1_Status Ths_OpenStream_W(L1_HubID ThsPort, ThsStreamEndpoint *endpoint) {
  L1_Packet *packet = Shs_requestPacket();
  packet->DataSize = 0;
  if (endpoint == nullptr || Shs_lockServer(ThsPort, packet) != RC_OK) {
    return RC_FAIL;
  }
  Shs_startMessage(packet, ThsOpenStream_Command, THS_STREAM_OPEN_SIZE);
  L1_Packet_setUINT32(packet, OFFSET_NODE, L1_NODE_OF(L1_kernelTask()->TaskID));
  L1_Packet_setUINT32(packet, OFFSET_HIGH_HZ, L1_Trace_getHighCounterFrequency());
  L1_Packet_setUINT32(packet, OFFSET_LOW_HZ, L1_Trace_getLowCounterFrequency());
  const bool answered = Shs_sendToServer(ThsPort, packet) == RC_OK && Shs_receiveAnswer(ThsPort, packet) == RC_OK;
  const bool accepted = answered && Shs_readWord(packet, 0) == ThsOpenStream_Reply &&
                        packet->Data[OFFSET_STATUS] == THS_STATUS_ACCEPTED &&
                        packet->DataSize >= THS_STREAM_REPLY_ACCEPTED_SIZE;
  if (accepted) {
    endpoint->SessionID = Shs_readWord(packet, THS_STREAM_REPLY_OFFSET_SESSION);
    endpoint->Port = static_cast<uint16_t>(Shs_readWord(packet, THS_STREAM_REPLY_OFFSET_PORT));
    endpoint->Address = Shs_readWord(packet, THS_STREAM_REPLY_OFFSET_ADDRESS);
  }
  Shs_unlockServer(ThsPort, packet);
  return accepted ? RC_OK : RC_FAIL;
}

/* Sends all length bytes; false when the connection failed. */
static bool sendAll(const uint8_t *bytes, uint32_t length) {
  while (length > 0) {
    const int sent = send(connection, reinterpret_cast<const char *>(bytes), static_cast<int>(length), MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    bytes += sent;
    length -= static_cast<uint32_t>(sent);
  }
  return true;
}

/* Sends a message of two words: command and session. */
static bool sendShortMessage(uint32_t command) {
  uint8_t message[THS_STREAM_SHORT_FRAME_SIZE];
  Shs_putWordAt(message, command);
  Shs_putWordAt(message + OFFSET_FRAME_SESSION, sessionID);
  return sendAll(message, sizeof message);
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
  return sendAll(frame, THS_BATCH_HEADER_SIZE + count * THS_STREAM_ENTRY_SIZE);
}

/* The sender's last step: the ring back to its plain mode, the connection
 * closed, and whoever waits for the end told. */
static void stopSending(void) {
  L1_Trace_setStreaming(L1_FALSE);
  closesocket(connection);
  connection = INVALID_SOCKET;
  running = false;
  SetEvent(ended);
}

/* The sender thread: takes batches out of the ring and ships them; looks
 * again after THS_SENDER_POLL_MS when the ring is empty. */
static DWORD WINAPI senderThread(LPVOID unused) {
  (void)unused;
  static L1_TraceEvent entries[THS_MAX_BATCH_ENTRIES];
  static uint8_t frame[THS_MAX_BATCH_SIZE];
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
    if (count == 0) {
      Sleep(THS_SENDER_POLL_MS);
    }
  }
}

/* Connects to the endpoint and names the session. */
static bool connectToServer(const ThsStreamEndpoint *endpoint) {
  WSADATA data;
  WSAStartup(STREAM_WINSOCK_VERSION, &data);
  connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (connection == INVALID_SOCKET) {
    return false;
  }
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(endpoint->Address);
  address.sin_port = htons(endpoint->Port);
  sessionID = endpoint->SessionID;
  if (connect(connection, reinterpret_cast<struct sockaddr *>(&address), sizeof address) != 0 ||
      !sendShortMessage(ThsStreamAttach_Command)) {
    closesocket(connection);
    connection = INVALID_SOCKET;
    return false;
  }
  return true;
}

L1_Status Ths_startSender(const ThsStreamEndpoint *endpoint) {
  if (running || endpoint == nullptr) {
    return RC_FAIL;
  }
  if (ended == nullptr) {
    ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  if (ended == nullptr || !connectToServer(endpoint)) {
    return RC_FAIL;
  }
  ResetEvent(ended);
  nextSequence = 0;
  nextEntry = 0;
  endRequested = false;
  failed = false;
  running = true;
  HANDLE thread = CreateThread(nullptr, 0, senderThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    running = false;
    closesocket(connection);
    connection = INVALID_SOCKET;
    return RC_FAIL;
  }
  CloseHandle(thread);
  return RC_OK;
}

void Ths_startConfiguredTraceStream(void) {
  if (!configured) {
    return;
  }
  ThsStreamEndpoint endpoint;
  if (Ths_OpenStream_W(configuredServer, &endpoint) != RC_OK || Ths_startSender(&endpoint) != RC_OK) {
    fputs("The trace host server took no stream: the node keeps its trace in its ring\n", stderr);
    L1_Trace_setStreaming(L1_FALSE);
  }
}

L1_BOOL Ths_traceStreamRunning(void) { return running ? L1_TRUE : L1_FALSE; }

L1_Status Ths_endTraceStream(void) {
  if (!running) {
    return RC_FAIL;
  }
  endRequested = true;
  WaitForSingleObject(ended, INFINITE);
  return failed ? RC_FAIL : RC_OK;
}
