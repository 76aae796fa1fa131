#include "fennic/L1_single_link_node.h"

#include <stdlib.h>

#include "fennic/L1_node_config.h"
#include "fennic/detail/wtimer.h"
#include "fennic/detail/L1_hal.h"

/* The link's TCP port unless the environment overrides it. */
#define SINGLE_LINK_PORT 3000u

Win32SocketDevice Win32SocketDevice_winsocket_dev = {"127.0.0.1"};
Win32SocketConnection Win32SocketConnection_TCPPort_socket = {SINGLE_LINK_PORT, "127.0.0.1", {}, 0, 0, {0}};

L1_Win32_IsrThread L1_Win32_IsrThreads[2] = {
    {Win32Timer_ISR, NULL, {}},
    {win32SocketCom_RxIsr, &Win32SocketConnection_TCPPort_socket, {}},
};
const uint32_t L1_Win32_NbrOfIsrs = 2;

void L1_initLinkDriver(void) {}

/* The set-up prints why it failed; no task runs yet, so exit is safe. */
void L1_initializePlatformNodeSockets(void) {
  L1_BOOL connected = L1_SingleLinkListens
                          ? win32SocketCom_initServer(&Win32SocketDevice_winsocket_dev,
                                                      &Win32SocketConnection_TCPPort_socket)
                          : win32SocketCom_initClient(&Win32SocketDevice_winsocket_dev,
                                                      &Win32SocketConnection_TCPPort_socket);
  if (!connected) {
    exit(-1);
  }
}
