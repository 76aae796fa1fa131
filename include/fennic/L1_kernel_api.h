/**
 * @file
 * The kernel task: node start, the kernel loop, answering and forwarding
 * requests, and the scheduling rule.
 */
#ifndef L1_KERNEL_API_H
#define L1_KERNEL_API_H

#include "fennic/L1_types.h"

/** @addtogroup kernel_task
 * @{ */

/** Ready tasks, the running one included, by current priority. Never holds
 * the kernel task. Shared with task threads: changed under the node lock
 * outside the kernel task. */
extern L1_List L1_ReadyList;
/** The task that holds the processor; written by the platform at every switch. */
extern L1_TaskControlRecord *L1_CurrentTaskCR;
/** 1 when work for the kernel task arrived that it has not looked at yet. */
extern volatile L1_BOOL L1_ScheduleRequest;
/** Interrupt nesting depth, kept by the platform. */
extern uint16_t L1_ISRNesting;
/** The task count L1_runFennic() was given; a bound for identifiers from outside. */
extern uint32_t L1_NodeNumberOfTasks;
/** The hub count L1_runFennic() was given; a bound for identifiers from outside. */
extern uint32_t L1_NodeNumberOfHubs;

/**
 * Starts the node; called once, from main, with the sizes of the node's
 * tables (L1_TaskControlBlock, L1_LocalHubs). Opens every hub, readies the
 * started tasks and gives the processor to the kernel task.
 * @param NodeNumberOfTasks tasks configured, the kernel and idle tasks
 *        included: 1 to 256.
 * @param NodeNumberOfHubs hubs configured: 0 to 256.
 * @return -1 for a configuration error (a count out of range, a hub other
 *         than a port without state); otherwise does not come back (0 if the
 *         platform ever returns).
 */
int L1_runFennic(uint32_t NodeNumberOfTasks, uint32_t NodeNumberOfHubs);
/** The kernel task's entry point: starts the timer and the links
 * (L1_initLinkDriver()), then runs L1_KernelLoop(); never returns. */
void L1_KernelEntryPoint(L1_TaskArguments arguments);
/** Serves the kernel input port for ever. */
void L1_KernelLoop(void);
/** Serves at most one packet (or the pending queue and a reschedule when the
 * input port is empty). The loop body; tests drive the kernel through it. */
void L1_KernelLoopPass(void);
/** Runs a task's entry point in its own thread, then stops the task;
 * called by the platform. */
void L1_runTask(L1_TaskControlRecord *task);
/** A task enters the kernel (task != kernel task) or the kernel gives the
 * processor to the most urgent ready task that is not suspended. */
void L1_Reschedule(L1_TaskControlRecord *task);

/* Kernel task only. */
/** Answers a request: makes a local requester ready (or, when it is ready
 * already or asked L1_ASYNC, hands the answer to its input port), or sends
 * the answer back to the requester's node. Kernel task only. */
void L1_returnToTask(L1_Packet *packet);
/** Serves an answer that came back from another node (L1_SID_RETURN). Kernel
 * task only. */
void L1_returnPacketService(L1_Packet *packet);
/** Hands a packet for another node to the link driver task towards it.
 * Kernel task only. */
void L1_remoteService(L1_Packet *packet);

/** A packet whose destination node has no route (no entry in L1_RoutingTable,
 * or one beyond it) is not sent by L1_remoteService: a task's own request is
 * answered RC_FAIL, a pool packet goes back to its pool, anything else is
 * dropped; and it is traced as a USER_MARKER of this ID, the highest
 * (applications number theirs from 0), whose value is the packet's
 * DestinationPortID. */
#define L1_MARKER_NO_ROUTE 0xFFFFu
/** Then told the destination node, in the kernel task, not holding the node
 * lock; it must not block. The platform reports it (once per node, say). */
typedef void (*L1_NoRouteHandler)(uint32_t node);
/** Installs the one handler (NULL: none). Before the node's threads run: the
 * kernel reads it without a lock. */
void L1_setNoRouteHandler(L1_NoRouteHandler handler);
/** Inserts the task into the ready list unless it is already in it. */
void L1_makeTaskReady(L1_TaskControlRecord *task);
/** Sets the task's current priority, re-sorting it in the ready list if it is
 * there; kernel task. */
void L1_changeTaskPriority(L1_TaskControlRecord *task, L1_Priority newPriority);

