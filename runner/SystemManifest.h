/*
 * The manifest fennic_add_system writes into a system's directory
 * (fennic-run.manifest): which description the system is built from, the
 * program of each node, and Tessary's program when the build has one. One
 * entry per line, a keyword and its value:
 *
 *   system NAME
 *   description PATH
 *   node NODE PATH        (one per node)
 *   viewer PATH           (optional)
 *
 * Lines starting with '#' and empty lines are comments. A relative PATH is
 * relative to the system's directory.
 */
#ifndef FENNIC_RUN_SYSTEM_MANIFEST_H
#define FENNIC_RUN_SYSTEM_MANIFEST_H

#include <map>
#include <stdexcept>
#include <string>

namespace fennic::run {

/* The file name of the manifest in a system's directory. */
inline constexpr const char *MANIFEST_FILE_NAME = "fennic-run.manifest";

struct SystemManifest {
  std::string system;
  std::string description;
  std::map<std::string, std::string> programs;  /* by node name */
  std::string viewer;                           /* empty: none */
};

/* Why a system cannot be run; main exits with EXIT_CANNOT_RUN. */
class CannotRun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/* Reads `text`, the manifest of the system in `systemDir`; `fileName` is
 * what messages name. Throws CannotRun, naming the line, for an unknown
 * keyword, an entry without value, a node given twice, or a missing
 * system, description or node entry. */
SystemManifest parseManifest(const std::string &text, const std::string &systemDir, const std::string &fileName);

/* Reads the manifest of `systemDir`. Throws CannotRun when the directory
 * or its manifest is missing, or when parseManifest does. */
SystemManifest readManifest(const std::string &systemDir);

}  // namespace fennic::run

#endif
