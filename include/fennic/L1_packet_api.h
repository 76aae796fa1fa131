/**
 * @file
 * Packets: the task side of a request, packet pools as their users see them,
 * the pending-request queue and the payload utilities.
 */
#ifndef L1_PACKET_API_H
#define L1_PACKET_API_H

#include "fennic/L1_types.h"

/** @addtogroup requests
 * @{ */

/** Node-wide sequence counter; changed only under the node lock. */
extern uint16_t NodePacketCounter;

/** @} */

/** @addtogroup kernel_task
 * @{ */

/** Deferred kernel work waiting for a free kernel packet; kernel task only. */
extern L1_List L1_PendingRequestsQueue;

/** @} */

/* ---- Packet fields. */

/** @addtogroup packets
 * @{ */

/** The service the packet asks for: the low byte of its ServiceID. */
inline uint8_t L1_Packet_service(const L1_Packet *packet) { return L1_SERVICE_OF(packet->ServiceID); }
/** The hub type a hub request is meant for: the high byte of its ServiceID. */
inline L1_ServiceType L1_Packet_hubType(const L1_Packet *packet) {
  return (L1_ServiceType)L1_QUALIFIER_OF(packet->ServiceID);
}
/** The control code of an L1_SID_IOCTL_HUB request: the same high byte. */
inline L1_HubControlType L1_Packet_controlCode(const L1_Packet *packet) {
  return (L1_HubControlType)L1_QUALIFIER_OF(packet->ServiceID);
}
/** Whether a hub request gives to its hub (semaphore signal, port send,
 * resource unlock, pool deallocation) rather than takes from it. */
inline L1_BOOL L1_Packet_isSendToHub(const L1_Packet *packet) {
  return L1_Packet_service(packet) == L1_SID_SEND_TO_HUB ? L1_TRUE : L1_FALSE;
}

/** @} */

/* ---- Task side: called in the requesting task's thread. */

/** @addtogroup requests
 * @{ */

/**
 * Issues a request and blocks the calling task until the kernel task has
 * answered it. Every task service and hub service is asked for this way:
 * @code
 * L1_Status status = L1_buildAndInsertPacket(hub, ownRequestPacket, L1_SEMAPHORE_TEST, 100);
 * @endcode
 * Called in a task's thread (not interrupt code, not the kernel task). The
 * request goes at the task's present priority (raised by priority
 * inheritance, if it is). It blocks until the request is answered: at once
 * when it can be served, otherwise for up to Timeout from the moment the
 * kernel finds that it has to wait; a request to another node's hub or task
 * also waits for the link both ways.
 *
 * @param PortID the task or hub the request is addressed to, on this node or
 *        another one.
 * @param packet the request packet; it must carry its requester's TaskID
 *        (a task's own request packet does, L1_AllocatePacket() sets it) and,
 *        for services that carry data, DataSize bytes of Data.
 * @param ServiceID the 16-bit service identifier, e.g. L1_SEMAPHORE_TEST or
 *        L1_SERVICE_ID(L1_SERVICE, L1_SID_START_TASK).
 * @param Timeout L1_NO_WAIT, a limit in milliseconds, L1_INFINITE_TIMEOUT, or
 *        L1_ASYNC: then the call returns at once and the answer arrives
 *        later in the task's input port (collect it with L1_WaitForPacket()).
 * @return the packet's Status once answered; what it means per service is
 *         documented with the service.
 * @retval RC_OK the service was done.
 * @retval RC_FAIL the service refused, or would have had to wait with
 *         L1_NO_WAIT; also for a request to a node no link leads to (or
 *         whose link driver task is stopped), and at once, before anything
 *         is queued, when the packet's RequestingTaskID is not a configured
 *         task of this node.
 * @retval RC_TO the time limit expired while the request waited.
 */
L1_Status L1_buildAndInsertPacket(L1_PortID PortID, L1_Packet *packet, uint16_t ServiceID, L1_Timeout Timeout);
/** Queues the packet into the kernel input port under the node lock and stamps
 * its sequence number; removes the requester from the ready list unless async.
 * The second step of L1_buildAndInsertPacket(); requester may be NULL (a
 * packet of interrupt code). */
void L1_insertPacketInKernel(L1_Packet *packet, L1_TaskControlRecord *requester);

/** @} */

/** @addtogroup packet_pools
 * @{ */

