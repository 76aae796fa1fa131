/* The generated header names Station1's identifiers as the hand-written one
 * does (the macros both define must be defined alike, or this fails to
 * compile), and its named identifiers have the hand-written values. */
#include "Station1_ids.h"
#include "nodes/station1/L1_node_config.h"

static_assert(STATION1_HUB_SEMA1 == STATION1_SEMA1_ID, "Sema1");
static_assert(STATION1_STATION2_HUB_SEMA2 == STATION1_SEMA2_ID, "Station2's Sema2");
static_assert(STATION1_TASK_SEMAPHORELOOP1 == 0x003u, "the example task");
