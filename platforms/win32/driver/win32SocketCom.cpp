/* The socket link's data path: sending, receiving and losing the connection. */
#include "fennic/detail/win32SocketCom.h"

#include "driver/L1_linkDriver.h"
#include "driver/L1_packetmngt.h"
#include "driver/L1_xfer_reassembly.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "platforms/win32/driver/win32SocketCom_host.h"

/* Largest count handed to one recv or send: their length is an int. */
static const uint32_t WIN32SOCKETCOM_MAX_IO = 0x40000000u;
/* Room for the longest diagnostic line: fixed text plus a 10-digit node number. */
static const uint32_t WIN32SOCKETCOM_MESSAGE_SIZE = 128u;

static Win32SocketConnection *findConnectionTowards(uint32_t node) {
  if (node >= L1_RoutingTableSize) {
    return NULL;
  }
  return linkPort_RoutingTable[node];
}

/* Appends text at *end; the caller sized the buffer for its messages. */
static void appendText(char *message, uint32_t *end, const char *text) {
  while (*text != '\0') {
    message[(*end)++] = *text++;
  }
  message[*end] = '\0';
}

/* Appends a node number in decimal. */
static void appendNumber(char *message, uint32_t *end, uint32_t node) {
  char digits[10];
  uint32_t count = 0;
  uint32_t rest = node;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10u);
    rest /= 10u;
  } while (rest != 0);
  while (count > 0) {
    message[(*end)++] = digits[--count];
  }
  message[*end] = '\0';
}

/* Appends the connection's peer node, or when the record does not name it
 * the first node the connection reaches, in decimal; "?" when neither is
 * known. No stdio: interrupt code calls this. */
static void appendPeerNode(char *message, uint32_t *end, const Win32SocketConnection *connection) {
  if (connection->peerNode != WIN32SOCKETCOM_PEER_FROM_ROUTES) {
    appendNumber(message, end, static_cast<uint32_t>(connection->peerNode));
    return;
  }
  for (uint32_t node = 0; node < L1_RoutingTableSize; node++) {
    if (linkPort_RoutingTable[node] == connection) {
      appendNumber(message, end, node);
      return;
    }
  }
  appendText(message, end, "?");
}

static void formatLinkMessage(char *message, const Win32SocketConnection *connection, const char *what) {
  uint32_t end = 0;
  appendText(message, &end, "link to node ");
  appendPeerNode(message, &end, connection);
  appendText(message, &end, what);
}

/* Marks the connection lost; the first side to notice reports it, with
 * what ended it. The message is made before the mark, so whoever sees the
 * mark sees the routing table read finished. */
static void reportLinkEnd(Win32SocketConnection *connection, const char *what) {
  char message[WIN32SOCKETCOM_MESSAGE_SIZE];
  formatLinkMessage(message, connection, what);
  if (connection->lost.exchange(1u) == 0u) {
    win32SocketCom_writeError(message);
  }
}

static void reportLinkLost(Win32SocketConnection *connection) {
  reportLinkEnd(connection, " lost\n");
}

/* Node numbers a transfer packet can carry, one "no route" report each; a
 * larger number (a corrupt identifier) shares one more report. */
static const uint32_t WIN32SOCKETCOM_NODE_NUMBERS = 256u;
/* Written by the kernel task alone, the only caller of the report. */
static bool noRouteReported[WIN32SOCKETCOM_NODE_NUMBERS + 1];

void win32SocketCom_reportNoRoute(uint32_t node) {
  const uint32_t slot = node < WIN32SOCKETCOM_NODE_NUMBERS ? node : WIN32SOCKETCOM_NODE_NUMBERS;
  if (noRouteReported[slot]) {
    return;
  }
  noRouteReported[slot] = true;
  char message[WIN32SOCKETCOM_MESSAGE_SIZE];
  uint32_t end = 0;
  appendText(message, &end, "no route to node ");
  appendNumber(message, &end, node);
  appendText(message, &end, ": packets for it are dropped\n");
  win32SocketCom_writeError(message);
}

/* The receive thread's end after a lost connection: blocked without using
 * the processor, so the rest of the node carries on. */
[[noreturn]] static void blockForever(void) {
  for (;;) {
    Sleep(INFINITE);
  }
}

/* A header announced more payload than a packet holds. Nothing in the byte
 * stream marks where the next packet starts, so the link cannot get back in
 * step: it is closed (the peer sees the end, the sender stops) and the
 * receive thread ends like after a lost connection. */
[[noreturn]] static void closeOutOfStep(Win32SocketConnection *connection) {
  reportLinkEnd(connection, " closed: a transfer packet announced more than 32 data bytes\n");
  win32SocketCom_shutdown(connection->rxSocket);
  blockForever();
}

/* Wakes every receive thread that waits for a free receive packet. Called
 * by the kernel, holding the node lock, whenever one goes back to the pool. */
