/*
 * The node's packet counter: every packet the node issues gets the next
 * 16-bit sequence number. Tasks, interrupt code and the kernel task all take
 * numbers, so the counter is only read and advanced under the node lock.
 */
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

uint16_t NodePacketCounter;

uint32_t L1_takeSequenceNumber_IsrSafe(void) {
  uint32_t number = NodePacketCounter;
  NodePacketCounter = (uint16_t)(NodePacketCounter + 1u);
  return number;
}

uint32_t L1_takeSequenceNumber(void) {
  L1_enterCriticalSection();
  uint32_t number = L1_takeSequenceNumber_IsrSafe();
  L1_leaveCriticalSection();
  return number;
}
