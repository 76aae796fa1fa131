/*
 * A small node for kernel tests, node 1, and a GoogleTest fixture that boots
 * it on the fake platform and drives its kernel task without threads.
 *
 * Tasks (index: role, priority): 0 kernel 1, 1 idle 255, 2 link driver
 * towards node 0 and node 3, 3 task A 64, 4 task B 64, 5 task C 128; all
 * started. Hubs (index: type): 0 semaphore, 1 and 2 ports, 3 resource
 * (ceiling 32), 4 receive pool (4 packets), 5 kernel pool (2 packets). Hub
 * functions are left NULL; a fixture that tests hubs installs them in
 * configureNode(). Routes: node 0 and node 3 through task 2, node 1 is this
 * node, node 2 has no route.
 */
#ifndef FENNIC_TESTS_KERNEL_KERNEL_FIXTURE_H
#define FENNIC_TESTS_KERNEL_KERNEL_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/fake_platform.h"

namespace testnode {

constexpr uint32_t kNode = 1;
constexpr uint32_t kMaxTasks = 8;
constexpr uint32_t kTasks = 6;
constexpr uint32_t kMaxHubs = 8;
constexpr uint32_t kHubs = 6;
constexpr uint32_t kRoutes = 4;
constexpr uint32_t kKeys = 2;
constexpr uint16_t kRxPoolSize = 4;
constexpr uint16_t kKernelPoolSize = 2;
constexpr int32_t kTraceElements = 4096;

enum TaskIndex : uint32_t { kKernel = 0, kIdle = 1, kLinkDriver = 2, kTaskA = 3, kTaskB = 4, kTaskC = 5 };
enum HubIndex : uint32_t {
  kSemaphoreHub = 0,
  kPortHub = 1,
  kOutputPortHub = 2,
  kResourceHub = 3,
  kRxPoolHub = 4,
  kKernelPoolHub = 5
};
constexpr uint32_t kRoutedNode = 0;
constexpr uint32_t kUnroutedNode = 2;
constexpr uint32_t kSecondRoutedNode = 3;
constexpr uint32_t kNodeBeyondRoutes = 9;

constexpr uint32_t idOn(uint32_t node, uint32_t index) { return (node << 8) | index; }
constexpr L1_TaskID taskID(uint32_t index) { return idOn(kNode, index); }
constexpr L1_HubID hubID(uint32_t index) { return idOn(kNode, index); }

extern L1_Packet RequestPackets[kMaxTasks];
extern L1_Packet RxPoolPackets[kRxPoolSize];
extern L1_Packet KernelPoolPackets[kKernelPoolSize];
extern L1_Semaphore_HubState SemaphoreState;
extern L1_Resource_HubState ResourceState;
extern L1_PacketPool_HubState RxPoolState;
extern L1_PacketPool_HubState KernelPoolState;

/* Every table and every kernel list back to the configuration above. */
void resetTables();
/* Pushes a pool's packets onto its free list, element 0 ending up first. */
void fillPool(L1_PacketPool_HubState *pool);

}  // namespace testnode

class KernelFixture : public ::testing::Test {
 protected:
  /* Status of a request packet that has not been answered. */
  static constexpr L1_Status kNotAnswered = (L1_Status)0x7F;

  void SetUp() override;
  void TearDown() override;
  /* Runs after the tables are reset and before the node boots. */
  virtual void configureNode() {}

  /* Starts the node with L1_runFennic and forgets what the platform recorded. */
  int boot();
  L1_TaskControlRecord &task(uint32_t index) { return L1_TaskControlBlock[index]; }
  L1_Packet &requestOf(uint32_t index) { return *L1_TaskControlBlock[index].RequestPacket; }
  L1_Hub &hub(uint32_t index) { return L1_LocalHubs[index]; }

  /* Task `index` issues a request with L1_buildAndInsertPacket; the kernel
   * task serves its input port until it is empty and chooses the next task.
   * Gives the request packet's Status, kNotAnswered while it still waits. */
  L1_Status request(uint32_t index, L1_PortID port, uint16_t service, L1_Timeout timeout);
  /* A receive-pool packet filled as the link receive code fills a packet
   * from another node (priority 50, no time limit); not yet posted. NULL
   * when the receive pool is empty. */
  L1_Packet *arriving(L1_TaskID from, L1_PortID to, uint16_t service);
  /* Puts a packet into the kernel input port as interrupt or link code does. */
  void post(L1_Packet *packet);
  /* Kernel passes until its input port is empty, then the pass that serves
   * pending work and hands the processor to a task (again while work that
   * arrived meanwhile keeps the kernel task running). */
  void runKernel();
  bool kernelInputEmpty() const;

  bool isReady(uint32_t index) const;
  /* Task indexes in ready-list order. */
  std::vector<uint32_t> readyTasks() const;
  /* The task the last context switch gave the processor to, or NULL. */
  L1_TaskControlRecord *lastSwitchTarget() const;

  /* Moves the fake clock one millisecond at a time; when the armed timeout
   * falls due its awake packet is posted and the kernel runs. */
  void advanceTime(L1_Time ms);
  /* Posts the timer driver's awake packet carrying `id` and runs the kernel. */
  void deliverAwake(uint32_t id);
  L1_Packet awake{};

  /* Entries from the oldest on; their type bytes. */
  std::vector<L1_TraceEvent> traceEntries() const;
  std::vector<uint8_t> traceTypes() const;
};

#endif
