/*
 * The two-node example loop as it runs: Station1 and Station2 started as
 * processes in a temporary directory on a free port, until Station2 has
 * written its trace file; one loop iteration (Station2's remote semaphore
 * test plus its local signal) is read off that file as the time between
 * consecutive remote tests.
 */
#ifndef FENNIC_BENCH_NODE_LOOP_H
#define FENNIC_BENCH_NODE_LOOP_H

/* Runs the pair once and gives the median nanoseconds per loop iteration
 * over the iterations Station2's trace ring holds, or a negative value when
 * the run failed (a message is on standard error). entitiesDir holds both
 * nodes' entities files. Single-threaded callers only (it forks). */
double NodeLoop_measureIteration(const char *station1, const char *station2, const char *entitiesDir);

#endif
