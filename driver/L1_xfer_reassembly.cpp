/* Reassembly of transfer packets from a byte stream. */
#include "driver/L1_xfer_reassembly.h"

#include <string.h>

/* The datasize field leads every transfer packet. */
static const uint32_t L1_XFER_SIZE_FIELD = 4u;

void L1_XferReassembly_init(L1_XferReassembly *state) {
  state->filled = 0;
  state->expected = 0;
  state->skipping = 0;
  state->dropped = 0;
}

uint32_t L1_XferReassembly_bytesWanted(const L1_XferReassembly *state) {
  if (state->skipping > 0) {
    return state->skipping < L1_XFER_PACKET_SIZE ? static_cast<uint32_t>(state->skipping) : L1_XFER_PACKET_SIZE;
  }
  if (state->expected == 0) {
    return L1_XFER_SIZE_FIELD - state->filled;
  }
  return state->expected - state->filled;
}

static uint32_t takeAtMost(uint32_t wanted, uint32_t available) {
  return wanted < available ? wanted : available;
}

/* Called once the datasize field is complete: sets the packet's full size,
 * or starts skipping it when it announces more payload than a packet holds. */
static L1_XferFeedResult judgeHeader(L1_XferReassembly *state, const L1_XferPacket *packet) {
  const uint32_t dataSize = L1_XferPacket_dataSize(packet);
  if (dataSize > L1_PACKET_DATA_SIZE) {
    state->skipping = static_cast<uint64_t>(dataSize) + (L1_XFER_HEADER_SIZE - L1_XFER_SIZE_FIELD);
    state->filled = 0;
    state->dropped += 1;
    return L1_XFER_DROPPED;
  }
  state->expected = L1_XFER_HEADER_SIZE + dataSize;
  return L1_XFER_INCOMPLETE;
}

L1_XferFeedResult L1_XferReassembly_feed(L1_XferReassembly *state, L1_XferPacket *packet, const L1_BYTE *bytes,
                                         uint32_t length, uint32_t *consumed) {
  L1_BYTE *buffer = reinterpret_cast<L1_BYTE *>(packet);
  uint32_t used = 0;
  L1_XferFeedResult result = L1_XFER_INCOMPLETE;
  while (used < length && result == L1_XFER_INCOMPLETE) {
    if (state->skipping > 0) {
      const uint32_t skip = takeAtMost(L1_XferReassembly_bytesWanted(state), length - used);
      state->skipping -= skip;
      used += skip;
      continue;
    }
    const uint32_t take = takeAtMost(L1_XferReassembly_bytesWanted(state), length - used);
    memcpy(buffer + state->filled, bytes + used, take);
    state->filled += take;
    used += take;
    if (state->expected == 0) {
      if (state->filled == L1_XFER_SIZE_FIELD) {
        result = judgeHeader(state, packet);
      }
    } else if (state->filled == state->expected) {
      state->filled = 0;
      state->expected = 0;
      result = L1_XFER_COMPLETE;
    }
  }
  *consumed = used;
  return result;
}
