/* Whole messages on a trace stream's connection. */
#include "hostservices/StreamSocket.h"

/* Hosts without the flag raise no signal on a send to a closed connection. */
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

/* Winsock version asked for: 2.2, the first with everything the streams use. */
static const WORD STREAM_WINSOCK_VERSION = 0x0202;

L1_Status Ths_startSockets(void) {
  WSADATA data;
  return WSAStartup(STREAM_WINSOCK_VERSION, &data) == 0 ? RC_OK : RC_FAIL;
}

bool Ths_sendAll(SOCKET connection, const uint8_t *bytes, uint32_t length) {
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

bool Ths_receiveAll(SOCKET connection, uint8_t *bytes, uint32_t length) {
  while (length > 0) {
    const int got = recv(connection, reinterpret_cast<char *>(bytes), static_cast<int>(length), 0);
    if (got <= 0) {
      return false;
    }
    bytes += got;
    length -= static_cast<uint32_t>(got);
  }
  return true;
}
