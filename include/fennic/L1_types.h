/**
 * @file
 * The kernel's shared types: identifiers, status codes, the intrusive lists,
 * the packet, the task control record, the hub and the trace record.
 *
 * Records keep their declaration order: configuration tables initialise them
 * positionally, and a record's first field is its list link, so a pointer to
 * the link is a pointer to the record.
 */
#ifndef L1_TYPES_H
#define L1_TYPES_H

#include <stddef.h>
#include <stdint.h>

/** @addtogroup basic_types
 * @{ */

/** A truth value: L1_FALSE or L1_TRUE. */
typedef uint8_t L1_BOOL;
/** A task's or a packet's priority; smaller is more urgent, 0 the most urgent. */
typedef uint8_t L1_Priority;
/** One byte of a packet's payload. */
typedef uint8_t L1_BYTE;
/** Unsigned 16-bit value. */
typedef uint16_t L1_UINT16;
/** Unsigned 32-bit value. */
typedef uint32_t L1_UINT32;
/** Signed 32-bit value. */
typedef int32_t L1_INT32;

/** A task's identifier: (node << 8) | task index; see L1_NODE_OF(), L1_INDEX_OF(). */
typedef uint32_t L1_TaskID;
/** A hub's identifier: (node << 8) | hub index. */
typedef uint32_t L1_HubID;
/** What a request is addressed to: a task or a hub identifier. */
typedef uint32_t L1_PortID;
/** The key of a keyed list element (the resource hub's identifier). */
typedef uint32_t L1_Key;
/** A request's time limit in milliseconds, or L1_NO_WAIT, L1_INFINITE_TIMEOUT or L1_ASYNC. */
typedef uint32_t L1_Timeout;
/** A time in timer ticks (one tick is one millisecond on this platform). */
typedef uint32_t L1_Time;

/** The argument a task's entry function is given, as configured. */
typedef void *L1_TaskArguments;
/** A task's entry function. A task whose entry function returns stops itself. */
typedef void (*L1_TaskFunction)(L1_TaskArguments);

/** False. */
#define L1_FALSE ((L1_BOOL)0)
/** True. */
#define L1_TRUE ((L1_BOOL)1)

/** @} */

/** @addtogroup time_limits
 * @{ */

/** Do not wait: a request that cannot be served at once is answered RC_FAIL. */
#define L1_NO_WAIT ((L1_Timeout)0)
/** Wait without limit until the request is served. */
#define L1_INFINITE_TIMEOUT ((L1_Timeout)0xFFFFFFFEu)
/** Asynchronous: the requesting task goes on at once and the request, without
 * limit, is answered later into the task's input port. */
#define L1_ASYNC ((L1_Timeout)0xFFFFFFFFu)

/** @} */

/** @addtogroup basic_types
 * @{ */

/** The node part of a task or hub identifier. */
#define L1_NODE_OF(id) ((uint32_t)(id) >> 8)
/** The local index of a task or hub identifier: its place in the node's tables. */
#define L1_INDEX_OF(id) ((uint32_t)(id) & 0xFFu)

/** The result of a request, and of most calls. */
typedef enum L1_Status_e : uint32_t { RC_OK = 0, RC_FAIL = 1, RC_TO = 2 } L1_Status;
/** @var RC_OK
 * Served.
 * @var RC_FAIL
 * Refused, or could not be served without waiting and the time limit was L1_NO_WAIT.
 * @var RC_TO
 * The request's time limit expired before it could be served. */

/** @} */

/** @addtogroup requests
 * @{ */

