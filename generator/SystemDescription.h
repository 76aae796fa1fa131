/*
 * A system as its description file states it: nodes with their tasks and
 * hubs, the links between them and the node that hosts the stdio and trace
 * host server. Everything else a node's tables hold is derived from this
 * (NodeLayout.h). Every part keeps where it stands in the file, so that a
 * check can point at it.
 */
#ifndef FENNIC_GEN_SYSTEM_DESCRIPTION_H
#define FENNIC_GEN_SYSTEM_DESCRIPTION_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fennic::gen {

/* A place in the description file; line and column count from 1. */
struct SourcePlace {
  int line = 0;
  int column = 0;
};

/* A value with the place it was written at. */
template <typename T>
struct Placed {
  T value{};
  SourcePlace at;
};

/* A task's argument: nothing (NULL), a number, or the identifier of a task
 * or hub named as `Name` (this node) or `Node.Name`. */
struct TaskArgument {
  enum class Kind { None, Number, Identifier };
  Kind kind = Kind::None;
  uint64_t number = 0;
  std::string name;
  SourcePlace at;
};

struct TaskSpec {
  Placed<std::string> name;
  Placed<std::string> entry;
  TaskArgument argument;
  Placed<int64_t> priority;
};

enum class HubKind { Semaphore, Port, Resource, Pool };

struct HubSpec {
  Placed<std::string> name;
  Placed<HubKind> kind;
  Placed<int64_t> count;    /* semaphore: initial count */
  Placed<int64_t> ceiling;  /* resource: ceiling priority */
  Placed<int64_t> size;     /* pool: packets */
};

struct NodeSpec {
  Placed<std::string> name;
  std::optional<Placed<int64_t>> number;  /* default: position in the list */
  std::vector<TaskSpec> tasks;
  std::vector<HubSpec> hubs;
  Placed<int64_t> traceElements;
  /* Whether the node streams its trace to the host server from its start. */
  Placed<bool> traceStream;
  /* What this node's application addresses on other nodes: `Node` (all of
   * it) or `Node.Name`. Their identifiers go into its header. */
  std::vector<Placed<std::string>> addresses;
  /* What the program's --help says it does; empty for the default. */
  Placed<std::string> about;
  SourcePlace at;
};

struct LinkSpec {
  Placed<std::string> first;
  Placed<std::string> second;
  Placed<int64_t> port;
  Placed<std::string> address;
  std::optional<Placed<std::string>> listener;  /* default: the lower node number */
  SourcePlace at;
};

/* Which node hosts the stdio and trace host server; empty when the
 * description says `host: none`. */
struct HostSpec {
  Placed<std::string> node;
  bool stated = false;
};

struct SystemDescription {
  std::string file;  /* as named to the loader; used in messages */
  std::string name;
  std::vector<NodeSpec> nodes;
  std::vector<LinkSpec> links;
  HostSpec host;
};

}  // namespace fennic::gen

#endif
