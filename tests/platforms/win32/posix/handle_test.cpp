#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <vector>
#include <functional>
#include <ostream>
#include <vector>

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

// ---- Closed and stale handles: refused, never their object's memory read
// (the address sanitizer build reports any such read).

// A kind of handle: how to make one, and its calls, each true when it refused
// the handle it was given.
struct HandleKind {
    const char* name;
    std::function<HANDLE()> create;
    std::vector<std::function<bool(HANDLE)>> refusals;
};

void PrintTo(const HandleKind& kind, std::ostream* out)
{
    *out << kind.name;
}

bool waitRefused(HANDLE handle)
{
    return WaitForSingleObject(handle, 0) == WAIT_FAILED;
}

bool waitAmongOthersRefused(HANDLE handle)
{
    HANDLE signalled = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE handles[] = {signalled, handle};
    bool refused = WaitForMultipleObjects(2, handles, FALSE, 0) == WAIT_FAILED;
    CloseHandle(signalled);
    return refused;
}

bool closeRefused(HANDLE handle)
{
    return CloseHandle(handle) == FALSE;
}

constexpr DWORD kSuspendFailed = static_cast<DWORD>(-1);

HANDLE endedThread()
{
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
    if (thread != nullptr)
        WaitForSingleObject(thread, kGenerousMs);
    return thread;
}

const HandleKind kHandleKinds[] = {
    {"Event",
     [] { return CreateEventA(nullptr, FALSE, FALSE, nullptr); },
     {[](HANDLE h) { return SetEvent(h) == FALSE; }, [](HANDLE h) { return ResetEvent(h) == FALSE; }, waitRefused,
      waitAmongOthersRefused, closeRefused}},
    {"Mutex",
     [] { return CreateMutexA(nullptr, FALSE, nullptr); },
     {[](HANDLE h) { return ReleaseMutex(h) == FALSE; }, waitRefused, waitAmongOthersRefused, closeRefused}},
    {"WaitableTimer",
     [] { return CreateWaitableTimerA(nullptr, FALSE, nullptr); },
     {[](HANDLE h) {
          LARGE_INTEGER due;
          due.QuadPart = -1;
          return SetWaitableTimer(h, &due, 0, nullptr, nullptr, FALSE) == FALSE;
      },
      [](HANDLE h) { return CancelWaitableTimer(h) == FALSE; }, waitRefused, waitAmongOthersRefused, closeRefused}},
    {"Thread",
     endedThread,
     {[](HANDLE h) { return SuspendThread(h) == kSuspendFailed; },
      [](HANDLE h) { return ResumeThread(h) == kSuspendFailed; },
      [](HANDLE h) { return TerminateThread(h, 0) == FALSE; }, waitRefused, waitAmongOthersRefused, closeRefused}},
};

class ClosedHandle : public ::testing::TestWithParam<HandleKind> {};

TEST_P(ClosedHandle, IsRefusedByEveryCall)
{
    HANDLE handle = GetParam().create();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(CloseHandle(handle));
    for (size_t call = 0; call < GetParam().refusals.size(); ++call)
        EXPECT_TRUE(GetParam().refusals[call](handle)) << "call " << call << " accepted the closed handle";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClosedHandle, ::testing::ValuesIn(kHandleKinds),
                         [](const ::testing::TestParamInfo<HandleKind>& info) { return info.param.name; });

// Filling the table puts a new object into the closed handle's slot: the
// stale handle still names the old one and must neither reach nor close the
// new one. The full table refuses creation until a handle is closed.
TEST(StaleHandle, StaysRefusedWhenItsSlotHoldsAnotherObject)
{
    // Far more handles than the layer's table holds.
    constexpr size_t kGiveUpAfter = size_t{1} << 20;
    HANDLE stale = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(CloseHandle(stale));
    std::vector<HANDLE> live;
    while (live.size() < kGiveUpAfter) {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (event == nullptr)
            break;
        live.push_back(event);
    }
    ASSERT_LT(live.size(), kGiveUpAfter) << "the table never filled";

    EXPECT_FALSE(SetEvent(stale));
    EXPECT_FALSE(CloseHandle(stale));
    EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_FAILED);
    int signalled = 0;
    for (HANDLE event : live)
        signalled += WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? 1 : 0;
    EXPECT_EQ(signalled, 0) << "the stale handle reached a live event";

    ASSERT_TRUE(CloseHandle(live.back()));
    live.pop_back();
    HANDLE again = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_NE(again, nullptr) << "a closed handle's slot was not given out again";
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    CloseHandle(again);
    size_t closed = 0;
    for (HANDLE event : live)
        closed += CloseHandle(event) ? 1 : 0;
    EXPECT_EQ(closed, live.size()) << "a stale handle closed a live event";
}

// A handle closed by one thread while another keeps using it: each call
// either works on the object, still alive, or refuses the handle.
TEST(CloseHandle, WhileAnotherThreadSetsTheEventEndsItsCallsCleanly)
{
    // Calls the setter has made before the handle is closed under it.
    constexpr int kCallsBeforeClose = 1000;
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> accepted{0};
    std::atomic<bool> refused{false};
    TestThread setter([&] {
        while (SetEvent(event) && ResetEvent(event))
            ++accepted;
        refused = true;
    });
    ASSERT_TRUE(eventually([&] { return accepted.load() >= kCallsBeforeClose; }));
    EXPECT_TRUE(CloseHandle(event));
    ASSERT_TRUE(setter.ended());
    EXPECT_TRUE(refused.load());
}

}
