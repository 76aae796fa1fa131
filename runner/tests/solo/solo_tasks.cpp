/*
 * The task of the solo system: dumps the node's trace to its own host
 * server, then ends the program with exit code 0.
 */
#include "Solo_ids.h"
#include "hostservices/StdioHostClient.h"
#include "hostservices/TraceHostClient.h"
#include "kernel/L1_api.h"
#include "nodes/common/L1_last_words.h"

void Soloist(L1_TaskArguments arguments) {
  (void)arguments;
  DumpTraceBuffer_W(SOLO_STDIO_SERVER_PORT);
  /* The server takes this line only when it has written the trace file. */
  Shs_putString_W(SOLO_STDIO_SERVER_PORT, "Solo: trace written\n");
  L1_exitWithLine(1, 0, {"Solo: done"});
}
