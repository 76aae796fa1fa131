/*
 * A finding about a description, reported as file:line:column: message
 * like a compiler's, so that editors jump to it.
 */
#ifndef FENNIC_GEN_DIAGNOSTIC_H
#define FENNIC_GEN_DIAGNOSTIC_H

#include <string>
#include <vector>

#include "generator/SystemDescription.h"

namespace fennic::gen {

struct Diagnostic {
  SourcePlace at;
  std::string message;
};

using Diagnostics = std::vector<Diagnostic>;

/* "file:line:column: error: message". */
std::string formatDiagnostic(const std::string &file, const Diagnostic &diagnostic);

/* Of `candidates`, the one closest to `word` in edits when it is close
 * enough to be a likely typing slip; empty otherwise. */
std::string nearestName(const std::string &word, const std::vector<std::string> &candidates);

}  // namespace fennic::gen

#endif
