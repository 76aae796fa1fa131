/*
 * Turns a validated description into per-node layouts. It numbers the nodes, builds link neighbour
 * lists, then lays out each node's links, tasks and hubs before resolving anything that refers
 * across nodes. LayoutBuilder::build works in two passes because routing, receive-pool sizing,
 * task arguments and remote names read other nodes' finished lists. An entry's identifier is (node
 * number << 8) | its position in its list, so the order in which entries are appended fixes the
 * identifiers.
 */
#include "generator/NodeLayout.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "generator/Routing.h"

namespace fennic::gen {

/* Kernel and idle task on every node; one link driver per link; the host
 * server's task. */
static const int ALWAYS_PRESENT_TASKS = 2;
/* The host server's input port, output port and client lock. */
static const int HOST_SERVER_HUBS = 3;

// Kernel, idle, one link driver per link, and the host server when present: a host node with two
// links gets 2 + 2 + 1 = 5. With hostsServer false this is also the index of the first application
// task.
int derivedTaskCount(bool hostsServer, std::size_t links) {
  return ALWAYS_PRESENT_TASKS + static_cast<int>(links) + (hostsServer ? 1 : 0);
}

// Receive pool when there are links, the kernel pool, and the host server's three hubs: a host
// node with links gives 1 + 1 + 3 = 5.
int derivedHubCount(bool hostsServer, std::size_t links) {
  const int rxPool = links > 0 ? 1 : 0;
  return rxPool + 1 + (hostsServer ? HOST_SERVER_HUBS : 0);
}

// A stated number wins, otherwise the position: unnumbered nodes [A, B, C] get 0, 1, 2.
std::vector<int> nodeNumbers(const SystemDescription &system) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < system.nodes.size(); ++i) {
    const auto &stated = system.nodes[i].number;
    numbers.push_back(stated ? static_cast<int>(stated->value) : static_cast<int>(i));
  }
  return numbers;
}

// Linear search by name; an unknown name gives NO_ROUTE.
static int numberOfNode(const SystemDescription &system, const std::vector<int> &numbers, const std::string &name) {
  for (std::size_t i = 0; i < system.nodes.size(); ++i) {
    if (system.nodes[i].name.value == name) {
      return numbers[i];
    }
  }
  return NO_ROUTE;
}

std::vector<std::vector<int>> linkNeighbours(const SystemDescription &system) {
  const std::vector<int> numbers = nodeNumbers(system);
  // Highest node number plus one, so numbers {0, 5} give six slots with slots 1 to 4 left empty;
  // the clamp keeps it within 0 to MAX_NODES.
  const int slots = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()) + 1;
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(std::clamp(slots, 0, MAX_NODES)));
  const auto valid = [&](int number) { return number >= 0 && number < static_cast<int>(neighbours.size()); };
  for (const LinkSpec &link : system.links) {
    const int a = numberOfNode(system, numbers, link.first.value);
    const int b = numberOfNode(system, numbers, link.second.value);
    // Numbers outside the slot range and links from a node to itself are dropped; each kept link
    // is recorded in both directions.
    if (valid(a) && valid(b) && a != b) {
      neighbours[static_cast<std::size_t>(a)].push_back(b);
      neighbours[static_cast<std::size_t>(b)].push_back(a);
    }
  }
  return neighbours;
}

std::string hexIdentifier(uint32_t id) {
  char text[16];
  // %03X pads to at least three hex digits: node 1, index 3 gives 0x103, and id 5 gives 0x005.
  std::snprintf(text, sizeof text, "0x%03X", id);
  return text;
}

namespace {

std::string argumentOfId(uint32_t id) { return "(L1_TaskArguments)(uintptr_t)" + hexIdentifier(id) + "u"; }

/* Builds the layout node by node, then resolves the names that cross nodes. */
class LayoutBuilder {
 public:
  explicit LayoutBuilder(const SystemDescription &system)
      : system_(system), numbers_(nodeNumbers(system)), neighbours_(linkNeighbours(system)) {}

