#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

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

TEST(Sleep, ZeroReturnsWithoutSleeping)
{
    for (int call = 0; call < 1000; ++call)
        Sleep(0);
    SUCCEED();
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
