/*
 * The kernel task: node start, the kernel loop, answering and forwarding
 * requests, and the scheduling rule.
 */
#ifndef L1_KERNEL_API_H
#define L1_KERNEL_API_H

#include "fennic/L1_types.h"

/* Ready tasks, the running one included, by current priority. Never holds
 * the kernel task. Shared with task threads: changed under the node lock
 * outside the kernel task. */
extern L1_List L1_ReadyList;
/* The task that holds the processor; written by the platform at every switch. */
extern L1_TaskControlRecord *L1_CurrentTaskCR;
/* 1 when work for the kernel task arrived that it has not looked at yet. */
extern volatile L1_BOOL L1_ScheduleRequest;
/* Interrupt nesting depth, kept by the platform. */
extern uint16_t L1_ISRNesting;
/* The counts L1_runFennic was given; bounds for identifiers from outside. */
extern uint32_t L1_NodeNumberOfTasks;
extern uint32_t L1_NodeNumberOfHubs;

/* Starts the node from main: -1 for a configuration error, otherwise does
 * not come back (0 if the platform ever returns). */
int L1_runFennic(uint32_t NodeNumberOfTasks, uint32_t NodeNumberOfHubs);
/* The kernel task's entry point; never returns. */
void L1_KernelEntryPoint(L1_TaskArguments arguments);
/* Serves the kernel input port for ever. */
void L1_KernelLoop(void);
/* Serves at most one packet (or the pending queue and a reschedule when the
 * input port is empty). The loop body; tests drive the kernel through it. */
void L1_KernelLoopPass(void);
/* Runs a task's entry point in its own thread; called by the platform. */
void L1_runTask(L1_TaskControlRecord *task);
/* A task enters the kernel (task != kernel task) or the kernel gives the
 * processor to the most urgent ready task. */
void L1_Reschedule(L1_TaskControlRecord *task);

/* Kernel task only. */
void L1_returnToTask(L1_Packet *packet);
void L1_returnPacketService(L1_Packet *packet);
void L1_remoteService(L1_Packet *packet);

/* A packet whose destination node has no route (no entry in L1_RoutingTable,
 * or one beyond it) is dropped by L1_remoteService as ever, and traced as a
 * USER_MARKER of this ID, the highest (applications number theirs from 0),
 * whose value is the packet's DestinationPortID. */
#define L1_MARKER_NO_ROUTE 0xFFFFu
/* Then told the destination node, in the kernel task, not holding the node
 * lock; it must not block. The platform reports it (once per node, say). */
typedef void (*L1_NoRouteHandler)(uint32_t node);
/* Installs the one handler (NULL: none). Before the node's threads run: the
 * kernel reads it without a lock. */
void L1_setNoRouteHandler(L1_NoRouteHandler handler);
/* Inserts the task into the ready list unless it is already in it. */
void L1_makeTaskReady(L1_TaskControlRecord *task);
void L1_changeTaskPriority(L1_TaskControlRecord *task, L1_Priority newPriority);

/* The kernel task's record and the node's identity. */
L1_TaskControlRecord *L1_kernelTask(void);
uint32_t L1_thisNode(void);
L1_BOOL L1_isLocalID(uint32_t id);
/* The local task record an identifier names, or NULL when its index is not configured. */
L1_TaskControlRecord *L1_taskOfID(L1_TaskID id);

/* ---- Requests out on other nodes (kernel task). A task's own request
 * packet counts from the moment the kernel hands it to a link driver task
 * until its answer comes back or the task is stopped. */
/* Forgets every outstanding request; node start. */
void L1_RemoteRequests_reset(void);
/* Notes the packet if it is a local task's own request packet; other
 * packets (answers, pool packets) are ignored. */
void L1_RemoteRequests_noteSent(const L1_Packet *packet);
/* Whether the task waits for an answer from another node. */
L1_BOOL L1_RemoteRequests_isOutstanding(const L1_TaskControlRecord *task);
/* The task's request is answered or given up. */
void L1_RemoteRequests_settle(const L1_TaskControlRecord *task);

/* ---- Task services (kernel task, from the dispatch). */
void L1_startTaskService(L1_Packet *packet);
void L1_suspendTaskService(L1_Packet *packet);
void L1_resumeTaskService(L1_Packet *packet);
void L1_stopTaskService(L1_Packet *packet);
void L1_anyPacketService(L1_Packet *packet);
/* Hands a packet to a task's input port: answers a waiting L1_SID_ANY_PACKET
 * request with it, or queues it by priority. */
void inputPortService(L1_Port *port, L1_Packet *packet);

/* ---- Time limits (kernel task). */
extern L1_TimerList L1_NodeTimerTimeoutList;
/* RC_FAIL for Timeout 0 (caller answers RC_FAIL); otherwise arms the limit if any. */
L1_Status L1_setTimer(L1_Packet *packet);
/* Cancels the limit of a request that stops waiting before it expires. */
void L1_resetTimer(L1_Packet *packet);
void L1_timerPacketService(L1_Packet *packet);

#endif
