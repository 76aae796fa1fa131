/*
 * The floor of the streaming benchmark: the host server's unavoidable work
 * per entry, writing its event line to a file, done alone in one thread.
 * Prints "floor N events/s". Usage: fennic_bench_stream_floor FILE [EVENTS]
 */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <vector>

#include "fennic/detail/HostProtocol.h"
#include "hostservices/TraceFileWriter.h"

/* Entries written per call, as the server writes a batch. */
static const uint32_t BATCH_ENTRIES = THS_MAX_BATCH_ENTRIES;
static const unsigned long DEFAULT_EVENTS = 1000000ul;

static double nowSeconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE [EVENTS]\n", argv[0]);
    return 2;
  }
  const unsigned long events = argc > 2 ? strtoul(argv[2], nullptr, 10) : DEFAULT_EVENTS;
  FILE *out = fopen(argv[1], "wb");
  if (out == nullptr) {
    perror(argv[1]);
    return 1;
  }
  std::vector<L1_TraceEvent> batch(BATCH_ENTRIES);
  const double start = nowSeconds();
  for (unsigned long written = 0; written < events; written += BATCH_ENTRIES) {
    for (uint32_t i = 0; i < BATCH_ENTRIES; ++i) {
      const uint32_t n = static_cast<uint32_t>(written + i);
      batch[i] = {16u, 123456789u + n * 40u, 0x10001u, n};
    }
    Ths_writeEventLines_xml(out, batch.data(), BATCH_ENTRIES, 2, Ths_LineEnd);
    fflush(out);
  }
  fclose(out);
  printf("floor %.0f events/s\n", static_cast<double>(events) / (nowSeconds() - start));
  return 0;
}
