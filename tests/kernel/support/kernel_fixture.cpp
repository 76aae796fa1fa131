/*
 * The test node's tables and the fixture that boots and drives it.
 */
#include "tests/kernel/support/kernel_fixture.h"

#include <string.h>

using namespace testnode;

// The node tables the kernel links against, sized by the testnode constants.
L1_TaskControlRecord L1_TaskControlBlock[kMaxTasks];
L1_Port L1_TaskInputPorts[kMaxTasks];
L1_Hub L1_LocalHubs[kMaxHubs];
L1_TaskControlRecord *L1_RoutingTable[kRoutes];
const uint32_t L1_RoutingTableSize = kRoutes;
L1_KeyedListElement L1_KeyListElements[kKeys];
const uint32_t L1_NumberOfUsedResources = kKeys;
const L1_HubID L1_KernelPacketPoolID = hubID(kKernelPoolHub);
const L1_HubID L1_RxPacketPoolID = hubID(kRxPoolHub);
L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[kTraceElements];
const int32_t L1_Trace_NumberOfTraceElements = kTraceElements;

namespace testnode {

L1_Packet RequestPackets[kMaxTasks];
L1_Packet RxPoolPackets[kRxPoolSize];
L1_Packet KernelPoolPackets[kKernelPoolSize];
L1_Semaphore_HubState SemaphoreState;
L1_Resource_HubState ResourceState;
L1_PacketPool_HubState RxPoolState;
L1_PacketPool_HubState KernelPoolState;

// Initial priority of each task index; indexes at or beyond kTasks get 255 and stay inactive.
static const L1_Priority kPriorities[kTasks] = {1, 255, 3, 64, 64, 128};

static void resetTask(uint32_t index) {
  L1_TaskControlRecord &task = L1_TaskControlBlock[index];
  task = L1_TaskControlRecord{};
  L1_Packet &packet = RequestPackets[index];
  packet = L1_Packet{};
  // The request packet starts at its task's priority in both the list and the pending-request
  // element.
  L1_Priority priority = index < kTasks ? kPriorities[index] : 255;
  task.ListElement.Priority = priority;
  task.TaskID = taskID(index);
  // Only the kernel task has an entry point; the test drives every other task directly.
  task.EntryPoint = index == kKernel ? L1_KernelEntryPoint : NULL;
  task.TaskState = index < kTasks ? L1_STARTED : L1_INACTIVE;
  task.IntrinsicPriority = priority;
  task.TaskInputPort = &L1_TaskInputPorts[index];
  task.RequestPacket = &packet;
  packet.RequestingTaskID = task.TaskID;
  packet.ListElement.Priority = priority;
  packet.PendingRequestListElement.Priority = priority;
  L1_TaskInputPorts[index] = L1_Port{};
}

// Every hub starts as a plain port and only the listed hubs get types and states; resources start
// with ceiling 32 and OwnerBoostedToPriority 255.
static void resetHubs() {
  for (uint32_t i = 0; i < kMaxHubs; i++) {
    L1_LocalHubs[i] = L1_Hub{};
    L1_LocalHubs[i].HubType = L1_PORT;
  }
  SemaphoreState = L1_Semaphore_HubState{};
  ResourceState = L1_Resource_HubState{};
  ResourceState.CeilingPriority = 32;
  ResourceState.OwnerBoostedToPriority = 255;
  for (L1_Packet &packet : RxPoolPackets) {
    packet = L1_Packet{};
  }
  for (L1_Packet &packet : KernelPoolPackets) {
    packet = L1_Packet{};
  }
  // The pool lists are left empty here; boot fills them with fillPool once the kernel has started.
  RxPoolState = L1_PacketPool_HubState{kRxPoolSize, RxPoolPackets, {}};
  KernelPoolState = L1_PacketPool_HubState{kKernelPoolSize, KernelPoolPackets, {}};
  L1_LocalHubs[kSemaphoreHub].HubType = L1_SEMAPHORE;
  L1_LocalHubs[kSemaphoreHub].HubState = &SemaphoreState;
  L1_LocalHubs[kResourceHub].HubType = L1_RESOURCE;
  L1_LocalHubs[kResourceHub].HubState = &ResourceState;
  L1_LocalHubs[kRxPoolHub].HubType = L1_PACKETPOOL;
  L1_LocalHubs[kRxPoolHub].HubState = &RxPoolState;
  L1_LocalHubs[kKernelPoolHub].HubType = L1_PACKETPOOL;
  L1_LocalHubs[kKernelPoolHub].HubState = &KernelPoolState;
}

void resetTables() {
  for (uint32_t i = 0; i < kMaxTasks; i++) {
    resetTask(i);
  }
  resetHubs();
  for (uint32_t i = 0; i < kRoutes; i++) {
    L1_RoutingTable[i] = NULL;
  }
  // Both routed nodes are reached through the link driver's task.
  L1_RoutingTable[kRoutedNode] = &L1_TaskControlBlock[kLinkDriver];
  L1_RoutingTable[kSecondRoutedNode] = &L1_TaskControlBlock[kLinkDriver];
  for (L1_KeyedListElement &element : L1_KeyListElements) {
    element = L1_KeyedListElement{};
  }
  L1_ReadyList = L1_List{};
  L1_FreeKeyList = L1_List{};
  L1_PendingRequestsQueue = L1_List{};
  L1_NodeTimerTimeoutList = L1_TimerList{};
  L1_CurrentTaskCR = NULL;
  L1_ScheduleRequest = L1_FALSE;
  NodePacketCounter = 0;
  memset(L1_Trace_TraceBuffer, 0, sizeof L1_Trace_TraceBuffer);
  L1_Trace_reset();
}

void fillPool(L1_PacketPool_HubState *pool) {
  pool->PacketList = L1_List{};
  // Walking the array backwards while inserting at the head leaves the list in array order,
  // element 0 first; each packet records its list as OwnerPool so it can be returned there.
  for (uint32_t i = pool->Size; i > 0; i--) {
    L1_Packet *packet = &pool->PacketPool[i - 1];
    packet->OwnerPool = &pool->PacketList;
    L1_List_putHeadElement(&pool->PacketList, &packet->ListElement);
  }
}

}  // namespace testnode

