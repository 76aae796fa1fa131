/*
 * Futex words and the monotonic clock: the only blocking primitives the layer
 * uses, so that nothing it does can wait for a lock a stopped thread holds.
 */
#ifndef WIN32POSIX_FUTEX_H
#define WIN32POSIX_FUTEX_H

#include <atomic>
#include <cstdint>

namespace win32posix {

using FutexWord = std::atomic<uint32_t>;

// A deadline that never comes.
constexpr int64_t kNoDeadline = INT64_MAX;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// CLOCK_MONOTONIC in nanoseconds. Any thread; async-signal-safe.
int64_t monotonicNowNs();

// Sleeps while word holds expected, until woken, interrupted by a signal or
// deadlineNs (CLOCK_MONOTONIC) has passed. Returns without telling why: the
// caller re-checks its condition. Any thread; async-signal-safe.
void futexWaitUntil(FutexWord& word, uint32_t expected, int64_t deadlineNs);

// futexWaitUntil without a deadline.
void futexWait(FutexWord& word, uint32_t expected);

// Wakes up to count threads sleeping on word. Any thread; async-signal-safe.
void futexWake(FutexWord& word, int count);

// Wakes every thread sleeping on word.
void futexWakeAll(FutexWord& word);

}

#endif
