/*
 * The exchange steps the stdio and trace host clients share, all on the
 * calling task's request packet: sending a message to a server's input
 * port P, receiving an answer from its output port P + 1, and holding its
 * client lock P + 2 so that the packets of two clients never interleave.
 * Every step blocks the calling task, which is a task (not interrupt code or
 * the kernel task).
 */
#ifndef HOSTSERVICES_HOST_CLIENT_TRANSPORT_H
#define HOSTSERVICES_HOST_CLIENT_TRANSPORT_H

#include "fennic/L1_types.h"

/* The calling task's request packet, on which every exchange runs. */
L1_Packet *Shs_requestPacket(void);

/* Sends the message built in packet to P; DataSize is 0 afterwards. */
L1_Status Shs_sendToServer(L1_HubID server, L1_Packet *packet);

/* Receives the next answer from P + 1 into packet. */
L1_Status Shs_receiveAnswer(L1_HubID server, L1_Packet *packet);

/* Takes the server's client lock with a request that carries no data. */
L1_Status Shs_lockServer(L1_HubID server, L1_Packet *packet);

/* Gives the client lock back; DataSize is 0 afterwards. */
void Shs_unlockServer(L1_HubID server, L1_Packet *packet);

#endif
