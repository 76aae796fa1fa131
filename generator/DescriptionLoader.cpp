/*
 * Loads a system description from YAML text or a file into a SystemDescription, gathering every
 * problem of form as a diagnostic instead of stopping at the first. yaml-cpp parses the text; a
 * parse error becomes the only diagnostic. Otherwise a Reader walks the tree from the top: the
 * system name and host, each node with its trace settings, tasks, hubs and addresses, then each
 * link. Each value is stored with its 1-based line and column, so later checks can point at it. A
 * value of the wrong form is reported and left at its default, and reading goes on with its
 * siblings.
 */
#include "generator/DescriptionLoader.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fennic::gen {

namespace {

// The keys each record accepts; checkKeys reports any other key, suggesting from these lists.
const std::vector<std::string> SYSTEM_KEYS = {"system", "host", "nodes", "links"};
const std::vector<std::string> NODE_KEYS = {"name", "number", "tasks", "hubs", "trace", "addresses", "about"};
const std::vector<std::string> TRACE_KEYS = {"ring", "stream"};
const std::vector<std::string> TASK_KEYS = {"name", "entry", "argument", "priority"};
const std::vector<std::string> HUB_KEYS = {"name", "kind", "count", "ceiling", "size"};
const std::vector<std::string> LINK_KEYS = {"nodes", "port", "address", "listener"};
// The position of a kind here is cast to HubKind in readHub, and readHubState indexes this list by
// HubKind, so this order ties each name to its enumerator.
const std::vector<std::string> HUB_KINDS = {"semaphore", "port", "resource", "pool"};

/* The value `host` takes for a system without a host server. */
const char *const NO_HOST = "none";

/* yaml-cpp counts from 0, and gives -1 for a node that has no place (an
 * empty document); such a node is placed at the file's start. */
SourcePlace placeOf(const YAML::Mark &mark) {
  if (mark.line < 0) {
    return SourcePlace{1, 1};
  }
  return SourcePlace{mark.line + 1, mark.column + 1};
}
SourcePlace placeOf(const YAML::Node &node) { return placeOf(node.Mark()); }

/* Reads one description, collecting what is wrong with its form. */
class Reader {
 public:
  // Holds a reference to the caller's diagnostics, which must outlive the Reader; report appends
  // in the order problems are met.
  explicit Reader(Diagnostics &diagnostics) : diagnostics_(diagnostics) {}

  void readSystem(const YAML::Node &root, SystemDescription &system) {
    // A root that is no mapping ends reading with a single diagnostic. A missing 'nodes' is
    // reported at the root, while 'links' is optional; both lists keep file order.
    if (!expectMap(root, "the description")) {
      return;
    }
    checkKeys(root, SYSTEM_KEYS, "system");
    if (root["system"]) {
      system.name = readString(root["system"], "system").value;
    }
    readHost(root, system);
    const YAML::Node nodes = root["nodes"];
    if (!nodes) {
      report(placeOf(root), "the description names no nodes (key 'nodes')");
    } else if (expectList(nodes, "'nodes'")) {
      for (const YAML::Node &node : nodes) {
        system.nodes.push_back(readNode(node));
      }
    }
    const YAML::Node links = root["links"];
    if (links && expectList(links, "'links'")) {
      for (const YAML::Node &link : links) {
        system.links.push_back(readLink(link));
      }
    }
  }

 private:
  void report(SourcePlace at, std::string message) { diagnostics_.push_back({at, std::move(message)}); }

  bool expectMap(const YAML::Node &node, const std::string &what) {
    if (node.IsMap()) {
      return true;
    }
    report(placeOf(node), what + " must be a mapping of keys to values");
    return false;
  }

  bool expectList(const YAML::Node &node, const std::string &what) {
    if (node.IsSequence()) {
      return true;
    }
    report(placeOf(node), what + " must be a list");
    return false;
  }

