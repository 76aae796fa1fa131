/*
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

typedef uint8_t L1_BOOL;
typedef uint8_t L1_Priority;  /* smaller is more urgent */
typedef uint8_t L1_BYTE;
typedef uint16_t L1_UINT16;
typedef uint32_t L1_UINT32;
typedef int32_t L1_INT32;

typedef uint32_t L1_TaskID;   /* (node << 8) | task index */
typedef uint32_t L1_HubID;    /* (node << 8) | hub index */
typedef uint32_t L1_PortID;   /* a task or a hub identifier */
typedef uint32_t L1_Key;
typedef uint32_t L1_Timeout;  /* milliseconds, or one of the values below */
typedef uint32_t L1_Time;

typedef void *L1_TaskArguments;
typedef void (*L1_TaskFunction)(L1_TaskArguments);

#define L1_FALSE ((L1_BOOL)0)
#define L1_TRUE ((L1_BOOL)1)

/* Special time limits. */
#define L1_NO_WAIT ((L1_Timeout)0)
#define L1_INFINITE_TIMEOUT ((L1_Timeout)0xFFFFFFFEu)
#define L1_ASYNC ((L1_Timeout)0xFFFFFFFFu)

/* The identifier's node part and local index. */
#define L1_NODE_OF(id) ((uint32_t)(id) >> 8)
#define L1_INDEX_OF(id) ((uint32_t)(id) & 0xFFu)

typedef enum L1_Status_e : uint32_t { RC_OK = 0, RC_FAIL = 1, RC_TO = 2 } L1_Status;

/* Low byte of a packet's ServiceID. */
typedef enum L1_ServiceID_e : uint8_t {
  L1_SID_START_TASK = 0,
  L1_SID_SUSPEND_TASK = 1,
  L1_SID_RESUME_TASK = 2,
  L1_SID_STOP_TASK = 3,
  L1_SID_ANY_PACKET = 4,
  L1_SID_WAIT_TASK = 5,
  L1_SID_AWAKE_TASK = 6,
  L1_SID_RETURN = 7,
  L1_SID_SEND_TO_HUB = 8,
  L1_SID_RECEIVE_FROM_HUB = 9,
  L1_SID_IOCTL_HUB = 10,
  L1_CHANGE_PRIORITY = 11,
  L1_SID_CHANGE_PACKET_PRIORITY = 12
} L1_ServiceID;

/* Number of services the kernel dispatches; low bytes at or above it are ignored. */
#define L1_NUMBER_OF_SERVICES 13u

/* Hub types; the high byte of a hub request's ServiceID. */
typedef enum L1_ServiceType_e : uint32_t {
  L1_SERVICE = 0,
  L1_EVENT = 1,
  L1_SEMAPHORE = 2,
  L1_PORT = 3,
  L1_RESOURCE = 4,
  L1_FIFO = 5,
  L1_PACKETPOOL = 6,
  L1_MEMORYPOOL = 7
} L1_ServiceType;

/* A full 16-bit service identifier, and its two bytes: the service (low) and
 * the hub type or control code (high). */
#define L1_SERVICE_ID(type, sid) ((uint16_t)(((uint32_t)(type) << 8) | (uint32_t)(sid)))
#define L1_SERVICE_OF(serviceID) ((uint8_t)((uint32_t)(serviceID) & 0xFFu))
#define L1_QUALIFIER_OF(serviceID) ((uint8_t)(((uint32_t)(serviceID) >> 8) & 0xFFu))

/* Full 16-bit service identifiers the kernel compares exactly. */
#define L1_SEMAPHORE_SIGNAL L1_SERVICE_ID(L1_SEMAPHORE, L1_SID_SEND_TO_HUB)        /* 0x0208 */
#define L1_SEMAPHORE_TEST L1_SERVICE_ID(L1_SEMAPHORE, L1_SID_RECEIVE_FROM_HUB)     /* 0x0209 */
#define L1_PORT_SEND L1_SERVICE_ID(L1_PORT, L1_SID_SEND_TO_HUB)                    /* 0x0308 */
#define L1_PORT_RECEIVE L1_SERVICE_ID(L1_PORT, L1_SID_RECEIVE_FROM_HUB)            /* 0x0309 */
#define L1_RESOURCE_UNLOCK L1_SERVICE_ID(L1_RESOURCE, L1_SID_SEND_TO_HUB)          /* 0x0408 */
#define L1_RESOURCE_LOCK L1_SERVICE_ID(L1_RESOURCE, L1_SID_RECEIVE_FROM_HUB)       /* 0x0409 */
#define L1_PACKETPOOL_DEALLOCATE L1_SERVICE_ID(L1_PACKETPOOL, L1_SID_SEND_TO_HUB)  /* 0x0608 */
#define L1_PACKETPOOL_ALLOCATE L1_SERVICE_ID(L1_PACKETPOOL, L1_SID_RECEIVE_FROM_HUB) /* 0x0609 */

typedef enum L1_TaskStatus_e : uint32_t { L1_INACTIVE = 0, L1_STARTED = 1 } L1_TaskStatus;

typedef enum L1_HubControlType_e : uint32_t { L1_IOCTL_HUB_OPEN = 0 } L1_HubControlType;

/* ---- Lists ---------------------------------------------------------------- */

