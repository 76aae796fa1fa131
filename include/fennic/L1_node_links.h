/**
 * @file
 * The TCP links of a node: one record per link, in the order of the link
 * driver tasks and receive threads. A generated node's tables define
 * L1_NodeLinks; set-up and the command line work from it.
 */
#ifndef L1_NODE_LINKS_H
#define L1_NODE_LINKS_H

#include "fennic/L1_types.h"
#include "fennic/L1_node_command_line.h"
#include "fennic/detail/win32SocketCom.h"

/** @addtogroup configuration
 * @{ */

/** Room for a host given at start: the longest DNS name, 253 characters,
 * and its terminating zero. */
#define L1_NODE_LINK_HOST_SIZE 254u

/** One link of the node, as its tables describe it. */
typedef struct L1_NodeLink {
  const char *peerName;              /**< the node at the other end, as the description names it */
  Win32SocketConnection *connection; /**< its connection record (peerNode set) */
  L1_BOOL listens;                   /**< 1: this node listens for the peer; 0: it connects */
  /** A host given at start, which the connection record then names; the
   * tables leave it empty. */
  char hostOverride[L1_NODE_LINK_HOST_SIZE] = {};
} L1_NodeLink;

/** The node's links, defined by its generated tables. */
extern L1_NodeLink L1_NodeLinks[];
/** How many records L1_NodeLinks holds. */
extern const uint32_t L1_NumberOfNodeLinks;
/** The socket device every link of the node uses. */
extern Win32SocketDevice Win32SocketDevice_winsocket_dev;

/** Sets up every link: first it listens on all listening links, then
 * connects every connecting link (each retrying until its peer listens),
 * then accepts on the listening links. Since every node listens before it
 * waits for anything, nodes started in any order never wait for each other
 * in a circle. 1 when all are connected; 0 as soon as one fails (its set-up
 * printed why). Main thread, in L1_initializePlatformNodeSockets. */
L1_BOOL L1_setUpNodeLinks(void);

/** Environment variable of link overrides: NAME=HOST:PORT items separated
 * by spaces or commas, applied before the command line's --link options. */
#define L1_LINKS_VARIABLE "FENNIC_LINKS"

/** The command line of such a node, as L1_nodeCommandLine, with the option
 * --link NAME=HOST:PORT: the link to node NAME uses HOST (the listening
 * end binds it, the connecting end connects to it) and PORT. The overrides
 * of L1_LINKS_VARIABLE come first. A name no link leads to, a missing or
 * too long host (more than 253 characters) or a port outside 1 to 65535 is
 * refused with exit code 2 and a message.
 * Help lists every link with its role, address and port as they are after
 * the overrides. FENNIC_LINK_PORT, read at set-up, still sets every port. */
int L1_nodeLinksCommandLine(int argc, char **argv, const char *program, const char *about);

/** @} */

#endif
