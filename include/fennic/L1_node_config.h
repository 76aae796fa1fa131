/**
 * @file
 * The tables and hooks every node program provides. The kernel reads them;
 * their sizes are the counts the node passes to L1_runFennic.
 */
#ifndef L1_NODE_CONFIG_H
#define L1_NODE_CONFIG_H

#include "fennic/L1_types.h"

/** @addtogroup configuration
 * @{ */

/** The node's tasks, by index; element 0: the kernel task, 1: the idle task. */
extern L1_TaskControlRecord L1_TaskControlBlock[];
/** The tasks' input ports, by task index; element 0: the kernel input port. */
extern L1_Port L1_TaskInputPorts[];
/** The node's hubs, by hub index. */
extern L1_Hub L1_LocalHubs[];
/** Per node number: the link driver task towards it; NULL for this node. */
extern L1_TaskControlRecord *L1_RoutingTable[];
/** The number of elements of L1_RoutingTable; nodes from it on have no route. */
extern const uint32_t L1_RoutingTableSize;
/** One keyed element per resource a task of this node may hold at a time. */
extern L1_KeyedListElement L1_KeyListElements[];
/** The number of elements of L1_KeyListElements. */
extern const uint32_t L1_NumberOfUsedResources;
/** The pool hub the kernel takes its own packets from (priority changes). */
extern const L1_HubID L1_KernelPacketPoolID;
/** The pool hub the links receive packets from other nodes into. */
extern const L1_HubID L1_RxPacketPoolID;
/** The trace ring (L1_Trace_NumberOfTraceElements elements). */
extern L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[];
/** The number of elements of L1_Trace_TraceBuffer; it holds one entry less. */
extern const int32_t L1_Trace_NumberOfTraceElements;

/** Every node configures its idle task, which never issues a request and so
 * is always ready, at this index of L1_TaskControlBlock. */
#define L1_IDLE_TASK_INDEX 1u

/** Per-node link start-up hook, called by the kernel task before its loop. */
void L1_initLinkDriver(void);

/** @} */

#endif
