/*
 * Tests thread creation and ending: CreateThread with CREATE_SUSPENDED, with no start routine and
 * with a stack size of 1; GetCurrentThreadId across six live threads; CloseHandle on
 * pseudo-handles and on null; and TerminateThread. Each TerminateCase row picks where the thread
 * is ended: a single wait, a timer-or-event wait, an endless sleep or an endless noexcept spin. It
 * also picks whether the thread is suspended first or its event closed first. An UnwindWitness in
 * the body records whether the thread's stack was unwound, which the test forbids.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace win32posix_test;

namespace {

TEST(CreateThread, SuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> ran{false};
    std::atomic<DWORD> idInside{0};
    TestThread thread(
        [&] {
            idInside = GetCurrentThreadId();
            ran = true;
        },
        CREATE_SUSPENDED);
    ASSERT_NE(thread.handle(), nullptr);
    // If the thread ran despite CREATE_SUSPENDED, 30 ms gives it time to show it.
    Sleep(30);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(ResumeThread(thread.handle()), 1u);
    ASSERT_TRUE(thread.ended());
    EXPECT_TRUE(ran.load());
    // The id that CreateThread wrote out matches the one the thread sees.
    EXPECT_EQ(idInside.load(), thread.id());
}

TEST(CreateThread, FailsWithoutStartRoutine)
{
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(CreateThread, HonoursAStackSizeBelowTheMinimum)
{
    std::atomic<bool> ran{false};
    // One byte is below the minimum stack size; the thread must still be created and run.
    HANDLE thread = CreateThread(
        nullptr, 1,
        [](LPVOID flag) -> DWORD {
            *static_cast<std::atomic<bool>*>(flag) = true;
            return 0;
        },
        &ran, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, kGenerousMs), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    CloseHandle(thread);
}

TEST(GetCurrentThreadId, IsNonzeroStableAndUniquePerThread)
{
    constexpr int kThreads = 6;
    std::atomic<DWORD> ids[kThreads] = {};
    std::atomic<bool> stable{true};
    {
        std::unique_ptr<TestThread> threads[kThreads];
        for (int i = 0; i < kThreads; ++i) {
            threads[i] = std::make_unique<TestThread>([&, i] {
                ids[i] = GetCurrentThreadId();
                if (GetCurrentThreadId() != ids[i])
                    stable = false;
                // Keeping all six threads alive at once means no id can be reused by a later
                // thread.
                Sleep(20); // all alive at once
            });
        }
        for (auto& thread : threads)
            EXPECT_TRUE(thread->ended());
    }
    std::set<DWORD> distinct{GetCurrentThreadId()};
    for (auto& id : ids) {
        EXPECT_NE(id.load(), 0u);
        distinct.insert(id.load());
    }
    // Six thread ids plus the main thread's id, all different.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads + 1));
    EXPECT_NE(GetCurrentThreadId(), 0u);
    EXPECT_TRUE(stable.load());
}

TEST(CloseHandle, AcceptsPseudoHandlesAndRefusesNull)
{
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
    EXPECT_FALSE(CloseHandle(nullptr));
}

// Set if the thread's stack is unwound.
class UnwindWitness {
public:
    explicit UnwindWitness(std::atomic<bool>& unwound) : unwound_(unwound) {}
    // Runs on a normal return or on unwinding; after TerminateThread it must not have run.
    ~UnwindWitness() { unwound_ = true; }

private:
    std::atomic<bool>& unwound_;
};

struct TerminateCase {
    const char* name;
    DWORD creationFlags;
    void (*stopPoint)(HANDLE event); // where the thread is when terminated
    bool suspendBeforeTerminate;
    bool closeEventBeforeTerminate; // as a task's events are closed before its thread ends
};

void PrintTo(const TerminateCase& row, std::ostream* out)
{
    *out << row.name;
}

class TerminateThreadAt : public ::testing::TestWithParam<TerminateCase> {};

// The thread ends as Win32 ends it: its own frames are left without their
// clean-up, since unwinding them from an arbitrary point can abort the
// process (a noexcept frame) or stop half-way.
TEST_P(TerminateThreadAt, EndsTheThreadThereWithoutUnwindingIt)
{
    const TerminateCase& row = GetParam();
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> reached{false};
    std::atomic<bool> passed{false};
    std::atomic<bool> unwound{false};
    TestThread thread(
        [&] {
            UnwindWitness witness(unwound);
            reached = true;
            row.stopPoint(event);
            passed = true;
        },
        row.creationFlags);
    // A thread created suspended never reaches the body, so there is nothing to wait for.
    if (row.creationFlags != CREATE_SUSPENDED) {
        ASSERT_TRUE(eventually([&] { return reached.load(); }));
        Sleep(10); // into the stop point
    }
    if (row.suspendBeforeTerminate) {
        // The count found is 0, so the thread is stopped where it was when TerminateThread is
        // called.
        ASSERT_EQ(SuspendThread(thread.handle()), 0u);
    }
    if (row.closeEventBeforeTerminate)
        CloseHandle(event);
    EXPECT_TRUE(TerminateThread(thread.handle(), 0));
    EXPECT_TRUE(thread.ended());
    EXPECT_FALSE(passed.load());
    EXPECT_FALSE(unwound.load());
    // Ended before any of the body ran.
    if (row.creationFlags == CREATE_SUSPENDED) {
        EXPECT_FALSE(reached.load());
    }
    if (!row.closeEventBeforeTerminate) {
        // The terminated waiter is no longer entered in the event.
        SetEvent(event);
        // With no waiter, the auto-reset signal stays set and this zero wait takes it; a waiter
        // still entered in the event would have taken it first.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        CloseHandle(event);
    }
}

void waitForEvent(HANDLE event)
{
    WaitForSingleObject(event, INFINITE);
}

void waitForEventOrTimer(HANDLE event)
{
    // The timer is never set, so only the event could end the wait.
    HANDLE timer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
    const HANDLE objects[] = {timer, event};
    WaitForMultipleObjects(2, objects, FALSE, INFINITE);
    CloseHandle(timer);
}

void sleepForever(HANDLE)
{
    Sleep(INFINITE);
}

// Code a forced unwind cannot pass: ending the thread must not abort.
void spinForever(HANDLE) noexcept
{
    // The atomic increment is a side effect, so the compiler must keep the endless loop.
    std::atomic<unsigned> spins{0};
    for (;;)
        ++spins;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TerminateThreadAt,
    ::testing::Values(TerminateCase{"resume_wait", CREATE_SUSPENDED, waitForEvent, false, false},
                      TerminateCase{"single_wait", 0, waitForEvent, false, false},
                      TerminateCase{"single_wait_event_closed", 0, waitForEvent, false, true},
                      TerminateCase{"single_wait_suspended", 0, waitForEvent, true, false},
                      TerminateCase{"multiple_wait", 0, waitForEventOrTimer, false, false},
                      TerminateCase{"sleep", 0, sleepForever, false, false},
                      TerminateCase{"suspended_while_running", 0, spinForever, true, false}),
    [](const ::testing::TestParamInfo<TerminateCase>& info) { return std::string(info.param.name); });

TEST(TerminateThread, FailsOnNullHandle)
{
    EXPECT_FALSE(TerminateThread(nullptr, 0));
}

}
