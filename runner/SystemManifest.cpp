/*
 * Turns a system directory's manifest into a SystemManifest. readManifest checks that the
 * directory exists, reads the whole file and hands its text to parseManifest. parseManifest goes
 * line by line, splits each line at its first space and fills one field per keyword. Paths in
 * description, viewer and node entries get the system directory in front unless they start with
 * '/'. Every refusal is a CannotRun that names the file, and also the line when one line is at
 * fault.
 */
#include "runner/SystemManifest.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace fennic::run {

namespace {

// A path starting with '/' is kept as it is; any other gets the system directory in front, so
// "progs/A" in "/build/sys" gives "/build/sys/progs/A".
std::string resolvedPath(const std::string &path, const std::string &systemDir) {
  return !path.empty() && path[0] == '/' ? path : systemDir + "/" + path;
}

bool isDirectory(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/* `line` split at its first space: keyword and value. */
std::pair<std::string, std::string> splitEntry(const std::string &line) {
  // Only the first space splits, so a value may hold spaces: "node B /bin/B b" gives "node" and "B
  // /bin/B b". A line without a space gives an empty value, which the caller refuses.
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) {
    return {line, ""};
  }
  return {line.substr(0, space), line.substr(space + 1)};
}

}  // namespace

SystemManifest parseManifest(const std::string &text, const std::string &systemDir, const std::string &fileName) {
  SystemManifest manifest;
  std::istringstream lines(text);
  std::string line;
  // number counts every line, skipped ones included, so messages name the file's own line numbers.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    const auto [keyword, value] = splitEntry(line);
    if (value.empty()) {
      throw CannotRun(where + "'" + keyword + "' without a value");
    }
    if (keyword == "system") {
      manifest.system = value;
    } else if (keyword == "description") {
      manifest.description = resolvedPath(value, systemDir);
    } else if (keyword == "viewer") {
      manifest.viewer = resolvedPath(value, systemDir);
    } else if (keyword == "node") {
      // The node entry's value is split again, into the node's name and its program path.
      const auto [node, program] = splitEntry(value);
      if (program.empty()) {
        throw CannotRun(where + "node '" + node + "' without a program");
      }
      // emplace leaves an existing entry untouched and returns false as .second, which turns a
      // second entry for the same node into a refusal instead of an overwrite.
      if (!manifest.programs.emplace(node, resolvedPath(program, systemDir)).second) {
        throw CannotRun(where + "node '" + node + "' given twice");
      }
    } else {
      throw CannotRun(where + "unknown entry '" + keyword + "'");
    }
  }
  // viewer is the only entry that may be missing; a manifest whose lines are all well formed still
  // fails here if it has no node.
  if (manifest.system.empty() || manifest.description.empty() || manifest.programs.empty()) {
    throw CannotRun(fileName + ": needs the entries system, description and node");
  }
  return manifest;
}

SystemManifest readManifest(const std::string &systemDir) {
  if (!isDirectory(systemDir)) {
    throw CannotRun(systemDir + " is not a directory; give the directory fennic_add_system made for the system");
  }
  const std::string path = systemDir + "/" + MANIFEST_FILE_NAME;
  std::ifstream file(path);
  if (!file) {
    throw CannotRun(systemDir + " holds no " + MANIFEST_FILE_NAME +
                    ": not a system's directory (<build directory>/<path>/<system>, as fennic_add_system makes it)");
  }
  std::ostringstream text;
  text << file.rdbuf();
  return parseManifest(text.str(), systemDir, path);
}

}  // namespace fennic::run
