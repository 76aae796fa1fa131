/*
 * The trace files of a run, as the host server writes them into the run's
 * directory: Fennic_Node<N>.trace, complete once its closing </node> line
 * is written (the server writes the file in one go when a dump ends).
 */
#ifndef FENNIC_RUN_TRACE_FILES_H
#define FENNIC_RUN_TRACE_FILES_H

#include <string>
#include <vector>

#include "runner/RunPlan.h"

namespace fennic::run {

/* "Fennic_Node<number>.trace" in `dir`. */
std::string traceFilePath(const std::string &dir, int number);

/* "Fennic_Node<number>.entities", the file the host server copies into a
 * node's trace file, in `dir`. */
std::string entitiesFilePath(const std::string &dir, int number);

/* Whether the file at `path` ends with the closing line of a trace file. */
bool traceFileComplete(const std::string &path);

/* The events in the trace file at `path`: its lines that hold one. */
long countTraceEvents(const std::string &path);

/* Prints what the run left in `dir`: each node's trace file with its
 * events, or that it is missing or not complete. Returns the complete ones. */
std::vector<std::string> listTraceFiles(const RunPlan &plan, const std::string &dir);

}  // namespace fennic::run

#endif
