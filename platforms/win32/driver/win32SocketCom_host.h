/*
 * The few places where the socket link depends on the host beneath the Win32
 * calls. Each function has two definitions, one per host, chosen by file in
 * socket_sources.cmake: win32SocketCom_posix.cpp and win32SocketCom_windows.cpp.
 */
#ifndef WIN32SOCKETCOM_HOST_H
#define WIN32SOCKETCOM_HOST_H

#include "fennic/L1_types.h"
#include "fennic/detail/L1_win32_api.h"

/* What the last failed socket call of the calling thread ran into. */
typedef enum Win32SocketComFailure_e : uint32_t {
  WIN32SOCKETCOM_INTERRUPTED = 0,  /* a signal cut the call short; call it again */
  WIN32SOCKETCOM_REFUSED = 1,      /* connect: nobody listens (yet) */
  WIN32SOCKETCOM_CONNECTING = 2,   /* connect: an earlier, interrupted attempt is still under way */
  WIN32SOCKETCOM_CONNECTED = 3,    /* connect: an earlier, interrupted attempt has succeeded */
  WIN32SOCKETCOM_BROKEN = 4        /* anything else: the socket is of no further use */
} Win32SocketComFailure;

/* Classifies the calling thread's last socket failure. Any thread, right
 * after the failed call. */
Win32SocketComFailure win32SocketCom_lastFailure(void);

/* Writes text (zero-terminated) to standard error with one operating-system
 * write: no stdio, no allocation, so interrupt code and task threads, which
 * may be stopped anywhere, can use it. Any thread. */
void win32SocketCom_writeError(const char *text);

/* Flags for send: on hosts that raise a signal for a send on a closed
 * connection, asks for an error result instead, so a lost peer never ends the
 * node. Any thread. */
int win32SocketCom_sendFlags(void);

/* Lets a listening socket bind a port that connections of an earlier run
 * still hold in their closing wait. Nothing on Windows, where the same option
 * would let another program share the port. Server set-up only, before bind. */
void win32SocketCom_allowPortReuse(SOCKET listener);

/* Ends both directions of a connected socket, so the peer sees the end and
 * blocked calls on it return; the socket itself stays allocated (the other
 * direction's thread may still hold it). Any thread. */
void win32SocketCom_shutdown(SOCKET connected);

#endif
