/*
 * Reassembly of transfer packets from the byte stream of a link. A link
 * device feeds whatever bytes it received, in any split; the reassembly
 * fills one transfer packet at a time: the 4-byte datasize first, then the
 * remaining 28 header bytes and datasize payload bytes.
 *
 * A packet that announces more than L1_PACKET_DATA_SIZE payload bytes ends
 * the reassembly: a packet can hold no more, and nothing in the stream marks
 * where the next one starts, so the link cannot get back in step (skipping
 * the announced bytes could swallow up to 4 GiB of a live link). Nothing is
 * ever written past the transfer packet.
 *
 * Pure: no locks, no allocation, no I/O; safe in interrupt code.
 */
#ifndef L1_XFER_REASSEMBLY_H
#define L1_XFER_REASSEMBLY_H

#include "fennic/detail/L1_xfer_packet.h"

typedef struct L1_XferReassembly {
  uint32_t filled;    /* bytes of the current packet already in the packet buffer */
  uint32_t expected;  /* its full size once datasize is known; 0 while reading datasize */
} L1_XferReassembly;

typedef enum L1_XferFeedResult_e : uint32_t {
  L1_XFER_INCOMPLETE = 0,  /* all offered bytes taken; the packet is not complete yet */
  L1_XFER_COMPLETE = 1,    /* the packet buffer holds one whole, valid transfer packet */
  L1_XFER_OVERSIZE = 2     /* a header announced an oversize payload: the stream is out of step */
} L1_XferFeedResult;

/* Starts at a packet boundary. Owner of the state only. */
void L1_XferReassembly_init(L1_XferReassembly *state);

/* Bytes that finish the current step (datasize, or the rest of the packet).
 * Always at least 1. */
uint32_t L1_XferReassembly_bytesWanted(const L1_XferReassembly *state);

/* Takes bytes from the front of the input until a packet completes, an
 * oversize header is recognised, or the input is used up; *consumed tells
 * how many were taken, the caller offers the rest again. After
 * L1_XFER_COMPLETE the packet buffer must be used before the next call, which
 * starts the next packet in it. After L1_XFER_OVERSIZE the stream cannot be
 * read on: the caller closes it (later calls report L1_XFER_OVERSIZE again
 * and take nothing). Preconditions: arguments not null, the same packet
 * buffer for every call on one state. Owner of the state only. */
L1_XferFeedResult L1_XferReassembly_feed(L1_XferReassembly *state, L1_XferPacket *packet, const L1_BYTE *bytes,
                                         uint32_t length, uint32_t *consumed);

#endif
