/*
 * The link driver task: carries the packets the kernel routes towards other
 * nodes over one link device.
 */
#ifndef L1_LINKDRIVER_H
#define L1_LINKDRIVER_H

#include "fennic/detail/L1_xfer_packet.h"

/* A link device's send function: sends the first xferPacketSize bytes of the
 * transfer packet towards the node its portid names; 1 when sent. Called only
 * by the link driver task of that device. */
typedef L1_BOOL (*L1_TxDriverSendPacket)(L1_XferPacket *xferPacket, uint32_t xferPacketSize);

/* Body of every link driver task, run in that task: waits for packets on the
 * task's input port, sends each as a transfer packet and gives pool packets
 * back to their pool (whether the send succeeded or not: a link carries no
 * acknowledgements). A task's own request packet stays with its task, which
 * waits for the answer from the other node. Returns 0 at once for a null
 * send function, and 0 when a wait fails. */
L1_BOOL L1_txDriverLoop(L1_TxDriverSendPacket txDriverSendPacket);

#endif
