/* The generated header names Station2's identifiers as the hand-written one
 * does (the macros both define must be defined alike, or this fails to
 * compile), and its named identifiers have the hand-written values. */
#include "Station2_ids.h"
#include "nodes/station2/L1_node_config.h"

static_assert(STATION2_HUB_SEMA2 == STATION2_SEMA2_ID, "Sema2");
static_assert(STATION2_STATION1_HUB_SEMA1 == STATION2_NODE0_SEMAPHORE_ID, "Station1's Sema1");
static_assert(STATION2_TASK_SEMAPHORELOOP2 == 0x103u, "the example task");
