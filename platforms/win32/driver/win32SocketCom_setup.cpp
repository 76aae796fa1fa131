/* Set-up of the socket link: client and server side. Runs in the main thread
 * before any other thread of the node exists, so stdio is safe here. */
#include "fennic/detail/win32SocketCom.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_packet_api.h"
#include "platforms/win32/driver/win32SocketCom_host.h"

/* Winsock version the link asks for: 1.1. */
static const WORD WIN32SOCKETCOM_WINSOCK_VERSION = 0x0101;
/* Pending connections the listening socket queues; one is ever accepted. */
static const int WIN32SOCKETCOM_BACKLOG = 10;
/* Largest TCP port number. */
static const unsigned long WIN32SOCKETCOM_MAX_PORT = 65535ul;

/* Applies FENNIC_LINK_PORT to the record when it is set. 0, with a message,
 * when it is set but is not a port number. */
static L1_BOOL applyPortOverride(Win32SocketConnection *connection, const char *caller) {
  const char *text = getenv(WIN32SOCKETCOM_PORT_VARIABLE);
  if (text == NULL || *text == '\0') {
    return L1_TRUE;
  }
  char *end = NULL;
  const unsigned long port = strtoul(text, &end, 10);
  if (*end != '\0' || text[0] < '0' || text[0] > '9' || port == 0 || port > WIN32SOCKETCOM_MAX_PORT) {
    fprintf(stderr, "%s: %s is not a port number\n", caller, WIN32SOCKETCOM_PORT_VARIABLE);
    return L1_FALSE;
  }
  connection->portNumber = static_cast<uint16_t>(port);
  return L1_TRUE;
}

/* Starts Winsock 1.1; 0, with a message, when it cannot. */
static L1_BOOL startWinsock(const char *caller) {
  WSADATA data;
  if (WSAStartup(WIN32SOCKETCOM_WINSOCK_VERSION, &data) != 0) {
    fprintf(stderr, "%s: WSAStartup failed\n", caller);
    return L1_FALSE;
  }
  fprintf(stderr, "win32SocketCom_initServer: WSA started up!\n");
  return L1_TRUE;
}

/* What both set-ups begin with: a host to use (missingHost is the message
 * when there is none), the port override applied, Winsock started. caller
 * names the set-up in messages. */
static L1_BOOL prepareSetUp(Win32SocketConnection *connection, const char *caller, const char *missingHost) {
  if (connection->host == NULL) {
    fprintf(stderr, "%s: %s\n", caller, missingHost);
    return L1_FALSE;
  }
  return applyPortOverride(connection, caller) && startWinsock(caller) ? L1_TRUE : L1_FALSE;
}

/* gethostbyname answers in one static record per process: two links set up
 * at once (a process with a server and a client end, as tests run them)
 * must not resolve at the same time. */
static std::mutex resolverLock;

/* Fills address with the first internet address of host and the port. */
static L1_BOOL resolveHost(const char *host, uint16_t port, struct sockaddr_in *address) {
  std::lock_guard<std::mutex> hold(resolverLock);
  struct hostent *entry = gethostbyname(host);
  if (entry == NULL || entry->h_addrtype != AF_INET || entry->h_length != sizeof(address->sin_addr) ||
      entry->h_addr_list[0] == NULL) {
    return L1_FALSE;
  }
  memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  memcpy(&address->sin_addr, entry->h_addr_list[0], sizeof(address->sin_addr));
  address->sin_port = hton16(port);
  return L1_TRUE;
}

static L1_BOOL enableNoDelay(SOCKET socketToSet) {
  const int on = 1;
  return setsockopt(socketToSet, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&on), sizeof on) == 0
             ? L1_TRUE
             : L1_FALSE;
}

/* Connects client to address; a connect cut short by a signal goes on by
 * itself, and asking again tells how it ended. 1 when connected; 0 with
 * *refused set when nobody listens (yet), with it clear on any other failure. */
