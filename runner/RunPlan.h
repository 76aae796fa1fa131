/*
 * What a run starts: every node of the system with its program, its node
 * number and its command line, which moves each of its links to the free
 * port chosen for that link, and, when a node streams its trace, the free
 * port chosen for the host server's stream listener. Made from the system's manifest and its
 * description, read with the generator's own loader and layout, so that
 * links, listeners and the host node are what the programs were built with.
 */
#ifndef FENNIC_RUN_RUN_PLAN_H
#define FENNIC_RUN_RUN_PLAN_H

#include <string>
#include <vector>

#include "runner/SystemManifest.h"

namespace fennic::run {

struct PlannedNode {
  std::string name;
  int number = 0;
  std::string program;
  std::vector<std::string> arguments;  /* --link PEER=HOST:PORT for every link */
  /* HOST:PORT of the host server's stream listener, handed to the node as
   * FENNIC_TRACE_STREAM_SERVER; empty when no node streams its trace. */
  std::string streamServer;
};

struct RunPlan {
  std::string system;  /* the system's name, for the directory and snapshot names */
  std::string systemDir;
  std::vector<PlannedNode> nodes;  /* in description order */
  int hostNode = -1;               /* index into nodes, or -1: no host server */
  std::string viewer;              /* Tessary's program, or empty */
};

/* Plans a run of the system that `manifest` describes, in `systemDir`.
 * Throws CannotRun for a description with errors (each printed as
 * FILE:LINE:COLUMN: error: ...), a node the manifest and the description do
 * not both name, a program that is missing, or a link address that is not
 * this machine's. */
RunPlan planRun(const SystemManifest &manifest, const std::string &systemDir);

}  // namespace fennic::run

#endif
