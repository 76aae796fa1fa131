/*
 * fennic-run SYSTEM [--out DIR] [--headless] [--timeout S]: runs a system
 * that fennic_add_system built, then shows its trace files. The steps:
 * read the command line, plan the run from the system's manifest and
 * description, prepare its directory, run the nodes, list and show what
 * they wrote.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "runner/ExitCodes.h"
#include "runner/RunDirectory.h"
#include "runner/RunOptions.h"
#include "runner/RunPlan.h"
#include "runner/SignalPipe.h"
#include "runner/SystemRun.h"
#include "runner/TraceFiles.h"
#include "runner/TraceViewer.h"

using namespace fennic::run;

namespace {

int refuse(const std::string &message) {
  std::fprintf(stderr, "fennic-run: %s\n", message.c_str());
  return EXIT_CANNOT_RUN;
}

void describeStart(const RunPlan &plan, const std::string &dir) {
  std::printf("Running %s, %zu node%s, in %s", plan.system.c_str(), plan.nodes.size(),
              plan.nodes.size() == 1 ? "" : "s", dir.c_str());
  if (plan.hostNode >= 0) {
    std::printf("; the host server runs on %s", plan.nodes[static_cast<std::size_t>(plan.hostNode)].name.c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  const ParsedOptions parsed = parseRunOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.options.help) {
    std::fputs(runUsage().c_str(), stdout);
    return EXIT_RUN_COMPLETE;
  }
  if (!parsed.error.empty()) {
    return refuse(parsed.error + " (fennic-run --help tells more)");
  }
  const RunOptions &options = parsed.options;
  RunPlan plan;
  std::string dir;
  try {
    plan = planRun(readManifest(options.systemDir), options.systemDir);
    dir = prepareRunDirectory(plan, options.outDir);
  } catch (const CannotRun &error) {
    return refuse(error.what());
  }
  RunResult result;
  try {
    const int signalPipe = installSignalPipe();
    describeStart(plan, dir);
    result = runSystem(plan, dir, signalPipe, options.timeoutSeconds);
  } catch (const std::exception &error) {
    return refuse(error.what());
  }
  std::fprintf(stderr, "fennic-run: %s; the nodes are stopped\n", result.message.c_str());
  const std::vector<std::string> traces = listTraceFiles(plan, dir);
  if (result.exitCode != EXIT_RUN_COMPLETE) {
    return result.exitCode;
  }
  return showTraces(plan, dir, traces, options.headless);
}
