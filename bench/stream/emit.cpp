/*
 * The source nodes' task: waits until the node's stream is open, writes
 * markers at FENNIC_BENCH_RATE per second for FENNIC_BENCH_SECONDS, ends the
 * stream (which ships the rest and closes the file) and prints what the node
 * recorded, counted at the node: "recorded N emitted M".
 */
#include <stdio.h>
#include <stdlib.h>

#include "hostservices/TraceHostClient.h"
#include "hostservices/TraceStreamClient.h"
#include "kernel/L1_api.h"
#include "platforms/win32/L1_win32_api.h"

/* The stream opens in the idle task, the first time the node has nothing to
 * do: the task waits this long before it keeps the node busy. */
static const L1_Timeout STREAM_OPEN_WAIT_MS = 200;
/* Markers the task writes in one go before it looks at the clock again. */
static const uint64_t MARKERS_PER_LOOK = 64;
static const uint16_t BENCH_MARKER = 1;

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
  L1_buildAndInsertPacket(L1_CurrentTaskCR->TaskID, L1_CurrentTaskCR->RequestPacket, L1_SID_WAIT_TASK,
                          STREAM_OPEN_WAIT_MS);
  const bool streaming = Ths_traceStreamRunning();
  LARGE_INTEGER frequency, start;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  uint64_t emitted = 0;
  for (double elapsed = 0; elapsed < seconds; elapsed = secondsSince(start, frequency)) {
    const uint64_t due = static_cast<uint64_t>(rate * elapsed);
    for (uint64_t n = 0; emitted < due && n < MARKERS_PER_LOOK; ++n, ++emitted) {
      L1_Trace_insertMarker(BENCH_MARKER, static_cast<uint32_t>(emitted));
    }
  }
  const L1_Status ended = Ths_endTraceStream();
  const uint32_t recorded = L1_Trace_getRecordedEntries();
  printf("recorded %u emitted %llu seconds %.3f streamed %d ended %d\n", static_cast<unsigned>(recorded),
         static_cast<unsigned long long>(emitted), secondsSince(start, frequency), streaming ? 1 : 0,
         ended == RC_OK ? 1 : 0);
  fflush(stdout);
  for (;;) {
    Sleep(INFINITE);
  }
}
