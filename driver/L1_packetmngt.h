/*
 * The receive side of every link: packets of the node's receive pool
 * (hub L1_RxPacketPoolID) are filled from transfer packets and queued on the
 * kernel input port.
 */
#ifndef L1_PACKETMNGT_H
#define L1_PACKETMNGT_H

#include "fennic/detail/L1_xfer_packet.h"

/* Takes a free packet off the receive pool under the node lock; NULL when the
 * pool is empty. Interrupt code and tasks; not while holding the node lock. */
L1_Packet *L1_getRxPacket(void);
/* The same for a caller that already holds the node lock. */
L1_Packet *L1_getRxPacket_IsrSafe(void);

/* Called, holding the node lock, each time a packet goes back to the
 * receive pool; must not block or take the node lock. */
typedef void (*L1_RxPacketReturnedHandler)(void);
/* Installs the one handler that lets a link's receive thread wait for a
 * free receive packet instead of polling (NULL: none). Link set-up, before
 * the node's threads run. */
void L1_setRxPacketReturnedHandler(L1_RxPacketReturnedHandler handler);

/* Copies rxPacket into a receive-pool packet and queues it by priority on the
 * kernel input port, under the node lock. Called by a link device's receive
 * interrupt between L1_enterISR and L1_leaveISR, so the ISR exit schedules the
 * kernel task. Results:
 *   RC_OK   queued; rxPacket may be reused at once;
 *   RC_TO   the receive pool is empty: nothing was taken, the caller may offer
 *           the same transfer packet again once the kernel gives packets back;
 *   RC_FAIL rxPacket is null, announces an oversize payload, or is a request
 *           that names a task of this node as its requester (only answers
 *           to this node's requests come back over a link): dropped. */
L1_Status L1_injectXferPacketIntoKernel(const L1_XferPacket *rxPacket);
/* The same for a caller that already holds the node lock. */
L1_Status L1_injectXferPacketIntoKernel_IsrSafe(const L1_XferPacket *rxPacket);

#endif