/**
 * Allocates from a pool hub of this node with the calling task's request
 * packet; blocks as L1_buildAndInsertPacket() does.
 * @param HubID the pool's hub, on this node (the answer is a native pointer).
 * @param PoolType L1_PACKETPOOL (the only pool type this system has).
 * @param[out] Memory the allocated memory; NULL unless RC_OK.
 * @param Timeout how long to wait while the pool is empty.
 * @retval RC_OK allocated.
 * @retval RC_FAIL the pool is empty and Timeout is L1_NO_WAIT.
 * @retval RC_TO the pool stayed empty for Timeout.
 */
L1_Status L1_buildAllocateRequest(L1_HubID HubID, L1_ServiceType PoolType, void **Memory, L1_Timeout Timeout);
/**
 * Gives memory back to a pool hub of this node with the calling task's request
 * packet; blocks until the kernel task has done it (never waits on the pool).
 * @param HubID the pool's hub.
 * @param PoolType L1_PACKETPOOL.
 * @param Memory what L1_buildAllocateRequest() gave.
 * @retval RC_OK given back.
 * @retval RC_FAIL Memory is not a packet of that pool, or is free already.
 */
L1_Status L1_buildDeallocateRequest_W(L1_HubID HubID, L1_ServiceType PoolType, void *Memory);
/**
 * Allocates a packet from a pool hub of this node, ready to be sent: its
 * RequestingTaskID is the calling task's and its priority that of the task's
 * request packet. Blocks as L1_buildAllocateRequest() does.
 * @param HubID the pool's hub.
 * @param[out] packet the packet; NULL unless RC_OK.
 * @param Timeout how long to wait while the pool is empty.
 * @retval RC_OK allocated.
 * @retval RC_FAIL the pool is empty and Timeout is L1_NO_WAIT.
 * @retval RC_TO the pool stayed empty for Timeout.
 */
L1_Status L1_AllocatePacket(L1_HubID HubID, L1_Packet **packet, L1_Timeout Timeout);
/**
 * Gives a packet back to its pool hub: clears its RequestingTaskID,
 * DestinationPortID and DataSize, then deallocates it with the calling
 * task's request packet; blocks until the kernel task has done it.
 * @param HubID the pool's hub.
 * @param packet a packet of that pool, which the caller owns.
 * @retval RC_OK given back.
 * @retval RC_FAIL the packet is not of that pool, or is free already.
 */
L1_Status L1_DeallocatePacket_W(L1_HubID HubID, L1_Packet *packet);

/** @} */

/** @addtogroup task_services
 * @{ */

/**
 * Waits for a packet on the calling task's own input port (L1_SID_ANY_PACKET):
 * a packet another task sent it, or the answer to an L1_ASYNC request. The
 * most urgent packet comes first. The caller then owns the packet (a pool
 * packet it gives back with L1_DeallocatePacket_W() or
 * L1_returnPacketToItsPool()).
 * @param[out] packet the packet received; untouched unless RC_OK.
 * @param Timeout how long to wait while the input port is empty.
 * @retval RC_OK a packet was received.
 * @retval RC_FAIL the port is empty and Timeout is L1_NO_WAIT.
 * @retval RC_TO no packet came within Timeout.
 */
L1_Status L1_WaitForPacket(L1_Packet **packet, L1_Timeout Timeout);

/** @} */

/* ---- Kernel side. */

/** @addtogroup packet_pools
 * @{ */

/** Pushes the packet back onto its pool under the node lock, without a request;
 * nothing for NULL or a packet without a pool. Does not block beyond the lock. */
void L1_returnPacketToItsPool(L1_Packet *packet);
/** The same for callers that hold the node lock. */
void L1_returnPacketToItsPool_IsrSafe(L1_Packet *packet);
/** Pushes a free packet onto a pool's free list and tells the refill handler.
 * Precondition: the caller holds the node lock; the packet is in no list. */
void L1_putPacketOnPool_IsrSafe(L1_List *pool, L1_Packet *packet);

/** Told, holding the node lock, each time a packet goes back onto a pool's
 * free list, so that code outside the kernel that waits for a free packet
 * (a link's receive thread) can block instead of polling. It must not block
 * or take the node lock. */
typedef void (*L1_PoolRefillHandler)(const L1_List *pool);
/** Installs the one refill handler (NULL: none). Before the node's threads
 * run: the kernel reads it without a lock. */
void L1_setPoolRefillHandler(L1_PoolRefillHandler handler);

/** @} */

/** @addtogroup requests
 * @{ */

/** Takes the next sequence number; caller holds the node lock. */
uint32_t L1_takeSequenceNumber_IsrSafe(void);
/** The same, taking the node lock (kernel task). */
uint32_t L1_takeSequenceNumber(void);