/** The service a request asks for: the low byte of a packet's ServiceID. */
typedef enum L1_ServiceID_e : uint8_t {
  L1_SID_START_TASK = 0,             /**< Start an inactive task (L1_startTaskService()). */
  L1_SID_SUSPEND_TASK = 1,           /**< Suspend a task (L1_suspendTaskService()). */
  L1_SID_RESUME_TASK = 2,            /**< Resume a suspended task (L1_resumeTaskService()). */
  L1_SID_STOP_TASK = 3,              /**< Stop a task (L1_stopTaskService()). */
  L1_SID_ANY_PACKET = 4,             /**< Wait for a packet on one's own input port (L1_WaitForPacket()). */
  L1_SID_WAIT_TASK = 5,              /**< Only wait for the request's time limit (answered RC_TO). */
  L1_SID_AWAKE_TASK = 6,             /**< A time limit expired; sent by the timer driver, never by tasks. */
  L1_SID_RETURN = 7,                 /**< An answer coming back from another node; kernel only. */
  L1_SID_SEND_TO_HUB = 8,            /**< Give to a hub: signal, send, unlock, deallocate. */
  L1_SID_RECEIVE_FROM_HUB = 9,       /**< Take from a hub: test, receive, lock, allocate. */
  L1_SID_IOCTL_HUB = 10,             /**< A hub's control function; the high byte is the control code. */
  L1_CHANGE_PRIORITY = 11,           /**< Raise or lower a resource owner's priority; kernel only. */
  L1_SID_CHANGE_PACKET_PRIORITY = 12 /**< Re-sort a waiting request at a new priority; kernel only. */
} L1_ServiceID;

/** Number of services the kernel dispatches; low bytes at or above it are ignored. */
#define L1_NUMBER_OF_SERVICES 13u

/** @} */

/** @addtogroup hubs
 * @{ */

/** Hub types; the high byte of a hub request's ServiceID. This system has hub
 * functions for semaphores, ports, resources and packet pools only. */
typedef enum L1_ServiceType_e : uint32_t {
  L1_SERVICE = 0,    /**< Not a hub: the task services. */
  L1_EVENT = 1,      /**< Event hub; no functions in this system. */
  L1_SEMAPHORE = 2,  /**< Counting semaphore. */
  L1_PORT = 3,       /**< Port: a send and a receive wait for each other. */
  L1_RESOURCE = 4,   /**< Resource: a lock with priority inheritance. */
  L1_FIFO = 5,       /**< FIFO hub; no functions in this system. */
  L1_PACKETPOOL = 6, /**< Pool of packets. */
  L1_MEMORYPOOL = 7  /**< Memory pool; no functions in this system. */
} L1_ServiceType;

/** @} */

/** @addtogroup requests
 * @{ */

/** A full 16-bit service identifier: the hub type or control code @p type in
 * the high byte, the service @p sid in the low byte. */
#define L1_SERVICE_ID(type, sid) ((uint16_t)(((uint32_t)(type) << 8) | (uint32_t)(sid)))
/** The service (low byte) of a 16-bit service identifier. */
#define L1_SERVICE_OF(serviceID) ((uint8_t)((uint32_t)(serviceID) & 0xFFu))
/** The hub type or control code (high byte) of a 16-bit service identifier. */
#define L1_QUALIFIER_OF(serviceID) ((uint8_t)(((uint32_t)(serviceID) >> 8) & 0xFFu))

/** @} */

/** @addtogroup semaphores
 * @{ */
/** Signal (0x0208): never waits; hands the signal to the most urgent waiting
 * tester, or adds one to the count. RC_OK. */
#define L1_SEMAPHORE_SIGNAL L1_SERVICE_ID(L1_SEMAPHORE, L1_SID_SEND_TO_HUB)        /* 0x0208 */
/** Test (0x0209): takes one from the count at once, or waits for a signal.
 * RC_OK; RC_FAIL with L1_NO_WAIT on a zero count; RC_TO when the limit expires. */
#define L1_SEMAPHORE_TEST L1_SERVICE_ID(L1_SEMAPHORE, L1_SID_RECEIVE_FROM_HUB)     /* 0x0209 */
/** @} */

/** @addtogroup ports
 * @{ */
/** Send (0x0308): waits for a receiver, which gets the sender's DataSize bytes
 * of Data; the sender's DataSize becomes 0. RC_OK; RC_FAIL with L1_NO_WAIT
 * when no receiver waits; RC_TO when the limit expires. */
#define L1_PORT_SEND L1_SERVICE_ID(L1_PORT, L1_SID_SEND_TO_HUB)                    /* 0x0308 */
/** Receive (0x0309): waits for a sender and receives its data into the
 * request packet. Results as for L1_PORT_SEND. */
#define L1_PORT_RECEIVE L1_SERVICE_ID(L1_PORT, L1_SID_RECEIVE_FROM_HUB)            /* 0x0309 */
/** @} */

/** @addtogroup resources
 * @{ */
