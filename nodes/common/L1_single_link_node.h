/*
 * What every node with one TCP link to one peer configures alike: the link's
 * device and connection records (127.0.0.1, port 3000 unless
 * FENNIC_LINK_PORT says otherwise), the interrupt table (the timer and the
 * link's receive thread) and the platform's link set-up hooks. A node using
 * it provides only which end of the link it is, and its routing tables.
 */
#ifndef L1_SINGLE_LINK_NODE_H
#define L1_SINGLE_LINK_NODE_H

#include "kernel/L1_types.h"
#include "nodes/common/L1_node_command_line.h"
#include "platforms/win32/driver/win32SocketCom.h"

/* 1 when this node listens for its peer (server end), 0 when it connects. */
extern const L1_BOOL L1_SingleLinkListens;

extern Win32SocketDevice Win32SocketDevice_winsocket_dev;
extern Win32SocketConnection Win32SocketConnection_TCPPort_socket;

/* What main does with its arguments before the node starts; the node takes
 * none. RUN_NODE: no arguments, start the node. Otherwise the exit code to
 * end with: 0 after --help (or -h) printed `about` (a paragraph on what the
 * program does, lines ended by \n) and the link's port and the variable that
 * changes it; 2 after a short error for any other argument. `program` names
 * the program in the messages. */
#define L1_SINGLE_LINK_RUN_NODE L1_NODE_COMMAND_LINE_RUN_NODE
int L1_singleLinkNodeCommandLine(int argc, char **argv, const char *program, const char *about);

#endif