/* The kernel task's record and the node's identity. */
/** The kernel task's record (element 0 of L1_TaskControlBlock). */
L1_TaskControlRecord *L1_kernelTask(void);
/** This node's number: the node part of the kernel task's identifier. */
uint32_t L1_thisNode(void);
/** Whether a task or hub identifier names this node. */
L1_BOOL L1_isLocalID(uint32_t id);
/** The local task record an identifier names, or NULL when its index is not configured. */
L1_TaskControlRecord *L1_taskOfID(L1_TaskID id);

/* ---- Requests out on other nodes (kernel task). A task's own request
 * packet counts from the moment the kernel hands it to a link driver task
 * until its answer comes back or the task is stopped. */
/** Forgets every outstanding request; node start. */
void L1_RemoteRequests_reset(void);
/** Notes the packet if it is a local task's own request packet; other
 * packets (answers, pool packets) are ignored. */
void L1_RemoteRequests_noteSent(const L1_Packet *packet);
/** Whether the task waits for an answer from another node. */
L1_BOOL L1_RemoteRequests_isOutstanding(const L1_TaskControlRecord *task);
/** The task's request is answered or given up. */
void L1_RemoteRequests_settle(const L1_TaskControlRecord *task);

/** @} */

/* ---- Task services (kernel task, from the dispatch). */

/** @addtogroup task_services
 * @{ */

/** L1_SID_START_TASK: starts the inactive task the packet's DestinationPortID
 * names, with a new thread that begins at its entry function; a task
 * suspended while inactive starts suspended.
 * Status: RC_OK; RC_FAIL when the task is started already. Every task
 * service answers RC_FAIL for an index that names no configured task, and
 * for the kernel task, which no task service changes. */
void L1_startTaskService(L1_Packet *packet);
/** L1_SID_SUSPEND_TASK: the task stays where it is but the scheduler passes it
 * over until it is resumed; a task that suspends itself is answered, and runs
 * on only once another task resumes it.
 * Status: RC_OK; RC_FAIL when it is suspended already, or when it is the idle
 * task or a link driver task and the request comes from another task. */
void L1_suspendTaskService(L1_Packet *packet);
/** L1_SID_RESUME_TASK: clears the task's suspension.
 * Status: RC_OK; RC_FAIL when it is not suspended. */
void L1_resumeTaskService(L1_Packet *packet);
/** L1_SID_STOP_TASK: stops a started task whatever it is doing (ready,
 * blocked, suspended): its waiting request leaves its list and its time
 * limit, its suspension and raised priority are cleared and its thread ends.
 * It keeps the resources it holds (they stay locked) and its input port's
 * packets. A task that stops itself (as it does when its entry function
 * returns) gets no answer.
 * Status: RC_OK; RC_FAIL when it is inactive, or when it is the idle task or
 * a link driver task and the request comes from another task. */
void L1_stopTaskService(L1_Packet *packet);
/** L1_SID_ANY_PACKET: the wait of L1_WaitForPacket() on the requester's own
 * input port. Status: RC_OK with the packet's pointer in Data; RC_FAIL at
 * once for L1_NO_WAIT on an empty port, and for a requester on another node
 * (the answer is a native pointer); RC_TO when the limit expires. */
void L1_anyPacketService(L1_Packet *packet);
/** Hands a packet to a task's input port: answers a waiting L1_SID_ANY_PACKET
 * request with it, or queues it by priority. */
void inputPortService(L1_Port *port, L1_Packet *packet);

/** @} */

/* ---- Time limits (kernel task). */

/** @addtogroup time_limits
 * @{ */

/** Every running time limit of the node, delta-encoded; the timer driver is
 * armed for its first element. Kernel task only. */
extern L1_TimerList L1_NodeTimerTimeoutList;
/** Arms the time limit of a request that is about to wait; costs a walk of
 * the timer list.
 * @retval RC_OK a limit is armed, or none is needed (L1_INFINITE_TIMEOUT, L1_ASYNC).
 * @retval RC_FAIL Timeout is L1_NO_WAIT: the caller answers the request RC_FAIL. */
L1_Status L1_setTimer(L1_Packet *packet);
/** Cancels the limit of a request that stops waiting before it expires. */
void L1_resetTimer(L1_Packet *packet);
/** L1_SID_AWAKE_TASK: answers every request whose limit ends now with RC_TO
 * and arms the timer for the next; L1_SID_WAIT_TASK: a request that only
 * waits for its limit. */
void L1_timerPacketService(L1_Packet *packet);

/** @} */

#endif
