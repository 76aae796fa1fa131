/*
 * Tests the layer's events against Win32 rules, using TestThread and eventually. An auto-reset
 * event holds one pending signal until one wait takes it, and repeated sets do not add up.
 * ResetEvent withdraws a pending signal. A manual-reset event releases every waiter and stays set.
 * A ping-pong through two events detects lost wake-ups. Each fixture test gets its own auto-reset
 * event, initially clear, closed in TearDown.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace win32posix_test;

namespace {

class EventTest : public ::testing::Test {
protected:
    void TearDown() override { CloseHandle(event_); }
    // Created anew for each test; only the first test checks it for nullptr.
    HANDLE event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

TEST_F(EventTest, SignalNobodyWaitedForStaysPendingForOneWait)
{
    ASSERT_NE(event_, nullptr);
    EXPECT_TRUE(SetEvent(event_));
    EXPECT_TRUE(SetEvent(event_)); // a second set does not count twice
    EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
    // A timeout of 0 only polls: the signal was consumed by the first wait.
    EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_TIMEOUT);
}

TEST_F(EventTest, InitiallySignalledEventReleasesOneWait)
{
    HANDLE initiallySet = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
    CloseHandle(initiallySet);
}

TEST_F(EventTest, ResetEventWithdrawsPendingSignal)
{
    SetEvent(event_);
    EXPECT_TRUE(ResetEvent(event_));
    EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_TIMEOUT);
}

TEST_F(EventTest, OneSetReleasesExactlyOneOfTwoWaiters)
{
    std::atomic<int> released{0};
    auto waiter = [&] {
        if (WaitForSingleObject(event_, kGenerousMs) == WAIT_OBJECT_0)
            ++released;
    };
    TestThread first(waiter);
    TestThread second(waiter);
    Sleep(20); // let both reach their wait; the test holds without it too
    SetEvent(event_);
    ASSERT_TRUE(eventually([&] { return released.load() >= 1; }));
    // This pause gives a second, wrongly woken waiter time to show up as a count of 2.
    Sleep(50);
    EXPECT_EQ(released.load(), 1);
    // Frees the waiter still blocked, so both threads end and the count reaches 2.
    SetEvent(event_);
    EXPECT_TRUE(first.ended());
    EXPECT_TRUE(second.ended());
    EXPECT_EQ(released.load(), 2);
}

TEST_F(EventTest, ManualResetEventReleasesEveryWaiterAndStaysSignalled)
{
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> released{0};
    auto waiter = [&] {
        if (WaitForSingleObject(manual, kGenerousMs) == WAIT_OBJECT_0)
            ++released;
    };
    TestThread first(waiter);
    TestThread second(waiter);
    SetEvent(manual);
    EXPECT_TRUE(first.ended());
    EXPECT_TRUE(second.ended());
    EXPECT_EQ(released.load(), 2);
    // Waits do not consume a manual-reset signal, so a poll still succeeds after both waiters went
    // through.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(manual);
}

// Two threads hand a token back and forth through two events, as a task and
// the scheduler thread do; a lost wake-up shows as a wait that times out.
TEST_F(EventTest, HandOverBetweenTwoThreadsLosesNoSignal)
{
    constexpr int kRounds = 2000;
    HANDLE back = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> answered{0};
    TestThread partner([&] {
        for (int round = 0; round < kRounds; ++round) {
            // A timeout ends the partner early, leaving answered below kRounds.
            if (WaitForSingleObject(event_, kGenerousMs) != WAIT_OBJECT_0)
                return;
            ++answered;
            SetEvent(back);
        }
    });
    int completed = 0;
    for (; completed < kRounds; ++completed) {
        // Each round sets event_ only after back has been signalled, so at most one signal is
        // pending per event; a lost one turns into a wait that runs into kGenerousMs.
        SetEvent(event_);
        if (WaitForSingleObject(back, kGenerousMs) != WAIT_OBJECT_0)
            break;
    }
    EXPECT_EQ(completed, kRounds);
    EXPECT_TRUE(partner.ended());
    EXPECT_EQ(answered.load(), kRounds);
    CloseHandle(back);
}

TEST_F(EventTest, SetOnInvalidHandleFails)
{
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    // A mutex handle is valid but names no event, so SetEvent must refuse it.
    EXPECT_FALSE(SetEvent(mutex));
    CloseHandle(mutex);
}

}
