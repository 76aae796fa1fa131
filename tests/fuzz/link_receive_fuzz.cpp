/*
 * Fuzz target: a link's receive path. A peer's byte stream goes through the
 * transfer packet reassembly and every whole packet is injected into the
 * kernel input port, as the socket link's receive interrupt does, with the
 * driver's and the kernel's own code (reassembly, injection, lists, pool
 * release) on a node of tables just big enough for it.
 *
 * Input: byte 0 picks how the stream is cut into reads, byte 1 how many
 * packets the kernel leaves queued before it serves them (more than the
 * receive pool holds makes the injection meet an empty pool), the rest is
 * the stream. Every delivered packet is compared with an independent reading
 * of the stream, and no receive-pool packet may be lost or duplicated.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "driver/L1_packetmngt.h"
#include "driver/L1_xfer_reassembly.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"

/* The node's tables the driver and the kernel code read: the kernel task
 * (whose identifier names this node), the kernel input port and the hubs up
 * to the receive pool. */
const L1_HubID L1_RxPacketPoolID = 0x103;
L1_TaskControlRecord L1_TaskControlBlock[1];
L1_Port L1_TaskInputPorts[1];
L1_Hub L1_LocalHubs[L1_INDEX_OF(0x103) + 1];

namespace {

/* Packets in the node's receive pool: small, so that the stream empties it. */
constexpr uint32_t kRxPoolCapacity = 4;
/* The largest read the interrupt hands to the reassembly in this target;
 * longer than one transfer packet so that reads span packet boundaries. */
constexpr uint32_t kMaxRead = 2 * L1_XFER_PACKET_SIZE;
/* Bytes of the input that steer the run rather than being stream. */
constexpr size_t kControlBytes = 2;
/* This node's number. */
constexpr uint32_t kThisNode = 1;

L1_Packet rxPackets[kRxPoolCapacity];
L1_PacketPool_HubState rxPool;
int lockDepth = 0;

/* Any failed check is a finding: abort so the fuzzer keeps the input. */
void require(bool condition) {
  if (!condition) {
    abort();
  }
}

L1_List *kernelInputPort() { return &L1_TaskInputPorts[0].WaitingList; }

uint32_t countList(L1_List *list) {
  uint32_t count = 0;
  for (L1_ListElement *e = list->SentinelElement.Next; e != NULL; e = e->Next) {
    ++count;
  }
  return count;
}

void resetNode() {
  memset(L1_TaskControlBlock, 0, sizeof L1_TaskControlBlock);
  L1_TaskControlBlock[0].TaskID = kThisNode << 8;
  memset(L1_TaskInputPorts, 0, sizeof L1_TaskInputPorts);
  memset(L1_LocalHubs, 0, sizeof L1_LocalHubs);
  memset(rxPackets, 0xEE, sizeof rxPackets);
  memset(&rxPool, 0, sizeof rxPool);
  rxPool.Size = kRxPoolCapacity;
  rxPool.PacketPool = rxPackets;
  for (uint32_t i = kRxPoolCapacity; i > 0; --i) {
    L1_Packet *packet = &rxPackets[i - 1];
    packet->ListElement.Prev = NULL;
    packet->ListElement.Next = NULL;
    packet->OwnerPool = &rxPool.PacketList;
    L1_List_putHeadElement(&rxPool.PacketList, &packet->ListElement);
  }
  L1_Hub *hub = &L1_LocalHubs[L1_INDEX_OF(L1_RxPacketPoolID)];
  hub->HubType = L1_PACKETPOOL;
  hub->HubState = &rxPool;
  lockDepth = 0;
}

/* The kernel task's side: takes every queued packet and gives it back to its pool. */
void serveKernelInput() {
  for (;;) {
    L1_Packet *packet = reinterpret_cast<L1_Packet *>(L1_List_getHeadElement(kernelInputPort()));
    if (packet == NULL) {
      return;
    }
    require(packet->OwnerPool == &rxPool.PacketList);
    L1_returnPacketToItsPool(packet);
  }
}

uint32_t readBigEndian(const uint8_t *bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

/* An independent reading of the stream: where the next whole packet starts;
 * a datasize that is too big ends the stream (it cannot be read on). */
struct Oracle {
  const uint8_t *stream;
  size_t length;
  size_t position = 0;
  bool outOfStep = false;

  /* The next whole packet's first byte, or NULL when the stream ends first. */
  const uint8_t *nextPacket() {
    if (outOfStep || length - position < 4) {
      return NULL;
    }
    const uint64_t dataSize = readBigEndian(stream + position);
    const uint64_t total = L1_XFER_HEADER_SIZE + dataSize;
    if (dataSize > L1_PACKET_DATA_SIZE) {
      outOfStep = true;
      return NULL;
    }
    if (length - position < total) {
      return NULL;
    }
    const uint8_t *packet = stream + position;
    position += static_cast<size_t>(total);
    return packet;
  }
};

/* The pool packet the injection filled matches the transfer packet's bytes. */
void checkDelivered(const L1_Packet *packet, const uint8_t *bytes) {
  const uint32_t dataSize = readBigEndian(bytes);
  require(packet->DataSize == dataSize);
  require(packet->ServiceID == static_cast<uint16_t>(readBigEndian(bytes + 4)));
  require(packet->ListElement.Priority == static_cast<L1_Priority>(readBigEndian(bytes + 8)));
  require(packet->RequestingTaskID == readBigEndian(bytes + 12));
  require(packet->DestinationPortID == readBigEndian(bytes + 16));
  require(packet->Timeout == readBigEndian(bytes + 20));
  require(static_cast<uint32_t>(packet->Status) == readBigEndian(bytes + 24));
  require(packet->SequenceNumber == readBigEndian(bytes + 28));
  require(memcmp(packet->Data, bytes + L1_XFER_HEADER_SIZE, dataSize) == 0);
  for (uint32_t i = dataSize; i < L1_PACKET_DATA_SIZE; ++i) {
    require(packet->Data[i] == 0);
  }
}

/* Hands the reassembled packet to the kernel as deliverPacket does: an empty
 * pool means waiting for the kernel to give packets back, then again. */
void inject(const L1_XferPacket *xfer, Oracle &oracle, uint32_t serveEvery) {
  const uint8_t *expected = oracle.nextPacket();
  require(expected != NULL);
  L1_Packet *target = reinterpret_cast<L1_Packet *>(L1_List_HeadElement(&rxPool.PacketList));
  L1_Status status = L1_injectXferPacketIntoKernel(xfer);
  if (status == RC_TO) {
    require(target == NULL);
    serveKernelInput();
    target = reinterpret_cast<L1_Packet *>(L1_List_HeadElement(&rxPool.PacketList));
    status = L1_injectXferPacketIntoKernel(xfer);
  }
  require(lockDepth == 0);
  require(countList(kernelInputPort()) + countList(&rxPool.PacketList) == kRxPoolCapacity);
  if (status == RC_FAIL) {
    /* Refused (a packet the node cannot have asked for), even with an
     * empty pool: nothing taken. */
    require(target == NULL || !L1_List_isMember(kernelInputPort(), &target->ListElement));
    return;
  }
  require(status == RC_OK);
  require(L1_List_isMember(kernelInputPort(), &target->ListElement));
  checkDelivered(target, expected);
  if (countList(kernelInputPort()) >= serveEvery) {
    serveKernelInput();
  }
}

/* Read lengths: a small generator seeded from the input, 1 to kMaxRead. */
uint32_t nextReadLength(uint32_t *state) {
  *state = *state * 1103515245u + 12345u;
  return 1u + (*state >> 16) % kMaxRead;
}

}  // namespace

void L1_enterCriticalSection(void) { ++lockDepth; }
void L1_leaveCriticalSection(void) { --lockDepth; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kControlBytes) {
    return 0;
  }
  uint32_t readState = data[0];
  const uint32_t serveEvery = 1u + data[1] % (kRxPoolCapacity + 2);
  const uint8_t *stream = data + kControlBytes;
  const size_t length = size - kControlBytes;

