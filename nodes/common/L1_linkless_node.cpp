/*
 * What every node without links configures alike: the timer as its only
 * interrupt, and link set-up hooks that have nothing to do. Such a node has
 * no receive pool; its L1_RxPacketPoolID names no hub of its table.
 */
#include "fennic/L1_node_config.h"
#include "fennic/detail/wtimer.h"
#include "fennic/detail/L1_hal.h"

L1_Win32_IsrThread L1_Win32_IsrThreads[1] = {{Win32Timer_ISR, NULL, {}}};
const uint32_t L1_Win32_NbrOfIsrs = 1;

void L1_initLinkDriver(void) {}

void L1_initializePlatformNodeSockets(void) {}
