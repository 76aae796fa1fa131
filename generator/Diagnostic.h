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

/* `message`, followed by "; did you mean 'X'?" when one of `candidates` is
 * close to `word`. */
std::string withSuggestion(std::string message, const std::string &word, const std::vector<std::string> &candidates);

}  // namespace fennic::gen

#endif