  // The host index must be set before the nodes are laid out, since layOutNode reads it to decide
  // which node gets the host server; a host name matching no node leaves it at -1.
  SystemLayout build() {
    layout_.file = system_.file;
    layout_.name = system_.name;
    layout_.routeSlots = static_cast<int>(neighbours_.size());
    for (std::size_t i = 0; i < system_.nodes.size(); ++i) {
      if (system_.host.node.value == system_.nodes[i].name.value) {
        layout_.hostNode = static_cast<int>(i);
      }
    }
    for (std::size_t i = 0; i < system_.nodes.size(); ++i) {
      layout_.nodes.push_back(layOutNode(i));
    }
    if (layout_.hostNode >= 0) {
      const NodeLayout &host = layout_.nodes[static_cast<std::size_t>(layout_.hostNode)];
      // The first HostServerPort hub is the input port, because addHubs appends it before the
      // output port.
      layout_.hostServerPort = host.hubId(static_cast<std::size_t>(firstHubOfRole(host, HubRole::HostServerPort)));
    }
    // Second pass: it needs every node's task and hub list, which the loop above has finished.
    const std::vector<std::vector<int>> hops = nextHops(neighbours_);
    for (std::size_t i = 0; i < system_.nodes.size(); ++i) {
      NodeLayout &node = layout_.nodes[i];
      // hops is indexed first by this node's number, then by destination.
      routeNode(node, hops[static_cast<std::size_t>(node.number)]);
      sizeRxPool(node, hops[static_cast<std::size_t>(node.number)]);
      resolveArguments(system_.nodes[i], node);
      nameRemotes(system_.nodes[i], node);
    }
    return layout_;
  }

 private:
  static int firstHubOfRole(const NodeLayout &node, HubRole role) {
    for (std::size_t i = 0; i < node.hubs.size(); ++i) {
      if (node.hubs[i].role == role) {
        return static_cast<int>(i);
      }
    }
    return NO_ROUTE;
  }

  std::string defaultAbout(const NodeLayout &node) const {
    return node.name + " is node " + std::to_string(node.number) + " of " +
           (system_.name.empty() ? std::string("its system") : "the system " + system_.name) + ".\n";
  }

  NodeLayout layOutNode(std::size_t index) {
    const NodeSpec &spec = system_.nodes[index];
    NodeLayout node;
    node.name = spec.name.value;
    node.number = numbers_[index];
    node.traceElements = spec.traceElements.value;
    node.traceStream = spec.traceStream.value;
    // The stated text or the default sentence, so about is never empty and back() below is valid.
    node.about = spec.about.value.empty() ? defaultAbout(node) : spec.about.value;
    if (node.about.back() != '\n') {
      node.about += '\n';
    }
    // Order matters: drivers come from the sorted links, and addHubs writes the host server task's
    // argument through tasks.back(), which is that task only because addTasks appends it last.
    node.hostsServer = layout_.hostNode == static_cast<int>(index);
    addLinks(node);
    addTasks(spec, node);
    addHubs(spec, node);
    return node;
  }

  /* This node's ends of its links, by peer node number. */
  void addLinks(NodeLayout &node) {
    for (const LinkSpec &link : system_.links) {
      const bool first = link.first.value == node.name;
      if (!first && link.second.value != node.name) {
        continue;
      }
      LinkEnd end;
      end.peerName = first ? link.second.value : link.first.value;
      end.peer = numberOfNode(system_, numbers_, end.peerName);
      end.port = static_cast<int>(link.port.value);
      end.address = link.address.value;
      /* Unless stated, the end with the lower node number listens. */
      end.listens = link.listener ? link.listener->value == node.name : node.number < end.peer;
      node.links.push_back(end);
    }
    // Sorting by peer number fixes link indices, and so driver task order and route values,
    // independently of the description's link order.
    std::sort(node.links.begin(), node.links.end(),
              [](const LinkEnd &a, const LinkEnd &b) { return a.peer < b.peer; });
  }

  /* Kernel, idle, one link driver per link, the application's tasks in the
   * description's order, the host server last. */
  void addTasks(const NodeSpec &spec, NodeLayout &node) {
    node.tasks.push_back({KERNEL_TASK_NAME, "L1_KernelEntryPoint", "NULL", KERNEL_PRIORITY, TaskRole::Kernel});
    node.tasks.push_back({IDLE_TASK_NAME, "L1_idleTask", "NULL", IDLE_PRIORITY, TaskRole::Idle});
    for (LinkEnd &link : node.links) {
      // The index the driver is about to take in the task list.
      link.driverTask = static_cast<int>(node.tasks.size());
      node.tasks.push_back({"Link Tx Task to Node" + std::to_string(link.peer), "win32SocketCom_EntryPoint",
                            "&Win32SocketDevice_winsocket_dev", LINK_DRIVER_PRIORITY, TaskRole::LinkDriver});
    }
    for (const TaskSpec &task : spec.tasks) {
      node.tasks.push_back({task.name.value, task.entry.value, "NULL", static_cast<int>(task.priority.value),
                            TaskRole::Application});
    }
    if (node.hostsServer) {
      /* Its argument, the input port, is known once the hubs are laid out. */
      node.tasks.push_back({HOST_SERVER_NAME, "StdioHostServerEntryPoint", "", HOST_SERVER_PRIORITY,
                            TaskRole::HostServer});
    }
  }

