/*
 * Packet payload access and the small byte utilities the kernel and its
 * drivers share. Multi-byte payload values travel most significant byte first.
 */
#include <string.h>

#include "fennic/L1_packet_api.h"

// Copies one payload byte into *value; RC_FAIL only for a null packet or value, and then *value is
// left unchanged.
L1_Status L1_Packet_getUINT8(const L1_Packet *packet, uint32_t offset, uint8_t *value) {
  if (packet == NULL || value == NULL) {
    return RC_FAIL;
  }
  *value = packet->Data[offset];
  return RC_OK;
}

// Reads most significant byte first whatever the host order: 0x12 at offset and 0x34 at offset + 1
// give 0x1234.
L1_Status L1_Packet_getUINT16(const L1_Packet *packet, uint32_t offset, uint16_t *value) {
  if (packet == NULL || value == NULL) {
    return RC_FAIL;
  }
  *value = (uint16_t)(((uint16_t)packet->Data[offset] << 8) | packet->Data[offset + 1]);
  return RC_OK;
}

// Same rule over four bytes: 0x12, 0x34, 0x56, 0x78 from offset onward give 0x12345678.
L1_Status L1_Packet_getUINT32(const L1_Packet *packet, uint32_t offset, uint32_t *value) {
  if (packet == NULL || value == NULL) {
    return RC_FAIL;
  }
  *value = ((uint32_t)packet->Data[offset] << 24) | ((uint32_t)packet->Data[offset + 1] << 16) |
           ((uint32_t)packet->Data[offset + 2] << 8) | (uint32_t)packet->Data[offset + 3];
  return RC_OK;
}

L1_Status L1_Packet_setUINT8(L1_Packet *packet, uint32_t offset, uint8_t value) {
  if (packet == NULL) {
    return RC_FAIL;
  }
  packet->Data[offset] = value;
  return RC_OK;
}

// Writes the high byte first, so getUINT16 at the same offset returns value; 0xABCD stores 0xAB
// then 0xCD.
L1_Status L1_Packet_setUINT16(L1_Packet *packet, uint32_t offset, uint16_t value) {
  if (packet == NULL) {
    return RC_FAIL;
  }
  packet->Data[offset] = (L1_BYTE)(value >> 8);
  packet->Data[offset + 1] = (L1_BYTE)value;
  return RC_OK;
}

L1_Status L1_Packet_setUINT32(L1_Packet *packet, uint32_t offset, uint32_t value) {
  if (packet == NULL) {
    return RC_FAIL;
  }
  packet->Data[offset] = (L1_BYTE)(value >> 24);
  packet->Data[offset + 1] = (L1_BYTE)(value >> 16);
  packet->Data[offset + 2] = (L1_BYTE)(value >> 8);
  packet->Data[offset + 3] = (L1_BYTE)value;
  return RC_OK;
}

// Copies the pointer's own bytes in host order, unlike the integer setters; memcpy lets Data hold
// them at any alignment. Only L1_Packet_getPointer reads them back.
void L1_Packet_putPointer(L1_Packet *packet, void *pointer) {
  memcpy(packet->Data, &pointer, sizeof pointer);
}

void *L1_Packet_getPointer(const L1_Packet *packet) {
  void *pointer;
  memcpy(&pointer, packet->Data, sizeof pointer);
  return pointer;
}

// Copies byte by byte from the front and returns count, or -1 when either pointer is null.
int32_t L1_memcpy(void *destination, const void *source, uint32_t count) {
  if (destination == NULL || source == NULL) {
    return -1;
  }
  L1_BYTE *to = (L1_BYTE *)destination;
  const L1_BYTE *from = (const L1_BYTE *)source;
  for (uint32_t i = 0; i < count; i++) {
    to[i] = from[i];
  }
  return (int32_t)count;
}

// Counts characters before the terminator; -1 marks a null text, not a length.
int32_t L1_strlen(const char *text) {
  if (text == NULL) {
    return -1;
  }
  int32_t length = 0;
  while (text[length] != '\0') {
    length++;
  }
  return length;
}

// Copies at most n characters and fills the rest of the n bytes with zeros; a source of n or more
// characters leaves destination unterminated. NULL for a null argument.
char *L1_strncpy(char *destination, const char *source, uint32_t n) {
  if (destination == NULL || source == NULL) {
    return NULL;
  }
  uint32_t i = 0;
  for (; i < n && source[i] != '\0'; i++) {
    destination[i] = source[i];
  }
  for (; i < n; i++) {
    destination[i] = '\0';
  }
  return destination;
}

/* Network order is built byte by byte so the same code serves either host
 * order: the low `size` bytes of value, most significant first, as they lie
 * in memory, and back. */
static void toNetworkBytes(uint32_t value, L1_BYTE *bytes, size_t size) {
  // Worked example: value 0x1234, size 2; i = 0 shifts by 8 and stores 0x12, i = 1 shifts by 0 and
  // stores 0x34.
  for (size_t i = 0; i < size; i++) {
    bytes[i] = (L1_BYTE)(value >> (8u * (size - 1u - i)));
  }
}

static uint32_t fromNetworkBytes(const L1_BYTE *bytes, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; i++) {
    // Each byte shifts in below the earlier ones: 0x12 then 0x34 gives 0x12, then 0x1234.
    value = (value << 8u) | bytes[i];
  }
  return value;
}

/* value in network order, as it lies in memory / the host value of one. */
template <typename Word>
static Word toNetwork(Word value) {
  Word network;
  L1_BYTE bytes[sizeof network];
  // The network bytes are then read back as a Word: on a little-endian host hton16(0x1234) lies in
  // memory as 0x12, 0x34, which is the value 0x3412.
  toNetworkBytes(value, bytes, sizeof bytes);
  memcpy(&network, bytes, sizeof network);
  return network;
}

template <typename Word>
static Word fromNetwork(Word value) {
  L1_BYTE bytes[sizeof value];
  // Takes the value's bytes as they lie in memory and reads them most significant first, undoing
  // toNetwork.
  memcpy(bytes, &value, sizeof bytes);
  return (Word)fromNetworkBytes(bytes, sizeof bytes);
}

uint16_t hton16(uint16_t value) { return toNetwork(value); }

uint16_t ntoh16(uint16_t value) { return fromNetwork(value); }

uint32_t hton32(uint32_t value) { return toNetwork(value); }

uint32_t ntoh32(uint32_t value) { return fromNetwork(value); }
