/*
 * The kernel test node with real hub functions: semaphore (hub 0), port
 * (hub 1), a pool of two packets of its own (hub 2), resource X (hub 3,
 * ceiling 32), the receive pool (hub 4) and the kernel pool (hub 5), all
 * pools opened by PacketPoolIoctl at boot, and resource Y (hub 6, ceiling
 * 32); the node boots with seven hubs. Extra free keys let three tasks hold
 * resources while a fourth lock is admitted.
 */
#ifndef FENNIC_TESTS_KERNEL_HUBS_HUB_FIXTURE_H
#define FENNIC_TESTS_KERNEL_HUBS_HUB_FIXTURE_H

#include <vector>

#include "tests/kernel/support/kernel_fixture.h"

namespace hubnode {

constexpr uint32_t kPoolHub = 2;
constexpr uint32_t kResourceY = 6;
constexpr uint32_t kHubCount = 7;
constexpr uint16_t kPoolSize = 2;

extern L1_Packet PoolPackets[kPoolSize];
extern L1_PacketPool_HubState PoolState;
extern L1_Resource_HubState ResourceYState;

}  // namespace hubnode

class HubFixture : public KernelFixture {
 protected:
  void SetUp() override;
  void configureNode() override;
  /* Priorities of tasks A, B and C before boot; tests override. */
  virtual void choosePriorities(L1_Priority &a, L1_Priority &b, L1_Priority &c);

  L1_HubID hubID(uint32_t index) const { return testnode::hubID(index); }
  L1_Status ask(uint32_t task, uint32_t hub, uint16_t service, L1_Timeout timeout = L1_INFINITE_TIMEOUT) {
    return request(task, hubID(hub), service, timeout);
  }
  /* Issues the request and tells whether the task now waits for its answer. */
  bool blocks(uint32_t task, uint32_t hub, uint16_t service, L1_Timeout timeout = L1_INFINITE_TIMEOUT) {
    ask(task, hub, service, timeout);
    return waiting(task);
  }
  /* A task waits while its blocking request is unanswered: it is out of the ready list. */
  bool waiting(uint32_t task) const { return !isReady(task); }
  /* Deallocation of `packet` to hub by task, as L1_buildDeallocateRequest_W issues it. */
  L1_Status giveBack(uint32_t task, uint32_t hub, const void *packet, L1_Timeout timeout = L1_INFINITE_TIMEOUT);

  /* Packets in a list, first to last. */
  static std::vector<L1_Packet *> packetsIn(const L1_List &list);
  static size_t sizeOf(const L1_List &list);
  std::vector<L1_Packet *> waitersOf(uint32_t hub) { return packetsIn(L1_LocalHubs[hub].WaitingList); }
  /* Packets handed to the link driver task for other nodes. */
  std::vector<L1_Packet *> sentToLink() { return packetsIn(L1_TaskInputPorts[testnode::kLinkDriver].WaitingList); }
  /* Takes every free kernel packet out of the pool (they are "in use"). */
  std::vector<L1_Packet *> drainKernelPool();
  L1_Priority priorityOf(uint32_t taskIndex) { return task(taskIndex).ListElement.Priority; }
  /* Sets a task's configured and current priority and its request packet's. */
  static void setPriority(uint32_t taskIndex, L1_Priority priority);
  /* A receive-pool packet filled as it would arrive from another node. */
  L1_Packet *arriving(uint16_t service, L1_TaskID requester, L1_PortID destination, L1_Priority priority);
  /* Runs the kernel with an empty input port: pending work is retried. */
  void idleKernel() { runKernel(); }
};

#endif
