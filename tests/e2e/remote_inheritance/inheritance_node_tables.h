/*
 * The tables both nodes of the remote inheritance test configure alike:
 * their receive and kernel packet pools, the key store and the trace ring.
 * Each node's own tables add its tasks, hubs and routes; the link and the
 * interrupts are the one-link node's.
 */
#ifndef REMOTE_INHERITANCE_NODE_TABLES_H
#define REMOTE_INHERITANCE_NODE_TABLES_H

#include "fennic/L1_node_tables.h"

/* The other node has at most three packets on their way at once (an answer
 * to Low, a request of High, a priority change); a few spare. */
#define INHERITANCE_RX_POOL_SIZE 8u
/* Kernel packets for priority changes sent to the other node; every node
 * has the pool, whether it sends them or not. */
#define INHERITANCE_KERNEL_POOL_SIZE 2u

extern L1_PacketPoolTable<INHERITANCE_RX_POOL_SIZE> InheritanceRxPool;
extern L1_PacketPoolTable<INHERITANCE_KERNEL_POOL_SIZE> InheritanceKernelPool;

#endif
