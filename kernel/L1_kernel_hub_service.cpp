/*
 * The generic hub service: every semaphore, port, resource and packet pool
 * request (services 8 and 9) and every hub control request (service 10)
 * comes through here, in the kernel task. A request is refused, paired with
 * a waiting request of the other kind, served at once, or queued.
 */
#include "fennic/L1_hub_api.h"

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"

/* Where the FIFO hub state keeps its fill count: the second 16-bit field,
 * after the FIFO's size. */
static const uint32_t FIFO_COUNT_FIELD = 1u;

L1_Hub *L1_hubOfID(L1_HubID id) {
  if (!L1_isLocalID(id) || L1_INDEX_OF(id) >= L1_NodeNumberOfHubs) {
    return NULL;
  }
  return &L1_LocalHubs[L1_INDEX_OF(id)];
}

/* The hub a send or receive request may act on: a configured hub of this
 * node whose type is the one the request's high byte names. NULL otherwise,
 * so that a stray identifier never touches another hub's state. Packet pools
 * hand out and take back native pointers of this node, so they serve only
 * its own tasks: a packet allocated for another node would never come back. */
static L1_Hub *findRequestedHub(const L1_Packet *packet) {
  L1_Hub *hub = L1_hubOfID(packet->DestinationPortID);
  if (hub == NULL || hub->HubType != L1_Packet_hubType(packet)) {
    return NULL;
  }
  if (hub->HubType == L1_PACKETPOOL && !L1_isLocalID(packet->RequestingTaskID)) {
    return NULL;
  }
  return hub;
}

static void answer(L1_Packet *packet, L1_Status status) {
  packet->Status = status;
  L1_returnToTask(packet);
}

/* Whether pairing goes through the hub's update function rather than a plain
 * data exchange: resources always (the lock changes hands), and a FIFO that
 * still holds elements (the waiter must be served from its contents). */
static L1_BOOL pairsThroughUpdate(const L1_Hub *hub) {
  if (hub->HubType == L1_RESOURCE) {
    return L1_TRUE;
  }
  if (hub->HubType == L1_FIFO && hub->HubState != NULL) {
    const uint16_t *fields = (const uint16_t *)hub->HubState;
    return fields[FIFO_COUNT_FIELD] != 0 ? L1_TRUE : L1_FALSE;
  }
  return L1_FALSE;
}

/* Moves the sender's data to the receiver; the sender keeps none. The size
 * is bounded by the payload, whatever a packet from another node claims. */
static void ExchangeData(L1_Packet *request, L1_Packet *waiting) {
  L1_Packet *sender = L1_Packet_isSendToHub(request) ? request : waiting;
  L1_Packet *receiver = sender == request ? waiting : request;
  uint32_t size = sender->DataSize;
  if (size > L1_PACKET_DATA_SIZE) {
    size = L1_PACKET_DATA_SIZE;
  }
  receiver->DataSize = size;
  if (size != 0) {
    L1_memcpy(receiver->Data, sender->Data, size);
    sender->DataSize = 0;
  }
}

/* Pairs request with the hub's first waiter, which is of the other kind, and
 * answers both. The waiter first leaves every kernel queue it is in. */
static void L1_synchronizeHub(L1_Hub *hub, L1_Packet *request, L1_Packet *waiting) {
  L1_List_removePacket(waiting);
  L1_PendingRequestsQueue_cancelRequest(waiting);
  L1_resetTimer(waiting);
  if (pairsThroughUpdate(hub)) {
    if (hub->HubUpdateFunction != NULL) {
      hub->HubUpdateFunction(hub, request);
      hub->HubUpdateFunction(hub, waiting);
    }
  } else {
    ExchangeData(request, waiting);
  }
  answer(waiting, RC_OK);
  answer(request, RC_OK);
}

static void serveAtOnce(L1_Hub *hub, L1_Packet *request) {
  if (hub->HubUpdateFunction != NULL) {
    hub->HubUpdateFunction(hub, request);
  }
  answer(request, RC_OK);
}

/* Queues a request that can be served neither now nor by pairing, under its
 * time limit; a request that may not wait is refused. */
static void waitAtHub(L1_Hub *hub, L1_Packet *request) {
  if (L1_setTimer(request) != RC_OK) {
    answer(request, RC_FAIL);
    return;
  }
  L1_List_insertPacket(&hub->WaitingList, request);
  if (hub->HubType == L1_RESOURCE && L1_List_HeadElement(&hub->WaitingList) == &request->ListElement) {
    boostPriority(request);
  }
}

/* Kernel task only, from the dispatch of services 8 and 9. The hub's sync
 * condition is asked first: a request it refuses (an unlock by a task that
 * does not hold the resource, a second lock by the holder, a deallocation of
 * a packet the pool does not own) is answered RC_FAIL whether or not other
 * requests wait, so a refused request never pairs. */
void L1_genericHubService(L1_Packet *packet) {
  L1_Hub *hub = findRequestedHub(packet);
  if (hub == NULL) {
    answer(packet, RC_FAIL);
    return;
  }
  packet->Status = RC_OK;
  L1_BOOL servable = hub->HubSyncConditionFunction != NULL ? hub->HubSyncConditionFunction(hub, packet) : L1_FALSE;
  if (packet->Status == RC_FAIL) {
    L1_returnToTask(packet);
    return;
  }
  L1_Packet *waiting = (L1_Packet *)L1_List_HeadElement(&hub->WaitingList);
  if (waiting != NULL && waiting->ServiceID != packet->ServiceID) {
    L1_synchronizeHub(hub, packet, waiting);
  } else if (waiting == NULL && servable) {
    serveAtOnce(hub, packet);
  } else {
    waitAtHub(hub, packet);
  }
}

/* Kernel task only, from the dispatch of service 10. The control code is the
 * high byte of the ServiceID. The request is always answered, RC_FAIL for a
 * hub that is not configured on this node, so that a blocking requester
 * never stays blocked. */
void L1_genericHubControl(L1_Packet *packet) {
  L1_Hub *hub = L1_hubOfID(packet->DestinationPortID);
  if (hub == NULL) {
    answer(packet, RC_FAIL);
    return;
  }
  if (hub->HubControlFunction != NULL) {
    hub->HubControlFunction(hub, L1_Packet_controlCode(packet));
  }
  answer(packet, RC_OK);
}
