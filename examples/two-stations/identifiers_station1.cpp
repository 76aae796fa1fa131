/* Station1's generated named identifiers have the values the demo's code
 * and Station2 rely on: node 0's tasks and hubs number from 0x000, its
 * console is Station2's host server at 0x101. */
#include "Station1_ids.h"

static_assert(STATION1_NODE == 0u, "node number");
static_assert(STATION1_TASK_SEMAPHORELOOP1 == 0x003u, "the example task");
static_assert(STATION1_HUB_SEMA1 == 0x000u, "Sema1, the semaphore hub 0 Station2 tests");
static_assert(STATION1_STATION2_HUB_SEMA2 == 0x100u, "Station2's Sema2");
static_assert(STATION1_STDIO_SERVER_PORT == 0x101u, "Station2's host server");
