/* Station2's generated named identifiers have the values its tables are
 * known to need: node 1's tasks and hubs number from 0x100, its host
 * server's input port is hub 0x101. */
#include "Station2_ids.h"

static_assert(STATION2_NODE == 1u, "node number");
static_assert(STATION2_TASK_SEMAPHORELOOP2 == 0x103u, "the example task");
static_assert(STATION2_HUB_SEMA2 == 0x100u, "Sema2");
static_assert(STATION2_STDIO_SERVER_PORT == 0x101u, "the host server's input port");
static_assert(STATION2_STATION1_HUB_SEMA1 == 0x000u, "Station1's Sema1");