  /* The application's hubs in the description's order, the host server's
   * three, the receive pool (nodes with links), the kernel pool. */
  void addHubs(const NodeSpec &spec, NodeLayout &node) {
    int resources = 0;
    for (const HubSpec &hub : spec.hubs) {
      // The one number each kind carries: count for a semaphore, ceiling for a resource, size
      // otherwise.
      const int64_t state = hub.kind.value == HubKind::Semaphore  ? hub.count.value
                            : hub.kind.value == HubKind::Resource ? hub.ceiling.value
                                                                  : hub.size.value;
      node.hubs.push_back({hub.name.value, hub.kind.value, state, HubRole::Application});
      resources += hub.kind.value == HubKind::Resource ? 1 : 0;
    }
    if (node.hostsServer) {
      // The identifier the input port will have once appended next: node 1 with two application
      // hubs gives index 2, id 0x102.
      const uint32_t port = node.hubId(node.hubs.size());
      node.tasks.back().argument = argumentOfId(port);
      node.hubs.push_back({HOST_SERVER_IN_PORT_NAME, HubKind::Port, 0, HubRole::HostServerPort});
      node.hubs.push_back({HOST_SERVER_OUT_PORT_NAME, HubKind::Port, 0, HubRole::HostServerPort});
      node.hubs.push_back({HOST_SERVER_LOCK_NAME, HubKind::Resource, HOST_SERVER_CEILING, HubRole::HostServerLock});
      ++resources;
    }
    // A node without links has no receive pool, and rxPoolHub keeps NO_RX_POOL_INDEX.
    if (!node.links.empty()) {
      node.rxPoolHub = static_cast<int>(node.hubs.size());
      node.hubs.push_back({RX_POOL_NAME, HubKind::Pool, MINIMUM_RX_POOL_SIZE, HubRole::RxPool});
    }
    node.kernelPoolHub = static_cast<int>(node.hubs.size());
    node.hubs.push_back({KERNEL_POOL_NAME, HubKind::Pool, KERNEL_POOL_SIZE, HubRole::KernelPool});
    // Counts resource hubs including the host lock: one application resource plus the lock gives
    // 2, and three application resources give 3.
    node.usedResources = std::max(MINIMUM_USED_RESOURCES, resources);
  }

  // Every destination starts at NO_ROUTE; a destination whose next hop is a linked peer gets that
  // link's index. With links sorted to peers [1, 3] and next hop 3 towards node 2, routes[2]
  // becomes 1.
  void routeNode(NodeLayout &node, const std::vector<int> &hops) {
    node.routes.assign(static_cast<std::size_t>(layout_.routeSlots), NO_ROUTE);
    for (std::size_t to = 0; to < hops.size(); ++to) {
      for (std::size_t l = 0; l < node.links.size(); ++l) {
        if (hops[to] != NO_ROUTE && node.links[l].peer == hops[to]) {
          node.routes[to] = static_cast<int>(l);
        }
      }
    }
  }

  /* What can be in flight towards a node at once: one request of each
   * application task of every node that reaches it, those nodes' kernel pool
   * packets, and the answers to its own application tasks' requests. */
  void sizeRxPool(NodeLayout &node, const std::vector<int> &hops) {
    if (node.rxPoolHub == NO_RX_POOL_INDEX) {
      return;
    }
    // Starts from this node's own application tasks (answers to their requests). Reachability is
    // read from this node's own next-hop row. Example: 2 own tasks plus one reachable node with 3
    // tasks gives 2 + 3 + 2 = 7, raised to 21.
    int64_t inFlight = applicationTasks(node);
    for (const NodeLayout &other : layout_.nodes) {
      if (other.number != node.number && hops[static_cast<std::size_t>(other.number)] != NO_ROUTE) {
        inFlight += applicationTasks(other) + KERNEL_POOL_SIZE;
      }
    }
    node.hubs[static_cast<std::size_t>(node.rxPoolHub)].state = std::max<int64_t>(MINIMUM_RX_POOL_SIZE, inFlight);
  }

