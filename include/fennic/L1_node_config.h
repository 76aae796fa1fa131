/*
 * The tables and hooks every node program provides. The kernel reads them;
 * their sizes are the counts the node passes to L1_runFennic.
 */
#ifndef L1_NODE_CONFIG_H
#define L1_NODE_CONFIG_H

#include "fennic/L1_types.h"

extern L1_TaskControlRecord L1_TaskControlBlock[];  /* element 0: the kernel task, 1: the idle task */
extern L1_Port L1_TaskInputPorts[];                 /* element 0: the kernel input port */
extern L1_Hub L1_LocalHubs[];
/* Per node number: the link driver task towards it; NULL for this node. */
extern L1_TaskControlRecord *L1_RoutingTable[];
extern const uint32_t L1_RoutingTableSize;
extern L1_KeyedListElement L1_KeyListElements[];
extern const uint32_t L1_NumberOfUsedResources;
extern const L1_HubID L1_KernelPacketPoolID;
extern const L1_HubID L1_RxPacketPoolID;
extern L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[];
extern const int32_t L1_Trace_NumberOfTraceElements;

/* Every node configures its idle task, which never issues a request and so
 * is always ready, at this index of L1_TaskControlBlock. */
#define L1_IDLE_TASK_INDEX 1u

/* Per-node link start-up hook, called by the kernel task before its loop. */
void L1_initLinkDriver(void);

#endif
