/*
 * The kernel's first benchmark, a node of its own: the round trip of a
 * blocking request against the host's hand-over floor. (The eight-test
 * suite, single-task tests included, is fennic_bench_rtos.)
 *
 * Round trip: Pong (more urgent) tests semaphore PING and signals PONG; Ping
 * signals PING and tests PONG. Every iteration is four blocking requests.
 * The director, most urgent, waits for the pair's end and prints the figures.
 */
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/kernel/futex_floor.h"
#include "bench/kernel/thread_switches.h"
#include "fennic/L1_hub_api.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/detail/L1_win32_api.h"
#include "fennic/detail/wtimer.h"
#include "fennic/detail/L1_hal.h"

// Index i has identifier 0x100 + i through TASK_ID and HUB_ID, e.g. PING = 4 becomes task 0x104;
// TASKS and HUBS are counts that size the tables below.
enum BenchTask : uint32_t { K = 0, IDLE = 1, DIRECTOR = 2, PONG = 3, PING = 4, TASKS = 5 };
enum BenchHub : uint32_t { SEM_PING = 0, SEM_PONG = 1, SEM_DONE = 2, KERNEL_POOL = 3, HUBS = 4 };
#define TASK_ID(i) ((L1_TaskID)(0x100u + (i)))
#define HUB_ID(i) ((L1_HubID)(0x100u + (i)))

/* Default iterations of the round trip: about a second on these machines. */
#define DEFAULT_ROUND_TRIPS 50000u
/* Hand-overs of the floor measurement. */
#define FLOOR_HANDOVERS 200000u
#define KERNEL_POOL_SIZE 2u
#define BENCH_KEYS 2u
#define BENCH_TRACE_ELEMENTS 1024

// argv[1] may replace this before the node starts; the director reads it to turn elapsed time into
// time per request.
static uint32_t roundTrips = DEFAULT_ROUND_TRIPS;
static double floorNs;
/* Processor time of one floor hand-over (both threads). */
static double floorProcessorNs;

static double nowNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

// Output goes straight to write because the director ends with _exit, which does not flush stdio
// buffers; the loop handles partial writes and gives up silently on an error or a zero-byte write.
static void say(const char *text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(1, text, length);
    if (written <= 0) {
      return;
    }
    text += written;
    length -= (size_t)written;
  }
}

// Sends the current task's own preallocated request packet to the hub and waits with no time
// limit; callers ignore the status.
static L1_Status onHub(uint32_t hub, uint16_t service) {
  return L1_buildAndInsertPacket(HUB_ID(hub), L1_CurrentTaskCR->RequestPacket, service, L1_INFINITE_TIMEOUT);
}

static void idleTask(L1_TaskArguments) {
  for (;;) {
    Sleep(INFINITE);
  }
}

// Pong (priority 10) is more urgent than Ping (20), so it is already waiting on SEM_PING when Ping
// signals it.
static void pongTask(L1_TaskArguments) {
  for (;;) {
    onHub(SEM_PING, L1_SEMAPHORE_TEST);
    onHub(SEM_PONG, L1_SEMAPHORE_SIGNAL);
  }
}

static void pingTask(L1_TaskArguments) {
  // Each iteration is four blocking requests: Ping signals PING, Pong tests PING, Pong signals
  // PONG and Ping tests PONG.
  for (uint32_t i = 0; i < roundTrips; i++) {
    onHub(SEM_PING, L1_SEMAPHORE_SIGNAL);
    onHub(SEM_PONG, L1_SEMAPHORE_TEST);
  }
  onHub(SEM_DONE, L1_SEMAPHORE_SIGNAL);
}

// The director (priority 5) takes its baselines and blocks first; it wakes only when Ping signals
// SEM_DONE, e.g. 50000 round trips give 200000 requests as the divisor.
static void directorTask(L1_TaskArguments) {
  double switchesAtStart = ThreadSwitches_count();
  double processorAtStart = ThreadSwitches_processorNs();
  double start = nowNs();
  onHub(SEM_DONE, L1_SEMAPHORE_TEST);
  double requests = 4.0 * roundTrips;
  double perRequest = (nowNs() - start) / requests;
  double switchesPerRequest = (ThreadSwitches_count() - switchesAtStart) / requests;
  double processorPerRequest = (ThreadSwitches_processorNs() - processorAtStart) / requests;
  char line[512];
  snprintf(line, sizeof line,
           "blocking request round trip: %.0f ns per request (%u round trips, 4 requests each)\n"
           "futex hand-over floor:       %.0f ns per hand-over (two threads pinned to one CPU)\n"
           "ratio:                       %.2f hand-overs per blocking request (target: at most 2.5)\n"
           "host thread switches:        %.2f per blocking request\n"
           "processor time:              %.0f ns per request, %.2f floor hand-overs' worth\n",
           perRequest, roundTrips, floorNs, perRequest / floorNs, switchesPerRequest, processorPerRequest,
           processorPerRequest / floorProcessorNs);
  say(line);
  // Pong loops forever and the node does not stop on its own, so the whole process is ended here
  // once the figures are written.
  _exit(0);
}

