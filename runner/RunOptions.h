/*
 * fennic-run's command line: SYSTEM [--out DIR] [--headless] [--timeout S].
 */
#ifndef FENNIC_RUN_RUN_OPTIONS_H
#define FENNIC_RUN_RUN_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace fennic::run {

struct RunOptions {
  std::string systemDir;
  std::string outDir;  /* empty: a fresh directory in the current one */
  bool headless = false;
  std::optional<double> timeoutSeconds;  /* none: no limit */
  bool help = false;
};

/* The options, or a message saying what is wrong with `arguments` (the
 * command line without the program's name). */
struct ParsedOptions {
  RunOptions options;
  std::string error;
};

ParsedOptions parseRunOptions(const std::vector<std::string> &arguments);

/* What --help prints. */
std::string runUsage();

}  // namespace fennic::run

#endif