  static int64_t applicationTasks(const NodeLayout &node) {
    return std::count_if(node.tasks.begin(), node.tasks.end(),
                         [](const TaskEntry &task) { return task.role == TaskRole::Application; });
  }

  /* `Name` on this node or `Node.Name` on another: the identifier, or
   * nothing when no task or hub has that name. */
  bool findId(const NodeLayout &here, const std::string &reference, RemoteName &found) const {
    // Splits at the first dot; without one the name is looked up on this node. found.node and
    // found.name are filled even when nothing matches.
    const std::size_t dot = reference.find('.');
    const std::string nodeName = dot == std::string::npos ? here.name : reference.substr(0, dot);
    found.name = dot == std::string::npos ? reference : reference.substr(dot + 1);
    found.node = nodeName;
    for (const NodeLayout &node : layout_.nodes) {
      if (node.name != nodeName) {
        continue;
      }
      // Tasks are searched before hubs, so a task wins over a hub of the same name.
      for (std::size_t i = 0; i < node.tasks.size(); ++i) {
        if (node.tasks[i].name == found.name) {
          found.isTask = true;
          found.id = node.taskId(i);
          return true;
        }
      }
      for (std::size_t i = 0; i < node.hubs.size(); ++i) {
        if (node.hubs[i].name == found.name) {
          found.id = node.hubId(i);
          return true;
        }
      }
    }
    return false;
  }

  void resolveArguments(const NodeSpec &spec, NodeLayout &node) const {
    // Application tasks follow kernel, idle and the link drivers, so this is the first one's
    // index; the host server sits after them and is not reached.
    std::size_t task = static_cast<std::size_t>(derivedTaskCount(false, node.links.size()));
    for (const TaskSpec &described : spec.tasks) {
      RemoteName target;
      // A number is taken as an identifier as it stands; an unresolved name or any other kind
      // leaves the task's argument as set in addTasks.
      if (described.argument.kind == TaskArgument::Kind::Number) {
        node.tasks[task].argument = argumentOfId(static_cast<uint32_t>(described.argument.number));
      } else if (described.argument.kind == TaskArgument::Kind::Identifier &&
                 findId(node, described.argument.name, target)) {
        node.tasks[task].argument = argumentOfId(target.id);
      }
      ++task;
    }
  }

  /* The application's tasks and hubs of every node this node addresses,
   * whole or by name. */
  void nameRemotes(const NodeSpec &spec, NodeLayout &node) const {
    for (const auto &address : spec.addresses) {
      RemoteName single;
      // A dotted address names one entry; an unresolved one adds nothing. A plain node name adds
      // all of that node's application entries; an unknown node adds nothing, and repeated
      // addresses are not merged.
      if (address.value.find('.') != std::string::npos) {
        if (findId(node, address.value, single)) {
          node.remoteNames.push_back(single);
        }
        continue;
      }
      for (const NodeLayout &other : layout_.nodes) {
        if (other.name == address.value) {
          addWholeNode(other, node);
        }
      }
    }
  }

  static void addWholeNode(const NodeLayout &other, NodeLayout &node) {
    for (std::size_t i = 0; i < other.tasks.size(); ++i) {
      // Only application entries: kernel, idle, drivers, host server entries and pools are not
      // named.
      if (other.tasks[i].role == TaskRole::Application) {
        node.remoteNames.push_back({other.name, other.tasks[i].name, true, other.taskId(i)});
      }
    }
    for (std::size_t i = 0; i < other.hubs.size(); ++i) {
      if (other.hubs[i].role == HubRole::Application) {
        node.remoteNames.push_back({other.name, other.hubs[i].name, false, other.hubId(i)});
      }
    }
  }

  // Held by reference, so the builder must not outlive the description; layOutSystem uses it only
  // within one call.
  const SystemDescription &system_;
  const std::vector<int> numbers_;
  const std::vector<std::vector<int>> neighbours_;
  SystemLayout layout_;
};

}  // namespace

SystemLayout layOutSystem(const SystemDescription &system) { return LayoutBuilder(system).build(); }

}  // namespace fennic::gen
