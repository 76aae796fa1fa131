/*
 * Host messages in a packet's payload, as clients and servers build and read
 * them: the first big-endian word (a command, a length or a count) and the
 * words after it.
 */
#ifndef HOSTSERVICES_HOST_MESSAGE_H
#define HOSTSERVICES_HOST_MESSAGE_H

#include <string.h>

#include "fennic/L1_packet_api.h"

/* Clears the payload, writes the message's first word and sets its size. */
inline void Shs_startMessage(L1_Packet *packet, uint32_t firstWord, uint32_t dataSize) {
  memset(packet->Data, 0, L1_PACKET_DATA_SIZE);
  L1_Packet_setUINT32(packet, 0, firstWord);
  packet->DataSize = dataSize;
}

/* The big-endian word at offset; the caller keeps offset + 4 within the payload. */
inline uint32_t Shs_readWord(const L1_Packet *packet, uint32_t offset) {
  uint32_t value = 0;
  L1_Packet_getUINT32(packet, offset, &value);
  return value;
}

#endif
