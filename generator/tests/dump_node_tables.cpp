/*
 * Prints a node program's configuration tables as text, one line per
 * record, naming functions and records by their symbols: linked once with
 * hand-written tables and once with generated ones, the two printouts must
 * be the same. The build names the node's header (DUMP_NODE_HEADER) and
 * its macros of the node number and the counts (DUMP_NODE, DUMP_TASKS,
 * DUMP_HUBS).
 */
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#include "fennic/L1_node_config.h"
#include "fennic/L1_single_link_node.h"
#include "fennic/detail/L1_hal.h"
#include DUMP_NODE_HEADER

/* The program's own symbol at exactly this address, else the number. */
static void printSymbol(const char *label, const void *address) {
  // dladdr finds only dynamically exported symbols. Comparing dli_saddr with the address keeps a
  // pointer into the middle of a symbol from being named after it.
  Dl_info info;
  if (!address) {
    std::printf(" %s=NULL", label);
  } else if (dladdr(address, &info) && info.dli_sname && info.dli_saddr == address) {
    std::printf(" %s=%s", label, info.dli_sname);
  } else {
    std::printf(" %s=0x%zx", label, reinterpret_cast<std::uintptr_t>(address));
  }
}

template <typename Function>
static void printFunction(const char *label, Function function) {
  // Function pointers go through the same printer as data, after a cast to a plain pointer.
  printSymbol(label, reinterpret_cast<const void *>(function));
}

static void printTasks() {
  // DUMP_TASKS comes from the build's node header, so the loop covers exactly the counted tasks.
  for (uint32_t i = 0; i < DUMP_TASKS; ++i) {
    const L1_TaskControlRecord &task = L1_TaskControlBlock[i];
    std::printf("task %u: id=0x%03x", i, task.TaskID);
    printFunction("entry", task.EntryPoint);
    printSymbol("arguments", task.Arguments);
    // The input port is printed as an index into L1_TaskInputPorts, so both printouts match even
    // when addresses differ.
    std::printf(" priority=%u intrinsic=%u state=%d suspended=%d port=%td", task.ListElement.Priority,
                task.IntrinsicPriority, static_cast<int>(task.TaskState), static_cast<int>(task.isSuspended),
                task.TaskInputPort - L1_TaskInputPorts);
    printSymbol("context", task.Context);
    // Every task in the block needs a request packet, because it is dereferenced without a check.
    const L1_Packet &packet = *task.RequestPacket;
    std::printf(" | request: requester=0x%03x priority=%u pending=%u service=%u destination=0x%x\n",
                packet.RequestingTaskID, packet.ListElement.Priority, packet.PendingRequestListElement.Priority,
                static_cast<unsigned>(packet.ServiceID), packet.DestinationPortID);
  }
}

static void printHubState(const L1_Hub &hub) {
  // Semaphores, resources and pools print their state fields; any other type prints its state
  // pointer as a symbol.
  switch (hub.HubType) {
    case L1_SEMAPHORE: {
      const auto *state = static_cast<const L1_Semaphore_HubState *>(hub.HubState);
      std::printf(" count=%u", state->Count);
      break;
    }
    case L1_RESOURCE: {
      const auto *state = static_cast<const L1_Resource_HubState *>(hub.HubState);
      std::printf(" locked=%d owner=0x%x ceiling=%u boosted=%u", static_cast<int>(state->Locked),
                  state->OwningTaskID, state->CeilingPriority, state->OwnerBoostedToPriority);
      break;
    }
    case L1_PACKETPOOL: {
      const auto *state = static_cast<const L1_PacketPool_HubState *>(hub.HubState);
      // Pool storage is shown only as present or NULL, so its address does not make two printouts
      // differ.
      std::printf(" size=%u packets=%s", state->Size, state->PacketPool ? "own" : "NULL");
      break;
    }
    default:
      printSymbol("state", hub.HubState);
      break;
  }
}

static void printHubs() {
  for (uint32_t i = 0; i < DUMP_HUBS; ++i) {
    const L1_Hub &hub = L1_LocalHubs[i];
    std::printf("hub %u: type=%d", i, static_cast<int>(hub.HubType));
    printFunction("update", hub.HubUpdateFunction);
    printFunction("sync", hub.HubSyncConditionFunction);
    printFunction("control", hub.HubControlFunction);
    printHubState(hub);
    std::printf("\n");
  }
  // The receive and kernel pool identifiers are printed in the same hex form as task identifiers.
  std::printf("receive pool=0x%03x kernel pool=0x%03x\n", L1_RxPacketPoolID, L1_KernelPacketPoolID);
}

static void printConnection(const char *label, const Win32SocketConnection *connection) {
  printSymbol(label, connection);
  if (connection) {
    std::printf(" (port %u host %s)", connection->portNumber, connection->host);
  }
}

static void printRoutingAndLink() {
  for (uint32_t node = 0; node < L1_RoutingTableSize; ++node) {
    const L1_TaskControlRecord *driver = L1_RoutingTable[node];
    // A route's driver task is shown as its index in the task block, or -1 when the entry is null.
    std::printf("route to node %u: task %td", node, driver ? driver - L1_TaskControlBlock : -1);
    printConnection("connection", linkPort_RoutingTable[node]);
    std::printf("\n");
  }
  std::printf("link: listens=%d device host=%s\n", static_cast<int>(L1_SingleLinkListens),
              Win32SocketDevice_winsocket_dev.host);
  // L1_Win32_NbrOfIsrs bounds the interrupt threads, and each one is printed with its entry and
  // parameter.
  for (uint32_t i = 0; i < L1_Win32_NbrOfIsrs; ++i) {
    std::printf("interrupt %u:", i);
    printFunction("entry", L1_Win32_IsrThreads[i].entryPoint);
    printSymbol("parameter", L1_Win32_IsrThreads[i].param);
    std::printf("\n");
  }
}

int main() {
  // The first line repeats the node's macros and counts, so a mismatch shows before any record
  // does.
  std::printf("node=%u tasks=%u hubs=%u used resources=%u trace elements=%d\n", static_cast<unsigned>(DUMP_NODE),
              static_cast<unsigned>(DUMP_TASKS),
              static_cast<unsigned>(DUMP_HUBS), L1_NumberOfUsedResources, L1_Trace_NumberOfTraceElements);
  printTasks();
  printHubs();
  printRoutingAndLink();
  return 0;
}
