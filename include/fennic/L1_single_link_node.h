/**
 * @file
 * What every node with one TCP link to one peer configures alike: the link's
 * device and connection records (127.0.0.1, port 3000 unless
 * FENNIC_LINK_PORT says otherwise), the interrupt table (the timer and the
 * link's receive thread) and the platform's link set-up hooks. A node using
 * it provides only which end of the link it is, and its routing tables.
 */
#ifndef L1_SINGLE_LINK_NODE_H
#define L1_SINGLE_LINK_NODE_H

#include "fennic/L1_types.h"
#include "fennic/detail/win32SocketCom.h"

/** @addtogroup configuration
 * @{ */

/** 1 when this node listens for its peer (server end), 0 when it connects. */
extern const L1_BOOL L1_SingleLinkListens;

/** The socket device of the node's one link. */
extern Win32SocketDevice Win32SocketDevice_winsocket_dev;
/** The connection record of the node's one link. */
extern Win32SocketConnection Win32SocketConnection_TCPPort_socket;

/** @} */

#endif
