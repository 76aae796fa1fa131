/*
 * Stopping and ending threads at random moments, as a node's interrupts and
 * its stop-task service do with task threads. As on the node's one
 * processor, one task runs at a time: the stopper lets a task go
 * (ResumeThread), lets it run for a random while, takes the shared lock (so a
 * task is never stopped inside its critical section), stops it with
 * SuspendThread, lets the lock go, and then either leaves it stopped or
 * terminates it there and starts a new thread in its place. The tasks are
 * busy in requests to a server thread, in the layer's own calls, and in
 * their own code (inside a noexcept function, which a forced unwind cannot
 * pass).
 *
 * No task blocks for long: under ThreadSanitizer a thread blocked in a futex
 * wait takes no signal until it wakes, so a stop would wait for ever. The
 * server answers at once, and tasks take the lock without waiting for it.
 *
 * Whatever the moment, the process must not abort, a terminated task must
 * leave no lock owned (the stopper's next take of the lock would hang) and
 * no handle referenced (the handle table's use comes back to where it was).
 */
#include "platforms/win32/posix/handle_table.h"
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <random>

using namespace win32posix_test;

namespace {

// Stops in one run: thousands of terminations at random points, a second or
// two on a loaded machine.
constexpr int kStops = 6000;
// Upper bound of a task's random run before it is stopped, in spins of the
// stopper: long enough for a task to be anywhere in one round of its loop.
constexpr unsigned kMaxRunSpins = 4000;
constexpr unsigned kTasksPerKind = 3;
// A fixed seed: the same sequence of choices in every run.
constexpr unsigned kSeed = 20;

struct Shared {
    HANDLE lock = nullptr; // the node lock of the model
    std::atomic<unsigned long> progress{0};
};

// One task's handles; the events belong to the slot and outlive its threads.
struct TaskSlot {
    Shared* shared = nullptr;
    HANDLE request = nullptr; // set by the task, served by the server
    HANDLE answer = nullptr; // set by the server
    HANDLE own = nullptr; // the task's own event
    HANDLE thread = nullptr;
};

// A task that asks the server for something and waits for the answer.
DWORD WINAPI requestingTask(LPVOID parameter)
{
    TaskSlot* slot = static_cast<TaskSlot*>(parameter);
    for (;;) {
        SetEvent(slot->request);
        WaitForSingleObject(slot->answer, INFINITE);
        slot->shared->progress.fetch_add(1);
    }
}

// A task that spends its time in the layer: the lock, its own event, yields.
DWORD WINAPI layerCallingTask(LPVOID parameter)
{
    TaskSlot* slot = static_cast<TaskSlot*>(parameter);
    for (;;) {
        if (WaitForSingleObject(slot->shared->lock, 0) == WAIT_OBJECT_0) {
            slot->shared->progress.fetch_add(1);
            ReleaseMutex(slot->shared->lock);
        }
        SetEvent(slot->own);
        WaitForSingleObject(slot->own, 0);
        Sleep(0);
    }
}

// Task code a forced unwind cannot pass: a terminate from here must not
// abort the process.
[[noreturn]] void spinWithoutUnwinding(std::atomic<unsigned long>& progress) noexcept
{
    for (;;)
        progress.fetch_add(1);
}

DWORD WINAPI userCodeTask(LPVOID parameter)
{
    spinWithoutUnwinding(static_cast<TaskSlot*>(parameter)->shared->progress);
}

constexpr std::array<LPTHREAD_START_ROUTINE, 3> kTaskKinds = {requestingTask, layerCallingTask, userCodeTask};
constexpr size_t kTasks = kTaskKinds.size() * kTasksPerKind;

HANDLE newEvent()
{
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

class StopAndRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        handlesAtStart_ = win32posix::slotsInUse();
        shared_.lock = CreateMutexA(nullptr, FALSE, nullptr);
        ASSERT_NE(shared_.lock, nullptr);
        for (size_t index = 0; index < kTasks; ++index) {
            TaskSlot& slot = slots_[index];
            slot.shared = &shared_;
            slot.request = newEvent();
            slot.answer = newEvent();
            slot.own = newEvent();
            ASSERT_TRUE(slot.request != nullptr && slot.answer != nullptr && slot.own != nullptr);
            ASSERT_TRUE(start(index));
        }
        serverQuits_ = newEvent();
        ASSERT_NE(serverQuits_, nullptr);
        server_ = std::make_unique<TestThread>([this] { serve(); });
    }

