/*
 * Trace dump throughput with client and server on one node: the client
 * fills the 4095-event ring with markers, then times dumpRuns dumps of it
 * (the ring is not emptied by a dump) and prints events per second per run,
 * their median, the cost of one event in hand-overs of the host's floor
 * (futex hand-over between two pinned threads, measured before the node
 * starts), host thread switches per event and events per second of the
 * process's processor time (what the node would reach with its CPU to
 * itself). Target: at least 50,000 events per second on an idle machine.
 *
 * The server writes "Fennic_Node1.trace" into the working directory: the
 * program works in a temporary directory of its own and removes it.
 *
 * Usage: fennic_bench_trace_dump [runs, default 7]
 */
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/kernel/futex_floor.h"
#include "bench/kernel/thread_switches.h"
#include "bench/link/dump_node.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"

#define DEFAULT_RUNS 7u
/* Hand-overs of the floor measurement. */
#define FLOOR_HANDOVERS 200000u
/* Markers written before the first dump: more than the ring holds, so it is full. */
#define FILL_MARKERS 5000u
#define TARGET_EVENTS_PER_S 50000.0

uint32_t dumpRuns = DEFAULT_RUNS;
double dumpFloorNs;
static std::string workDir;

static double readClockNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

static double takeMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

static void removeWorkDir(void) {
  unlink((workDir + "/Fennic_Node1.trace").c_str());
  rmdir(workDir.c_str());
}

void dumpClient(L1_TaskArguments arguments) {
  (void)arguments;
  for (uint32_t i = 0; i < FILL_MARKERS; ++i) {
    L1_Trace_insertMarker(1, i);
  }
  uint32_t events = L1_Trace_getNumberOfAvailableTraceLines();
  std::vector<double> rates;
  std::vector<double> switches;
  std::vector<double> processorRates;
  printf("ring: %u events; floor: %.0f ns per hand-over\nrun  dump (ms)  events/s\n", events, dumpFloorNs);
  for (uint32_t run = 1; run <= dumpRuns; ++run) {
    double switchesAtStart = ThreadSwitches_count();
    double processorAtStart = ThreadSwitches_processorNs();
    double start = readClockNs();
    L1_Status status = DumpTraceBuffer_W(DUMP_ID(DUMP_SERVER_INPUT));
    double elapsed = readClockNs() - start;
    switches.push_back((ThreadSwitches_count() - switchesAtStart) / events);
    processorRates.push_back(events / ((ThreadSwitches_processorNs() - processorAtStart) / 1e9));
    if (status != RC_OK) {
      printf("run %u: the dump failed\n", run);
      removeWorkDir();
      _exit(1);
    }
    rates.push_back(events / (elapsed / 1e9));
    printf("%3u  %9.1f  %8.0f\n", run, elapsed / 1e6, rates.back());
  }
  double rate = takeMedian(rates);
  printf("median: %.0f events/s (target >= %.0f: %s), %.1f us per event = %.1f floor hand-overs, "
         "%.2f host thread switches per event, %.0f events per second of processor time\n",
         rate, TARGET_EVENTS_PER_S, rate >= TARGET_EVENTS_PER_S ? "met" : "missed", 1e6 / rate,
         1e9 / rate / dumpFloorNs, takeMedian(switches), takeMedian(processorRates));
  fflush(stdout);
  removeWorkDir();
  _exit(0);
}

int main(int argc, char **argv) {
  if (argc > 1) {
    dumpRuns = (uint32_t)atoi(argv[1]);
  }
  char dirTemplate[] = "/tmp/fennic-bench-dump-XXXXXX";
  if (dumpRuns == 0 || mkdtemp(dirTemplate) == NULL || chdir(dirTemplate) != 0) {
    fprintf(stderr, "usage: %s [runs]; needs a temporary directory\n", argv[0]);
    return 2;
  }
  workDir = dirTemplate;
  dumpFloorNs = FutexFloor_measureHandover(FLOOR_HANDOVERS);
  return L1_runFennic(DUMP_NUMBER_OF_TASKS, DUMP_NUMBER_OF_HUBS);
}