/** @} */

/** @addtogroup kernel_task
 * @{ */

/** Queues the packet with the handler to run once a kernel packet is free.
 * @retval RC_OK queued by the packet's priority.
 * @retval RC_FAIL packet or handler is NULL; nothing queued. */
L1_Status L1_PendingRequestsQueue_addRequest(L1_Packet *packet, L1_PendingRequestHandler handler);
/** Removes and returns the first queued packet, or NULL when none is queued. */
L1_Packet *L1_PendingRequestsQueue_getRequest(void);
/** Takes the packet out of the queue and clears its handler if it is queued;
 * nothing otherwise. */
void L1_PendingRequestsQueue_cancelRequest(L1_Packet *packet);
/** Clears the packet's handler and takes it out of the queue.
 * @retval RC_OK it was queued.
 * @retval RC_FAIL it was not. */
L1_Status L1_PendingRequestsQueue_removeRequest(L1_Packet *packet);

/** @} */

/* ---- Payload access: 16- and 32-bit values in network byte order. The
 * caller keeps offset + width within the 32-byte payload. */

/** @addtogroup packets
 * @{ */

/** Reads the byte at offset into *value; the caller keeps offset within Data.
 * @retval RC_OK read. @retval RC_FAIL packet or value is NULL. */
L1_Status L1_Packet_getUINT8(const L1_Packet *packet, uint32_t offset, uint8_t *value);
/** Reads the 16-bit value (network byte order) at offset into *value; the
 * caller keeps offset + 2 within Data.
 * @retval RC_OK read. @retval RC_FAIL packet or value is NULL. */
L1_Status L1_Packet_getUINT16(const L1_Packet *packet, uint32_t offset, uint16_t *value);
/** Reads the 32-bit value (network byte order) at offset into *value; the
 * caller keeps offset + 4 within Data.
 * @retval RC_OK read. @retval RC_FAIL packet or value is NULL. */
L1_Status L1_Packet_getUINT32(const L1_Packet *packet, uint32_t offset, uint32_t *value);
/** Writes the byte at offset; the caller keeps offset within Data.
 * @retval RC_OK written. @retval RC_FAIL packet is NULL. */
L1_Status L1_Packet_setUINT8(L1_Packet *packet, uint32_t offset, uint8_t value);
/** Writes the 16-bit value at offset in network byte order; the caller keeps
 * offset + 2 within Data.
 * @retval RC_OK written. @retval RC_FAIL packet is NULL. */
L1_Status L1_Packet_setUINT16(L1_Packet *packet, uint32_t offset, uint16_t value);
/** Writes the 32-bit value at offset in network byte order; the caller keeps
 * offset + 4 within Data.
 * @retval RC_OK written. @retval RC_FAIL packet is NULL. */
L1_Status L1_Packet_setUINT32(L1_Packet *packet, uint32_t offset, uint32_t value);

/** Bytes of the native pointer that pool and any-packet answers carry at the
 * start of Data (4 on 32-bit hosts, 8 on 64-bit); such packets carry DataSize
 * L1_POINTER_SIZE. The pointer is meaningful on its own node only. */
#define L1_POINTER_SIZE ((uint32_t)sizeof(void *))
/** Stores the pointer at the start of Data (native byte order); DataSize is
 * not changed. */
void L1_Packet_putPointer(L1_Packet *packet, void *pointer);
/** The pointer stored at the start of Data. */
void *L1_Packet_getPointer(const L1_Packet *packet);

/** Copies count bytes, first to last.
 * @return count, or -1 when either pointer is NULL. */
int32_t L1_memcpy(void *destination, const void *source, uint32_t count);
/** @return the bytes before the terminating zero, or -1 for NULL. */
int32_t L1_strlen(const char *text);
/** Copies source up to and including its zero but never more than n bytes,
 * and fills the rest of the n bytes with zeros (the result is not
 * terminated when source has n bytes or more).
 * @return destination, or NULL when either pointer is NULL. */
char *L1_strncpy(char *destination, const char *source, uint32_t n);

/** @return value in network byte order (most significant byte first). */
uint16_t hton16(uint16_t value);
/** @return value, read in network byte order, in host order. */
uint16_t ntoh16(uint16_t value);
/** @return value in network byte order (most significant byte first). */
uint32_t hton32(uint32_t value);
/** @return value, read in network byte order, in host order. */
uint32_t ntoh32(uint32_t value);

/** @} */

#endif
