#include "inheritance_node_tables.h"

/* One resource held across the link; one more key for a lock being admitted. */
#define INHERITANCE_KEYS 2u
/* Far more than the short course writes; the owner's director reads it whole. */
#define INHERITANCE_TRACE_ELEMENTS 1024

L1_PacketPoolTable<INHERITANCE_RX_POOL_SIZE> InheritanceRxPool;
L1_PacketPoolTable<INHERITANCE_KERNEL_POOL_SIZE> InheritanceKernelPool;

L1_KeyedListElement L1_KeyListElements[INHERITANCE_KEYS];
const uint32_t L1_NumberOfUsedResources = INHERITANCE_KEYS;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[INHERITANCE_TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = INHERITANCE_TRACE_ELEMENTS;
