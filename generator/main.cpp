/* fennic-gen: writes the tables, identifier headers and entities files of
 * every node of a system from its description. */
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "generator/Generator.h"

// These values match the exit codes listed in USAGE.
static const int EXIT_OK = 0;
static const int EXIT_BAD_DESCRIPTION = 1;
static const int EXIT_USAGE = 2;
static const int EXIT_WRITE_FAILED = 3;

static const char *const USAGE =
    "Usage: fennic-gen DESCRIPTION --out DIRECTORY [--nodes NAME,NAME...]\n"
    "Reads a system description (YAML) and writes into DIRECTORY, for every node N:\n"
    "  N_config.cpp            the node's configuration tables\n"
    "  N_links.cpp             its interrupt sources and link set-up\n"
    "  N_ids.h                 named identifiers of its tasks and hubs and of what it addresses\n"
    "  N_main.cpp              the program's entry: its command line, then the node\n"
    "  Fennic_Node<number>.entities  the names its trace file carries\n"
    "--nodes: the nodes the build makes programs for; the description must name\n"
    "exactly these, in this order.\n"
    "A description with errors is reported as FILE:LINE:COLUMN: error: ... and nothing is written.\n"
    "Exit codes: 0 written, 1 description refused, 2 bad command line, 3 a file could not be written.\n";

/* "A,B,C" as its names. */
static std::vector<std::string> splitNames(const std::string &list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The test `<=` keeps empty names at the ends. "A,B" yields "A" and "B" and stops with start at
  // 4. "A," yields "A" and "". An empty list yields one empty name.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

int main(int argc, char **argv) {
  std::string description;
  std::string directory;
  std::vector<std::string> nodes;
  for (int i = 1; i < argc; ++i) {
    // Help wins only if no earlier argument has been refused already.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(USAGE, stdout);
      return EXIT_OK;
    }
    // A trailing "--out" or "--nodes" with no value falls through to the last branch, since it
    // starts with '-', and is refused.
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      directory = argv[++i];
    } else if (std::strcmp(argv[i], "--nodes") == 0 && i + 1 < argc) {
      nodes = splitNames(argv[++i]);
    } else if (description.empty() && argv[i][0] != '-') {
      description = argv[i];
    } else {
      std::fprintf(stderr, "fennic-gen: unexpected argument '%s'\n%s", argv[i], USAGE);
      return EXIT_USAGE;
    }
  }
  // The description and --out are both required; --nodes may be left out, and nodes then stays
  // empty.
  if (description.empty() || directory.empty()) {
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
  }
  const fennic::gen::Generated generated = fennic::gen::generateFromFile(description, nodes);
  for (const std::string &error : generated.errors) {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  // All errors are printed before returning, and no file is written.
  if (!generated.errors.empty()) {
    return EXIT_BAD_DESCRIPTION;
  }
  std::string error;
  // Files are stored only after the whole description has been accepted.
  if (!fennic::gen::storeFiles(generated.files, directory, error)) {
    std::fprintf(stderr, "fennic-gen: %s\n", error.c_str());
    return EXIT_WRITE_FAILED;
  }
  return EXIT_OK;
}
