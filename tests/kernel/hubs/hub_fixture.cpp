/*
 * Builds the hub test node and the helpers its tests use. configureNode runs from SetUp before
 * L1_runFennic, so boot already finds the priorities, the hub functions and the pool and resource
 * Y state it sets. It first takes the task priorities from the virtual choosePriorities hook, then
 * wires the semaphore, port, packet-pool and resource functions into L1_LocalHubs. After boot,
 * SetUp adds spare keys to the free key list and makes every kernel entry run the kernel at once.
 * The remaining helpers issue deallocations, read lists, empty the kernel pool and fake packets
 * arriving from another node.
 */
#include "tests/kernel/hubs/hub_fixture.h"

using namespace testnode;

namespace hubnode {

// Storage for the pool hub's own packets; tests compare allocated pointers against these elements,
// so their order matters.
L1_Packet PoolPackets[kPoolSize];
L1_PacketPool_HubState PoolState;
L1_Resource_HubState ResourceYState;

/* Keys beyond the test node's two, so that chains of owners can be built. */
constexpr uint32_t kExtraKeys = 4;
// Reset and pushed onto L1_FreeKeyList in every SetUp, after boot.
static L1_KeyedListElement ExtraKeys[kExtraKeys];

}  // namespace hubnode

using namespace hubnode;

// Default priorities: A and B equal at 64, C less urgent at 128. The waiting-order tests show that
// a lower number is more urgent.
void HubFixture::choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c) {
  a = 64;
  b = 64;
  c = 128;
}

// All four fields get the same value, so the task and the request packet it queues on hub waiting
// lists start at one priority.
void HubFixture::setPriority(uint32_t taskIndex, L1_Priority priority) {
  L1_TaskControlRecord &record = L1_TaskControlBlock[taskIndex];
  record.ListElement.Priority = priority;
  record.IntrinsicPriority = priority;
  record.RequestPacket->ListElement.Priority = priority;
  record.RequestPacket->PendingRequestListElement.Priority = priority;
}

void HubFixture::configureNode() {
  L1_Priority a, b, c;
  choosePriorities(a, b, c);
  setPriority(kTaskA, a);
  setPriority(kTaskB, b);
  setPriority(kTaskC, c);

  L1_Hub &semaphore = L1_LocalHubs[kSemaphoreHub];
  semaphore.HubUpdateFunction = SemaphoreUpdate;
  semaphore.HubSyncConditionFunction = SemaphoreSyncCondition;
  L1_Hub &port = L1_LocalHubs[kPortHub];
  port.HubSyncConditionFunction = LocalPortSyncCondition;

  // These are globals that outlive each test, so they are cleared or they would still carry the
  // previous test's links.
  for (L1_Packet &packet : PoolPackets) {
    packet = L1_Packet{};
  }
  // The free list is left empty; the pool is opened at boot by PacketPoolIoctl, which links the
  // packets with element zero on top.
  PoolState = L1_PacketPool_HubState{kPoolSize, PoolPackets, {}};
  L1_Hub &pool = L1_LocalHubs[kPoolHub];
  pool.HubType = L1_PACKETPOOL;
  pool.HubState = &PoolState;
  // The same three functions serve this pool and the receive and kernel pools; the state of those
  // two is not set here.
  for (uint32_t index : {kPoolHub, (uint32_t)kRxPoolHub, (uint32_t)kKernelPoolHub}) {
    L1_Hub &h = L1_LocalHubs[index];
    h.HubUpdateFunction = PacketPoolUpdate;
    h.HubSyncConditionFunction = PacketPoolSyncCondition;
    h.HubControlFunction = PacketPoolIoctl;
  }

  // Resetting the hub record also drops any waiting list left by an earlier test.
  // OwnerBoostedToPriority 255 is the value a tested new owner shows when it is not raised.
  ResourceYState = L1_Resource_HubState{};
  ResourceYState.CeilingPriority = 32;
  ResourceYState.OwnerBoostedToPriority = 255;
  L1_LocalHubs[kResourceY] = L1_Hub{};
  L1_LocalHubs[kResourceY].HubType = L1_RESOURCE;
  L1_LocalHubs[kResourceY].HubState = &ResourceYState;
  for (uint32_t index : {(uint32_t)kResourceHub, kResourceY}) {
    L1_Hub &h = L1_LocalHubs[index];
    h.HubUpdateFunction = ResourceUpdate;
    h.HubSyncConditionFunction = ResourceSyncCondition;
  }
}

