/*
 * The two-node loop against the TCP floor, in the same run: each run
 * measures the floor (pinned ping-pong of 32-byte packets between two
 * processes) and then one run of Station1 and Station2, and prints both and
 * their ratio; the end prints the medians. Target: one loop iteration costs
 * at most 5 round trips of the floor.
 *
 * Usage: fennic_bench_link_loop [runs] [STATION1 STATION2 ENTITIES_DIR]
 * (defaults: 5 runs, the programs of this build).
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/link/node_loop.h"
#include "bench/link/tcp_floor.h"

#define DEFAULT_RUNS 5
/* Round trips of the floor: about a second of ping-pong. */
#define FLOOR_ROUND_TRIPS 20000u
/* Target: loop iterations may cost this many floor round trips. */
#define TARGET_RATIO 5.0

static double takeMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : DEFAULT_RUNS;
  const char *station1 = argc > 4 ? argv[2] : FENNIC_STATION1;
  const char *station2 = argc > 4 ? argv[3] : FENNIC_STATION2;
  const char *entities = argc > 4 ? argv[4] : FENNIC_ENTITIES_DIR;
  if (runs <= 0) {
    fprintf(stderr, "usage: %s [runs] [STATION1 STATION2 ENTITIES_DIR]\n", argv[0]);
    return 2;
  }
  std::vector<double> floors, loops, ratios;
  printf("run  floor round trip (us)  loop iteration (us)  ratio\n");
  for (int run = 1; run <= runs; ++run) {
    double floorNs = TcpFloor_measureRoundTrip(FLOOR_ROUND_TRIPS);
    double loopNs = NodeLoop_measureIteration(station1, station2, entities);
    if (floorNs <= 0.0 || loopNs <= 0.0) {
      fprintf(stderr, "run %d failed\n", run);
      return 1;
    }
    floors.push_back(floorNs);
    loops.push_back(loopNs);
    ratios.push_back(loopNs / floorNs);
    printf("%3d  %21.1f  %19.1f  %5.2f\n", run, floorNs / 1e3, loopNs / 1e3, loopNs / floorNs);
    fflush(stdout);
  }
  double ratio = takeMedian(ratios);
  printf("median: floor %.1f us, loop %.1f us, ratio %.2f round trips per iteration (target <= %.0f): %s\n",
         takeMedian(floors) / 1e3, takeMedian(loops) / 1e3, ratio, TARGET_RATIO,
         ratio <= TARGET_RATIO ? "met" : "missed");
  return 0;
}
