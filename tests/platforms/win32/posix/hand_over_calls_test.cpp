/*
 * The calls the direct hand-over adds to the layer: SuspendThreadWithoutWait,
 * which stops a thread on the caller's CPU without waiting for it, and
 * SetThreadPriorityBoost, which keeps a woken thread from preempting its
 * waker.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

using namespace win32posix_test;

namespace {

constexpr DWORD kCallFailed = static_cast<DWORD>(-1);
// Time a stopped thread is given to show that it does not move.
constexpr DWORD kStandStillMs = 50;

// Pins the calling thread, and every thread it creates, to one CPU while it
// lives; the suspended target then shares the caller's CPU, as the platform's
// threads do.
class OneCpu {
public:
    OneCpu()
    {
        pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }
    ~OneCpu() { pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_); }

private:
    cpu_set_t saved_;
};

// A thread that counts for as long as it runs, and its kernel thread id.
class Counter {
public:
    Counter()
        : thread_([this] {
              tid_ = static_cast<pid_t>(syscall(SYS_gettid));
              while (!stop_)
                  ++count_;
          })
    {
    }
    ~Counter() { stop_ = true; }

    HANDLE handle() const { return thread_.handle(); }
    pid_t tid() const { return tid_.load(); }
    unsigned long count() const { return count_.load(); }
    bool started() const
    {
        return eventually([&] { return tid_.load() != 0 && count_.load() != 0; });
    }
    bool moves() const
    {
        unsigned long before = count_.load();
        return eventually([&] { return count_.load() != before; });
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> count_{0};
    std::atomic<pid_t> tid_{0};
    TestThread thread_;
};

TEST(SuspendThreadWithoutWait, StopsAThreadOnTheCallersCpuBeforeItRunsAgain)
{
    OneCpu pinned;
    Counter counter;
    ASSERT_TRUE(counter.started());
    EXPECT_EQ(SuspendThreadWithoutWait(counter.handle()), 0u);
    // From the return on, the target must not count even once: this thread
    // now blocks, so the CPU is the target's if it were not stopped.
    unsigned long atReturn = counter.count();
    Sleep(kStandStillMs);
    EXPECT_EQ(counter.count(), atReturn);
    EXPECT_EQ(ResumeThread(counter.handle()), 1u);
    EXPECT_TRUE(counter.moves());
}

// A target blocked in a wait is woken to take the stop; a set that would
// release it then lets it go only once it is resumed.
TEST(SuspendThreadWithoutWait, HoldsABlockedThreadPastTheSetThatReleasesIt)
{
    OneCpu pinned;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> released{false};
    TestThread waiter([&] {
        WaitForSingleObject(event, INFINITE);
        released = true;
    });
    Sleep(kStandStillMs);
    EXPECT_EQ(SuspendThreadWithoutWait(waiter.handle()), 0u);
    SetEvent(event);
    Sleep(kStandStillMs);
    EXPECT_FALSE(released.load());
    EXPECT_EQ(ResumeThread(waiter.handle()), 1u);
    EXPECT_TRUE(eventually([&] { return released.load(); }));
    EXPECT_TRUE(waiter.ended());
    CloseHandle(event);
}

// Counts add up with SuspendThread's in any order, also when the target is
// resumed before it has taken the stop.
TEST(SuspendThreadWithoutWait, CountsTogetherWithSuspendThread)
{
    OneCpu pinned;
    Counter counter;
    ASSERT_TRUE(counter.started());
    EXPECT_EQ(SuspendThreadWithoutWait(counter.handle()), 0u);
    EXPECT_EQ(ResumeThread(counter.handle()), 1u);
    EXPECT_TRUE(counter.moves());

    EXPECT_EQ(SuspendThreadWithoutWait(counter.handle()), 0u);
    EXPECT_EQ(SuspendThread(counter.handle()), 1u);
    EXPECT_EQ(SuspendThreadWithoutWait(counter.handle()), 2u);
    EXPECT_EQ(ResumeThread(counter.handle()), 3u);
    EXPECT_EQ(ResumeThread(counter.handle()), 2u);
    unsigned long stopped = counter.count();
    Sleep(kStandStillMs);
    EXPECT_EQ(counter.count(), stopped);
    EXPECT_EQ(ResumeThread(counter.handle()), 1u);
    EXPECT_TRUE(counter.moves());
}

TEST(SuspendThreadWithoutWait, FailsOnTheCallingThreadAnEndedThreadAndNull)
{
    EXPECT_EQ(SuspendThreadWithoutWait(GetCurrentThread()), kCallFailed);
    TestThread done([] {});
    ASSERT_TRUE(done.ended());
    EXPECT_EQ(SuspendThreadWithoutWait(done.handle()), kCallFailed);
    EXPECT_EQ(SuspendThreadWithoutWait(nullptr), kCallFailed);
}

TEST(SetThreadPriorityBoost, DisablingRunsTheThreadWithoutWakeUpPreemption)
{
    Counter counter;
    ASSERT_TRUE(counter.started());
    EXPECT_TRUE(SetThreadPriorityBoost(counter.handle(), TRUE));
    EXPECT_EQ(sched_getscheduler(counter.tid()), SCHED_BATCH);
    EXPECT_TRUE(SetThreadPriorityBoost(counter.handle(), FALSE));
    EXPECT_EQ(sched_getscheduler(counter.tid()), SCHED_OTHER);
}

TEST(SetThreadPriorityBoost, AppliesToTheCallingThreadThroughItsPseudoHandle)
{
    std::atomic<int> policy{-1};
    TestThread thread([&] {
        if (SetThreadPriorityBoost(GetCurrentThread(), TRUE))
            policy = sched_getscheduler(0);
    });
    ASSERT_TRUE(thread.ended());
    EXPECT_EQ(policy.load(), SCHED_BATCH);
}

TEST(SetThreadPriorityBoost, FailsOnNullAndOnHandlesThatAreNoThreads)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(SetThreadPriorityBoost(nullptr, TRUE));
    EXPECT_FALSE(SetThreadPriorityBoost(event, TRUE));
    CloseHandle(event);
}

}
