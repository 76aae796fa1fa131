/*
 * What the timer driver needs around it, faked for its tests: interrupt
 * entry and exit, the node lock, the kernel task and its input port. The
 * fake input port keeps every packet the timer interrupt queues.
 */
#ifndef FAKE_INTERRUPT_HOST_H
#define FAKE_INTERRUPT_HOST_H

#include <atomic>
#include <cstdint>

#include "fennic/L1_types.h"

/* Timer interrupts that entered, and the performance counter at the latest
 * entry. */
extern std::atomic<uint32_t> timerInterrupts;
extern std::atomic<int64_t> latestInterruptCounter;

/* Packets in the fake kernel input port; taking one unlinks it. Any thread. */
uint32_t queuedPackets(void);
L1_Packet *takeQueuedPacket(void);

/* Starts the timer interrupt thread once per process, after L1_initTimer. */
void startTimerInterrupt(void);
/* Kernel thread id of the timer interrupt thread, once it runs. */
extern std::atomic<long> timerInterruptThread;

#endif
