/*
 * The directory a run's nodes work in: where the host server finds the
 * entities files and writes the trace files.
 */
#ifndef FENNIC_RUN_RUN_DIRECTORY_H
#define FENNIC_RUN_RUN_DIRECTORY_H

#include <string>

#include "runner/RunPlan.h"

namespace fennic::run {

/* Makes the run's directory and returns its absolute path: `outDir`, made
 * when missing, or for an empty `outDir` a new directory
 * fennic-run-<system>-XXXXXX in the current one. Copies the nodes' entities
 * files from the system's directory into it and removes trace files of the
 * plan's nodes left by an earlier run, so that they do not count as this
 * run's. Throws CannotRun when the directory cannot be made or written. */
std::string prepareRunDirectory(const RunPlan &plan, const std::string &outDir);

}  // namespace fennic::run

#endif
