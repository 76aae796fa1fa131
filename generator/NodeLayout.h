/*
 * What a node's tables hold, derived from a valid description: the full
 * task and hub lists with the kernel's own entries, identifiers, pool sizes,
 * the link and the routing. The rules are stated at each constant and in
 * generator/README.md; the table writers only format this.
 */
#ifndef FENNIC_GEN_NODE_LAYOUT_H
#define FENNIC_GEN_NODE_LAYOUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "generator/SystemDescription.h"

namespace fennic::gen {

/* ---- Bounds of the identifiers: (node << 8) | index, and a transfer
 * packet carries the destination node in 8 bits. */
inline constexpr int MAX_NODES = 256;
inline constexpr int MAX_TASKS_PER_NODE = 256;
inline constexpr int MAX_HUBS_PER_NODE = 256;
inline constexpr int ID_INDEX_BITS = 8;

/* ---- Priorities (smaller is more urgent). The kernel and idle tasks hold
 * the ends of the range; application tasks and resource ceilings lie
 * strictly between them. */
inline constexpr int KERNEL_PRIORITY = 1;
inline constexpr int IDLE_PRIORITY = 255;
inline constexpr int LOWEST_APPLICATION_PRIORITY = IDLE_PRIORITY - 1;
inline constexpr int HIGHEST_APPLICATION_PRIORITY = KERNEL_PRIORITY + 1;
/* Link drivers pass packets on ahead of almost all application work. */
inline constexpr int LINK_DRIVER_PRIORITY = 3;
/* The host server answers its clients ahead of ordinary application tasks;
 * its client lock raises a holder above it. */
inline constexpr int HOST_SERVER_PRIORITY = 64;
inline constexpr int HOST_SERVER_CEILING = 32;

/* ---- Pools and resources. */
/* Packets the kernel sends on its own behalf (priority changes). */
inline constexpr int KERNEL_POOL_SIZE = 2;
/* The receive pool holds at least this many packets (the two-node demo's
 * pool), more when what can be in flight towards the node asks for more. */
inline constexpr int MINIMUM_RX_POOL_SIZE = 21;
/* Keyed list elements for resources held at once: at least this many. */
inline constexpr int MINIMUM_USED_RESOURCES = 2;
/* Hub index of L1_RxPacketPoolID on a node without links: names no hub. */
inline constexpr int NO_RX_POOL_INDEX = 0xFF;

/* ---- Bounds of the values a description gives. */
inline constexpr int64_t MAX_SEMAPHORE_COUNT = UINT16_MAX;
inline constexpr int64_t MAX_POOL_SIZE = UINT16_MAX;
inline constexpr int64_t MAX_TCP_PORT = UINT16_MAX;
/* The trace stream listener's lowest default port, in the range link ports
 * of the examples use, and its address in a system without links. */
inline constexpr int DEFAULT_STREAM_PORT = 47100;
inline constexpr const char *DEFAULT_STREAM_ADDRESS = "127.0.0.1";
/* A trace ring of more elements than this is taken for a slip. */
inline constexpr int64_t MAX_TRACE_ELEMENTS = int64_t{1} << 20;

/* Names of the entries every node or the host node gets; application names
 * must differ from them. */
inline constexpr const char *KERNEL_TASK_NAME = "Kernel";
inline constexpr const char *IDLE_TASK_NAME = "Idle";
inline constexpr const char *HOST_SERVER_NAME = "StdioHostServer";
inline constexpr const char *HOST_SERVER_IN_PORT_NAME = "StdioHostServer_InPort";
inline constexpr const char *HOST_SERVER_OUT_PORT_NAME = "StdioHostServer_OutPort";
inline constexpr const char *HOST_SERVER_LOCK_NAME = "StdioHostServer_Resource";
inline constexpr const char *RX_POOL_NAME = "RxPacketPool";
inline constexpr const char *KERNEL_POOL_NAME = "KernelPacketPool";

/* Tasks and hubs a node has besides the application's. */
int derivedTaskCount(bool hostsServer, std::size_t links);
int derivedHubCount(bool hostsServer, std::size_t links);

enum class TaskRole { Kernel, Idle, LinkDriver, Application, HostServer };

struct TaskEntry {
  std::string name;      /* as the entities file and the header name it */
  std::string entry;     /* C function */
  std::string argument;  /* C expression of type L1_TaskArguments */
  int priority = 0;
  TaskRole role = TaskRole::Application;
};

enum class HubRole { Application, HostServerPort, HostServerLock, RxPool, KernelPool };

struct HubEntry {
  std::string name;
  HubKind kind = HubKind::Port;
  int64_t state = 0;  /* semaphore count, resource ceiling or pool size */
  HubRole role = HubRole::Application;
};

/* This node's end of a link. */
struct LinkEnd {
  int peer = 0;  /* node number */
  std::string peerName;
  int port = 0;
  std::string address;
  bool listens = false;
  int driverTask = 0;  /* index of its link driver task */
};

/* A name of another node's task or hub that this node's header gives. */
struct RemoteName {
  std::string node;
  std::string name;
  bool isTask = false;
  uint32_t id = 0;
};

struct NodeLayout {
  std::string name;
  int number = 0;
  std::vector<TaskEntry> tasks;
  std::vector<HubEntry> hubs;
  std::vector<LinkEnd> links;
  /* Per node number: index into `links` for packets to that node, or -1. */
  std::vector<int> routes;
  std::vector<RemoteName> remoteNames;
  int rxPoolHub = NO_RX_POOL_INDEX;
  int kernelPoolHub = 0;
  int usedResources = MINIMUM_USED_RESOURCES;
  int64_t traceElements = 0;
  bool traceStream = false;
  bool hostsServer = false;
  /* What the program's --help says it does: lines ended by a line feed. */
  std::string about;

  uint32_t taskId(std::size_t index) const { return idOf(number, index); }
  uint32_t hubId(std::size_t index) const { return idOf(number, index); }
  static uint32_t idOf(int node, std::size_t index) {
    return (static_cast<uint32_t>(node) << ID_INDEX_BITS) | static_cast<uint32_t>(index);
  }
};

struct SystemLayout {
  std::string file;
  std::string name;
  std::vector<NodeLayout> nodes;  /* in description order */
  /* Node numbers run 0 to routeSlots - 1; the routing tables have this size. */
  int routeSlots = 0;
  /* Index into `nodes` of the host server's node, or -1 for none. */
  int hostNode = -1;
  uint32_t hostServerPort = 0;
};

/* An identifier as the generated files write it: "0x103". */
std::string hexIdentifier(uint32_t id);

/* Node numbers in description order: stated, or the position in the list. */
std::vector<int> nodeNumbers(const SystemDescription &system);

/* Per node number, the numbers of the nodes linked to it; links naming an
 * unknown node are left out. */
std::vector<std::vector<int>> linkNeighbours(const SystemDescription &system);

/* Precondition: `system` passed validateSystem. */
SystemLayout layOutSystem(const SystemDescription &system);

}  // namespace fennic::gen

#endif
