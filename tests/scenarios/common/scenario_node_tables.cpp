#include "tests/scenarios/common/scenario_node_tables.h"

/* Node numbers the routing table covers: those of the scenario nodes, 0 to
 * 3; none is reachable. */
#define SCENARIO_NODES 4u
/* One resource held at once plus one key for a lock being admitted. */
#define SCENARIO_KEYS 2u
#define SCENARIO_TRACE_ELEMENTS 1024

L1_PacketPoolTable<SCENARIO_KERNEL_POOL_SIZE> ScenarioKernelPool;

L1_TaskControlRecord *L1_RoutingTable[SCENARIO_NODES] = {};
const uint32_t L1_RoutingTableSize = SCENARIO_NODES;

L1_KeyedListElement L1_KeyListElements[SCENARIO_KEYS];
const uint32_t L1_NumberOfUsedResources = SCENARIO_KEYS;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[SCENARIO_TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = SCENARIO_TRACE_ELEMENTS;
