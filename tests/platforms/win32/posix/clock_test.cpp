/*
 * Tests the layer's performance counter. Its frequency is fixed at 10 MHz, so one tick is 100 ns.
 * A counter reading must fall between two CLOCK_MONOTONIC readings converted to that unit, must
 * never go back and must advance across a sleep.
 */
#include "fennic/detail/L1_win32_api.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr LONGLONG kFrequency = 10000000;

LONGLONG monotonicIn100ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 350 ns give 2 * 10000000 + 3 = 20000003; nanoseconds below 100 are dropped.
    return static_cast<LONGLONG>(now.tv_sec) * kFrequency + now.tv_nsec / 100;
}

TEST(PerformanceCounter, RunsAtTenMegahertz)
{
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, kFrequency);
}

TEST(PerformanceCounter, ReadsTheMonotonicClockIn100nsUnits)
{
    LONGLONG before = monotonicIn100ns();
    LARGE_INTEGER counter;
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    LONGLONG after = monotonicIn100ns();
    // Passes only if the counter follows this clock in 100 ns units; another clock or unit falls
    // outside the bracket.
    EXPECT_GE(counter.QuadPart, before);
    EXPECT_LE(counter.QuadPart, after);
}

TEST(PerformanceCounter, NeverGoesBackAndAdvancesWithTime)
{
    LARGE_INTEGER first, previous, current;
    QueryPerformanceCounter(&first);
    previous = first;
    for (int read = 0; read < 100000; ++read) {
        QueryPerformanceCounter(&current);
        ASSERT_GE(current.QuadPart, previous.QuadPart);
        previous = current;
    }
    Sleep(20);
    QueryPerformanceCounter(&current);
    // 20 ms at 10000000 ticks a second is 200000 ticks; GE because the sleep may last longer.
    EXPECT_GE(current.QuadPart - first.QuadPart, 20 * kFrequency / 1000);
}

TEST(PerformanceCounter, RefusesNullPointers)
{
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

}
