/*
 * Packets: the task side of a request, packet pools as their users see them,
 * the pending-request queue and the payload utilities.
 */
#ifndef L1_PACKET_API_H
#define L1_PACKET_API_H

#include "fennic/L1_types.h"

/* Node-wide sequence counter; changed only under the node lock. */
extern uint16_t NodePacketCounter;
/* Deferred kernel work waiting for a free kernel packet; kernel task only. */
extern L1_List L1_PendingRequestsQueue;

/* ---- Packet fields. */

/* The service the packet asks for: the low byte of its ServiceID. */
inline uint8_t L1_Packet_service(const L1_Packet *packet) { return L1_SERVICE_OF(packet->ServiceID); }
/* The hub type a hub request is meant for: the high byte of its ServiceID. */
inline L1_ServiceType L1_Packet_hubType(const L1_Packet *packet) {
  return (L1_ServiceType)L1_QUALIFIER_OF(packet->ServiceID);
}
/* The control code of an L1_SID_IOCTL_HUB request: the same high byte. */
inline L1_HubControlType L1_Packet_controlCode(const L1_Packet *packet) {
  return (L1_HubControlType)L1_QUALIFIER_OF(packet->ServiceID);
}
/* Whether a hub request gives to its hub (semaphore signal, port send,
 * resource unlock, pool deallocation) rather than takes from it. */
inline L1_BOOL L1_Packet_isSendToHub(const L1_Packet *packet) {
  return L1_Packet_service(packet) == L1_SID_SEND_TO_HUB ? L1_TRUE : L1_FALSE;
}

/* ---- Task side: called in the requesting task's thread. */

/* Issues a request on the packet (which carries its requester's TaskID) and
 * returns its Status once answered; Timeout L1_ASYNC returns at once. */
L1_Status L1_buildAndInsertPacket(L1_PortID PortID, L1_Packet *packet, uint16_t ServiceID, L1_Timeout Timeout);
/* Queues the packet into the kernel input port under the node lock and stamps
 * its sequence number; removes the requester from the ready list unless async. */
void L1_insertPacketInKernel(L1_Packet *packet, L1_TaskControlRecord *requester);
L1_Status L1_buildAllocateRequest(L1_HubID HubID, L1_ServiceType PoolType, void **Memory, L1_Timeout Timeout);
L1_Status L1_buildDeallocateRequest_W(L1_HubID HubID, L1_ServiceType PoolType, void *Memory);
L1_Status L1_AllocatePacket(L1_HubID HubID, L1_Packet **packet, L1_Timeout Timeout);
L1_Status L1_DeallocatePacket_W(L1_HubID HubID, L1_Packet *packet);
L1_Status L1_WaitForPacket(L1_Packet **packet, L1_Timeout Timeout);

/* ---- Kernel side. */

/* Pushes the packet back onto its pool under the node lock; no-op without a pool. */
void L1_returnPacketToItsPool(L1_Packet *packet);
/* The same for callers that hold the node lock. */
void L1_returnPacketToItsPool_IsrSafe(L1_Packet *packet);
/* Pushes a free packet onto a pool's free list and tells the refill handler.
 * Precondition: the caller holds the node lock; the packet is in no list. */
void L1_putPacketOnPool_IsrSafe(L1_List *pool, L1_Packet *packet);

/* Told, holding the node lock, each time a packet goes back onto a pool's
 * free list, so that code outside the kernel that waits for a free packet
 * (a link's receive thread) can block instead of polling. It must not block
 * or take the node lock. */
typedef void (*L1_PoolRefillHandler)(const L1_List *pool);
/* Installs the one refill handler (NULL: none). Before the node's threads
 * run: the kernel reads it without a lock. */
void L1_setPoolRefillHandler(L1_PoolRefillHandler handler);
/* Takes the next sequence number; caller holds the node lock. */
uint32_t L1_takeSequenceNumber_IsrSafe(void);
/* The same, taking the node lock (kernel task). */
uint32_t L1_takeSequenceNumber(void);

L1_Status L1_PendingRequestsQueue_addRequest(L1_Packet *packet, L1_PendingRequestHandler handler);
L1_Packet *L1_PendingRequestsQueue_getRequest(void);
void L1_PendingRequestsQueue_cancelRequest(L1_Packet *packet);
L1_Status L1_PendingRequestsQueue_removeRequest(L1_Packet *packet);

/* ---- Payload access: 16- and 32-bit values in network byte order. The
 * caller keeps offset + width within the 32-byte payload. */

L1_Status L1_Packet_getUINT8(const L1_Packet *packet, uint32_t offset, uint8_t *value);
L1_Status L1_Packet_getUINT16(const L1_Packet *packet, uint32_t offset, uint16_t *value);
L1_Status L1_Packet_getUINT32(const L1_Packet *packet, uint32_t offset, uint32_t *value);
L1_Status L1_Packet_setUINT8(L1_Packet *packet, uint32_t offset, uint8_t value);
L1_Status L1_Packet_setUINT16(L1_Packet *packet, uint32_t offset, uint16_t value);
L1_Status L1_Packet_setUINT32(L1_Packet *packet, uint32_t offset, uint32_t value);

/* Native pointers carried at the start of Data by pool and any-packet
 * answers; they take L1_POINTER_SIZE bytes (4 on 32-bit hosts, 8 on 64-bit),
 * and such packets carry DataSize L1_POINTER_SIZE. */
#define L1_POINTER_SIZE ((uint32_t)sizeof(void *))
void L1_Packet_putPointer(L1_Packet *packet, void *pointer);
void *L1_Packet_getPointer(const L1_Packet *packet);

int32_t L1_memcpy(void *destination, const void *source, uint32_t count);
int32_t L1_strlen(const char *text);
char *L1_strncpy(char *destination, const char *source, uint32_t n);

uint16_t hton16(uint16_t value);
uint16_t ntoh16(uint16_t value);
uint32_t hton32(uint32_t value);
uint32_t ntoh32(uint32_t value);

#endif
