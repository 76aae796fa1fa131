/*
 * Checks a loaded system description and gathers its findings, each at the place in the file it
 * concerns. One Validator walks the description in a fixed order and reports everything into one
 * list: node names and numbers, each node's tasks and hubs, the links, then the host. Only when
 * these find nothing does it go on to per-node totals and to references between nodes. Those later
 * checks follow names and links and index a next-hop table by node number, so they need sound
 * names and numbers. numbers_ holds each node's number in node order, as nodeNumbers gives it.
 */
#include "generator/SystemValidation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "generator/NodeLayout.h"
#include "generator/Routing.h"

namespace fennic::gen {

namespace {

std::string upper(const std::string &text) {
  std::string result = text;
  // std::toupper takes its argument as unsigned char, because a negative char value would be
  // outside its defined input.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

/* Names become C identifiers, macro names and file names. */
bool isIdentifier(const std::string &name) {
  // A leading digit is refused because C identifiers cannot start with one. For example, "3d"
  // fails while "_x3" passes.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
    return false;
  }
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Holds the state of one validation run: the findings so far and, once reference checks start, the
// next-hop table.
class Validator {
 public:
  // numbers_ is computed once here, so checkNodes and numberOf see the same numbers.
  explicit Validator(const SystemDescription &system) : system_(system), numbers_(nodeNumbers(system)) {}

  Diagnostics run() {
    checkNodes();
    for (const NodeSpec &node : system_.nodes) {
      checkTasks(node);
      checkHubs(node);
    }
    checkLinks();
    checkHost();
    // checkReachable indexes hops_ by node numbers. By this point checkNodes has found those
    // numbers distinct and within 0 to MAX_NODES - 1, and every link names two known, different
    // nodes.
    if (diagnostics_.empty()) {
      /* Names and links are sound: what refers to them can be followed. */
      checkCounts();
      checkReferences();
    }
    return diagnostics_;
  }

 private:
  // Findings are appended in call order, so the list follows the order of the checks.
  void report(SourcePlace at, std::string message) { diagnostics_.push_back({at, std::move(message)}); }

  // Both bounds are inclusive. With low 1 and high 10, a value of 0 reports "... 0 is outside 1 to
  // 10".
  void checkRange(const Placed<int64_t> &value, int64_t low, int64_t high, const std::string &what) {
    if (value.value < low || value.value > high) {
      report(value.at, what + " " + std::to_string(value.value) + " is outside " + std::to_string(low) + " to " +
                           std::to_string(high));
    }
  }

  void checkName(const Placed<std::string> &name, const std::string &what) {
    if (!isIdentifier(name.value)) {
      report(name.at, what + " '" + name.value + "' must be a C identifier (letters, digits, '_')");
    }
  }

  /* Names are compared as the header's macros spell them: in capitals. */
  void checkUnique(std::map<std::string, SourcePlace> &seen, const Placed<std::string> &name, const std::string &what) {
    // emplace keeps the first place it saw. "Node" and "NODE" therefore clash, and the message
    // cites the line of the first one.
    const auto [earlier, added] = seen.emplace(upper(name.value), name.at);
    if (!added) {
      report(name.at, "duplicate " + what + " '" + name.value + "' (first at line " +
                          std::to_string(earlier->second.line) + ")");
    }
  }

  // Compares exactly as written and returns the first node with the name, or nullptr.
  const NodeSpec *findNode(const std::string &name) const {
    for (const NodeSpec &node : system_.nodes) {
      if (node.name.value == name) {
        return &node;
      }
    }
    return nullptr;
  }

  // Works by pointer difference, so `node` must be an element of system_.nodes itself, not a copy.
  int numberOf(const NodeSpec &node) const { return numbers_[static_cast<std::size_t>(&node - &system_.nodes[0])]; }

  // These names are the candidates for the nearest-name suggestion.
  std::vector<std::string> nodeNames() const {
    std::vector<std::string> names;
    for (const NodeSpec &node : system_.nodes) {
      names.push_back(node.name.value);
    }
    return names;
  }

  /* A node name that must exist: reported with the nearest one otherwise. */
  const NodeSpec *knownNode(const Placed<std::string> &name, const std::string &what) {
    // Returns nullptr after reporting, so callers can skip checks that need the node.
    const NodeSpec *node = findNode(name.value);
    if (!node) {
      report(name.at, withSuggestion(what + " names unknown node '" + name.value + "'", name.value, nodeNames()));
    }
    return node;
  }

  void checkNodes() {
    // An empty list is reported and the remaining checks still run.
    if (system_.nodes.empty()) {
      report({1, 1}, "the description names no nodes");
    }
    std::map<std::string, SourcePlace> names;
    std::map<int, SourcePlace> numbers;
    for (std::size_t i = 0; i < system_.nodes.size(); ++i) {
      const NodeSpec &node = system_.nodes[i];
      checkName(node.name, "node name");
      checkUnique(names, node.name, "node name");
      // A node without a stated number is reported at the node's own place.
      const SourcePlace numberAt = node.number ? node.number->at : node.at;
      // Out-of-range numbers are not recorded, so they cannot also be reported as duplicates.
      if (numbers_[i] < 0 || numbers_[i] >= MAX_NODES) {
        report(numberAt, "node number " + std::to_string(numbers_[i]) + " is outside 0 to " +
                             std::to_string(MAX_NODES - 1) + ", the node numbers identifiers can carry");
      } else if (const auto [earlier, added] = numbers.emplace(numbers_[i], numberAt); !added) {
        report(numberAt, "node number " + std::to_string(numbers_[i]) + " is taken already (line " +
                             std::to_string(earlier->second.line) + ")");
      }
      checkRange(node.traceElements, 1, MAX_TRACE_ELEMENTS, "trace size");
    }
  }

  void checkTasks(const NodeSpec &node) {
    std::map<std::string, SourcePlace> names;
    for (const char *reserved : {KERNEL_TASK_NAME, IDLE_TASK_NAME, HOST_SERVER_NAME}) {
      names.emplace(upper(reserved), SourcePlace{});
    }
    for (const TaskSpec &task : node.tasks) {
      checkName(task.name, "task name");
      checkReserved(names, task.name, "task name");
      checkName(task.entry, "entry function");
      // The allowed range leaves out the kernel and idle priorities, which the message names.
      checkRange(task.priority, HIGHEST_APPLICATION_PRIORITY, LOWEST_APPLICATION_PRIORITY,
                 "priority (the kernel task holds " + std::to_string(KERNEL_PRIORITY) + ", the idle task " +
                     std::to_string(IDLE_PRIORITY) + ")");
    }
  }

  void checkHubs(const NodeSpec &node) {
    std::map<std::string, SourcePlace> names;
    for (const char *reserved : {HOST_SERVER_IN_PORT_NAME, HOST_SERVER_OUT_PORT_NAME, HOST_SERVER_LOCK_NAME,
                                 RX_POOL_NAME, KERNEL_POOL_NAME}) {
      names.emplace(upper(reserved), SourcePlace{});
    }
    for (const HubSpec &hub : node.hubs) {
      checkName(hub.name, "hub name");
      checkReserved(names, hub.name, "hub name");
      // Only the field that belongs to the hub's kind is checked; a port has none.
      switch (hub.kind.value) {
        case HubKind::Semaphore:
          checkRange(hub.count, 0, MAX_SEMAPHORE_COUNT, "initial count");
          break;
        case HubKind::Resource:
          checkRange(hub.ceiling, HIGHEST_APPLICATION_PRIORITY, LOWEST_APPLICATION_PRIORITY, "ceiling priority");
          break;
        case HubKind::Pool:
          checkRange(hub.size, 1, MAX_POOL_SIZE, "pool size");
          break;
        case HubKind::Port:
          break;
      }
    }
  }

  /* Names the kernel's own entries take (no line) are reported as such. */
  void checkReserved(std::map<std::string, SourcePlace> &seen, const Placed<std::string> &name,
                     const std::string &what) {
    const auto found = seen.find(upper(name.value));
    // A name that matches a reserved entry gets its own message and is not added to `seen`. Any
    // other name goes through the ordinary duplicate check.
    if (found != seen.end() && found->second.line == 0) {
      report(name.at, what + " '" + name.value + "' is taken by an entry every node or the host node has");
      return;
    }
    checkUnique(seen, name, what);
  }

  void checkLinks() {
    // Endpoints are keyed by address and port. Node pairs are keyed by their two names in sorted
    // order.
    std::map<std::pair<std::string, int64_t>, SourcePlace> endpoints;
    std::set<std::pair<std::string, std::string>> pairs;
    for (const LinkSpec &link : system_.links) {
      const NodeSpec *first = knownNode(link.first, "link");
      const NodeSpec *second = knownNode(link.second, "link");
      // MAX_TCP_PORT itself passes this range check, so only the check below reports it.
      checkRange(link.port, 1, MAX_TCP_PORT, "TCP port");
      if (link.port.value == MAX_TCP_PORT) {
        report(link.port.at, "port " + std::to_string(MAX_TCP_PORT) +
                                 " leaves no port above the links' for the trace stream listener");
      }
      if (link.address.value.empty()) {
        report(link.address.at, "a link's address must not be empty");
      }
      // Two links that share an address and a port are reported at the second one, citing the line
      // of the first.
      if (const auto [earlier, added] = endpoints.emplace(std::make_pair(link.address.value, link.port.value),
                                                          link.port.at);
          !added) {
        report(link.port.at, "port " + std::to_string(link.port.value) + " on " + link.address.value +
                                 " is used by the link at line " + std::to_string(earlier->second.line) + " already");
      }
      // The listener is compared by name with the two node names as the link writes them.
      if (link.listener && link.listener->value != link.first.value && link.listener->value != link.second.value) {
        report(link.listener->at, "listener '" + link.listener->value + "' is not one of the link's two nodes");
      }
      // The port and address checks above run even when a node is unknown. The checks below need
      // both nodes.
      if (!first || !second) {
        continue;
      }
      if (first == second) {
        report(link.second.at, "a link joins two different nodes; '" + link.first.value + "' is named twice");
        continue;
      }
      // std::minmax orders the names, so A–B and B–A produce the same key and count as a repeat.
      if (!pairs.insert(std::minmax(link.first.value, link.second.value)).second) {
        report(link.at, "'" + link.first.value + "' and '" + link.second.value + "' are linked twice");
      }
    }
  }

  void checkHost() {
    // An unstated host gives one finding at 1:1. A stated host with an empty name means 'host:
    // none'.
    if (!system_.host.stated) {
      report({1, 1}, "no node hosts the stdio and trace host server: name it with 'host: NODE' "
                     "('host: none' for a system without one)");
    } else if (!system_.host.node.value.empty()) {
      knownNode(system_.host.node, "host");
    }
    for (const NodeSpec &node : system_.nodes) {
      // Only an explicit 'host: none' conflicts with a node that streams its trace.
      if (node.traceStream.value && system_.host.stated && system_.host.node.value.empty()) {
        report(node.traceStream.at, "node '" + node.name.value +
                                        "' streams its trace, but the system has no trace host server ('host: none')");
      }
    }
  }

  void checkCounts() {
    for (const NodeSpec &node : system_.nodes) {
      const bool hosts = system_.host.node.value == node.name.value;
      const std::size_t links = linksOf(node);
      // The totals count the entries derivedTaskCount and derivedHubCount give for whether the
      // node hosts and how many links it has, plus the application's own entries.
      const int tasks = derivedTaskCount(hosts, links) + static_cast<int>(node.tasks.size());
      const int hubs = derivedHubCount(hosts, links) + static_cast<int>(node.hubs.size());
      if (tasks > MAX_TASKS_PER_NODE) {
        report(node.name.at, "node '" + node.name.value + "' has " + std::to_string(tasks) +
                                 " tasks with the kernel's own; identifiers allow " +
                                 std::to_string(MAX_TASKS_PER_NODE));
      }
      if (hubs > MAX_HUBS_PER_NODE) {
        report(node.name.at, "node '" + node.name.value + "' has " + std::to_string(hubs) +
                                 " hubs with the kernel's own; identifiers allow " +
                                 std::to_string(MAX_HUBS_PER_NODE));
      }
    }
  }

  // Counts each link that names the node at either end.
  std::size_t linksOf(const NodeSpec &node) const {
    return static_cast<std::size_t>(std::count_if(system_.links.begin(), system_.links.end(), [&](const LinkSpec &l) {
      return l.first.value == node.name.value || l.second.value == node.name.value;
    }));
  }

  /* Whether `name` is an application task or hub of `node`, or one of the
   * host server's hubs there. */
  bool hasEntity(const NodeSpec &node, const std::string &name) const {
    const auto named = [&](const auto &entry) { return entry.name.value == name; };
    if (std::any_of(node.tasks.begin(), node.tasks.end(), named) ||
        std::any_of(node.hubs.begin(), node.hubs.end(), named)) {
      return true;
    }
    // The host server's hubs count only on the hosting node, and names are compared exactly.
    const bool hosts = system_.host.node.value == node.name.value;
    return hosts && (name == HOST_SERVER_IN_PORT_NAME || name == HOST_SERVER_OUT_PORT_NAME ||
                     name == HOST_SERVER_LOCK_NAME);
  }

  /* `Name` or `Node.Name`: the node it lies on, after checking it exists. */
  const NodeSpec *resolve(const NodeSpec &here, const Placed<std::string> &reference, bool nodeAlone) {
    // From 'addresses', a bare name means a whole node. Elsewhere, a bare name is an entity on
    // `here`.
    const std::size_t dot = reference.value.find('.');
    if (dot == std::string::npos && nodeAlone) {
      return knownNode(reference, "'addresses'");
    }
    const NodeSpec *node = &here;
    std::string name = reference.value;
    if (dot != std::string::npos) {
      // Splits at the first dot, so "A.B.C" looks for entity "B.C" on node "A". An unknown node is
      // reported with the whole reference.
      node = knownNode({reference.value.substr(0, dot), reference.at}, "'" + reference.value + "'");
      name = reference.value.substr(dot + 1);
    }
    // A missing entity is reported, and nullptr is returned so no reachability check follows.
    if (node && !hasEntity(*node, name)) {
      report(reference.at, "node '" + node->name.value + "' has no task or hub '" + name + "'");
      return nullptr;
    }
    return node;
  }

  void checkReachable(const NodeSpec &from, const NodeSpec &to, SourcePlace at, const std::string &why) {
    // A node always reaches itself. Any other pair is unreachable when its next hop is NO_ROUTE.
    if (&from != &to && hops_[static_cast<std::size_t>(numberOf(from))][static_cast<std::size_t>(numberOf(to))] ==
                            NO_ROUTE) {
      report(at, "node '" + to.name.value + "' is unreachable from node '" + from.name.value + "', which " + why +
                     ": no links lead there");
    }
  }

  /* Everything a node addresses must be reachable through links; every node
   * addresses the host, which prints its console and stores its trace. */
  void checkReferences() {
    // The next-hop table is computed once per run, here, before any checkReachable call reads it.
    hops_ = nextHops(linkNeighbours(system_));
    // With 'host: none' the name is empty and no node matches it, since every node name has passed
    // as an identifier, so host stays nullptr.
    const NodeSpec *host = findNode(system_.host.node.value);
    for (const NodeSpec &node : system_.nodes) {
      for (const TaskSpec &task : node.tasks) {
        if (task.argument.kind == TaskArgument::Kind::Identifier) {
          const Placed<std::string> reference{task.argument.name, task.argument.at};
          // A bare argument is resolved as an entity on this node, never as a whole node.
          if (const NodeSpec *target = resolve(node, reference, false)) {
            checkReachable(node, *target, reference.at, "addresses it in a task's argument");
          }
        }
      }
      for (const auto &address : node.addresses) {
        if (const NodeSpec *target = resolve(node, address, true)) {
          checkReachable(node, *target, address.at, "addresses it");
        }
      }
      // The host node itself is checked too; checkReachable skips the self pair.
      if (host) {
        checkReachable(node, *host, node.name.at, "sends its console and trace to the host server there");
      }
    }
  }

  // The description is referenced, not copied, so it must outlive the Validator.
  const SystemDescription &system_;
  const std::vector<int> numbers_;
  std::vector<std::vector<int>> hops_;
  Diagnostics diagnostics_;
};

}  // namespace

// A fresh Validator per call keeps findings from separate calls apart.
Diagnostics validateSystem(const SystemDescription &system) { return Validator(system).run(); }

}  // namespace fennic::gen
