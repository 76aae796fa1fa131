/*
 * The source nodes' task: waits until the node's stream is open, writes
 * markers at FENNIC_BENCH_RATE per second for FENNIC_BENCH_SECONDS, ends the
 * stream (which ships the rest and closes the file) and prints what the node
 * recorded, counted at the node: "recorded N emitted M".
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "fennic/TraceHostClient.h"
#include "fennic/TraceStreamClient.h"
#include "fennic/L1_api.h"
#include "nodes/common/L1_last_words.h"
#include "fennic/detail/L1_win32_api.h"

/* The node's sender opens the stream once the node runs: the task waits in
 * steps of this long, at most this many, until the stream is open, before it
 * keeps the node busy. */
static const L1_Timeout STREAM_OPEN_WAIT_MS = 10;
static const uint32_t STREAM_OPEN_LOOKS = 3000;
/* Markers the task writes in one go before it looks at the clock again. */
static const uint64_t MARKERS_PER_LOOK = 64;
/* Once the task has written every marker due, it sleeps this long: a source
 * that spins on the clock instead would take the processor the host
 * server's threads need (every node process runs on the same one). */
static const L1_Timeout PACE_MS = 1;
static const uint16_t BENCH_MARKER = 1;
static const size_t LINE_SIZE = 160;
static const double MS_PER_SECOND = 1000.0;

static double setting(const char *name, double fallback) {
  const char *text = getenv(name);
  return text != NULL ? atof(text) : fallback;
}

static double secondsSince(LARGE_INTEGER start, LARGE_INTEGER frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Emit(L1_TaskArguments arguments) {
  (void)arguments;
  const double rate = setting("FENNIC_BENCH_RATE", 500000.0);
  const double seconds = setting("FENNIC_BENCH_SECONDS", 2.0);
  for (uint32_t look = 0; look < STREAM_OPEN_LOOKS && !Ths_traceStreamOpen(); ++look) {
    L1_buildAndInsertPacket(L1_CurrentTaskCR->TaskID, L1_CurrentTaskCR->RequestPacket, L1_SID_WAIT_TASK,
                            STREAM_OPEN_WAIT_MS);
  }
  const bool streaming = Ths_traceStreamOpen();
  LARGE_INTEGER frequency, start;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  uint64_t emitted = 0;
  if (rate <= 0) {
    /* An idle source: its stream carries only what the node does itself. */
    L1_buildAndInsertPacket(L1_CurrentTaskCR->TaskID, L1_CurrentTaskCR->RequestPacket, L1_SID_WAIT_TASK,
                            static_cast<L1_Timeout>(seconds * MS_PER_SECOND));
  }
  for (double elapsed = 0; rate > 0 && elapsed < seconds; elapsed = secondsSince(start, frequency)) {
    const uint64_t due = static_cast<uint64_t>(rate * elapsed);
    if (emitted >= due) {
      L1_buildAndInsertPacket(L1_CurrentTaskCR->TaskID, L1_CurrentTaskCR->RequestPacket, L1_SID_WAIT_TASK, PACE_MS);
    }
    for (uint64_t n = 0; emitted < due && n < MARKERS_PER_LOOK; ++n, ++emitted) {
      L1_Trace_insertMarker(BENCH_MARKER, static_cast<uint32_t>(emitted));
    }
  }
  const ThsStreamEnd ended = Ths_endTraceStream();
  const uint32_t recorded = L1_Trace_getRecordedEntries();
  /* A task thread may be stopped while it holds a stdio lock: no stdio here. */
  char line[LINE_SIZE];
  snprintf(line, sizeof line, "recorded %u emitted %llu seconds %.3f streamed %d ended %d\n",
           static_cast<unsigned>(recorded), static_cast<unsigned long long>(emitted), secondsSince(start, frequency),
           streaming ? 1 : 0, ended == THS_STREAM_SHIPPED ? 1 : 0);
  L1_writeAll(STDOUT_FILENO, {line});
  for (;;) {
    Sleep(INFINITE);
  }
}
