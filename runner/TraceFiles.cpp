/*
 * Names each node's files in a run directory and inspects trace files. Completeness is judged from
 * the last bytes of the file only, which keeps the frequent checks cheap even for a large file.
 * Events are counted line by line. listTraceFiles ties these together: it prints one line per
 * planned node and returns the paths of the complete files.
 */
#include "runner/TraceFiles.h"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace fennic::run {

namespace {

/* The last element of a trace file. */
constexpr const char *CLOSING_LINE = "</node>";
/* Bytes read from a file's end: the closing line and the line ends after it. */
constexpr std::streamoff TAIL_BYTES = 32;

std::string nodeFilePath(const std::string &dir, int number, const char *extension) {
  return dir + "/Fennic_Node" + std::to_string(number) + extension;
}

}  // namespace

std::string traceFilePath(const std::string &dir, int number) { return nodeFilePath(dir, number, ".trace"); }

std::string entitiesFilePath(const std::string &dir, int number) { return nodeFilePath(dir, number, ".entities"); }

bool traceFileComplete(const std::string &path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    return false;
  }
  const std::streamoff size = file.tellg();
  // A file shorter than TAIL_BYTES is read whole, from offset 0.
  const std::streamoff start = size > TAIL_BYTES ? size - TAIL_BYTES : 0;
  file.seekg(start);
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // Trailing spaces, tabs and line ends are skipped, so in "</node>\r\n\n" last is the '>'. The
  // check last + 1 >= closing.size() keeps the subtraction from wrapping for a short tail such as
  // "x".
  const std::size_t last = tail.find_last_not_of(" \t\r\n");
  const std::string closing(CLOSING_LINE);
  return last != std::string::npos && last + 1 >= closing.size() &&
         tail.compare(last + 1 - closing.size(), closing.size(), closing) == 0;
}

long countTraceEvents(const std::string &path) {
  std::ifstream file(path);
  long events = 0;
  for (std::string line; std::getline(file, line);) {
    // A line holding two events counts once.
    if (line.find("<event ") != std::string::npos) {
      ++events;
    }
  }
  return events;
}

std::vector<std::string> listTraceFiles(const RunPlan &plan, const std::string &dir) {
  std::vector<std::string> complete;
  std::printf("Trace files:\n");
  for (const PlannedNode &node : plan.nodes) {
    const std::string path = traceFilePath(dir, node.number);
    std::string state;
    struct stat info {};
    if (traceFileComplete(path)) {
      state = std::to_string(countTraceEvents(path)) + " events";
      complete.push_back(path);
    } else if (stat(path.c_str(), &info) == 0) {
      state = "not complete";
    } else {
      state = "not written";
    }
    std::printf("    %s: %s (node %d), %s\n", path.c_str(), node.name.c_str(), node.number, state.c_str());
  }
  std::fflush(stdout);
  return complete;
}

}  // namespace fennic::run
