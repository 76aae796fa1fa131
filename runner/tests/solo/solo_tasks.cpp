/*
 * The task of the solo system: reads a line from the host server's console
 * and says what it read, dumps the node's trace to its own host server,
 * then ends the program with exit code 0.
 */
#include <string.h>

#include "Solo_ids.h"
#include "fennic/StdioHostClient.h"
#include "fennic/TraceHostClient.h"
#include "fennic/L1_api.h"
#include "nodes/common/L1_last_words.h"

/* Room for the line the tests type. */
static const uint32_t LINE_SIZE = 64;

void Soloist(L1_TaskArguments arguments) {
  (void)arguments;
  char line[LINE_SIZE] = "";
  uint32_t length = 0;
  Shs_getString_W(SOLO_STDIO_SERVER_PORT, LINE_SIZE, line, &length);
  line[strcspn(line, "\n")] = '\0';
  Shs_putString_W(SOLO_STDIO_SERVER_PORT, "Solo: read '");
  Shs_putString_W(SOLO_STDIO_SERVER_PORT, line);
  Shs_putString_W(SOLO_STDIO_SERVER_PORT, "'\n");
  DumpTraceBuffer_W(SOLO_STDIO_SERVER_PORT);
  /* The server takes this line only when it has written the trace file. */
  Shs_putString_W(SOLO_STDIO_SERVER_PORT, "Solo: trace written\n");
  L1_exitWithLine(1, 0, {"Solo: done"});
}