  /* Every key of `map` must be one of `known`; a slip gets a suggestion. */
  void checkKeys(const YAML::Node &map, const std::vector<std::string> &known, const std::string &where) {
    // Each unknown key gets its own diagnostic at the key's place, and the known keys are still
    // read.
    for (const auto &entry : map) {
      const std::string key = entry.first.Scalar();
      if (std::find(known.begin(), known.end(), key) != known.end()) {
        continue;
      }
      report(placeOf(entry.first), withSuggestion("unknown key '" + key + "' in " + where, key, known));
    }
  }

  Placed<std::string> readString(const YAML::Node &node, const std::string &what) {
    // The place is taken before the form check, so even a refused value points to where it stood;
    // its value is then an empty string.
    Placed<std::string> result{{}, placeOf(node)};
    if (!node.IsScalar()) {
      report(result.at, "'" + what + "' must be a single value");
      return result;
    }
    result.value = node.Scalar();
    return result;
  }

  Placed<int64_t> readNumber(const YAML::Node &node, const std::string &what) {
    Placed<int64_t> result{0, placeOf(node)};
    int64_t value = 0;
    // A non-scalar and a scalar that yaml-cpp cannot convert to int64_t get the same message, and
    // the value stays 0.
    if (!node.IsScalar() || !YAML::convert<int64_t>::decode(node, value)) {
      report(result.at, "'" + what + "' must be a whole number");
      return result;
    }
    result.value = value;
    return result;
  }

  Placed<bool> readFlag(const YAML::Node &node, const std::string &what) {
    Placed<bool> result{false, placeOf(node)};
    bool value = false;
    if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) {
      report(result.at, "'" + what + "' must be true or false");
      return result;
    }
    result.value = value;
    return result;
  }

  /* A node's trace settings: the ring size alone (`trace: 4096`), or a
   * mapping `{ring: 4096, stream: true}` whose keys are both optional. */
  void readTrace(const YAML::Node &trace, NodeSpec &spec) {
    // The short form sets only the ring size; the stream flag keeps its default.
    if (trace.IsScalar()) {
      spec.traceElements = readNumber(trace, "trace");
      return;
    }
    if (!trace.IsMap()) {
      report(placeOf(trace), "'trace' must be a ring size or a mapping of 'ring' and 'stream'");
      return;
    }
    checkKeys(trace, TRACE_KEYS, "'trace'");
    if (trace["ring"]) {
      spec.traceElements = readNumber(trace["ring"], "ring");
    }
    if (trace["stream"]) {
      spec.traceStream = readFlag(trace["stream"], "stream");
    }
  }

  /* A required key's value; reports its absence at the map. */
  YAML::Node required(const YAML::Node &map, const std::string &key, const std::string &where) {
    // Returns the node even when absent, so callers can test it in an if. Absence is reported at
    // the enclosing map, since a missing key has no place of its own.
    const YAML::Node value = map[key];
    if (!value) {
      report(placeOf(map), where + " needs '" + key + "'");
    }
    return value;
  }

  /* The start every record of the description shares: it must be a mapping
   * of known keys, and it has a name. False when it is no mapping. */
  bool openRecord(const YAML::Node &node, const std::vector<std::string> &keys, const std::string &what,
                  Placed<std::string> &name) {
    if (!expectMap(node, what)) {
      return false;
    }
    checkKeys(node, keys, what);
    // A missing name is reported but the record is still read, so its other problems show too; the
    // name keeps the place the caller gave it.
    if (const YAML::Node value = required(node, "name", what)) {
      name = readString(value, "name");
    }
    return true;
  }

  void readHost(const YAML::Node &root, SystemDescription &system) {
    const YAML::Node host = root["host"];
    if (!host) {
      return;
    }
    Placed<std::string> name = readString(host, "host");
    // Set for 'none' as well, so an explicit 'none' can be told from an absent key; for 'none'
    // only the place is copied into the host node.
    system.host.stated = true;
    if (name.value != NO_HOST) {
      system.host.node = name;
    } else {
      system.host.node.at = name.at;
    }
  }

