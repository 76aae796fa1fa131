/*
 * The link's floor on this host: two plain processes, pinned to one CPU the
 * way node programs pin themselves, pass a 32-byte packet back and forth
 * over a loopback TCP connection with TCP_NODELAY. A node-to-node exchange
 * is compared against one such round trip.
 */
#ifndef FENNIC_BENCH_TCP_FLOOR_H
#define FENNIC_BENCH_TCP_FLOOR_H

#include <stdint.h>

/* Runs roundTrips round trips between the calling process and a child
 * process of its own and gives the mean nanoseconds per round trip, or a
 * negative value when the connection cannot be set up. The caller's CPU
 * affinity is restored afterwards. Single-threaded callers only (it forks). */
double TcpFloor_measureRoundTrip(uint32_t roundTrips);

#endif