/** Unlock (0x0408): never waits; passes the resource straight to the most
 * urgent waiting locker, or frees it. RC_OK; RC_FAIL at once when the
 * requesting task does not hold the resource. */
#define L1_RESOURCE_UNLOCK L1_SERVICE_ID(L1_RESOURCE, L1_SID_SEND_TO_HUB)          /* 0x0408 */
/** Lock (0x0409): takes a free resource at once, or waits and raises the
 * owner's priority. RC_OK; RC_FAIL at once when the task holds it already,
 * or with L1_NO_WAIT on a locked resource; RC_TO when the limit expires. */
#define L1_RESOURCE_LOCK L1_SERVICE_ID(L1_RESOURCE, L1_SID_RECEIVE_FROM_HUB)       /* 0x0409 */
/** @} */

/** @addtogroup packet_pools
 * @{ */
/** Deallocate (0x0608): Data holds the packet's pointer; never waits. RC_OK;
 * RC_FAIL for a packet that is not of this pool or is free already. */
#define L1_PACKETPOOL_DEALLOCATE L1_SERVICE_ID(L1_PACKETPOOL, L1_SID_SEND_TO_HUB)  /* 0x0608 */
/** Allocate (0x0609): the answer's Data holds a free packet's pointer. RC_OK;
 * RC_FAIL with L1_NO_WAIT on an empty pool; RC_TO when the limit expires. */
#define L1_PACKETPOOL_ALLOCATE L1_SERVICE_ID(L1_PACKETPOOL, L1_SID_RECEIVE_FROM_HUB) /* 0x0609 */
/** @} */

/** @addtogroup task_services
 * @{ */
/** Whether a task runs (has a thread) or not. */
typedef enum L1_TaskStatus_e : uint32_t { L1_INACTIVE = 0, L1_STARTED = 1 } L1_TaskStatus;
/** @var L1_INACTIVE
 * Configured but not started, or stopped.
 * @var L1_STARTED
 * Started: ready, blocked or suspended. */
/** @} */

/** @addtogroup hubs
 * @{ */
/** Control codes of a hub's control function. */
typedef enum L1_HubControlType_e : uint32_t { L1_IOCTL_HUB_OPEN = 0 } L1_HubControlType;
/** @var L1_IOCTL_HUB_OPEN
 * Node start: a pool fills its free list. */
/** @} */

/* ---- Lists ---------------------------------------------------------------- */

/** @addtogroup lists
 * @{ */

/** The link of a priority list, the first field of every record that is kept in one. */
typedef struct L1_ListElement {
  struct L1_ListElement *Prev;  /**< NULL while in no list. */
  struct L1_ListElement *Next;  /**< The next element; NULL after the last. */
  L1_Priority Priority;         /**< The order of the list; smaller first. */
} L1_ListElement;

/** A priority list: a sentinel; all-zero is an empty list. */
typedef struct L1_List {
  L1_ListElement SentinelElement; /**< Its Next is the first element; NULL while the list is empty. */
} L1_List;

/** A task's input port: packets delivered to the task, or its wait request. */
typedef struct L1_Port {
  L1_List WaitingList; /**< Packets by priority, or the task's one L1_SID_ANY_PACKET request. */
} L1_Port;

/** An element of a keyed list: a resource a task holds. */
typedef struct L1_KeyedListElement {
  L1_ListElement ListElement; /**< Its Priority: what the task must run at because of this resource. */
  L1_Key Key;                 /**< The resource hub's identifier. */
} L1_KeyedListElement;

/** A priority list of keyed elements. */
typedef L1_List L1_KeyedList;

/** An element of the timer list: one request's time limit. */
typedef struct L1_TimerListElement {
  struct L1_TimerListElement *Prev; /**< NULL while in no list. */
  struct L1_TimerListElement *Next; /**< The next element; NULL after the last. */
  L1_Timeout Timeout;  /**< Delta to the predecessor's expiry. */
  uint32_t Id;         /**< Absolute expiry time. */
} L1_TimerListElement;

/** A delta-encoded list of time limits: a sentinel; all-zero is empty. */
typedef struct L1_TimerList {
  L1_TimerListElement SentinelElement; /**< Its Next is the first element. */
} L1_TimerList;

