/* Conversion between kernel packets and transfer packets. */
#include "fennic/detail/L1_xfer_packet.h"

#include <string.h>

#include "fennic/L1_packet_api.h"

// Reads the datasize field, which travels in network byte order, in host order; the reassembly and
// the receive checks use it before any kernel packet is filled.
uint32_t L1_XferPacket_dataSize(const L1_XferPacket *xferPacket) {
  return ntoh32(xferPacket->datasize);
}

// Every field goes out through hton32, so both ends agree on byte order whatever their own. A null
// argument or a DataSize above L1_PACKET_DATA_SIZE is refused before anything is written.
L1_Status L1_copyToXferPacket(L1_XferPacket *xferPacket, const L1_Packet *packet) {
  if (xferPacket == NULL || packet == NULL || packet->DataSize > L1_PACKET_DATA_SIZE) {
    return RC_FAIL;
  }
  xferPacket->datasize = hton32(packet->DataSize);
  xferPacket->serviceid = hton32(packet->ServiceID);
  xferPacket->priority = hton32(packet->ListElement.Priority);
  xferPacket->taskid = hton32(packet->RequestingTaskID);
  xferPacket->portid = hton32(packet->DestinationPortID);
  xferPacket->timeout = hton32(packet->Timeout);
  xferPacket->status = hton32(static_cast<uint32_t>(packet->Status));
  xferPacket->sequencenumber = hton32(packet->SequenceNumber);
  memcpy(xferPacket->data, packet->Data, packet->DataSize);
  // Zeroes the unused payload tail so every byte of the transfer packet is defined: with DataSize
  // 10, bytes 10 up to L1_PACKET_DATA_SIZE become 0.
  memset(xferPacket->data + packet->DataSize, 0, L1_PACKET_DATA_SIZE - packet->DataSize);
  return RC_OK;
}

L1_Status L1_copyFromXferPacket(L1_Packet *packet, const L1_XferPacket *xferPacket) {
  if (packet == NULL || xferPacket == NULL) {
    return RC_FAIL;
  }
  const uint32_t dataSize = L1_XferPacket_dataSize(xferPacket);
  // Checked before any field is written, so a refused transfer packet leaves the kernel packet
  // untouched; it also bounds the memcpy below.
  if (dataSize > L1_PACKET_DATA_SIZE) {
    return RC_FAIL;
  }
  packet->ServiceID = static_cast<uint16_t>(ntoh32(xferPacket->serviceid));
  packet->ListElement.Priority = static_cast<L1_Priority>(ntoh32(xferPacket->priority));
  packet->RequestingTaskID = ntoh32(xferPacket->taskid);
  packet->DestinationPortID = ntoh32(xferPacket->portid);
  packet->Timeout = ntoh32(xferPacket->timeout);
  packet->Status = static_cast<L1_Status>(ntoh32(xferPacket->status));
  packet->SequenceNumber = ntoh32(xferPacket->sequencenumber);
  packet->DataSize = dataSize;
  memcpy(packet->Data, xferPacket->data, dataSize);
  memset(packet->Data + dataSize, 0, L1_PACKET_DATA_SIZE - dataSize);
  return RC_OK;
}
