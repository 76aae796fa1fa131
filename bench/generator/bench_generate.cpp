/*
 * How long fennic-gen takes for a large system: a 256-node description
 * (128 linked pairs, five tasks and four hubs a node) from its text to all
 * of its files in memory, and then written to a temporary directory. The
 * floor is yaml-cpp parsing the same text, the least any run must do.
 * Apart: the routing of a 16 x 16 grid of linked nodes.
 */
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/Generator.h"
#include "generator/Routing.h"

namespace {

// The node count must be even: each node names its peer n ^ 1 as its address, and the links pair
// N0 with N1, N2 with N3, and so on, up to N254 with N255.
const int NODES = 256;
const int TASKS_PER_NODE = 5;
const int GRID_SIDE = 16;
const int FIRST_PORT = 20000;
const int RUNS = 9;

// Every node gets TASKS_PER_NODE tasks with priorities 100 to 104 and the same four hubs S, P, R
// and Q, so the text grows linearly with NODES.
std::string largeDescription() {
  std::string text = "system: large\nhost: none\nnodes:\n";
  for (int n = 0; n < NODES; ++n) {
    // Flipping the lowest bit pairs neighbours both ways, e.g. 6 ^ 1 = 7 and 7 ^ 1 = 6.
    const int peer = n ^ 1;
    text += "  - name: N" + std::to_string(n) + "\n    addresses: [N" + std::to_string(peer) + "]\n    tasks:\n";
    for (int t = 0; t < TASKS_PER_NODE; ++t) {
      text += "      - {name: T" + std::to_string(t) + ", priority: " + std::to_string(100 + t) + "}\n";
    }
    text += "    hubs:\n      - {name: S, kind: semaphore, count: 1}\n      - {name: P, kind: port}\n"
            "      - {name: R, kind: resource, ceiling: 20}\n      - {name: Q, kind: pool, size: 8}\n";
  }
  text += "links:\n";
  // One link per pair, 128 in all, each on port FIRST_PORT + n, e.g. the pair N254, N255 gets port
  // 20254.
  for (int n = 0; n < NODES; n += 2) {
    text += "  - {nodes: [N" + std::to_string(n) + ", N" + std::to_string(n + 1) +
            "], port: " + std::to_string(FIRST_PORT + n) + "}\n";
  }
  return text;
}

template <typename Step>
double medianSeconds(Step step) {
  std::vector<double> runs;
  for (int i = 0; i < RUNS; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  // Every run counts and there is no warm-up; with RUNS = 9 the sorted middle is runs[4], so the
  // slowest four and the fastest four runs are dropped.
  return runs[RUNS / 2];
}

}  // namespace

int main() {
  const std::string text = largeDescription();
  const double floor = medianSeconds([&] { (void)YAML::Load(text); });

  fennic::gen::Generated generated;
  // Each run overwrites generated, so the error check and the store below use the last run's
  // result.
  const double generate = medianSeconds([&] { generated = fennic::gen::generateFromText(text, "large.yaml"); });
  // Errors are checked only after timing, and only the first one is printed.
  if (!generated.errors.empty()) {
    std::fprintf(stderr, "%s\n", generated.errors.front().c_str());
    return 1;
  }

  // The process id in the name keeps concurrent runs out of each other's directory.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("fennic-bench-generate-" + std::to_string(::getpid()));
  // Each timed store includes wiping and recreating the directory; the error text from storeFiles
  // is ignored.
  const double store = medianSeconds([&] {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::string error;
    fennic::gen::storeFiles(generated.files, directory.string(), error);
  });
  std::filesystem::remove_all(directory);

  // Cell index is row * 16 + column, and -1 marks a missing left or right neighbour, e.g. node 16
  // (row 1, column 0) links to 0, 32 and 17; up and down neighbours off the grid fall outside the
  // range test.
  std::vector<std::vector<int>> grid(GRID_SIDE * GRID_SIDE);
  for (int node = 0; node < GRID_SIDE * GRID_SIDE; ++node) {
    for (const int neighbour : {node - GRID_SIDE, node + GRID_SIDE, node % GRID_SIDE ? node - 1 : -1,
                                (node + 1) % GRID_SIDE ? node + 1 : -1}) {
      if (neighbour >= 0 && neighbour < GRID_SIDE * GRID_SIDE) {
        grid[static_cast<std::size_t>(node)].push_back(neighbour);
      }
    }
  }
  // The routing result is discarded; only its time is measured.
  const double routing = medianSeconds([&] { (void)fennic::gen::nextHops(grid); });

  std::printf("256-node description, %zu bytes, %zu files (median of %d runs)\n", text.size(),
              generated.files.size(), RUNS);
  std::printf("  floor, YAML parse only:        %8.1f ms\n", floor * 1e3);
  std::printf("  generate (load..write text):   %8.1f ms  (%.1f x floor; target < 1000 ms)\n", generate * 1e3,
              generate / floor);
  std::printf("  store the files:               %8.1f ms\n", store * 1e3);
  std::printf("  routing of a 16 x 16 grid:     %8.1f ms\n", routing * 1e3);
  return 0;
}