  NodeSpec readNode(const YAML::Node &node) {
    NodeSpec spec;
    spec.at = placeOf(node);
    // The default ring size is placed at the node itself, so a diagnostic about it points there
    // when no 'trace' key is given.
    spec.traceElements = {DEFAULT_TRACE_ELEMENTS, spec.at};
    // A node that is no mapping is still returned with its defaults and appended, so the list
    // keeps one entry per written node.
    if (!openRecord(node, NODE_KEYS, "a node", spec.name)) {
      return spec;
    }
    if (node["number"]) {
      spec.number = readNumber(node["number"], "number");
    }
    if (node["about"]) {
      spec.about = readString(node["about"], "about");
    }
    if (node["trace"]) {
      readTrace(node["trace"], spec);
    }
    // 'tasks', 'hubs' and 'addresses' are optional; present but not a list, each is reported and
    // skipped.
    if (const YAML::Node tasks = node["tasks"]; tasks && expectList(tasks, "'tasks'")) {
      for (const YAML::Node &task : tasks) {
        spec.tasks.push_back(readTask(task));
      }
    }
    if (const YAML::Node hubs = node["hubs"]; hubs && expectList(hubs, "'hubs'")) {
      for (const YAML::Node &hub : hubs) {
        spec.hubs.push_back(readHub(hub));
      }
    }
    if (const YAML::Node addresses = node["addresses"]; addresses && expectList(addresses, "'addresses'")) {
      for (const YAML::Node &address : addresses) {
        spec.addresses.push_back(readString(address, "addresses"));
      }
    }
    return spec;
  }

  TaskSpec readTask(const YAML::Node &node) {
    TaskSpec spec;
    // Both are placed at the task before reading, so a missing name or priority still has a place
    // for later diagnostics.
    spec.name.at = spec.priority.at = placeOf(node);
    if (!openRecord(node, TASK_KEYS, "a task", spec.name)) {
      return spec;
    }
    /* The entry function is named like the task unless stated. */
    spec.entry = node["entry"] ? readString(node["entry"], "entry") : spec.name;
    if (const YAML::Node priority = required(node, "priority", "a task")) {
      spec.priority = readNumber(priority, "priority");
    }
    if (const YAML::Node argument = node["argument"]) {
      spec.argument = readArgument(argument);
    }
    return spec;
  }

  TaskArgument readArgument(const YAML::Node &node) {
    TaskArgument argument;
    argument.at = placeOf(node);
    uint64_t number = 0;
    if (!node.IsScalar()) {
      report(argument.at, "'argument' must be a number or the name of a task or hub");
    } else if (YAML::convert<uint64_t>::decode(node, number)) {
      argument.kind = TaskArgument::Kind::Number;
      argument.number = number;
    } else {
      argument.kind = TaskArgument::Kind::Identifier;
      argument.name = node.Scalar();
    }
    return argument;
  }

  HubSpec readHub(const YAML::Node &node) {
    HubSpec spec;
    spec.name.at = spec.kind.at = placeOf(node);
    if (!openRecord(node, HUB_KEYS, "a hub", spec.name)) {
      return spec;
    }
    const YAML::Node kind = required(node, "kind", "a hub");
    // Without a kind the state keys cannot be checked, so the hub stops here with its kind left at
    // its default.
    if (!kind) {
      return spec;
    }
    const Placed<std::string> kindName = readString(kind, "kind");
    const auto known = std::find(HUB_KINDS.begin(), HUB_KINDS.end(), kindName.value);
    if (known == HUB_KINDS.end()) {
      report(kindName.at, withSuggestion("unknown hub kind '" + kindName.value + "' (semaphore, port, resource or pool)",
                                         kindName.value, HUB_KINDS));
      return spec;
    }
    // The index into HUB_KINDS becomes the kind: 'resource', at index 2, gives HubKind value 2.
    spec.kind = {static_cast<HubKind>(known - HUB_KINDS.begin()), kindName.at};
    readHubState(node, spec);
    return spec;
  }

