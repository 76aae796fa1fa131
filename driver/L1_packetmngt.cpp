/* Receive-pool packets and the injection of received packets into the kernel. */
#include "driver/L1_packetmngt.h"

#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"

/* The receive pool's state, or NULL when the configured identifier does not
 * name a packet pool of this node's table. */
static L1_PacketPool_HubState *findRxPool(void) {
  L1_Hub *hub = &L1_LocalHubs[L1_INDEX_OF(L1_RxPacketPoolID)];
  if (hub->HubType != L1_PACKETPOOL) {
    return NULL;
  }
  return static_cast<L1_PacketPool_HubState *>(hub->HubState);
}

L1_Packet *L1_getRxPacket_IsrSafe(void) {
  L1_PacketPool_HubState *pool = findRxPool();
  if (pool == NULL) {
    return NULL;
  }
  /* A packet's list link is its first field. */
  return reinterpret_cast<L1_Packet *>(L1_List_getHeadElement(&pool->PacketList));
}

static L1_RxPacketReturnedHandler rxPacketReturnedHandler;

/* Passes on refills of the receive pool; other pools are of no interest. */
static void onPoolRefill(const L1_List *pool) {
  L1_PacketPool_HubState *rxPool = findRxPool();
  if (rxPool != NULL && pool == &rxPool->PacketList && rxPacketReturnedHandler != NULL) {
    rxPacketReturnedHandler();
  }
}

void L1_setRxPacketReturnedHandler(L1_RxPacketReturnedHandler handler) {
  rxPacketReturnedHandler = handler;
  L1_setPoolRefillHandler(handler != NULL ? onPoolRefill : NULL);
}

L1_Packet *L1_getRxPacket(void) {
  L1_enterCriticalSection();
  L1_Packet *packet = L1_getRxPacket_IsrSafe();
  L1_leaveCriticalSection();
  return packet;
}

/* Whether a received packet is a request that names a task of this node as
 * its requester. A node's own requests never come back over a link (only
 * their answers do), so such a packet is forged or corrupt; served, its answer
 * would wake a local task that waits for something else. */
static L1_BOOL claimsLocalRequester(const L1_XferPacket *rxPacket) {
  const uint8_t service = L1_SERVICE_OF(ntoh32(rxPacket->serviceid));
  /* The receive pool is a hub of this node: its identifier names the node. */
  const uint32_t thisNode = L1_NODE_OF(L1_RxPacketPoolID);
  return service != L1_SID_RETURN && L1_NODE_OF(ntoh32(rxPacket->taskid)) == thisNode ? L1_TRUE : L1_FALSE;
}

L1_Status L1_injectXferPacketIntoKernel_IsrSafe(const L1_XferPacket *rxPacket) {
  if (rxPacket == NULL || L1_XferPacket_dataSize(rxPacket) > L1_PACKET_DATA_SIZE || claimsLocalRequester(rxPacket)) {
    return RC_FAIL;
  }
  L1_Packet *packet = L1_getRxPacket_IsrSafe();
  if (packet == NULL) {
    return RC_TO;
  }
  L1_copyFromXferPacket(packet, rxPacket);
  L1_List_insertPacket(&L1_TaskInputPorts[0].WaitingList, packet);
  return RC_OK;
}

L1_Status L1_injectXferPacketIntoKernel(const L1_XferPacket *rxPacket) {
  L1_enterCriticalSection();
  const L1_Status status = L1_injectXferPacketIntoKernel_IsrSafe(rxPacket);
  L1_leaveCriticalSection();
  return status;
}
