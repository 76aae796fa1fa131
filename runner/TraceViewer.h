/*
 * Showing a run's trace files in Tessary: in its window when there is a
 * display, else as a snapshot of its view saved beside them.
 */
#ifndef FENNIC_RUN_TRACE_VIEWER_H
#define FENNIC_RUN_TRACE_VIEWER_H

#include <string>
#include <vector>

#include "runner/RunPlan.h"

namespace fennic::run {

/* The snapshot's file in the run's directory: <system>.png. */
std::string snapshotPath(const RunPlan &plan, const std::string &dir);

/* Opens `traces` in Tessary, which goes on after fennic-run ends, when
 * there is a display and not `headless`; else saves the snapshot. Says what
 * it did, or that the build has no Tessary. Returns EXIT_RUN_COMPLETE, or
 * EXIT_VIEWER_FAILED when the snapshot could not be saved. */
int showTraces(const RunPlan &plan, const std::string &dir, const std::vector<std::string> &traces, bool headless);

}  // namespace fennic::run

#endif