  resetNode();
  Oracle oracle{stream, length};
  L1_XferReassembly state;
  L1_XferReassembly_init(&state);
  L1_XferPacket xfer;
  memset(&xfer, 0xA5, sizeof xfer);

  size_t position = 0;
  bool outOfStep = false;
  while (position < length && !outOfStep) {
    const uint32_t want = nextReadLength(&readState);
    uint32_t offered = want < length - position ? want : static_cast<uint32_t>(length - position);
    while (offered > 0 && !outOfStep) {
      uint32_t consumed = 0;
      const L1_XferFeedResult result = L1_XferReassembly_feed(&state, &xfer, stream + position, offered, &consumed);
      require(consumed <= offered);
      require(consumed > 0 || result != L1_XFER_INCOMPLETE);
      position += consumed;
      offered -= consumed;
      if (result == L1_XFER_COMPLETE) {
        inject(&xfer, oracle, serveEvery);
      }
      outOfStep = result == L1_XFER_OVERSIZE;
    }
  }
  /* Every whole packet before the end was delivered, and the reassembly
   * stopped exactly where the stream went out of step. */
  require(oracle.nextPacket() == NULL);
  require(outOfStep == oracle.outOfStep);
  serveKernelInput();
  require(countList(&rxPool.PacketList) == kRxPoolCapacity);
  return 0;
}