static L1_BOOL connectOnce(SOCKET client, const struct sockaddr_in *address, L1_BOOL *refused) {
  *refused = L1_FALSE;
  for (;;) {
    if (connect(client, reinterpret_cast<const struct sockaddr *>(address), sizeof *address) == 0) {
      return L1_TRUE;
    }
    switch (win32SocketCom_lastFailure()) {
      case WIN32SOCKETCOM_CONNECTED:
        return L1_TRUE;
      case WIN32SOCKETCOM_INTERRUPTED:
        break;
      case WIN32SOCKETCOM_CONNECTING:
        Sleep(WIN32SOCKETCOM_RETRY_MS);
        break;
      case WIN32SOCKETCOM_REFUSED:
        *refused = L1_TRUE;
        return L1_FALSE;
      case WIN32SOCKETCOM_BROKEN:
        return L1_FALSE;
    }
  }
}

/* A connected socket, or INVALID_SOCKET (with a message) on a failure other
 * than a refusal. While nobody listens, it tries again every
 * WIN32SOCKETCOM_RETRY_MS with a new socket: what a socket may still do after
 * a refused connect differs between hosts (some refuse every other attempt on
 * the same socket), a fresh one behaves the same everywhere. */
static SOCKET connectPatiently(const struct sockaddr_in *address) {
  for (;;) {
    const SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    if (client == INVALID_SOCKET) {
      perror("win32SocketCom_initClient: failed to open stream socket");
      return INVALID_SOCKET;
    }
    L1_BOOL refused = L1_FALSE;
    if (connectOnce(client, address, &refused)) {
      return client;
    }
    closesocket(client);
    if (!refused) {
      fprintf(stderr, "win32SocketCom_initClient: failed to connect\n");
      return INVALID_SOCKET;
    }
    Sleep(WIN32SOCKETCOM_RETRY_MS);
  }
}

static SOCKET acceptPatiently(SOCKET listener) {
  for (;;) {
    const SOCKET accepted = accept(listener, NULL, NULL);
    if (accepted != INVALID_SOCKET || win32SocketCom_lastFailure() != WIN32SOCKETCOM_INTERRUPTED) {
      return accepted;
    }
  }
}

/* The connected socket carries both directions; the receive thread gets
 * its wait for free receive packets, and the node reports packets it has no
 * route for. */
static L1_BOOL attachSocket(Win32SocketConnection *connection, SOCKET connected, const char *caller) {
  if (!win32SocketCom_prepareReceiver(connection)) {
    fprintf(stderr, "%s: could not create the receive event\n", caller);
    closesocket(connected);
    return L1_FALSE;
  }
  L1_setNoRouteHandler(win32SocketCom_reportNoRoute);
  connection->txSocket = connected;
  connection->rxSocket = connected;
  return L1_TRUE;
}

L1_BOOL win32SocketCom_initClient(Win32SocketDevice *device, Win32SocketConnection *win32SocketConnection) {
  (void)device;
  if (win32SocketConnection == NULL) {
    return L1_FALSE;
  }
  if (!prepareSetUp(win32SocketConnection, "win32SocketCom_initClient", "no host specified")) {
    return L1_FALSE;
  }
  struct sockaddr_in address;
  if (!resolveHost(win32SocketConnection->host, win32SocketConnection->portNumber, &address)) {
    fprintf(stderr, "win32SocketCom_initClient: failed to get host\n");
    return L1_FALSE;
  }
  const SOCKET client = connectPatiently(&address);
  if (client == INVALID_SOCKET) {
    return L1_FALSE;
  }
  if (!enableNoDelay(client)) {
    fprintf(stderr, "win32SocketCom_initClient: could not enable TCP_NODELAY on Socket\n");
    closesocket(client);
    return L1_FALSE;
  }
  fprintf(stderr, "win32SocketCom_initClient: TCP_NODELAY enabled\n");
  return attachSocket(win32SocketConnection, client, "win32SocketCom_initClient");
}

/* Closes the listener once set-up has ended, so that a second node that
 * connects later is refused (and keeps retrying) instead of waiting in a
 * queue nobody serves. */
static L1_BOOL failServer(SOCKET listener, const char *message) {
  fprintf(stderr, "%s", message);
  closesocket(listener);
  return L1_FALSE;
}

/* Follows "failed to bind": nearly always another program holds the port
 * (another node, a second run of the same application). Says which port and
 * how to choose another. */
