/*
 * Starting one node program of a run: in the run's directory, in the run's
 * process group, with its standard output and error on pipes to fennic-run
 * and its standard input on a pipe from fennic-run (the host node) or
 * /dev/null (the others).
 */
#ifndef FENNIC_RUN_NODE_PROCESS_H
#define FENNIC_RUN_NODE_PROCESS_H

#include <sys/types.h>

#include "runner/RunPlan.h"

namespace fennic::run {

/* fennic-run's ends of a started node's streams; -1 when closed or none. */
struct NodeProcess {
  pid_t pid = -1;
  int output = -1;
  int errors = -1;
  int input = -1;
};

/* Starts `node` in `workDir`. `group` is the run's process group, or 0 to
 * make a new one led by this node (the first node of a run). `takesInput`
 * gives the node an input pipe. The node's environment is fennic-run's
 * without FENNIC_LINKS and FENNIC_LINK_PORT: its links are all on its
 * command line; FENNIC_TRACE_STREAM_SERVER is the node's streamServer. A program that cannot be started ends with exit code 127
 * after saying why on its error stream. Throws std::runtime_error when no
 * process or pipe can be made. */
NodeProcess startNode(const PlannedNode &node, const std::string &workDir, pid_t group, bool takesInput);

}  // namespace fennic::run

#endif
