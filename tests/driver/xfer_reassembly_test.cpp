/* Reassembly of transfer packets from a byte stream cut in every way TCP may cut it. */
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "driver/L1_xfer_reassembly.h"
#include "fennic/L1_packet_api.h"

namespace {

using Bytes = std::vector<L1_BYTE>;

/* The bytes a sender puts on the wire for one packet announcing dataSize
 * bytes and carrying `carried` payload bytes (equal unless oversize). */
Bytes wirePacket(uint32_t dataSize, uint32_t carried, L1_BYTE seed) {
  Bytes bytes(L1_XFER_HEADER_SIZE + carried);
  const uint32_t size = hton32(dataSize);
  memcpy(bytes.data(), &size, sizeof size);
  for (size_t i = 4; i < bytes.size(); i++) {
    bytes[i] = static_cast<L1_BYTE>(seed + i);
  }
  return bytes;
}

Bytes valid(uint32_t dataSize, L1_BYTE seed) { return wirePacket(dataSize, dataSize, seed); }

void append(Bytes *stream, const Bytes &more) { stream->insert(stream->end(), more.begin(), more.end()); }

/* The packet buffer between guard bytes that show any write past it. */
struct GuardedPacket {
  L1_BYTE before[64];
  L1_XferPacket packet;
  L1_BYTE after[64];
};

struct Outcome {
  std::vector<Bytes> packets;  /* each complete packet, as many bytes as it announced */
  bool oversize = false;       /* the reassembly ended at an oversize header */
  size_t taken = 0;            /* stream bytes consumed up to then */
};

/* Feeds the stream in chunks of the given sizes (cycled), offering the rest
 * of a chunk again after every event, as a link device does; an oversize
 * header ends the feeding, as it ends the link. */
Outcome reassemble(const Bytes &stream, const std::vector<uint32_t> &chunkSizes) {
  GuardedPacket guarded;
  memset(&guarded, 0xCC, sizeof guarded);
  L1_XferReassembly state;
  L1_XferReassembly_init(&state);
  Outcome outcome;
  size_t position = 0;
  size_t nextChunk = 0;
  while (position < stream.size() && !outcome.oversize) {
    const uint32_t chunk =
        static_cast<uint32_t>(std::min<size_t>(chunkSizes[nextChunk++ % chunkSizes.size()], stream.size() - position));
    uint32_t offset = 0;
    while (offset < chunk && !outcome.oversize) {
      uint32_t consumed = 0;
      const L1_XferFeedResult result =
          L1_XferReassembly_feed(&state, &guarded.packet, stream.data() + position + offset, chunk - offset, &consumed);
      offset += consumed;
      if (result == L1_XFER_COMPLETE) {
        const L1_BYTE *first = reinterpret_cast<const L1_BYTE *>(&guarded.packet);
        outcome.packets.emplace_back(first, first + L1_XFER_HEADER_SIZE + L1_XferPacket_dataSize(&guarded.packet));
      } else if (result == L1_XFER_OVERSIZE) {
        outcome.oversize = true;
      } else {
        EXPECT_EQ(offset, chunk) << "an incomplete feed takes all it is offered";
      }
    }
    position += outcome.oversize ? offset : chunk;
  }
  outcome.taken = position;
  for (size_t i = 0; i < sizeof guarded.before; i++) {
    EXPECT_EQ(0xCC, guarded.before[i]);
    EXPECT_EQ(0xCC, guarded.after[i]);
  }
  return outcome;
}

std::vector<uint32_t> randomChunks(unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<uint32_t> size(1, 80);
  std::vector<uint32_t> chunks;
  for (int i = 0; i < 200; i++) {
    chunks.push_back(size(generator));
  }
  return chunks;
}

struct Chunking {
  const char *name;
  std::vector<uint32_t> sizes;
};

const std::vector<Chunking> kChunkings = {
    {"all coalesced", {1u << 20}},
    {"byte by byte", {1}},
    {"split inside datasize", {3}},
    {"split after datasize", {4, 29}},
    {"just short of a header", {31}},
    {"just past a header", {33}},
    {"a full packet", {64}},
    {"random sizes A", randomChunks(1)},
    {"random sizes B", randomChunks(2)},
};

TEST(XferReassembly, PacketsComeOutWholeAndInOrderHoweverTheStreamIsCut) {
  const std::vector<Bytes> packets = {valid(0, 1), valid(32, 2), valid(5, 3), valid(0, 4), valid(31, 5)};
  Bytes stream;
  for (const Bytes &packet : packets) {
    append(&stream, packet);
  }
  for (const Chunking &chunking : kChunkings) {
    SCOPED_TRACE(chunking.name);
    const Outcome outcome = reassemble(stream, chunking.sizes);
    EXPECT_EQ(packets, outcome.packets);
    EXPECT_FALSE(outcome.oversize);
  }
}

/* An oversize announcement ends the reassembly right after its datasize
 * field, however the stream is cut: the packets before it come out whole,
 * nothing of what follows is taken, and nothing is written past the packet. */
TEST(XferReassembly, OversizeAnnouncementEndsTheStreamAfterItsSizeField) {
  const std::vector<Bytes> before = {valid(4, 1), valid(32, 2)};
  for (const uint32_t announced : {33u, 300u, 65536u, 0xFFFFFFFFu}) {
    Bytes stream;
    for (const Bytes &packet : before) {
      append(&stream, packet);
    }
    const size_t sizeFieldEnd = stream.size() + 4;
    append(&stream, wirePacket(announced, 0, 7));
    append(&stream, valid(0, 3));
    for (const Chunking &chunking : kChunkings) {
      SCOPED_TRACE(std::to_string(announced) + " bytes announced, " + chunking.name);
      const Outcome outcome = reassemble(stream, chunking.sizes);
      EXPECT_EQ(before, outcome.packets);
      EXPECT_TRUE(outcome.oversize);
      EXPECT_EQ(sizeFieldEnd, outcome.taken);
    }
  }
}

/* Once out of step the state stays so: later feeds take nothing. */
TEST(XferReassembly, OversizeStateTakesNothingMore) {
  GuardedPacket guarded;
  L1_XferReassembly state;
  L1_XferReassembly_init(&state);
  uint32_t consumed = 0;
  const Bytes header = wirePacket(0xFFFFFFFFu, 0, 1);
  EXPECT_EQ(L1_XFER_OVERSIZE, L1_XferReassembly_feed(&state, &guarded.packet, header.data(), 4, &consumed));
  EXPECT_EQ(4u, consumed);
  const Bytes next = valid(0, 2);
  EXPECT_EQ(L1_XFER_OVERSIZE,
            L1_XferReassembly_feed(&state, &guarded.packet, next.data(), static_cast<uint32_t>(next.size()), &consumed));
  EXPECT_EQ(0u, consumed);
}

/* A device that reads exactly what is wanted reads 4 bytes, then the rest of
 * the packet, and each read completes a step. */
TEST(XferReassembly, BytesWantedFollowsTheSteps) {
  GuardedPacket guarded;
  L1_XferReassembly state;
  L1_XferReassembly_init(&state);
  const Bytes stream = valid(5, 1);
  EXPECT_EQ(4u, L1_XferReassembly_bytesWanted(&state));
  uint32_t consumed = 0;
  EXPECT_EQ(L1_XFER_INCOMPLETE, L1_XferReassembly_feed(&state, &guarded.packet, stream.data(), 4, &consumed));
  EXPECT_EQ(4u, consumed);
  EXPECT_EQ(5u + 28u, L1_XferReassembly_bytesWanted(&state));
  EXPECT_EQ(L1_XFER_COMPLETE, L1_XferReassembly_feed(&state, &guarded.packet, stream.data() + 4, 33, &consumed));
  EXPECT_EQ(33u, consumed);
  EXPECT_EQ(4u, L1_XferReassembly_bytesWanted(&state));
}

}  // namespace
