/*
 * Stand-ins for the hub services the kernel's dispatch table names, so that
 * kernel tests link before the hub sources exist. They are weak: the real
 * functions, linked in through fennic_kernel, take their place.
 */
#include "kernel/L1_hub_api.h"

__attribute__((weak)) void L1_genericHubService(L1_Packet *packet) { (void)packet; }

__attribute__((weak)) void L1_genericHubControl(L1_Packet *packet) { (void)packet; }

__attribute__((weak)) void L1_changePriorityService(L1_Packet *packet) { (void)packet; }

__attribute__((weak)) void L1_changePacketPriorityService(L1_Packet *packet) { (void)packet; }
