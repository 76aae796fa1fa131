/*
 * A platform for running the kernel's services directly in a test thread:
 * the node lock is a counter, context switches are recorded, and the timer
 * driver's clock is set by the test.
 */
#ifndef FENNIC_TESTS_KERNEL_FAKE_PLATFORM_H
#define FENNIC_TESTS_KERNEL_FAKE_PLATFORM_H

#include <functional>
#include <vector>

#include "fennic/L1_api.h"

namespace fake {

struct Switch {
  L1_TaskControlRecord *from;
  L1_TaskControlRecord *to;
};

struct Platform {
  int lockDepth = 0;
  int lockTakes = 0;
  /* Releases without a take, switches without the lock, stamps without the lock. */
  int lockViolations = 0;
  int stampsWithoutLock = 0;
  bool initialized = false;
  uint32_t initializedTasks = 0;
  int startTasksCalls = 0;
  int timerInits = 0;
  int linkInits = 0;
  std::vector<Switch> switches;
  std::vector<L1_TaskControlRecord *> contextsCreated;
  std::vector<L1_TaskControlRecord *> contextsEnded;
  /* Called when a task switches to the kernel task (the kernel "runs"). */
  std::function<void(L1_TaskControlRecord *from)> onEnterKernel;
  /* One-shot: runs as an interrupt that arrives just before the node lock is
   * next taken from an unlocked state; it runs holding the lock, as interrupt
   * code does, and must not take it again. */
  std::function<void()> interruptBeforeNextLock;
};

struct Timer {
  L1_Time now = 0;
  bool armed = false;
  L1_Timeout armedTimeout = 0;
  uint32_t armedId = 0;
  L1_Time armedAt = 0;
  /* The armed timeout has fired; it fires again only once re-armed. */
  bool fired = false;
  int setCalls = 0;
  int cancelCalls = 0;
  uint32_t stampCounter = 0;
};

extern Platform platform;
extern Timer timer;

/* Back to a fresh platform and a clock at 0. */
void reset();
/* Absolute time the armed timeout fires. */
L1_Time expiry();
/* True when the armed timeout has reached its time. */
bool due();


}  // namespace fake

#endif
