/*
 * The transfer packet: a kernel packet as it crosses a link between nodes.
 * Every numeric field is a 32-bit value in network byte order; only the first
 * L1_XFER_HEADER_SIZE + datasize bytes travel.
 */
#ifndef L1_XFER_PACKET_H
#define L1_XFER_PACKET_H

#include "fennic/L1_types.h"

/* Bytes in front of the payload: eight 32-bit fields. */
#define L1_XFER_HEADER_SIZE 32u
/* The largest transfer packet: header and the whole payload of a kernel packet. */
#define L1_XFER_PACKET_SIZE (L1_XFER_HEADER_SIZE + L1_PACKET_DATA_SIZE)

typedef struct L1_XferPacket {
  uint32_t datasize;  /* valid bytes in data, 0 to L1_PACKET_DATA_SIZE */
  uint32_t serviceid;
  uint32_t priority;
  uint32_t taskid;
  uint32_t portid;    /* bits 8 to 15: the destination node */
  uint32_t timeout;
  uint32_t status;
  uint32_t sequencenumber;
  L1_BYTE data[L1_PACKET_DATA_SIZE];
} L1_XferPacket;

static_assert(sizeof(L1_XferPacket) == L1_XFER_PACKET_SIZE, "a transfer packet has no padding");

/* Fills xferPacket from packet; payload bytes past DataSize are zeroed.
 * RC_FAIL, xferPacket untouched, when an argument is null or the packet's
 * DataSize exceeds its payload. Any thread; touches only its arguments. */
L1_Status L1_copyToXferPacket(L1_XferPacket *xferPacket, const L1_Packet *packet);

/* Fills the transferable fields of packet from xferPacket; Data past the
 * received bytes is zeroed. List links, OwnerPool and the kernel's private
 * fields stay as they were. RC_FAIL, packet untouched, when an argument is
 * null or datasize announces more than L1_PACKET_DATA_SIZE bytes (a peer's
 * bytes are not trusted). Any thread; touches only its arguments. */
L1_Status L1_copyFromXferPacket(L1_Packet *packet, const L1_XferPacket *xferPacket);

/* The payload size a transfer packet announces, in host order. Any thread. */
uint32_t L1_XferPacket_dataSize(const L1_XferPacket *xferPacket);

#endif
