/*
 * Tests the emulated Win32 wait calls. It checks which index WaitForMultipleObjects reports when
 * several auto-reset events are set, and that only that event is consumed. It checks how finite
 * and infinite timeouts end against an event set from another thread, that a mutex, a waitable
 * timer and a thread handle each report their own index, and which arguments make a wait fail.
 * EventSet gives each test its own unset auto-reset events and closes them when it goes out of
 * scope.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <vector>

using namespace win32posix_test;

namespace {

constexpr DWORD kEventCount = 4;

int64_t nowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are truncated to whole milliseconds.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class EventSet {
public:
    EventSet()
    {
        // Auto-reset (bManualReset FALSE) and unset, so a successful wait on one clears it again.
        for (HANDLE& event : events_)
            event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    ~EventSet()
    {
        for (HANDLE event : events_)
            CloseHandle(event);
    }
    const HANDLE* handles() const { return events_; }
    HANDLE operator[](DWORD index) const { return events_[index]; }

private:
    HANDLE events_[kEventCount];
};

struct LowestIndexCase {
    unsigned signalledMask; // bit i: event i is set before the wait
    // The index the wait must report, which is the lowest set bit of signalledMask: 0b1010 gives
    // 1.
    DWORD expected;
};

void PrintTo(const LowestIndexCase& row, std::ostream* out)
{
    *out << "mask " << row.signalledMask;
}

class LowestSignalledIndexWins : public ::testing::TestWithParam<LowestIndexCase> {};

TEST_P(LowestSignalledIndexWins, AndOnlyThatEventIsConsumed)
{
    EventSet events;
    for (DWORD index = 0; index < kEventCount; ++index) {
        if (GetParam().signalledMask & (1u << index))
            SetEvent(events[index]);
    }
    // A timeout of 0 only polls. With events 1 and 3 set (0b1010), the call must return
    // WAIT_OBJECT_0 + 1 at once.
    EXPECT_EQ(WaitForMultipleObjects(kEventCount, events.handles(), FALSE, 0), WAIT_OBJECT_0 + GetParam().expected);
    for (DWORD index = 0; index < kEventCount; ++index) {
        // With waitAll FALSE only the reported event is consumed, so every other set event must
        // still poll as signalled. Unset events and the consumed one must time out.
        bool stillSet = index != GetParam().expected && (GetParam().signalledMask & (1u << index)) != 0;
        EXPECT_EQ(WaitForSingleObject(events[index], 0), stillSet ? WAIT_OBJECT_0 : WAIT_TIMEOUT) << "event " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, LowestSignalledIndexWins,
                         ::testing::Values(LowestIndexCase{0b0001, 0}, LowestIndexCase{0b1000, 3},
                                           LowestIndexCase{0b1010, 1}, LowestIndexCase{0b1111, 0},
                                           LowestIndexCase{0b1100, 2}));

struct TimeoutCase {
    const char* name;
    bool multiple;       // WaitForMultipleObjects instead of WaitForSingleObject
    DWORD timeoutMs;
    DWORD setAfterMs;    // INFINITE: nobody sets the event
    // WAIT_OBJECT_0 here means the event was set. For multiple waits the test turns it into the
    // index of the last event.
    DWORD expected;
};

void PrintTo(const TimeoutCase& row, std::ostream* out)
{
    *out << row.name;
}

class WaitTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(WaitTimeout, EndsWithTheSignalOrNotBeforeTheTimeOut)
{
    const TimeoutCase& row = GetParam();
    EventSet events;
    std::unique_ptr<TestThread> setter;
    // Only the last event is ever set, so the single wait on it and the multiple wait see the same
    // signal.
    if (row.setAfterMs != INFINITE) {
        HANDLE last = events[kEventCount - 1];
        setter = std::make_unique<TestThread>([=] {
            Sleep(row.setAfterMs);
            SetEvent(last);
        });
    }
    int64_t start = nowMs();
    DWORD result = row.multiple ? WaitForMultipleObjects(kEventCount, events.handles(), FALSE, row.timeoutMs)
                                : WaitForSingleObject(events[kEventCount - 1], row.timeoutMs);
    int64_t elapsed = nowMs() - start;
    // For multiple_infinite_set, expected becomes WAIT_OBJECT_0 + 3, the index of events[3].
    DWORD expected = row.expected == WAIT_OBJECT_0 && row.multiple ? WAIT_OBJECT_0 + kEventCount - 1 : row.expected;
    EXPECT_EQ(result, expected);
    // A timed-out wait must not end early; a signalled one may end at any time, so elapsed is
    // checked only here.
    if (result == WAIT_TIMEOUT) {
        EXPECT_GE(elapsed, static_cast<int64_t>(row.timeoutMs));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WaitTimeout,
    ::testing::Values(TimeoutCase{"single_zero", false, 0, INFINITE, WAIT_TIMEOUT},
                      TimeoutCase{"single_finite", false, 30, INFINITE, WAIT_TIMEOUT},
                      TimeoutCase{"single_finite_set", false, kGenerousMs, 20, WAIT_OBJECT_0},
                      TimeoutCase{"single_infinite_set", false, INFINITE, 20, WAIT_OBJECT_0},
                      TimeoutCase{"multiple_zero", true, 0, INFINITE, WAIT_TIMEOUT},
                      TimeoutCase{"multiple_finite", true, 30, INFINITE, WAIT_TIMEOUT},
                      TimeoutCase{"multiple_infinite_set", true, INFINITE, 20, WAIT_OBJECT_0}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

// A mutex, a timer and a thread handle take part in a wait like events do.
TEST(WaitForMultipleObjects, ReportsTheIndexOfEachKindOfObject)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE timer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
    // The owner thread sets this once it holds the mutex, so the main thread only waits after the
    // mutex is owned elsewhere.
    HANDLE ownedElsewhere = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    std::atomic<bool> holdMutex{true};
    TestThread owner([&] {
        WaitForSingleObject(mutex, kGenerousMs);
        SetEvent(ownedElsewhere);
        // The mutex stays owned by another thread until holdMutex drops, so it is unsignalled for
        // the main thread's first waits.
        while (holdMutex)
            Sleep(1);
        ReleaseMutex(mutex);
    });
    // Ends at once, so its handle becomes signalled while the event, the mutex and the unarmed
    // timer are not.
    TestThread shortLived([] {});
    ASSERT_EQ(WaitForSingleObject(ownedElsewhere, kGenerousMs), WAIT_OBJECT_0);

    // Index 3, the thread handle, is the only object signalled once it ends.
    const HANDLE objects[] = {event, mutex, timer, shortLived.handle()};
    EXPECT_EQ(WaitForMultipleObjects(4, objects, FALSE, kGenerousMs), WAIT_OBJECT_0 + 3);
    const HANDLE withoutThread[] = {event, mutex, timer};
    // Zero timeout: none of the three is signalled, so the poll times out.
    EXPECT_EQ(WaitForMultipleObjects(3, withoutThread, FALSE, 0), WAIT_TIMEOUT);

    LARGE_INTEGER due;
    // A negative due time is relative and counts 100 ns units: 10 * 10000 units is 10 ms.
    due.QuadPart = -10 * 10000; // 10 ms
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    // The timer at index 2 fires after 10 ms while the event and the mutex are still unsignalled.
    // Being auto-reset, it is consumed by this wait.
    EXPECT_EQ(WaitForMultipleObjects(3, withoutThread, FALSE, kGenerousMs), WAIT_OBJECT_0 + 2);

    holdMutex = false;
    // Once the owner releases the mutex, this wait acquires it. Index 1 wins because the event at
    // index 0 is still unset.
    EXPECT_EQ(WaitForMultipleObjects(3, withoutThread, FALSE, kGenerousMs), WAIT_OBJECT_0 + 1);
    // Releases the ownership that the previous wait took.
    ReleaseMutex(mutex);

    SetEvent(event);
    // The lowest index is reported even though the mutex at index 1 is free as well.
    EXPECT_EQ(WaitForMultipleObjects(3, withoutThread, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(owner.ended());
    for (HANDLE handle : {event, timer, ownedElsewhere, mutex})
        CloseHandle(handle);
}

TEST(WaitForMultipleObjects, WakesForAnEventSetWhileWaiting)
{
    EventSet events;
    TestThread setter([&] {
        // Most likely the main thread is already inside its wait when event 2 is set.
        Sleep(20);
        SetEvent(events[2]);
    });
    EXPECT_EQ(WaitForMultipleObjects(kEventCount, events.handles(), FALSE, kGenerousMs), WAIT_OBJECT_0 + 2);
}

struct InvalidWaitCase {
    const char* name;
    DWORD count;
    bool withNullHandle;
    BOOL waitAll;
};

void PrintTo(const InvalidWaitCase& row, std::ostream* out)
{
    *out << row.name;
}

class InvalidWait : public ::testing::TestWithParam<InvalidWaitCase> {};

TEST_P(InvalidWait, Fails)
{
    // One handle more than MAXIMUM_WAIT_OBJECTS, so too_many_objects can pass that count. The
    // events start set (bInitialState TRUE), so no row can time out; a row can only fail because
    // of its arguments.
    std::vector<HANDLE> handles(MAXIMUM_WAIT_OBJECTS + 1);
    for (HANDLE& handle : handles)
        handle = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    if (GetParam().withNullHandle) {
        CloseHandle(handles[1]);
        handles[1] = nullptr;
    }
    // Each row, whether zero objects, too many, a null handle among three, or waitAll TRUE,
    // expects WAIT_FAILED.
    EXPECT_EQ(WaitForMultipleObjects(GetParam().count, handles.data(), GetParam().waitAll, 0), WAIT_FAILED);
    for (HANDLE handle : handles)
        CloseHandle(handle);
}

INSTANTIATE_TEST_SUITE_P(Rows, InvalidWait,
                         ::testing::Values(InvalidWaitCase{"no_objects", 0, false, FALSE},
                                           InvalidWaitCase{"too_many_objects", MAXIMUM_WAIT_OBJECTS + 1, false, FALSE},
                                           InvalidWaitCase{"null_handle", 3, true, FALSE},
                                           InvalidWaitCase{"wait_all", 2, false, TRUE}),
                         [](const ::testing::TestParamInfo<InvalidWaitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(WaitForSingleObject, FailsOnNullHandle)
{
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

}
