/*
 * The hand-over floor of this host: two plain threads pinned to one CPU pass a
 * token back and forth with futex wait and wake, the cheapest wake-up Linux
 * offers. A blocking kernel request is compared against it.
 */
#ifndef FENNIC_BENCH_FUTEX_FLOOR_H
#define FENNIC_BENCH_FUTEX_FLOOR_H

#include <stdint.h>

/* Runs handovers hand-overs (rounded up to an even number) between the
 * calling thread and one thread of its own, and gives the mean nanoseconds
 * per hand-over; negative when that thread cannot be created. The caller's
 * CPU affinity is restored afterwards. Call it before the node starts. */
double FutexFloor_measureHandover(uint32_t handovers);

#endif
