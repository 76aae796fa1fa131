/*
 * Idle task body: keeps its thread blocked for ever, never returning.
 */
#include "fennic/L1_node_tables.h"
#include "fennic/detail/L1_win32_api.h"

void L1_idleTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    Sleep(INFINITE);
  }
}