  /* The one state value each kind takes: a semaphore's count (default 0), a
   * resource's ceiling, a pool's size; the others are refused. */
  void readHubState(const YAML::Node &node, HubSpec &spec) {
    struct StateKey {
      const char *key;
      HubKind kind;
      bool required;
      // A pointer to the HubSpec member, so one loop fills count, ceiling or size.
      Placed<int64_t> HubSpec::*field;
    };
    static const StateKey STATE_KEYS[] = {
        {"count", HubKind::Semaphore, false, &HubSpec::count},
        {"ceiling", HubKind::Resource, true, &HubSpec::ceiling},
        {"size", HubKind::Pool, true, &HubSpec::size},
    };
    for (const StateKey &state : STATE_KEYS) {
      const YAML::Node value = node[state.key];
      // A key of another kind is reported: 'size' on a semaphore gives "'size' applies to a pool,
      // not to a semaphore". The hub's own key is read if present; if absent it is reported only
      // when required, so a semaphore without 'count' keeps its default.
      if (state.kind != spec.kind.value) {
        if (value) {
          report(placeOf(value), std::string("'") + state.key + "' applies to a " + HUB_KINDS[int(state.kind)] +
                                     ", not to a " + HUB_KINDS[int(spec.kind.value)]);
        }
      } else if (value) {
        spec.*state.field = readNumber(value, state.key);
      } else if (state.required) {
        report(placeOf(node), std::string("a ") + HUB_KINDS[int(state.kind)] + " needs '" + state.key + "'");
      }
    }
  }

  LinkSpec readLink(const YAML::Node &node) {
    LinkSpec spec;
    spec.at = placeOf(node);
    // The default address is placed at the link, so diagnostics about it point there.
    spec.address = {DEFAULT_LINK_ADDRESS, spec.at};
    if (!expectMap(node, "a link")) {
      return spec;
    }
    checkKeys(node, LINK_KEYS, "a link");
    if (const YAML::Node ends = required(node, "nodes", "a link")) {
      // Anything but a two-item list leaves both ends at their defaults.
      if (!ends.IsSequence() || ends.size() != 2) {
        report(placeOf(ends), "a link's 'nodes' must list exactly two nodes");
      } else {
        spec.first = readString(ends[0], "nodes");
        spec.second = readString(ends[1], "nodes");
      }
    }
    if (const YAML::Node port = required(node, "port", "a link")) {
      spec.port = readNumber(port, "port");
    }
    if (node["address"]) {
      spec.address = readString(node["address"], "address");
    }
    if (node["listener"]) {
      spec.listener = readString(node["listener"], "listener");
    }
    return spec;
  }

  Diagnostics &diagnostics_;
};

}  // namespace

// On a parse error the result holds only the file name and one diagnostic at the error's mark;
// otherwise it holds everything read and all form problems found.
LoadedDescription loadDescriptionText(const std::string &text, const std::string &fileName) {
  LoadedDescription loaded;
  loaded.system.file = fileName;
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::ParserException &error) {
    loaded.diagnostics.push_back({placeOf(error.mark), error.msg});
    return loaded;
  }
  Reader(loaded.diagnostics).readSystem(root, loaded.system);
  return loaded;
}

LoadedDescription loadDescriptionFile(const std::string &path) {
  // Opened in binary so the bytes reach yaml-cpp unchanged; a file that cannot be opened gives one
  // diagnostic at 1:1.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LoadedDescription failed;
    failed.system.file = path;
    failed.diagnostics.push_back({{1, 1}, "cannot read the description"});
    return failed;
  }
  std::ostringstream text;
  // Streams the whole file into the string, which then goes through the same path as loaded text.
  text << in.rdbuf();
  return loadDescriptionText(text.str(), path);
}

}  // namespace fennic::gen
