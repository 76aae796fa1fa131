/*
 * One run of a system: starts every node of the plan, passes their output
 * on line by line with their names and fennic-run's input to the host node,
 * waits in one poll() until the run is over or must stop, then stops all
 * the nodes and collects them. No process of the run outlives it.
 */
#ifndef FENNIC_RUN_SYSTEM_RUN_H
#define FENNIC_RUN_SYSTEM_RUN_H

#include <optional>
#include <string>

#include "runner/RunPlan.h"

namespace fennic::run {

struct RunResult {
  int exitCode = 0;     /* one of ExitCodes.h */
  std::string message;  /* how the run ended, one line */
};

/* Runs `plan` in `workDir`, which holds the entities files already.
 * `signalPipe` is installSignalPipe()'s. `timeoutSeconds`: none for no
 * limit. Throws std::runtime_error when a node cannot be started (the
 * nodes already started are stopped first). */
RunResult runSystem(const RunPlan &plan, const std::string &workDir, int signalPipe,
                    std::optional<double> timeoutSeconds);

}  // namespace fennic::run

#endif
