/*
 * Implements the futex words and clock declared in futex.h with raw Linux futex system calls on
 * process-private futexes, plus a nanosecond CLOCK_MONOTONIC reading. The system calls' results
 * are ignored, so every wait may return early and callers re-check their condition.
 */
#include "platforms/win32/posix/futex.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win32posix {

// The kernel reads the word at the atomic's address as a plain 32-bit integer, so the atomic must
// have exactly that layout and need no lock.
static_assert(sizeof(FutexWord) == sizeof(uint32_t) && FutexWord::is_always_lock_free,
              "a futex word must be a plain 32-bit word");

static uint32_t* addressOf(FutexWord& word)
{
    return reinterpret_cast<uint32_t*>(&word);
}

int64_t monotonicNowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void futexWaitUntil(FutexWord& word, uint32_t expected, int64_t deadlineNs)
{
    if (deadlineNs == kNoDeadline) {
        futexWait(word, expected);
        return;
    }
    timespec deadline;
    // The absolute deadline is split into seconds and nanoseconds; for example, 2500000000 ns
    // gives tv_sec 2 and tv_nsec 500000000.
    deadline.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    deadline.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC deadline, so a wait
    // resumed after a signal needs no recomputation.
    syscall(SYS_futex, addressOf(word), FUTEX_WAIT_BITSET_PRIVATE, expected, &deadline, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

void futexWait(FutexWord& word, uint32_t expected)
{
    // The kernel sleeps only if the word still holds expected at the call, so a change made
    // between the caller's check and this call is not missed.
    syscall(SYS_futex, addressOf(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWake(FutexWord& word, int count)
{
    syscall(SYS_futex, addressOf(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

void futexWakeAll(FutexWord& word)
{
    // INT_MAX stands for no limit on the number woken.
    futexWake(word, INT_MAX);
}

}
