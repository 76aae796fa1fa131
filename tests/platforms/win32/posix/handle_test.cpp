#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace win32posix_test;

namespace {

// The waiter's reference keeps the object alive: the wait ends normally.
TEST(CloseHandle, ObjectClosedWhileAThreadWaitsOnItOutlivesTheWait)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{WAIT_FAILED};
    std::atomic<bool> waiting{false};
    TestThread waiter([&] {
        waiting = true;
        result = WaitForSingleObject(event, 100);
    });
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    Sleep(10);
    EXPECT_TRUE(CloseHandle(event));
    ASSERT_TRUE(waiter.ended());
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
}

TEST(CloseHandle, ThreadHandleClosedWhileTheThreadRunsLeavesItRunning)
{
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    struct Events {
        HANDLE go;
        HANDLE done;
    } events{go, done};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            Events* events = static_cast<Events*>(parameter);
            WaitForSingleObject(events->go, kGenerousMs);
            SetEvent(events->done);
            return 0;
        },
        &events, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(done, kGenerousMs), WAIT_OBJECT_0);
    CloseHandle(go);
    CloseHandle(done);
}

}