void HubFixture::SetUp() {
  // The order matters: fakes and tables are reset first, the node is configured, then it boots. A
  // failed boot stops SetUp through ASSERT_EQ.
  fake::reset();
  resetTables();
  configureNode();
  ASSERT_EQ(L1_runFennic(kTasks, kHubCount), 0);
  // Each key is cleared and pushed at the head of the free key list, so chains of resource owners
  // do not run out of keys.
  for (L1_KeyedListElement &key : ExtraKeys) {
    key = L1_KeyedListElement{};
    L1_List_putHeadElement(&L1_FreeKeyList, &key.ListElement);
  }
  // Context switches made during boot are dropped, so tests see only their own. Entering the
  // kernel runs it synchronously, which is why a request's answer is already in place when ask
  // returns.
  fake::platform.switches.clear();
  fake::platform.onEnterKernel = [this](L1_TaskControlRecord *) { runKernel(); };
  // A prepared awake-task packet from the kernel to its own port, at priority 2 and with 4 data
  // bytes.
  awake = L1_Packet{};
  awake.ListElement.Priority = 2;
  awake.ServiceID = L1_SID_AWAKE_TASK;
  awake.RequestingTaskID = taskID(kKernel);
  awake.DestinationPortID = taskID(kKernel);
  awake.DataSize = 4;
}

// Puts the pointer in the request data with pointer-size DataSize, as a deallocation carries it.
// The service ID combines the hub's own type with the send-to-hub ID. Tests show DataSize back at
// 0 after a return that is accepted.
L1_Status HubFixture::giveBack(uint32_t taskIndex, uint32_t hub, const void *packet, L1_Timeout timeout) {
  L1_Packet_putPointer(&requestOf(taskIndex), const_cast<void *>(packet));
  requestOf(taskIndex).DataSize = L1_POINTER_SIZE;
  return ask(taskIndex, hub, L1_SERVICE_ID(L1_LocalHubs[hub].HubType, L1_SID_SEND_TO_HUB), timeout);
}

// Walks the list from its head without unlinking anything, taking each element's address as its
// packet's.
std::vector<L1_Packet *> HubFixture::packetsIn(const L1_List &list) {
  std::vector<L1_Packet *> packets;
  for (L1_ListElement *e = L1_List_HeadElement(&list); e != NULL; e = e->Next) {
    packets.push_back((L1_Packet *)e);
  }
  return packets;
}

// Counts elements by walking the list, leaving it unchanged.
size_t HubFixture::sizeOf(const L1_List &list) {
  size_t n = 0;
  for (L1_ListElement *e = L1_List_HeadElement(&list); e != NULL; e = e->Next) {
    ++n;
  }
  return n;
}

// L1_List_getHeadElement unlinks, so the loop ends when the list is empty and the caller holds all
// the packets.
std::vector<L1_Packet *> HubFixture::drainKernelPool() {
  std::vector<L1_Packet *> taken;
  while (L1_ListElement *e = L1_List_getHeadElement(&KernelPoolState.PacketList)) {
    taken.push_back((L1_Packet *)e);
  }
  return taken;
}

// Takes the head of the receive pool; if the pool is empty it records a test failure and returns
// NULL.
L1_Packet *HubFixture::arriving(uint16_t service, L1_TaskID requester, L1_PortID destination, L1_Priority priority) {
  L1_Packet *packet = (L1_Packet *)L1_List_getHeadElement(&RxPoolState.PacketList);
  if (packet == NULL) {
    ADD_FAILURE() << "receive pool exhausted";
    return NULL;
  }
  // OwnerPool is saved across the reset, so the packet still names the receive pool list as its
  // owner.
  L1_List *owner = packet->OwnerPool;
  *packet = L1_Packet{};
  packet->OwnerPool = owner;
  packet->ServiceID = service;
  packet->RequestingTaskID = requester;
  packet->DestinationPortID = destination;
  packet->ListElement.Priority = priority;
  // An infinite timeout, so the request is never cut off by the timer.
  packet->Timeout = L1_INFINITE_TIMEOUT;
  return packet;
}