/* ---- The node's tables ---------------------------------------------------- */

static L1_Packet requestPacket(uint32_t index, L1_Priority priority) {
  return L1_Packet{{NULL, NULL, priority}, 0, TASK_ID(index), 0, {{NULL, NULL, 0, 0}, NULL}, 0, RC_OK, 0, 0,
                   NULL, {NULL, NULL, priority}, NULL, {0}};
}

// Packet priorities repeat the task priorities of the control block: kernel 1, idle 255, director
// 5, Pong 10, Ping 20.
static L1_Packet PreallocatedPackets[TASKS] = {requestPacket(K, 1), requestPacket(IDLE, 255),
                                               requestPacket(DIRECTOR, 5), requestPacket(PONG, 10),
                                               requestPacket(PING, 20)};

L1_Port L1_TaskInputPorts[TASKS];

static L1_TaskControlRecord taskRecord(uint32_t index, L1_TaskFunction entry, L1_Priority priority) {
  return L1_TaskControlRecord{{NULL, NULL, priority}, TASK_ID(index), entry, NULL, L1_STARTED, {{NULL, NULL, 0}},
                              priority, 0, &L1_TaskInputPorts[index], &PreallocatedPackets[index], NULL};
}

// All five tasks start with the node.
L1_TaskControlRecord L1_TaskControlBlock[TASKS] = {
    taskRecord(K, L1_KernelEntryPoint, 1), taskRecord(IDLE, idleTask, 255), taskRecord(DIRECTOR, directorTask, 5),
    taskRecord(PONG, pongTask, 10), taskRecord(PING, pingTask, 20)};

// One zero-initialised state each for SEM_PING, SEM_PONG and SEM_DONE; the hub table entries must
// follow the BenchHub order.
static L1_Semaphore_HubState SemaphoreStates[3];
static L1_Packet KernelPacketPool_Data[KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {KERNEL_POOL_SIZE, KernelPacketPool_Data, {{NULL, NULL, 0}}};

#define SEMAPHORE_HUB(i) {{{NULL, NULL, 0}}, L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &SemaphoreStates[i]}
L1_Hub L1_LocalHubs[HUBS] = {
    SEMAPHORE_HUB(0), SEMAPHORE_HUB(1), SEMAPHORE_HUB(2),
    {{{NULL, NULL, 0}}, L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl,
     &KernelPacketPool_HubState}};

// Two routing entries, both NULL: no other node is reachable.
L1_TaskControlRecord *L1_RoutingTable[2] = {NULL, NULL};
const uint32_t L1_RoutingTableSize = 2;
L1_KeyedListElement L1_KeyListElements[BENCH_KEYS];
const uint32_t L1_NumberOfUsedResources = BENCH_KEYS;
const L1_HubID L1_KernelPacketPoolID = HUB_ID(KERNEL_POOL);
const L1_HubID L1_RxPacketPoolID = HUB_ID(0xFF);
L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[BENCH_TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = BENCH_TRACE_ELEMENTS;

void L1_initLinkDriver(void) {}
void L1_initializePlatformNodeSockets(void) {}

// The only interrupt thread is the timer's.
L1_Win32_IsrThread L1_Win32_IsrThreads[1] = {{Win32Timer_ISR, NULL, {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}}};
const uint32_t L1_Win32_NbrOfIsrs = 1;

/* Usage: fennic_bench_roundtrip [round trips] */
int main(int argc, char **argv) {
  if (argc > 1) {
    // A zero or unparsable count falls back to the default.
    roundTrips = (uint32_t)strtoul(argv[1], NULL, 10);
    if (roundTrips == 0) {
      roundTrips = DEFAULT_ROUND_TRIPS;
    }
  }
  // The processor time spent across the floor measurement, divided by its hand-overs, gives the
  // processor cost of one hand-over for the director's last ratio.
  double processorBeforeFloor = ThreadSwitches_processorNs();
  floorNs = FutexFloor_measureHandover(FLOOR_HANDOVERS);
  floorProcessorNs = (ThreadSwitches_processorNs() - processorBeforeFloor) / FLOOR_HANDOVERS;
  return L1_runFennic(TASKS, HUBS);
}
