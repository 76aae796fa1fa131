#include "hostservices/TraceStreamClient.h"
#include "nodes/common/L1_node_tables.h"
#include "platforms/win32/L1_win32_api.h"

void L1_idleTask(L1_TaskArguments arguments) {
  (void)arguments;
  /* The first time the node has nothing else to do: a streaming node opens
   * its stream here, so that no task of the application waits for it. */
  Ths_startConfiguredTraceStream();
  for (;;) {
    Sleep(INFINITE);
  }
}
