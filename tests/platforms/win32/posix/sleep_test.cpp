#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using namespace win32posix_test;

namespace {

int64_t nowNs(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class SleepFor : public ::testing::TestWithParam<DWORD> {};

TEST_P(SleepFor, ReturnsNoEarlierThanAsked)
{
    int64_t start = nowNs(CLOCK_MONOTONIC);
    Sleep(GetParam());
    EXPECT_GE(nowNs(CLOCK_MONOTONIC) - start, static_cast<int64_t>(GetParam()) * 1000000);
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, SleepFor, ::testing::Values(1, 5, 20));

// The scheduling state letter of one of this process's threads ('R' runnable,
// 'S' sleeping, ...), or '?' when it cannot be read.
char schedulingStateOf(pid_t tid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return '?';
    char text[512];
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return '?';
    text[length] = '\0';
    // The state follows the command name, which is in parentheses.
    const char* nameEnd = strrchr(text, ')');
    return nameEnd != nullptr && nameEnd[1] == ' ' ? nameEnd[2] : '?';
}

bool pinCallingThreadTo(int cpu)
{
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    return pthread_setaffinity_np(pthread_self(), sizeof only, &only) == 0;
}

int firstAllowedCpu()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    }
    return -1;
}

// On one CPU, another thread can run while the caller is inside Sleep(0) only
// if the call gave the CPU away; a call that did nothing lets it in almost
// never. A call that slept would let it in too, but then the caller is seen
// sleeping: a yield keeps the caller runnable.
TEST(Sleep, ZeroLetsAReadyThreadOnTheSameCpuRunAndStaysRunnable)
{
    // Calls with the other thread seen inside them that show the yield; at
    // most this many calls are made (a yield lets it in several times in ten).
    constexpr int kCallsSeenWanted = 20;
    constexpr int kMaxCalls = 2000;
    constexpr int kOutsideACall = -1;

    int cpu = firstAllowedCpu();
    ASSERT_GE(cpu, 0);
    cpu_set_t original;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof original, &original), 0);
    ASSERT_TRUE(pinCallingThreadTo(cpu));

    const pid_t caller = gettid();
    std::atomic<int> insideCall{kOutsideACall};
    std::atomic<bool> watching{false};
    std::atomic<bool> stop{false};
    std::atomic<int> callsSeen{0};
    std::atomic<int> callerSeenNotRunnable{0};
    {
        // Always ready: it spins, looking at which call the caller is in.
        TestThread watcher([&] {
            if (!pinCallingThreadTo(cpu))
                return;
            watching = true;
            int lastSeen = kOutsideACall;
            while (!stop) {
                int call = insideCall.load();
                if (call == kOutsideACall || call == lastSeen)
                    continue;
                lastSeen = call;
                ++callsSeen;
                if (schedulingStateOf(caller) != 'R')
                    ++callerSeenNotRunnable;
            }
        });
        ASSERT_TRUE(eventually([&] { return watching.load(); }));
        for (int call = 0; call < kMaxCalls && callsSeen < kCallsSeenWanted; ++call) {
            insideCall = call;
            Sleep(0);
            insideCall = kOutsideACall;
        }
        stop = true;
        EXPECT_TRUE(watcher.ended());
    }
    pthread_setaffinity_np(pthread_self(), sizeof original, &original);

    EXPECT_GE(callsSeen.load(), kCallsSeenWanted) << "Sleep(0) did not give the CPU to the ready thread";
    EXPECT_EQ(callerSeenNotRunnable.load(), 0) << "Sleep(0) slept instead of yielding";
}

TEST(Sleep, InfiniteBlocksWithoutUsingTheProcessor)
{
    std::atomic<bool> woke{false};
    TestThread sleeper([&] {
        Sleep(INFINITE);
        woke = true;
    });
    Sleep(20);
    int64_t cpuBefore = nowNs(CLOCK_PROCESS_CPUTIME_ID);
    Sleep(200);
    int64_t cpuUsed = nowNs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    // A thread that spun would use the whole 200 ms.
    EXPECT_LT(cpuUsed, 100 * 1000000);
    EXPECT_FALSE(woke.load());
    TerminateThread(sleeper.handle(), 0);
    EXPECT_TRUE(sleeper.ended());
    EXPECT_FALSE(woke.load());
}

}