/** A packet's time limit: its element in the node's timer list. */
typedef struct L1_TimerTimeout {
  L1_TimerListElement TimerListElement; /**< In L1_NodeTimerTimeoutList while the limit runs. */
  void *Packet;  /**< The owning packet; NULL once its request no longer waits. */
} L1_TimerTimeout;

/** An element of an indexed list. */
typedef struct L1_IndexedListElement {
  struct L1_IndexedListElement *Prev; /**< NULL while in no list. */
  struct L1_IndexedListElement *Next; /**< The next element; NULL after the last. */
  uint32_t Index;                     /**< Unique within its list; handed out on insertion. */
} L1_IndexedListElement;

/** A list sorted by unique Index (the host servers' session tables). */
typedef struct L1_IndexedList {
  L1_IndexedListElement SentinelElement; /**< Its Next is the first element. */
} L1_IndexedList;

/** @} */

/* ---- Packets -------------------------------------------------------------- */

/** @addtogroup packets
 * @{ */

/** Bytes of payload every packet carries. */
#define L1_PACKET_DATA_SIZE 32u

struct L1_Packet;
/** Deferred kernel work on a packet, run again when a kernel packet is free;
 * gives RC_OK when done, or queues itself again. */
typedef L1_Status (*L1_PendingRequestHandler)(struct L1_Packet *);

/** A packet: a request, its answer, or data travelling between tasks and nodes.
 * Every task has its own request packet; others come from packet pools. */
typedef struct L1_Packet {
  L1_ListElement ListElement;          /**< Its place in the one list it waits in; Priority: the request's priority. */
  uint16_t ServiceID;                  /**< The 16-bit service identifier (L1_SERVICE_ID()). */
  L1_TaskID RequestingTaskID;          /**< The task that issued it, and that the answer goes to. */
  L1_PortID DestinationPortID;         /**< The task or hub it is addressed to. */
  L1_TimerTimeout TimeoutTimer;        /**< Its time limit while it waits. */
  L1_Timeout Timeout;                  /**< Its time limit as given by the requester. */
  L1_Status Status;                    /**< The answer's result; set by whatever answers it. */
  uint32_t SequenceNumber;             /**< Taken from the node's counter when issued; high half counts hops. */
  uint32_t DataSize;                   /**< Bytes of Data in use. */
  L1_List *OwnerPool;                  /**< The free list of the pool it belongs to; NULL for request packets. */
  L1_ListElement PendingRequestListElement;           /**< Its place in L1_PendingRequestsQueue. */
  L1_PendingRequestHandler PendingRequestHandler;     /**< What to run when it leaves that queue. */
  L1_BYTE Data[L1_PACKET_DATA_SIZE];   /**< The payload; 16- and 32-bit values in network byte order. */
} L1_Packet;

/** @} */

/* ---- Tasks ---------------------------------------------------------------- */

/** @addtogroup platform
 * @{ */
/* The platform's side of a task's thread; defined by the platform layer. */
struct L1_WIN32_TASK_CONTEXT;
/** The platform's side of a task's thread; opaque to the kernel. */
typedef struct L1_WIN32_TASK_CONTEXT L1_TaskContext;
/** @} */

/** @addtogroup task_services
 * @{ */

/** A task's control record, one per task in L1_TaskControlBlock; built with
 * L1_startedTask() or L1_startedTaskAt(). */
typedef struct L1_TaskControlRecord {
  L1_ListElement ListElement;  /**< In the ready list while ready; Priority: the task's current priority. */
  L1_TaskID TaskID;            /**< The task's identifier; its index is its place in the tables. */
  L1_TaskFunction EntryPoint;  /**< Run in the task's thread each time it is started. */
  L1_TaskArguments Arguments;  /**< EntryPoint's argument. */
  L1_TaskStatus TaskState;     /**< Started or inactive. */
  L1_KeyedList CriticalSectionWaitingList;  /**< Resources held, most urgent priority first. */
  L1_Priority IntrinsicPriority;  /**< The configured priority, which the task runs at while it holds no resource. */
  L1_BOOL isSuspended;         /**< Set: passed over by the scheduler even when ready. */
  L1_Port *TaskInputPort;      /**< Its input port, element of L1_TaskInputPorts. */
  L1_Packet *RequestPacket;    /**< Its own request packet, used by every call it makes. */
  L1_TaskContext *Context;     /**< The platform's thread; set by the platform. */
} L1_TaskControlRecord;

