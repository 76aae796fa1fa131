/*
 * Holds fennic-run's help text and turns its arguments, in order, into RunOptions. Parsing stops
 * at the first problem and leaves a message in ParsedOptions::error, so the caller must check that
 * error and the help flag before using the other fields.
 */
#include "runner/RunOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace fennic::run {

// The exit codes listed here are those of ExitCodes.h; 130 and 143 are 128 plus SIGINT's number 2
// and SIGTERM's number 15.
std::string runUsage() {
  return R"(Usage: fennic-run SYSTEM [--out DIR] [--headless] [--timeout S]

Runs every node program of a system on this machine, linked to each other,
until the run is over; then lists the trace files and shows them in Tessary.

  SYSTEM       the directory fennic_add_system made for the system,
               <build directory>/<path of the CMakeLists.txt>/<system>; it
               holds the node programs and fennic-run.manifest
  --out DIR    the directory the nodes run in, where the host server writes
               every node's Fennic_Node<N>.trace; made when missing, and
               trace files of the system's nodes already there are removed
               first (default: a new directory fennic-run-<system>-XXXXXX in
               the current directory)
  --headless   do not open Tessary; save a snapshot of its view of all trace
               files as DIR/<system>.png instead (also what happens when
               neither DISPLAY nor WAYLAND_DISPLAY is set)
  --timeout S  stop the nodes when the run is not over after S seconds
               (default: no limit)
  -h, --help   print this text and exit

Every link gets a free TCP port on its address, handed to both of its ends
as --link NAME=HOST:PORT, so that runs at the same time never collide; the
nodes get neither FENNIC_LINKS nor FENNIC_LINK_PORT. When a node streams
its trace (its description, or FENNIC_TRACE_STREAM=1), the host server's
stream listener gets a free port too, handed to every node as
FENNIC_TRACE_STREAM_SERVER=HOST:PORT. The nodes' entities
files are copied into DIR. Every line a node writes to its standard output
or error comes out on fennic-run's, after "[NAME] "; the host node's output
is the host server's console, with the lines of all nodes. fennic-run's
standard input goes to the host node.

The run is over when every node's trace file is complete, or when every node
has ended with exit code 0; then fennic-run stops the nodes. Ctrl+C (SIGINT),
SIGTERM, a node that ends otherwise, or the timeout stop the run too. The
nodes run in a process group of their own, which fennic-run ends with SIGTERM
and, after 2 seconds, SIGKILL: no process of the run is left. Trace files
written so far are kept. Tessary opens, or the snapshot is saved, only after
a run that is over; when this build has no Tessary, fennic-run says so.

Exit codes:
  0    the run is over (and the snapshot, if any, saved)
  1    a node failed: "fennic-run: NAME (node N) died: exited with code C"
       or "... died: killed by signal S"
  2    nothing was started: wrong command line, SYSTEM not made by
       fennic_add_system or its programs not built, a description with
       errors, DIR cannot be made
  3    the timeout passed
  4    the run is over but Tessary could not save the snapshot
  130  interrupted by SIGINT (Ctrl+C); 143 by SIGTERM
)";
}

namespace {

/* A number of seconds above zero, or nothing. */
std::optional<double> parseSeconds(const std::string &text) {
  if (text.empty()) {
    return std::nullopt;
  }
  char *end = nullptr;
  // strtod reports overflow only through errno, so errno is cleared first; "1e999" then fails on
  // ERANGE.
  errno = 0;
  const double seconds = std::strtod(text.c_str(), &end);
  // Rejects trailing text ("5s"), the infinity and NaN words that strtod accepts, and zero or
  // negative spans.
  if (errno != 0 || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

ParsedOptions parseRunOptions(const std::vector<std::string> &arguments) {
  ParsedOptions parsed;
  RunOptions &options = parsed.options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    // Computed before the checks: an option that needs a value takes the next argument whatever it
    // is, so "--out --headless" makes "--headless" the directory.
    const bool hasValue = i + 1 < arguments.size();
    // Help ends parsing at once, but only when no earlier argument was already refused: "--bogus
    // --help" gives the unknown-option error.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return parsed;
    }
    if (argument == "--headless") {
      options.headless = true;
    } else if (argument == "--out" || argument == "--timeout") {
      if (!hasValue) {
        parsed.error = argument + " needs a value";
        return parsed;
      }
      const std::string &value = arguments[++i];
      if (argument == "--out") {
        // A repeated --out or --timeout keeps the last value.
        options.outDir = value;
      } else {
        options.timeoutSeconds = parseSeconds(value);
        if (!options.timeoutSeconds) {
          parsed.error = "--timeout needs a number of seconds above 0, not '" + value + "'";
          return parsed;
        }
      }
    } else if (!argument.empty() && argument[0] == '-') {
      parsed.error = "unknown option " + argument;
      return parsed;
    } else if (options.systemDir.empty()) {
      options.systemDir = argument;
    } else {
      parsed.error = "one SYSTEM only, not also '" + argument + "'";
      return parsed;
    }
  }
  // A missing SYSTEM is reported only after every argument is read, so an option error found
  // earlier takes its place.
  if (options.systemDir.empty()) {
    parsed.error = "no SYSTEM directory given";
  }
  return parsed;
}

}  // namespace fennic::run
