/* Reassembly of transfer packets from a byte stream. */
#include "driver/L1_xfer_reassembly.h"

#include <string.h>

/* The datasize field leads every transfer packet. */
static const uint32_t L1_XFER_SIZE_FIELD = 4u;

void L1_XferReassembly_init(L1_XferReassembly *state) {
  state->filled = 0;
  state->expected = 0;
}

// While expected is 0 the datasize field is still being read, so the count is what is missing of
// its 4 bytes: filled 3 gives 1. Afterwards it is what is missing of the whole packet.
uint32_t L1_XferReassembly_bytesWanted(const L1_XferReassembly *state) {
  if (state->expected == 0) {
    return L1_XFER_SIZE_FIELD - state->filled;
  }
  return state->expected - state->filled;
}

static uint32_t takeAtMost(uint32_t wanted, uint32_t available) {
  return wanted < available ? wanted : available;
}

/* Whether the datasize field in the packet buffer is complete and announces
 * more payload than a packet holds. */
static L1_BOOL isOversize(const L1_XferReassembly *state, const L1_XferPacket *packet) {
  return state->expected == 0 && state->filled == L1_XFER_SIZE_FIELD &&
                 L1_XferPacket_dataSize(packet) > L1_PACKET_DATA_SIZE
             ? L1_TRUE
             : L1_FALSE;
}

// Fills the packet buffer as raw bytes at offset filled, taking no more than the current step
// wants, so each step boundary is hit exactly and checked right after the copy that reaches it.
L1_XferFeedResult L1_XferReassembly_feed(L1_XferReassembly *state, L1_XferPacket *packet, const L1_BYTE *bytes,
                                         uint32_t length, uint32_t *consumed) {
  L1_BYTE *buffer = reinterpret_cast<L1_BYTE *>(packet);
  uint32_t used = 0;
  // Checked before the loop so that a state already stopped at an oversize header reports it again
  // and takes nothing.
  L1_XferFeedResult result = isOversize(state, packet) ? L1_XFER_OVERSIZE : L1_XFER_INCOMPLETE;
  while (used < length && result == L1_XFER_INCOMPLETE) {
    const uint32_t take = takeAtMost(L1_XferReassembly_bytesWanted(state), length - used);
    memcpy(buffer + state->filled, bytes + used, take);
    state->filled += take;
    used += take;
    if (isOversize(state, packet)) {
      result = L1_XFER_OVERSIZE;
    } else if (state->expected == 0 && state->filled == L1_XFER_SIZE_FIELD) {
      // With datasize known, the whole size follows: datasize 100 gives expected
      // L1_XFER_HEADER_SIZE + 100, and bytesWanted then counts towards that.
      state->expected = L1_XFER_HEADER_SIZE + L1_XferPacket_dataSize(packet);
    } else if (state->expected != 0 && state->filled == state->expected) {
      // Resetting here makes the next call start a new packet at offset 0 of the same buffer,
      // overwriting the one just completed.
      state->filled = 0;
      state->expected = 0;
      result = L1_XFER_COMPLETE;
    }
  }
  *consumed = used;
  return result;
}
