/*
 * fennic_bench_rtos: runs the suite node several times, each run in a
 * process of its own (a node program never returns), and prints every run's
 * figures and then, per test, the median rate, its spread, and the median
 * cost of one operation in hand-overs of the futex floor measured in the
 * same run just before its node started, and the thread switches the
 * process made per operation (what the time goes on).
 *
 * Usage: fennic_bench_rtos [runs, default 5] [interval per test in ms, default 1000]
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/kernel/futex_floor.h"
#include "bench/kernel/rtos_suite.h"
#include "fennic/L1_kernel_api.h"
#include "nodes/common/L1_last_words.h"

#define DEFAULT_RUNS 5u
/* Enough runs for a median on a noisy machine; bounds the figures kept. */
#define MAX_RUNS 25u
#define DEFAULT_INTERVAL_MS 1000u
/* Shorter intervals are dominated by starting and stopping the tasks'
 * threads; longer ones only make a run slow. */
#define MIN_INTERVAL_MS 100u
#define MAX_INTERVAL_MS 60000u
/* Hand-overs of each run's floor measurement: a fraction of a second. */
#define FLOOR_HANDOVERS 200000u
/* A run that takes this much longer than its tests' intervals hangs. */
#define WATCHDOG_SLACK_MS 30000u
/* Exit code of a run that found a fault. */
#define SUITE_FAILURE_EXIT 1

uint32_t Suite_IntervalMs = DEFAULT_INTERVAL_MS;
int Suite_ResultFd = -1;
double Suite_FloorNs;

void Suite_fail(const char *what) { L1_exitWithLine(2, SUITE_FAILURE_EXIT, {"fennic_bench_rtos: ", what}); }

static DWORD WINAPI watchRun(LPVOID parameter) {
  (void)parameter;
  Sleep(Suite_NumberOfTests * Suite_IntervalMs + WATCHDOG_SLACK_MS);
  Suite_fail("a run did not finish in time");
}

/* The body of a run's child process: the floor, then the node, whose
 * director reports to resultFd and ends the process. Never returns. */
[[noreturn]] static void runNode(int resultFd) {
  Suite_ResultFd = resultFd;
  Suite_FloorNs = FutexFloor_measureHandover(FLOOR_HANDOVERS);
  if (Suite_FloorNs <= 0.0) {
    Suite_fail("the floor's thread could not be created");
  }
  Suite_createInterrupts();
  Suite_fillTaskTable();
  if (CreateThread(NULL, 0, watchRun, NULL, 0, NULL) == NULL) {
    Suite_fail("the watchdog thread could not be created");
  }
  int result = L1_runFennic(SUITE_NUMBER_OF_TASKS, SUITE_NUMBER_OF_HUBS);
  Suite_fail(result == -1 ? "L1_runFennic found a configuration error" : "L1_runFennic returned");
}

/* Runs the node once in a child process and collects its record; false
 * when the run failed (its reason is already on standard error). */
static bool performRun(SuiteRun *run) {
  int fds[2];
  if (pipe(fds) != 0) {
    return false;
  }
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    runNode(fds[1]);
  }
  close(fds[1]);
  size_t received = 0;
  char *into = (char *)run;
  while (received < sizeof *run) {
    ssize_t got = read(fds[0], into + received, sizeof *run - received);
    if (got <= 0) {
      break;
    }
    received += (size_t)got;
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return received == sizeof *run && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/* The median of count values (count > 0); sorts them. */
static double findMedian(double *values, uint32_t count) {
  std::sort(values, values + count);
  return count % 2u == 1u ? values[count / 2u] : (values[count / 2u - 1u] + values[count / 2u]) / 2.0;
}

static void printRun(uint32_t index, const SuiteRun *run) {
  printf("run %u: floor %.0f ns per hand-over;", index + 1u, run->floorNs);
  for (uint32_t test = 0; test < Suite_NumberOfTests; test++) {
    printf(" %.0f", run->perSecond[test]);
  }
  printf(" per second\n");
  fflush(stdout);
}

static void printSummary(const SuiteRun *runs, uint32_t count) {
  double floors[MAX_RUNS];
  for (uint32_t r = 0; r < count; r++) {
    floors[r] = runs[r].floorNs;
  }
  printf("\nmedian of %u runs, %u ms per test; futex hand-over floor %.0f ns (median)\n", count, Suite_IntervalMs,
         findMedian(floors, count));
  printf("%-24s %-28s %10s %10s %10s %8s %8s %9s %11s %6s\n", "test", "operation", "median/s", "min/s", "max/s",
         "ns/op", "floor/op", "switch/op", "reference/s", "share");
  for (uint32_t test = 0; test < Suite_NumberOfTests; test++) {
    double rates[MAX_RUNS];
    double ratios[MAX_RUNS];
    double switches[MAX_RUNS];
    for (uint32_t r = 0; r < count; r++) {
      rates[r] = runs[r].perSecond[test];
      ratios[r] = rates[r] > 0.0 ? 1e9 / rates[r] / runs[r].floorNs : 0.0;
      switches[r] = runs[r].switchesPerOp[test];
    }
    double median = findMedian(rates, count);
    const SuiteTest *entry = &Suite_Tests[test];
    printf("%-24s %-28s %10.0f %10.0f %10.0f %8.0f %8.2f %9.2f", entry->name, entry->operation, median, rates[0],
           rates[count - 1u], median > 0.0 ? 1e9 / median : 0.0, findMedian(ratios, count),
           findMedian(switches, count));
    if (entry->referencePerSecond > 0.0) {
      printf(" %11.0f %5.1f%%\n", entry->referencePerSecond, 100.0 * median / entry->referencePerSecond);
    } else {
      printf(" %11s %6s\n", "-", "-");
    }
  }
}

int main(int argc, char **argv) {
  uint32_t runCount = argc > 1 ? (uint32_t)strtoul(argv[1], NULL, 10) : DEFAULT_RUNS;
  if (runCount == 0 || runCount > MAX_RUNS) {
    fprintf(stderr, "runs must be 1 to %u\n", MAX_RUNS);
    return 2;
  }
  if (argc > 2) {
    Suite_IntervalMs = (uint32_t)strtoul(argv[2], NULL, 10);
  }
  if (Suite_IntervalMs < MIN_INTERVAL_MS || Suite_IntervalMs > MAX_INTERVAL_MS) {
    fprintf(stderr, "the interval must be %u to %u ms\n", MIN_INTERVAL_MS, MAX_INTERVAL_MS);
    return 2;
  }
  printf("tests per run:");
  for (uint32_t test = 0; test < Suite_NumberOfTests; test++) {
    printf("%s %s", test == 0 ? "" : ",", Suite_Tests[test].name);
  }
  printf("\n");
  fflush(stdout);
  SuiteRun runs[MAX_RUNS];
  for (uint32_t r = 0; r < runCount; r++) {
    if (!performRun(&runs[r])) {
      fprintf(stderr, "run %u failed\n", r + 1u);
      return 1;
    }
    printRun(r, &runs[r]);
  }
  printSummary(runs, runCount);
  return 0;
}
