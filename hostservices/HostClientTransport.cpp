/* The host clients' exchange steps: port and resource requests to the kernel. */
#include "hostservices/HostClientTransport.h"

#include "hostservices/HostProtocol.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_packet_api.h"

L1_Packet *Shs_requestPacket(void) { return L1_CurrentTaskCR->RequestPacket; }

L1_Status Shs_sendToServer(L1_HubID server, L1_Packet *packet) {
  const L1_Status status = L1_buildAndInsertPacket(server, packet, L1_PORT_SEND, L1_INFINITE_TIMEOUT);
  // DataSize is zeroed after the send so the same packet can go straight into a receive or a lock,
  // neither of which sends data.
  packet->DataSize = 0;
  return status;
}

L1_Status Shs_receiveAnswer(L1_HubID server, L1_Packet *packet) {
  packet->DataSize = 0;
  // Answers come from the port SHS_OUTPUT_PORT_OFFSET above the server's input port.
  return L1_buildAndInsertPacket(server + SHS_OUTPUT_PORT_OFFSET, packet, L1_PORT_RECEIVE, L1_INFINITE_TIMEOUT);
}

L1_Status Shs_lockServer(L1_HubID server, L1_Packet *packet) {
  packet->DataSize = 0;
  return L1_buildAndInsertPacket(server + SHS_RESOURCE_OFFSET, packet, L1_RESOURCE_LOCK, L1_INFINITE_TIMEOUT);
}

void Shs_unlockServer(L1_HubID server, L1_Packet *packet) {
  packet->DataSize = 0;
  // The unlock's status is dropped. DataSize is cleared before and after, so the caller's next
  // message starts from an empty packet.
  L1_buildAndInsertPacket(server + SHS_RESOURCE_OFFSET, packet, L1_RESOURCE_UNLOCK, L1_INFINITE_TIMEOUT);
  packet->DataSize = 0;
}
