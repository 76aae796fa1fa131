/*
 * Builds a RunPlan. It loads and checks the system's description, picks one free port per link
 * and, when anything streams, one for the stream listener. It then pairs each described node with
 * its program from the manifest and writes its --link arguments. Each problem becomes a CannotRun
 * with a message for the user.
 */
#include "runner/RunPlan.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "generator/DescriptionLoader.h"
#include "generator/NodeLayout.h"
#include "generator/SystemValidation.h"
#include "generator/TableWriter.h"
#include "runner/FreePort.h"

namespace fennic::run {

namespace {

using gen::Diagnostics;

/* Streams every node's trace when "1". */
constexpr const char *STREAM_VARIABLE = "FENNIC_TRACE_STREAM";

/* Throws CannotRun with every finding, one per line, when there are any. */
void refuseDiagnostics(const std::string &file, const Diagnostics &diagnostics) {
  if (diagnostics.empty()) {
    return;
  }
  std::string message = "the system's description has errors:";
  for (const gen::Diagnostic &diagnostic : diagnostics) {
    message += "\n" + gen::formatDiagnostic(file, diagnostic);
  }
  throw CannotRun(message);
}

gen::SystemLayout loadLayout(const std::string &description) {
  const gen::LoadedDescription loaded = gen::loadDescriptionFile(description);
  // Validation runs only on a description that loaded without findings, and layout only on one
  // that passed both, since each refusal throws.
  refuseDiagnostics(description, loaded.diagnostics);
  refuseDiagnostics(description, gen::validateSystem(loaded.system));
  return gen::layOutSystem(loaded.system);
}

/* A link by its two node numbers, the lower first. */
using LinkKey = std::pair<int, int>;

// Both ends of a link map to one key: linkKey(3, 1) and linkKey(1, 3) are both {1, 3}.
LinkKey linkKey(int node, int peer) { return node < peer ? LinkKey{node, peer} : LinkKey{peer, node}; }

/* "HOST:PORT" of every link, each on a free port of its address. */
std::map<LinkKey, std::string> chooseLinkEnds(const gen::SystemLayout &layout) {
  std::map<LinkKey, std::string> ends;
  for (const gen::NodeLayout &node : layout.nodes) {
    for (const gen::LinkEnd &link : node.links) {
      const LinkKey key = linkKey(node.number, link.peer);
      // The first end seen picks the port, on its own address, so both nodes get the same
      // HOST:PORT for their link and freePort runs once per link.
      if (ends.count(key) == 0) {
        ends[key] = link.address + ":" + std::to_string(freePort(link.address));
      }
    }
  }
  return ends;
}

/* Whether a node streams its trace: by its description, or every node
 * because fennic-run runs with FENNIC_TRACE_STREAM=1. */
bool systemStreams(const gen::SystemLayout &layout) {
  const char *variable = getenv(STREAM_VARIABLE);
  // Without a host node there is no stream listener, so nothing streams, even with
  // FENNIC_TRACE_STREAM=1.
  if (layout.hostNode < 0) {
    return false;
  }
  return (variable != nullptr && std::string(variable) == "1") ||
         std::any_of(layout.nodes.begin(), layout.nodes.end(), [](const gen::NodeLayout &node) { return node.traceStream; });
}

/* The stream listener at the description's address on a free port, or
 * empty when nothing streams. */
std::string chooseStreamServer(const gen::SystemLayout &layout) {
  if (!systemStreams(layout)) {
    return "";
  }
  const std::string fromDescription = gen::streamServer(layout);
  const std::string address = fromDescription.substr(0, fromDescription.rfind(':'));
  return address + ":" + std::to_string(freePort(address));
}

std::string programOf(const SystemManifest &manifest, const std::string &node) {
  const auto program = manifest.programs.find(node);
  if (program == manifest.programs.end()) {
    throw CannotRun("the manifest names no program for node " + node + " of " + manifest.description +
                    "; build the system again");
  }
  // X_OK checks that the program exists and that this process may run it.
  if (access(program->second.c_str(), X_OK) != 0) {
    throw CannotRun("the program of node " + node + ", " + program->second + ", is missing; build it first");
  }
  return program->second;
}

}  // namespace

RunPlan planRun(const SystemManifest &manifest, const std::string &systemDir) {
  const gen::SystemLayout layout = loadLayout(manifest.description);
  // Only the counts are compared here; a node name that the manifest lacks is caught by programOf.
  if (manifest.programs.size() != layout.nodes.size()) {
    throw CannotRun("the manifest names " + std::to_string(manifest.programs.size()) + " nodes, " +
                    manifest.description + " " + std::to_string(layout.nodes.size()) + "; build the system again");
  }
  const std::map<LinkKey, std::string> ends = chooseLinkEnds(layout);
  const std::string streamServer = chooseStreamServer(layout);
  RunPlan plan;
  plan.system = manifest.system;
  plan.systemDir = systemDir;
  plan.hostNode = layout.hostNode;
  plan.viewer = manifest.viewer;
  for (const gen::NodeLayout &node : layout.nodes) {
    PlannedNode planned{node.name, node.number, programOf(manifest, node.name), {}, streamServer};
    for (const gen::LinkEnd &link : node.links) {
      planned.arguments.push_back("--link");
      // ends.at cannot miss, since chooseLinkEnds made a key for every link of every node.
      planned.arguments.push_back(link.peerName + "=" + ends.at(linkKey(node.number, link.peer)));
    }
    plan.nodes.push_back(std::move(planned));
  }
  return plan;
}

}  // namespace fennic::run
