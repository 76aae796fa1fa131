/*
 * What both ends of a trace stream's connection do with their socket:
 * start Winsock, and send or receive a whole message.
 */
#ifndef HOSTSERVICES_STREAM_SOCKET_H
#define HOSTSERVICES_STREAM_SOCKET_H

#include "fennic/L1_types.h"
#include "fennic/detail/L1_win32_api.h"

/* Starts Winsock (2.2) for this thread's process; RC_FAIL when it cannot.
 * Any thread, any number of times. */
L1_Status Ths_startSockets(void);

/* Sends all length bytes; false when the connection failed. A send to a
 * closed connection raises no signal. The connection's one sender. */
bool Ths_sendAll(SOCKET connection, const uint8_t *bytes, uint32_t length);

/* Receives exactly length bytes; false when the connection ended first.
 * The connection's one receiver. */
bool Ths_receiveAll(SOCKET connection, uint8_t *bytes, uint32_t length);

#endif
