/*
 * Reads the process's own resource usage with getrusage and turns it into thread-switch counts and
 * processor nanoseconds.
 */
#include "bench/kernel/thread_switches.h"

#include <sys/resource.h>

double ThreadSwitches_count(void) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // Adds voluntary and involuntary switches together.
  return (double)usage.ru_nvcsw + (double)usage.ru_nivcsw;
}

static double toNs(const struct timeval &time) { return (double)time.tv_sec * 1e9 + (double)time.tv_usec * 1e3; }

double ThreadSwitches_processorNs(void) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return toNs(usage.ru_utime) + toNs(usage.ru_stime);
}
