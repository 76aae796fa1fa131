/*
 * The TCP socket link: one TCP connection joins two nodes and carries
 * transfer packets back to back in both directions, with no other framing.
 * One node listens (server set-up), the other connects (client set-up). The
 * node's link driver task sends; a receive interrupt thread of its own reads,
 * reassembles and injects each whole transfer packet into the kernel.
 *
 * Port override for tests: when the environment variable FENNIC_LINK_PORT
 * holds a decimal port number (1 to 65535), the set-up functions use it
 * instead of the connection record's portNumber and store it there. It
 * applies to every link of the process, so it suits nodes with one link.
 * Without it the configured port is used (3000 in the delivered nodes).
 *
 * A lost connection (peer closed, or a send or receive error) is reported
 * once on standard error as "link to node N lost", N being the record's
 * peerNode, or when that is not set the first node the link reaches in
 * linkPort_RoutingTable (the peer of a node's only link). The node stays
 * alive: the receive thread then blocks for good and the sender drops what it
 * is given.
 *
 * A packet the kernel has no route for (its destination node is not in the
 * routing table) is reported once per node as "no route to node N: packets
 * for it are dropped"; the kernel drops it and traces it.
 *
 * A received packet whose datasize exceeds 32 cannot be skipped safely (a
 * peer that sends one is out of step or hostile, and nothing in the stream
 * marks the next packet): the link is closed and reported once as "link to
 * node N closed: a transfer packet announced more than 32 data bytes".
 */
#ifndef WIN32SOCKETCOM_H
#define WIN32SOCKETCOM_H

#include <atomic>

#include "fennic/detail/L1_xfer_packet.h"
#include "fennic/detail/L1_win32_api.h"

/* Environment variable that overrides the TCP port of the node's links. */
#define WIN32SOCKETCOM_PORT_VARIABLE "FENNIC_LINK_PORT"

typedef struct Win32SocketDevice {
  const char *host;  /* address of the device; not used by the set-up */
} Win32SocketDevice;

/* peerNode of a record that leaves the peer to the routing table. */
#define WIN32SOCKETCOM_PEER_FROM_ROUTES (-1)

/* A node table initialises the first two fields (and peerNode on a node with
 * several links); the rest start zeroed. */
typedef struct Win32SocketConnection {
  uint16_t portNumber;  /* TCP port, host order */
  const char *host;     /* address to connect to (client) or bind to (server) */
  L1_XferPacket rxPacket;  /* the receive thread's packet buffer */
  SOCKET txSocket;
  SOCKET rxSocket;      /* after set-up the same socket as txSocket */
  std::atomic<uint32_t> lost;  /* 1 once either direction found the connection broken */
  HANDLE rxPoolEvent = NULL;   /* set when a receive packet goes back to the pool */
  /* The node at the other end; a node with several links names it, as the
   * first node a link reaches need not be its peer. */
  int32_t peerNode = WIN32SOCKETCOM_PEER_FROM_ROUTES;
  /* The server set-up's listening socket between listen and accept. */
  SOCKET listener = INVALID_SOCKET;
} Win32SocketConnection;

/* Per destination node: the connection that reaches it, or NULL; provided by
 * the node program with L1_RoutingTableSize entries, like L1_RoutingTable. */
extern Win32SocketConnection *linkPort_RoutingTable[];

/* Connects to host:port, retrying every WIN32SOCKETCOM_RETRY_MS while the
 * connection is refused, and switches on TCP_NODELAY. 1 when connected, 0
 * (with a message on standard error) otherwise. Main thread, during platform
 * initialisation, before any task or interrupt thread runs. */
L1_BOOL win32SocketCom_initClient(Win32SocketDevice *device, Win32SocketConnection *win32SocketConnection);

/* Listens on host:port and accepts one connection, waiting without limit;
 * TCP_NODELAY is on. 1 when connected, 0 (with a message on standard error)
 * otherwise. Same caller rules as the client set-up. The same as
 * win32SocketCom_listen followed by win32SocketCom_accept. */
L1_BOOL win32SocketCom_initServer(Win32SocketDevice *device, Win32SocketConnection *win32SocketConnection);

/* The server set-up in two halves, for a node with several links: it
 * listens on all its listening links before it connects or accepts on any,
 * so that no two nodes can wait for each other. listen: up to and including
 * "ready to accept a connection"; 1 when listening. accept: waits for the
 * peer without limit; 1 when connected. Each prints its messages of the
 * server set-up and 0 means failure, as there. accept only after a listen
 * that gave 1 on the same record. Same caller rules as the client set-up. */
L1_BOOL win32SocketCom_listen(Win32SocketDevice *device, Win32SocketConnection *win32SocketConnection);
L1_BOOL win32SocketCom_accept(Win32SocketConnection *win32SocketConnection);

/* Lets the connection's receive thread wait for a free receive packet:
 * creates its event and has the receive pool signal it. 0 when the event
 * cannot be created. Set-up only, before any task or interrupt thread runs. */
L1_BOOL win32SocketCom_prepareReceiver(Win32SocketConnection *connection);

/* The kernel's no-route handler (L1_setNoRouteHandler) of a node with
 * links, installed by the set-up: writes "no route to node N: packets for it
 * are dropped" on standard error the first time a packet for node N cannot
 * be routed, and nothing after that. Kernel task only. */
void win32SocketCom_reportNoRoute(uint32_t node);

/* Entry point of the link driver task; Arguments is not used. */
void win32SocketCom_EntryPoint(L1_TaskArguments Arguments);

/* The socket link's send function (an L1_TxDriverSendPacket): sends the
 * first xferPacketSize bytes on the connection that linkPort_RoutingTable
 * names for the packet's destination node. 0 when nothing could be sent: no
 * such connection, a size outside 32 to 64, or a lost connection. Link driver
 * task only (the one sender on a connection). */
L1_BOOL win32SocketCom_sendPacket(L1_XferPacket *xferPacket, uint32_t xferPacketSize);

/* Reads exactly length bytes from the connection's receive socket, blocking.
 * Returns length, fewer when the connection ended or failed first, or
 * 0xFFFFFFFF when the connection or the buffer is null. Receive thread only. */
uint32_t win32SocketCom_Read(Win32SocketConnection *win32SocketConnection, L1_BYTE *buffer, uint32_t length);

/* Thread procedure of the receive interrupt; param is the connection record
 * (returns 0 at once when it is null). Injects every complete transfer packet
 * between L1_enterISR and L1_leaveISR. When the receive pool is empty it
 * leaves the interrupt, waits (without polling) until a receive packet goes
 * back to the pool and offers the packet again, so nothing is lost and TCP
 * holds the peer back meanwhile. */
DWORD WINAPI win32SocketCom_RxIsr(LPVOID param);

/* Interval between connection attempts while the server does not listen yet. */
#define WIN32SOCKETCOM_RETRY_MS 100u

#endif