// configureNode runs between resetting the tables and booting, so subclasses can override table
// defaults before the kernel reads them.
void KernelFixture::SetUp() {
  fake::reset();
  resetTables();
  configureNode();
  ASSERT_EQ(boot(), 0);
}

void KernelFixture::TearDown() {
  EXPECT_EQ(fake::platform.lockDepth, 0) << "node lock left taken";
  EXPECT_EQ(fake::platform.lockViolations, 0) << "switch without the lock, or release without a take";
  EXPECT_EQ(fake::platform.stampsWithoutLock, 0) << "trace entry written without the node lock";
}

int KernelFixture::boot() {
  int result = L1_runFennic(kTasks, kHubs);
  for (uint32_t i = 0; i < kHubs; i++) {
    L1_Hub &h = L1_LocalHubs[i];
    // Only on a successful boot, and only for pools without a control function, are the packet
    // lists filled.
    if (result == 0 && h.HubType == L1_PACKETPOOL && h.HubControlFunction == NULL && h.HubState != NULL) {
      fillPool((L1_PacketPool_HubState *)h.HubState);
    }
  }
  // Boot's own switches, contexts and lock takes are dropped so tests see only what they cause.
  fake::platform.switches.clear();
  fake::platform.contextsCreated.clear();
  fake::platform.lockTakes = 0;
  // Any switch into the kernel task runs the kernel loop in place.
  fake::platform.onEnterKernel = [this](L1_TaskControlRecord *) { runKernel(); };
  awake = L1_Packet{};
  // A reusable wake-up packet from the kernel to itself at priority 2, with 4 data bytes for the
  // timer ID.
  awake.ListElement.Priority = 2;
  awake.ServiceID = L1_SID_AWAKE_TASK;
  awake.RequestingTaskID = taskID(kKernel);
  awake.DestinationPortID = taskID(kKernel);
  awake.DataSize = 4;
  return result;
}

// The task is made current so the request is built as coming from it; kNotAnswered lets tests tell
// whether an answer arrived.
L1_Status KernelFixture::request(uint32_t index, L1_PortID port, uint16_t service, L1_Timeout timeout) {
  L1_CurrentTaskCR = &task(index);
  requestOf(index).Status = kNotAnswered;
  return L1_buildAndInsertPacket(port, &requestOf(index), service, timeout);
}