    void TearDown() override { closeAll(); }

    // Answers each request at once, until serverQuits_ is set.
    void serve()
    {
        std::array<HANDLE, kTasks + 1> waitSet;
        for (size_t index = 0; index < kTasks; ++index)
            waitSet[index] = slots_[index].request;
        waitSet[kTasks] = serverQuits_;
        for (;;) {
            DWORD result = WaitForMultipleObjects(kTasks + 1, waitSet.data(), FALSE, INFINITE);
            if (result >= WAIT_OBJECT_0 + kTasks)
                return;
            SetEvent(slots_[result - WAIT_OBJECT_0].answer);
        }
    }

    // Ends what a failed test left running and closes every handle; once.
    void closeAll()
    {
        if (server_ != nullptr) {
            SetEvent(serverQuits_);
            server_->ended();
            server_.reset();
        }
        for (size_t index = 0; index < kTasks; ++index) {
            TaskSlot& slot = slots_[index];
            if (slot.thread != nullptr)
                end(index);
            for (HANDLE* event : {&slot.request, &slot.answer, &slot.own})
                closeOnce(event);
        }
        closeOnce(&serverQuits_);
        closeOnce(&shared_.lock);
    }

    static void closeOnce(HANDLE* handle)
    {
        if (*handle != nullptr)
            CloseHandle(*handle);
        *handle = nullptr;
    }

    // A new thread for the task, stopped until the stopper lets it go.
    bool start(size_t index)
    {
        slots_[index].thread = CreateThread(
            nullptr, 0, kTaskKinds[index % kTaskKinds.size()], &slots_[index], CREATE_SUSPENDED, nullptr);
        return slots_[index].thread != nullptr;
    }

    // Terminates a stopped task and waits for its end; false when it does not
    // end.
    bool end(size_t index)
    {
        TaskSlot& slot = slots_[index];
        bool ended = TerminateThread(slot.thread, 0) && WaitForSingleObject(slot.thread, kGenerousMs) == WAIT_OBJECT_0;
        closeOnce(&slot.thread);
        return ended;
    }

    Shared shared_;
    std::array<TaskSlot, kTasks> slots_;
    HANDLE serverQuits_ = nullptr;
    std::unique_ptr<TestThread> server_;
    uint32_t handlesAtStart_ = 0;
};

TEST_F(StopAndRestart, AtRandomMomentsNeverAbortsJamsOrLeaks)
{
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<size_t> pickTask(0, kTasks - 1);
    std::uniform_int_distribution<unsigned> pickRun(0, kMaxRunSpins);
    std::bernoulli_distribution terminate(0.5);
    std::atomic<unsigned> spun{0};
    for (int stop = 0; stop < kStops; ++stop) {
        size_t index = pickTask(random);
        ASSERT_EQ(ResumeThread(slots_[index].thread), 1u);
        for (unsigned spins = pickRun(random); spins > 0; --spins)
            spun.fetch_add(1, std::memory_order_relaxed);
        // A terminated task that kept the lock would hold it for ever.
        ASSERT_EQ(WaitForSingleObject(shared_.lock, kGenerousMs), WAIT_OBJECT_0) << "at stop " << stop;
        ASSERT_EQ(SuspendThread(slots_[index].thread), 0u);
        ReleaseMutex(shared_.lock);
        if (terminate(random)) {
            ASSERT_TRUE(end(index)) << "the task stopped at stop " << stop << " did not end";
            ASSERT_TRUE(start(index));
        }
    }
    // The tasks went on working between the stops.
    EXPECT_GT(shared_.progress.load(), 0u);
    for (size_t index = 0; index < kTasks; ++index)
        ASSERT_TRUE(end(index));
    // An ended thread gives its own reference back just after its end is
    // signalled, so the figure may lag for a moment.
    closeAll();
    EXPECT_TRUE(eventually([&] { return win32posix::slotsInUse() <= handlesAtStart_; }))
        << win32posix::slotsInUse() << " slots in use, " << handlesAtStart_ << " at the start";
}

}
