/* The transmit loop of the link driver task. */
#include "driver/L1_linkDriver.h"

#include "fennic/L1_packet_api.h"

L1_BOOL L1_txDriverLoop(L1_TxDriverSendPacket txDriverSendPacket) {
  if (txDriverSendPacket == NULL) {
    return L1_FALSE;
  }
  L1_XferPacket xferPacket;
  for (;;) {
    L1_Packet *packet = NULL;
    if (L1_WaitForPacket(&packet, L1_INFINITE_TIMEOUT) != RC_OK) {
      return L1_FALSE;
    }
    if (packet == NULL) {
      continue;
    }
    /* A packet too large for a link is dropped like one whose send failed. */
    if (L1_copyToXferPacket(&xferPacket, packet) == RC_OK) {
      txDriverSendPacket(&xferPacket, L1_XFER_HEADER_SIZE + packet->DataSize);
    }
    if (packet->OwnerPool != NULL) {
      L1_returnPacketToItsPool(packet);
    }
  }
}