typedef struct L1_ListElement {
  struct L1_ListElement *Prev;  /* NULL while in no list */
  struct L1_ListElement *Next;
  L1_Priority Priority;
} L1_ListElement;

typedef struct L1_List {
  L1_ListElement SentinelElement;
} L1_List;

typedef struct L1_Port {
  L1_List WaitingList;
} L1_Port;

typedef struct L1_KeyedListElement {
  L1_ListElement ListElement;
  L1_Key Key;
} L1_KeyedListElement;

typedef L1_List L1_KeyedList;

typedef struct L1_TimerListElement {
  struct L1_TimerListElement *Prev;
  struct L1_TimerListElement *Next;
  L1_Timeout Timeout;  /* delta to the predecessor's expiry */
  uint32_t Id;         /* absolute expiry time */
} L1_TimerListElement;

typedef struct L1_TimerList {
  L1_TimerListElement SentinelElement;
} L1_TimerList;

typedef struct L1_TimerTimeout {
  L1_TimerListElement TimerListElement;
  void *Packet;  /* the owning packet; NULL once its request no longer waits */
} L1_TimerTimeout;

typedef struct L1_IndexedListElement {
  struct L1_IndexedListElement *Prev;
  struct L1_IndexedListElement *Next;
  uint32_t Index;
} L1_IndexedListElement;

typedef struct L1_IndexedList {
  L1_IndexedListElement SentinelElement;
} L1_IndexedList;

/* ---- Packets -------------------------------------------------------------- */

/* Bytes of payload every packet carries. */
#define L1_PACKET_DATA_SIZE 32u

struct L1_Packet;
typedef L1_Status (*L1_PendingRequestHandler)(struct L1_Packet *);

typedef struct L1_Packet {
  L1_ListElement ListElement;
  uint16_t ServiceID;
  L1_TaskID RequestingTaskID;
  L1_PortID DestinationPortID;
  L1_TimerTimeout TimeoutTimer;
  L1_Timeout Timeout;
  L1_Status Status;
  uint32_t SequenceNumber;
  uint32_t DataSize;
  L1_List *OwnerPool;
  L1_ListElement PendingRequestListElement;
  L1_PendingRequestHandler PendingRequestHandler;
  L1_BYTE Data[L1_PACKET_DATA_SIZE];
} L1_Packet;

/* ---- Tasks ---------------------------------------------------------------- */

/* The platform's side of a task's thread; defined by the platform layer. */
struct L1_WIN32_TASK_CONTEXT;
typedef struct L1_WIN32_TASK_CONTEXT L1_TaskContext;

typedef struct L1_TaskControlRecord {
  L1_ListElement ListElement;  /* Priority: the task's current priority */
  L1_TaskID TaskID;
  L1_TaskFunction EntryPoint;
  L1_TaskArguments Arguments;
  L1_TaskStatus TaskState;
  L1_KeyedList CriticalSectionWaitingList;  /* resources held */
  L1_Priority IntrinsicPriority;
  L1_BOOL isSuspended;
  L1_Port *TaskInputPort;
  L1_Packet *RequestPacket;
  L1_TaskContext *Context;
} L1_TaskControlRecord;

/* ---- Hubs ----------------------------------------------------------------- */

struct L1_Hub;
typedef void (*L1_HubStateUpdateFunction)(struct L1_Hub *, L1_Packet *);
typedef L1_BOOL (*L1_HubSyncConditionFunction)(struct L1_Hub *, L1_Packet *);
typedef void (*L1_HubControlFunction)(struct L1_Hub *, L1_HubControlType);

typedef struct L1_Hub {
  L1_List WaitingList;
  L1_ServiceType HubType;
  L1_HubStateUpdateFunction HubUpdateFunction;
  L1_HubSyncConditionFunction HubSyncConditionFunction;
  L1_HubControlFunction HubControlFunction;
  void *HubState;  /* NULL only for ports */
} L1_Hub;

typedef struct L1_Semaphore_HubState {
  uint16_t Count;
} L1_Semaphore_HubState;

/* OwnerBoostedToPriority of a resource whose owner has not been raised
 * through it. */
#define L1_NOT_BOOSTED ((L1_Priority)255)

typedef struct L1_Resource_HubState {
  L1_BOOL Locked;
  L1_TaskID OwningTaskID;
  L1_Priority CeilingPriority;
  L1_Priority OwnerBoostedToPriority;  /* L1_NOT_BOOSTED: not raised */
} L1_Resource_HubState;

typedef struct L1_PacketPool_HubState {
  uint16_t Size;
  L1_Packet *PacketPool;
  L1_List PacketList;  /* free packets, used as a stack */
} L1_PacketPool_HubState;

/* ---- Tracing and time ----------------------------------------------------- */

typedef struct L1_TraceEvent {
  uint32_t param0;  /* bits 0-7 event type, bits 8-31 low-frequency stamp */
  uint32_t param1;  /* high-frequency stamp */
  uint32_t param2;
  uint32_t param3;
} L1_TraceEvent;

typedef L1_TraceEvent L1_Trace_TraceBufferElement;

typedef struct L1_TimeStamp {
  uint32_t highFreqTicks;
  uint32_t lowFreqTicks;
} L1_TimeStamp;

typedef uint32_t L1_INTERRUPT_STATUS;

#endif
