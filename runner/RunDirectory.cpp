/*
 * Makes or reuses the run's directory and resolves it to an absolute path. For each planned node
 * it then copies in the entities file and deletes the old trace file. Every failure becomes a
 * CannotRun with errno's text.
 */
#include "runner/RunDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "runner/TraceFiles.h"

namespace fennic::run {

namespace {

std::string reason() { return std::strerror(errno); }

/* A new directory fennic-run-<system>-XXXXXX in the current one. */
std::string makeFreshDirectory(const std::string &system) {
  std::string pattern = "fennic-run-" + system + "-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-ended buffer rather than the
  // string's own characters.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    throw CannotRun("cannot make a directory " + pattern + " here: " + reason());
  }
  return name.data();
}

/* `path` and the directories above it, like mkdir -p. */
void makeDirectories(const std::string &path) {
  // The search starts at index 1 so that an absolute path's leading slash does not yield an empty
  // prefix. "out/a/b" makes "out", then "out/a", then "out/a/b", and a directory that already
  // exists (EEXIST) is passed over.
  for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), S_IRWXU | S_IRWXG | S_IRWXO) != 0 && errno != EEXIST) {
      throw CannotRun("cannot make the directory " + part + ": " + reason());
    }
    if (slash == std::string::npos) {
      return;
    }
  }
}

std::string absolutePath(const std::string &path) {
  char resolved[PATH_MAX];
  // realpath needs the directory to exist and removes links and dots, so two spellings of one
  // directory compare equal below.
  if (realpath(path.c_str(), resolved) == nullptr) {
    throw CannotRun("cannot find the directory " + path + ": " + reason());
  }
  return resolved;
}

void copyFile(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    throw CannotRun("cannot read " + from + "; build the system again");
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  if (!out.flush()) {
    throw CannotRun("cannot write " + to);
  }
}

}  // namespace

std::string prepareRunDirectory(const RunPlan &plan, const std::string &outDir) {
  std::string dir;
  if (outDir.empty()) {
    dir = absolutePath(makeFreshDirectory(plan.system));
  } else {
    makeDirectories(outDir);
    dir = absolutePath(outDir);
  }
  for (const PlannedNode &node : plan.nodes) {
    // When the run directory is the system's own, copying would truncate each source before
    // reading it, so the files are left where they are.
    if (absolutePath(plan.systemDir) != dir) {
      copyFile(entitiesFilePath(plan.systemDir, node.number), entitiesFilePath(dir, node.number));
    }
    const std::string trace = traceFilePath(dir, node.number);
    if (std::remove(trace.c_str()) != 0 && errno != ENOENT) {
      throw CannotRun("cannot remove the earlier run's " + trace + ": " + reason());
    }
  }
  return dir;
}

}  // namespace fennic::run
