/*
 * Host thread switches of the whole process, voluntary or not, and its
 * processor time (getrusage): figures that move far less with the machine's
 * load than elapsed time. A benchmark reads them before and after its work
 * and divides by what it did.
 */
#ifndef FENNIC_BENCH_THREAD_SWITCHES_H
#define FENNIC_BENCH_THREAD_SWITCHES_H

/* Switches away from any thread of this process so far. Any thread. */
double ThreadSwitches_count(void);

/* Processor time (user and system) of every thread of this process so far,
 * ended threads included, in nanoseconds: unlike elapsed time it leaves out
 * the time other processes take on a loaded machine. Any thread. */
double ThreadSwitches_processorNs(void);

#endif