static void explainBindFailure(const Win32SocketConnection *connection) {
  fprintf(stderr,
          "win32SocketCom_initServer: port %u on %s is in use by another program or not allowed; "
          "set %s to another port, the same for both nodes\n",
          static_cast<unsigned>(connection->portNumber), connection->host, WIN32SOCKETCOM_PORT_VARIABLE);
}

L1_BOOL win32SocketCom_listen(Win32SocketDevice *device, Win32SocketConnection *win32SocketConnection) {
  (void)device;
  fprintf(stderr, "win32SocketCom_initServer: called!\n");
  if (win32SocketConnection == NULL) {
    fprintf(stderr, "win32SocketCom_initServer: win32SocketCom is NULL!\n");
    return L1_FALSE;
  }
  if (!prepareSetUp(win32SocketConnection, "win32SocketCom_initServer", "no address specified")) {
    return L1_FALSE;
  }
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener == INVALID_SOCKET) {
    fprintf(stderr, "win32SocketCom_initServer: could not create socket\n");
    return L1_FALSE;
  }
  fprintf(stderr, "win32SocketCom_initServer: called!\n");
  struct sockaddr_in address;
  const L1_BOOL resolved = resolveHost(win32SocketConnection->host, win32SocketConnection->portNumber, &address);
  fprintf(stderr, "win32SocketCom_initServer: getting host\n");
  if (!resolved) {
    return failServer(listener, "win32SocketCom_initServer: failed to get host\n");
  }
  win32SocketCom_allowPortReuse(listener);
  if (bind(listener, reinterpret_cast<const struct sockaddr *>(&address), sizeof address) != 0) {
    fprintf(stderr, "win32SocketCom_initServer: failed to bind\n");
    explainBindFailure(win32SocketConnection);
    closesocket(listener);
    return L1_FALSE;
  }
  fprintf(stderr, "win32SocketCom_initServer: bound socket\n");
  if (!enableNoDelay(listener)) {
    return failServer(listener, "win32SocketCom_initServer: could not enable TCP_NODELAY on Socket\n");
  }
  fprintf(stderr, "win32SocketCom_initServer: TCP_NODELAY enabled\n");
  struct sockaddr_in bound;
  socklen_t boundSize = sizeof bound;
  if (getsockname(listener, reinterpret_cast<struct sockaddr *>(&bound), &boundSize) == 0) {
    win32SocketConnection->portNumber = ntoh16(bound.sin_port);
  }
  fprintf(stderr, "win32SocketCom_initServer: now trying to listen\n");
  if (listen(listener, WIN32SOCKETCOM_BACKLOG) != 0) {
    return failServer(listener, "win32SocketCom_initServer: failed to listen\n");
  }
  fprintf(stderr, "win32SocketCom_initServer: ready to accept a connection\n");
  win32SocketConnection->listener = listener;
  return L1_TRUE;
}

L1_BOOL win32SocketCom_accept(Win32SocketConnection *win32SocketConnection) {
  const SOCKET listener = win32SocketConnection->listener;
  win32SocketConnection->listener = INVALID_SOCKET;
  const SOCKET accepted = acceptPatiently(listener);
  if (accepted == INVALID_SOCKET) {
    return failServer(listener, "win32SocketCom_initServer: failed to accept\n");
  }
  fprintf(stderr, "win32SocketCom_initServer: accpeted 0x%x\n", static_cast<unsigned int>(accepted));
  closesocket(listener);
  /* Accepted sockets inherit TCP_NODELAY on most hosts; set it to be sure. */
  if (!enableNoDelay(accepted)) {
    fprintf(stderr, "win32SocketCom_initServer: could not enable TCP_NODELAY on Socket\n");
    closesocket(accepted);
    return L1_FALSE;
  }
  return attachSocket(win32SocketConnection, accepted, "win32SocketCom_initServer");
}

L1_BOOL win32SocketCom_initServer(Win32SocketDevice *device, Win32SocketConnection *win32SocketConnection) {
  return win32SocketCom_listen(device, win32SocketConnection) && win32SocketCom_accept(win32SocketConnection)
             ? L1_TRUE
             : L1_FALSE;
}