L1_Packet *KernelFixture::arriving(L1_TaskID from, L1_PortID to, uint16_t service) {
  // Packets come from the head of the Rx pool; NULL when it is empty. The defaults are priority
  // 50, no timeout and a fixed sequence number.
  L1_Packet *p = (L1_Packet *)L1_List_getHeadElement(&RxPoolState.PacketList);
  if (p == NULL) {
    return NULL;
  }
  p->RequestingTaskID = from;
  p->DestinationPortID = to;
  p->ServiceID = service;
  p->ListElement.Priority = 50;
  p->Timeout = L1_INFINITE_TIMEOUT;
  p->SequenceNumber = 0x00020011;
  return p;
}

void KernelFixture::post(L1_Packet *packet) {
  L1_enterCriticalSection();
  // Port 0's waiting list is the kernel's input, the same one kernelInputEmpty checks; the
  // schedule request makes runKernel do at least one more pass.
  L1_List_insertPacket(&L1_TaskInputPorts[0].WaitingList, packet);
  L1_ScheduleRequest = L1_TRUE;
  L1_leaveCriticalSection();
}

void KernelFixture::runKernel() {
  L1_TaskControlRecord *running = L1_CurrentTaskCR;
  L1_CurrentTaskCR = &task(kKernel);
  bool workArrived;
  // Passes run until the input is empty and the last pass started without a schedule request; one
  // pass always follows the draining, so a pending schedule request is served.
  do {
    while (!kernelInputEmpty()) {
      L1_KernelLoopPass();
    }
    workArrived = L1_ScheduleRequest != L1_FALSE;
    L1_KernelLoopPass();
  } while (workArrived || !kernelInputEmpty());
  // The previous task is restored only if no switch made another task current.
  if (L1_CurrentTaskCR == &task(kKernel)) {
    L1_CurrentTaskCR = running;
  }
}

bool KernelFixture::kernelInputEmpty() const { return L1_List_isEmpty(&L1_TaskInputPorts[0].WaitingList); }

bool KernelFixture::isReady(uint32_t index) const {
  return L1_List_isMember(&L1_ReadyList, &L1_TaskControlBlock[index].ListElement);
}

std::vector<uint32_t> KernelFixture::readyTasks() const {
  std::vector<uint32_t> order;
  for (L1_ListElement *e = L1_List_HeadElement(&L1_ReadyList); e != NULL; e = e->Next) {
    // Ready tasks as task indexes in list order, most urgent first.
    order.push_back(L1_INDEX_OF(((L1_TaskControlRecord *)e)->TaskID));
  }
  return order;
}

L1_TaskControlRecord *KernelFixture::lastSwitchTarget() const {
  return fake::platform.switches.empty() ? NULL : fake::platform.switches.back().to;
}

void KernelFixture::advanceTime(L1_Time ms) {
  // The clock moves one tick at a time so an armed timeout is delivered at its exact tick, and the
  // kernel runs before the next tick.
  for (L1_Time i = 0; i < ms; i++) {
    fake::timer.now++;
    if (fake::due()) {
      fake::timer.fired = true;
      deliverAwake(fake::timer.armedId);
    }
  }
}

void KernelFixture::deliverAwake(uint32_t id) {
  L1_enterCriticalSection();
  // The sequence number is taken under the lock and the timer ID is copied into data bytes 0 to 3
  // before the one awake packet is posted again.
  awake.SequenceNumber = L1_takeSequenceNumber_IsrSafe();
  memcpy(awake.Data, &id, sizeof id);
  L1_leaveCriticalSection();
  post(&awake);
  runKernel();
}

std::vector<L1_TraceEvent> KernelFixture::traceEntries() const {
  std::vector<L1_TraceEvent> entries;
  // Entries are read oldest first, wrapping at the end of the trace buffer.
  uint32_t line = L1_Trace_getOldestTraceLine();
  for (uint32_t n = L1_Trace_getNumberOfAvailableTraceLines(); n > 0; n--) {
    entries.push_back(L1_Trace_TraceBuffer[line]);
    line = (line + 1) % (uint32_t)L1_Trace_NumberOfTraceElements;
  }
  return entries;
}

std::vector<uint8_t> KernelFixture::traceTypes() const {
  std::vector<uint8_t> types;
  for (const L1_TraceEvent &e : traceEntries()) {
    // The low byte of param0 is taken as the event type.
    types.push_back((uint8_t)(e.param0 & 0xFFu));
  }
  return types;
}
