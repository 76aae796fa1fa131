#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

using namespace win32posix_test;

namespace {

constexpr LONGLONG kUnitsPerMs = 10000; // due times count 100 ns units
constexpr int64_t kNsPerMs = 1000000;

int64_t nowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class WaitableTimerTest : public ::testing::Test {
protected:
    void TearDown() override { CloseHandle(timer_); }

    BOOL armInMs(LONGLONG milliseconds, HANDLE timer = nullptr)
    {
        LARGE_INTEGER due;
        due.QuadPart = -milliseconds * kUnitsPerMs;
        return SetWaitableTimer(timer != nullptr ? timer : timer_, &due, 0, nullptr, nullptr, FALSE);
    }

    HANDLE timer_ = CreateWaitableTimerA(nullptr, FALSE, nullptr);
};

// Returns once the monotonic clock has passed armedAtNs + milliseconds: a
// timer armed for that span has fired by then, however slow the machine.
void sleepPastDue(int64_t armedAtNs, LONGLONG milliseconds)
{
    while (nowNs() <= armedAtNs + milliseconds * kNsPerMs)
        Sleep(1);
}

class TimerDue : public WaitableTimerTest, public ::testing::WithParamInterface<LONGLONG> {};

TEST_P(TimerDue, FiresNoEarlierThanDue)
{
    int64_t start = nowNs();
    ASSERT_TRUE(armInMs(GetParam()));
    EXPECT_EQ(WaitForSingleObject(timer_, kGenerousMs), WAIT_OBJECT_0);
    EXPECT_GE(nowNs() - start, GetParam() * kNsPerMs);
    EXPECT_EQ(WaitForSingleObject(timer_, 0), WAIT_TIMEOUT); // one-shot
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, TimerDue, ::testing::Values(1, 10, 30));

TEST_F(WaitableTimerTest, ArmingAgainLaterReplacesTheDueTime)
{
    ASSERT_TRUE(armInMs(5));
    int64_t rearmed = nowNs();
    ASSERT_TRUE(armInMs(60));
    EXPECT_EQ(WaitForSingleObject(timer_, kGenerousMs), WAIT_OBJECT_0);
    EXPECT_GE(nowNs() - rearmed, 60 * kNsPerMs);
}

TEST_F(WaitableTimerTest, ArmingAgainEarlierWakesAWaiterForTheNewDueTime)
{
    ASSERT_TRUE(armInMs(3600 * 1000));
    std::atomic<DWORD> result{WAIT_FAILED};
    TestThread waiter([&] { result = WaitForSingleObject(timer_, kGenerousMs); });
    Sleep(20); // into its wait for the old due time
    ASSERT_TRUE(armInMs(10));
    ASSERT_TRUE(waiter.ended());
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST_F(WaitableTimerTest, CancelledTimerNeverFires)
{
    ASSERT_TRUE(armInMs(30));
    EXPECT_TRUE(CancelWaitableTimer(timer_));
    EXPECT_EQ(WaitForSingleObject(timer_, 150), WAIT_TIMEOUT);
}

// The waiter's wait outlasts the due time, so a cancel that leaves it
// sleeping towards the old due time lets it report the timer fired. The
// verdict needs the cancel to come before that due time: a run where the
// machine was too slow for that decides nothing and is tried again with a due
// time twice as far away.
TEST_F(WaitableTimerTest, CancelReachesAThreadAlreadyWaiting)
{
    bool cancelledBeforeDue = false;
    for (LONGLONG dueMs = 50; !cancelledBeforeDue && dueMs < kGenerousMs; dueMs *= 2) {
        int64_t armedAt = nowNs();
        ASSERT_TRUE(armInMs(dueMs));
        std::atomic<DWORD> result{WAIT_FAILED};
        TestThread waiter([&] { result = WaitForSingleObject(timer_, static_cast<DWORD>(2 * dueMs)); });
        Sleep(1); // most likely into its wait; the verdict does not depend on it
        EXPECT_TRUE(CancelWaitableTimer(timer_));
        cancelledBeforeDue = nowNs() < armedAt + dueMs * kNsPerMs;
        ASSERT_TRUE(waiter.ended());
        if (cancelledBeforeDue) {
            EXPECT_EQ(result.load(), WAIT_TIMEOUT);
        }
    }
    EXPECT_TRUE(cancelledBeforeDue) << "no cancel came before its due time";
}

TEST_F(WaitableTimerTest, FiredSignalStaysForOneWaitUnlessCancelled)
{
    int64_t armedAt = nowNs();
    ASSERT_TRUE(armInMs(1));
    sleepPastDue(armedAt, 1);
    EXPECT_EQ(WaitForSingleObject(timer_, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(timer_, 0), WAIT_TIMEOUT);

    armedAt = nowNs();
    ASSERT_TRUE(armInMs(1));
    sleepPastDue(armedAt, 1);
    EXPECT_TRUE(CancelWaitableTimer(timer_));
    EXPECT_EQ(WaitForSingleObject(timer_, 0), WAIT_TIMEOUT);
}

TEST_F(WaitableTimerTest, ManualResetTimerStaysSignalledUntilArmedAgain)
{
    HANDLE manual = CreateWaitableTimerA(nullptr, TRUE, nullptr);
    ASSERT_TRUE(armInMs(1, manual));
    EXPECT_EQ(WaitForSingleObject(manual, kGenerousMs), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(armInMs(3600 * 1000, manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(manual);
}

// Absolute due times count 100 ns units since 1601-01-01 UTC.
LONGLONG absoluteTimeInMs(int64_t fromNowMs)
{
    constexpr LONGLONG kUnitsFrom1601To1970 = 116444736000000000;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnitsFrom1601To1970 + static_cast<LONGLONG>(now.tv_sec) * 10000000 + now.tv_nsec / 100 +
           fromNowMs * kUnitsPerMs;
}

TEST_F(WaitableTimerTest, AbsoluteDueTimeInThePastFiresAtOnce)
{
    LARGE_INTEGER due;
    due.QuadPart = absoluteTimeInMs(-1000);
    ASSERT_TRUE(SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(timer_, 0), WAIT_OBJECT_0);
}

TEST_F(WaitableTimerTest, AbsoluteDueTimeFiresNoEarlier)
{
    int64_t start = nowNs();
    LARGE_INTEGER due;
    due.QuadPart = absoluteTimeInMs(50);
    ASSERT_TRUE(SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(timer_, kGenerousMs), WAIT_OBJECT_0);
    // The two clocks are read a moment apart: allow a millisecond.
    EXPECT_GE(nowNs() - start, 49 * kNsPerMs);
}

void WINAPI completionRoutine(LPVOID, DWORD, DWORD) {}

TEST_F(WaitableTimerTest, RefusesWhatItDoesNotSupport)
{
    LARGE_INTEGER due;
    due.QuadPart = -kUnitsPerMs;
    EXPECT_FALSE(SetWaitableTimer(timer_, &due, 10, nullptr, nullptr, FALSE));
    EXPECT_FALSE(SetWaitableTimer(timer_, &due, 0, completionRoutine, nullptr, FALSE));
    EXPECT_FALSE(SetWaitableTimer(timer_, nullptr, 0, nullptr, nullptr, FALSE));
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(SetWaitableTimer(event, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_FALSE(CancelWaitableTimer(event));
    CloseHandle(event);
}

}