static void wakeReceivers(void) {
  for (uint32_t node = 0; node < L1_RoutingTableSize; node++) {
    Win32SocketConnection *connection = linkPort_RoutingTable[node];
    if (connection != NULL && connection->rxPoolEvent != NULL) {
      SetEvent(connection->rxPoolEvent);
    }
  }
}

L1_BOOL win32SocketCom_prepareReceiver(Win32SocketConnection *connection) {
  if (connection->rxPoolEvent == NULL) {
    connection->rxPoolEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  }
  L1_setRxPacketReturnedHandler(wakeReceivers);
  return connection->rxPoolEvent != NULL ? L1_TRUE : L1_FALSE;
}

/* Hands the complete packet in rxPacket to the kernel as one interrupt.
 * While the receive pool is empty the thread waits, using no processor time,
 * until the kernel gives a receive packet back, and offers it again: the
 * packet is neither lost nor overwritten, and TCP holds the peer back. The
 * event is cleared before each offer, so a packet given back during the
 * offer still wakes the wait. */
static void deliverPacket(Win32SocketConnection *connection) {
  for (;;) {
    ResetEvent(connection->rxPoolEvent);
    L1_enterISR();
    const L1_Status status = L1_injectXferPacketIntoKernel(&connection->rxPacket);
    L1_leaveISR();
    if (status != RC_TO) {
      return;
    }
    WaitForSingleObject(connection->rxPoolEvent, INFINITE);
  }
}

void win32SocketCom_EntryPoint(L1_TaskArguments Arguments) {
  (void)Arguments;
  L1_txDriverLoop(win32SocketCom_sendPacket);
}

L1_BOOL win32SocketCom_sendPacket(L1_XferPacket *xferPacket, uint32_t xferPacketSize) {
  if (xferPacket == NULL || xferPacketSize < L1_XFER_HEADER_SIZE || xferPacketSize > L1_XFER_PACKET_SIZE) {
    return L1_FALSE;
  }
  Win32SocketConnection *connection = findConnectionTowards(L1_NODE_OF(ntoh32(xferPacket->portid)));
  if (connection == NULL || connection->lost.load() != 0u) {
    return L1_FALSE;
  }
  const char *bytes = reinterpret_cast<const char *>(xferPacket);
  uint32_t sent = 0;
  while (sent < xferPacketSize) {
    const int result =
        send(connection->txSocket, bytes + sent, static_cast<int>(xferPacketSize - sent), win32SocketCom_sendFlags());
    if (result > 0) {
      sent += static_cast<uint32_t>(result);
    } else if (result < 0 && win32SocketCom_lastFailure() == WIN32SOCKETCOM_INTERRUPTED) {
      continue;
    } else {
      reportLinkLost(connection);
      return L1_FALSE;
    }
  }
  return L1_TRUE;
}

uint32_t win32SocketCom_Read(Win32SocketConnection *win32SocketConnection, L1_BYTE *buffer, uint32_t length) {
  if (win32SocketConnection == NULL || buffer == NULL) {
    return 0xFFFFFFFFu;
  }
  uint32_t received = 0;
  while (received < length) {
    const uint32_t ask = length - received < WIN32SOCKETCOM_MAX_IO ? length - received : WIN32SOCKETCOM_MAX_IO;
    const int result =
        recv(win32SocketConnection->rxSocket, reinterpret_cast<char *>(buffer + received), static_cast<int>(ask), 0);
    if (result > 0) {
      received += static_cast<uint32_t>(result);
    } else if (result < 0 && win32SocketCom_lastFailure() == WIN32SOCKETCOM_INTERRUPTED) {
      continue;
    } else {
      break;
    }
  }
  return received;
}

DWORD WINAPI win32SocketCom_RxIsr(LPVOID param) {
  Win32SocketConnection *connection = static_cast<Win32SocketConnection *>(param);
  if (connection == NULL) {
    return 0;
  }
  L1_XferReassembly assembly;
  L1_XferReassembly_init(&assembly);
  L1_BYTE chunk[L1_XFER_PACKET_SIZE];
  for (;;) {
    /* Exactly what finishes the current step: bytes of the next packet stay
     * in the socket until this one has been handed over. */
    const uint32_t wanted = L1_XferReassembly_bytesWanted(&assembly);
    if (win32SocketCom_Read(connection, chunk, wanted) != wanted) {
      reportLinkLost(connection);
      blockForever();
    }
    uint32_t offset = 0;
    while (offset < wanted) {
      uint32_t consumed = 0;
      const L1_XferFeedResult result =
          L1_XferReassembly_feed(&assembly, &connection->rxPacket, chunk + offset, wanted - offset, &consumed);
      offset += consumed;
      if (result == L1_XFER_COMPLETE) {
        deliverPacket(connection);
      } else if (result == L1_XFER_OVERSIZE) {
        closeOutOfStep(connection);
      }
    }
  }
}