/** @} */

/* ---- Hubs ----------------------------------------------------------------- */

/** @addtogroup hubs
 * @{ */

struct L1_Hub;
/** Applies a served request to a hub's state. */
typedef void (*L1_HubStateUpdateFunction)(struct L1_Hub *, L1_Packet *);
/** Whether a request can be served at once; may mark it RC_FAIL to refuse it. */
typedef L1_BOOL (*L1_HubSyncConditionFunction)(struct L1_Hub *, L1_Packet *);
/** A hub's control operation, at node start and for L1_SID_IOCTL_HUB. */
typedef void (*L1_HubControlFunction)(struct L1_Hub *, L1_HubControlType);

/** A hub: the one synchronisation object behind semaphores, ports, resources
 * and packet pools, which differ in their functions and state. Build one with
 * L1_semaphoreHub(), L1_portHub(), L1_resourceHub() or L1_packetPoolHub(). */
typedef struct L1_Hub {
  L1_List WaitingList;                  /**< Requests that wait, by priority, first come first served among equals. */
  L1_ServiceType HubType;               /**< The kind of hub. */
  L1_HubStateUpdateFunction HubUpdateFunction;           /**< NULL for ports. */
  L1_HubSyncConditionFunction HubSyncConditionFunction;  /**< Never NULL. */
  L1_HubControlFunction HubControlFunction;              /**< NULL but for pools. */
  void *HubState;  /**< The kind's state record; NULL only for ports. */
} L1_Hub;

/** @} */

/** @addtogroup semaphores
 * @{ */
/** A semaphore's state. */
typedef struct L1_Semaphore_HubState {
  uint16_t Count; /**< Signals not yet consumed; the configured start value. */
} L1_Semaphore_HubState;
/** @} */

/** @addtogroup resources
 * @{ */

/** OwnerBoostedToPriority of a resource whose owner has not been raised
 * through it. */
#define L1_NOT_BOOSTED ((L1_Priority)255)

/** A resource's state; build a free one with L1_freeResource(). */
typedef struct L1_Resource_HubState {
  L1_BOOL Locked;                      /**< Whether a task holds it. */
  L1_TaskID OwningTaskID;              /**< The holder, while Locked. */
  L1_Priority CeilingPriority;         /**< The most urgent priority an owner is raised to through it. */
  L1_Priority OwnerBoostedToPriority;  /**< What the owner was raised to through it; L1_NOT_BOOSTED: not raised. */
} L1_Resource_HubState;

/** @} */

/** @addtogroup packet_pools
 * @{ */
/** A packet pool's state; L1_PacketPoolTable defines one with its packets. */
typedef struct L1_PacketPool_HubState {
  uint16_t Size;          /**< Number of packets in PacketPool. */
  L1_Packet *PacketPool;  /**< The pool's packets. */
  L1_List PacketList;  /**< Free packets, used as a stack; filled when the hub is opened. */
} L1_PacketPool_HubState;
/** @} */

/* ---- Tracing and time ----------------------------------------------------- */

/** @addtogroup tracing
 * @{ */

/** One entry of the trace ring: four words. */
typedef struct L1_TraceEvent {
  uint32_t param0;  /**< Bits 0-7: event type (L1_TraceEventType); bits 8-31: low-frequency stamp. */
  uint32_t param1;  /**< High-frequency stamp. */
  uint32_t param2;  /**< First event parameter. */
  uint32_t param3;  /**< Second event parameter. */
} L1_TraceEvent;

/** An element of the trace ring L1_Trace_TraceBuffer. */
typedef L1_TraceEvent L1_Trace_TraceBufferElement;

/** @} */

/** @addtogroup platform
 * @{ */

/** A time stamp of the platform's two counters. */
typedef struct L1_TimeStamp {
  uint32_t highFreqTicks; /**< The high-frequency counter. */
  uint32_t lowFreqTicks;  /**< The low-frequency counter; 0 on this platform. */
} L1_TimeStamp;

/** The interrupt state saved by L1_saveStatusRegister(). */
typedef uint32_t L1_INTERRUPT_STATUS;

/** @} */

#endif
