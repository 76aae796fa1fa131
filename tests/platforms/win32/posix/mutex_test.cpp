/*
 * Tests the layer's mutexes for Win32 ownership rules. The owner may take a mutex recursively and
 * must release it as often. A release by a thread that does not own it, or one release too many,
 * fails. The creator can take initial ownership. A waiter gets the mutex once it is released, and
 * holders exclude each other. The owner can always retake its own mutex, so freeForAnotherThread
 * probes from a separate thread.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace win32posix_test;

namespace {

class MutexTest : public ::testing::Test {
protected:
    void TearDown() override { CloseHandle(mutex_); }

    // Whether another thread could take the mutex right now (it gives it
    // back at once when it could).
    bool freeForAnotherThread()
    {
        std::atomic<DWORD> result{WAIT_FAILED};
        // Must be another thread: a wait by the owner would succeed recursively and raise its
        // count.
        TestThread other([&] {
            result = WaitForSingleObject(mutex_, 0);
            // Given back at once, so the probe leaves the mutex as it found it.
            if (result == WAIT_OBJECT_0)
                ReleaseMutex(mutex_);
        });
        other.ended();
        return result == WAIT_OBJECT_0;
    }

    HANDLE mutex_ = CreateMutexA(nullptr, FALSE, nullptr);
};

TEST_F(MutexTest, OwnerTakesItRecursivelyAndMustReleaseAsOften)
{
    constexpr int kDepth = 3;
    for (int depth = 0; depth < kDepth; ++depth)
        ASSERT_EQ(WaitForSingleObject(mutex_, 0), WAIT_OBJECT_0);
    for (int depth = 0; depth < kDepth; ++depth) {
        // With kDepth 3, the count is 3, 2 and 1 before each release, so the mutex stays busy
        // until the third release.
        EXPECT_FALSE(freeForAnotherThread()) << "after " << depth << " releases";
        EXPECT_TRUE(ReleaseMutex(mutex_));
    }
    EXPECT_TRUE(freeForAnotherThread());
    // The count is already 0, so nothing is left to release.
    EXPECT_FALSE(ReleaseMutex(mutex_)); // one release too many
}

TEST_F(MutexTest, ReleaseByAThreadThatDoesNotOwnItFails)
{
    ASSERT_EQ(WaitForSingleObject(mutex_, 0), WAIT_OBJECT_0);
    std::atomic<BOOL> released{TRUE};
    // The intruder's release must fail and leave the owner's count untouched, which the probe then
    // confirms.
    TestThread intruder([&] { released = ReleaseMutex(mutex_); });
    ASSERT_TRUE(intruder.ended());
    EXPECT_FALSE(released.load());
    EXPECT_FALSE(freeForAnotherThread());
    EXPECT_TRUE(ReleaseMutex(mutex_));
}

TEST_F(MutexTest, InitialOwnerIsTheCreator)
{
    HANDLE owned = CreateMutexA(nullptr, TRUE, nullptr);
    std::atomic<DWORD> result{WAIT_FAILED};
    TestThread other([&] { result = WaitForSingleObject(owned, 0); });
    ASSERT_TRUE(other.ended());
    // WAIT_TIMEOUT shows that the creating thread holds the mutex from the start.
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(owned));
    CloseHandle(owned);
}

TEST_F(MutexTest, WaiterGetsTheMutexWhenTheOwnerReleasesIt)
{
    ASSERT_EQ(WaitForSingleObject(mutex_, 0), WAIT_OBJECT_0);
    std::atomic<DWORD> result{WAIT_FAILED};
    TestThread waiter([&] {
        result = WaitForSingleObject(mutex_, kGenerousMs);
        if (result == WAIT_OBJECT_0)
            ReleaseMutex(mutex_);
    });
    Sleep(20);
    // WAIT_FAILED is only the starting value, so seeing it means the waiter's call has not
    // returned yet.
    EXPECT_EQ(result.load(), WAIT_FAILED); // still waiting
    ReleaseMutex(mutex_);
    ASSERT_TRUE(waiter.ended());
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

// Unsynchronised increments under the mutex add up only if it excludes.
TEST_F(MutexTest, ExcludesConcurrentHolders)
{
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    long counter = 0;
    std::atomic<int> failures{0};
    auto worker = [&] {
        for (int i = 0; i < kIncrements; ++i) {
            if (WaitForSingleObject(mutex_, kGenerousMs) != WAIT_OBJECT_0) {
                ++failures;
                return;
            }
            // Reading and writing in two steps widens the window in which holders that are not
            // excluded would overwrite each other's increments.
            long seen = counter;
            counter = seen + 1;
            ReleaseMutex(mutex_);
        }
    };
    {
        TestThread a(worker), b(worker), c(worker), d(worker);
        // Every worker has ended before counter is read.
        for (TestThread* thread : {&a, &b, &c, &d})
            EXPECT_TRUE(thread->ended());
    }
    EXPECT_EQ(failures.load(), 0);
    // 4 threads times 20000 increments must give 80000.
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
}

}
