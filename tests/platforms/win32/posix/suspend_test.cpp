/*
 * Tests SuspendThread and ResumeThread on threads made through TestThread. Most tests judge
 * whether a thread is stopped by a counter it keeps incrementing: standsStill looks for no change
 * over 30 ms, and moves waits for any change. The tests check the counts each call returns, and
 * suspending a thread that has blocked every signal, the calling thread itself, and an ended
 * thread. The BlockedCallCase rows check that a call blocked at the moment of suspension neither
 * completes while the thread is stopped nor goes wrong after ResumeThread.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

using namespace win32posix_test;

namespace {

// Both calls return this all-ones value on failure, as the ended-thread and null-handle test
// expects.
constexpr DWORD kSuspendFailed = static_cast<DWORD>(-1);

int64_t nowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic milliseconds: 3 s and 250,000,000 ns give 3000 + 250 = 3250.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A thread that counts for as long as it runs.
class CountingThread {
public:
    // flags go to CreateThread; with CREATE_SUSPENDED the count stays 0 until a ResumeThread
    // brings the suspend count to zero.
    CountingThread(DWORD flags = 0)
        : thread_(
              [this] {
                  while (!stop_)
                      ++count_;
              },
              flags)
    {
    }
    // The destructor body runs before the members are destroyed, so the loop is told to exit
    // before thread_'s destructor waits for the thread or ends it.
    ~CountingThread() { stop_ = true; }

    HANDLE handle() const { return thread_.handle(); }
    unsigned long count() const { return count_.load(); }

    // True when the count does not move over a while.
    bool standsStill() const
    {
        unsigned long before = count_.load();
        Sleep(30);
        return count_.load() == before;
    }

    bool moves() const
    {
        unsigned long before = count_.load();
        return eventually([&] { return count_.load() != before; });
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> count_{0};
    // Declared last, so it is constructed after the atomics the thread reads and destroyed before
    // them.
    TestThread thread_;
};

TEST(SuspendThread, StopsARunningThreadBeforeItReturns)
{
    CountingThread counting;
    ASSERT_TRUE(counting.moves());
    // SuspendThread returns the suspend count it found, 0, and leaves 1; ResumeThread then returns
    // that 1 and leaves 0.
    EXPECT_EQ(SuspendThread(counting.handle()), 0u);
    EXPECT_TRUE(counting.standsStill());
    EXPECT_EQ(ResumeThread(counting.handle()), 1u);
    EXPECT_TRUE(counting.moves());
}

// A thread that holds signals back (as the C library does around some calls)
// cannot be stopped at once: SuspendThread must wait until it has stopped.
TEST(SuspendThread, WaitsForATargetThatHoldsSignalsBack)
{
    constexpr int64_t kHoldMs = 100;
    std::atomic<bool> holding{false};
    std::atomic<unsigned long> count{0};
    std::atomic<bool> stop{false};
    TestThread thread([&] {
        sigset_t all, previous;
        sigfillset(&all);
        // All signals stay blocked for kHoldMs while the counter keeps moving. SuspendThread is
        // called inside this window, and the test still demands that the count stands still once
        // the call has returned.
        pthread_sigmask(SIG_BLOCK, &all, &previous);
        holding = true;
        int64_t until = nowMs() + kHoldMs;
        while (nowMs() < until)
            ++count;
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        while (!stop)
            ++count;
    });
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    EXPECT_EQ(SuspendThread(thread.handle()), 0u);
    unsigned long before = count.load();
    Sleep(30);
    EXPECT_EQ(count.load(), before);
    // Set before resuming, so the thread leaves its second loop and ended() can succeed.
    stop = true;
    EXPECT_EQ(ResumeThread(thread.handle()), 1u);
    EXPECT_TRUE(thread.ended());
}

TEST(SuspendThread, CountsNestedSuspensions)
{
    CountingThread counting;
    EXPECT_EQ(SuspendThread(counting.handle()), 0u);
    // Counts nest: 0 becomes 1, then 1 becomes 2. The next ResumeThread returns 2 and leaves 1, so
    // the thread stays stopped.
    EXPECT_EQ(SuspendThread(counting.handle()), 1u);
    EXPECT_EQ(ResumeThread(counting.handle()), 2u);
    EXPECT_TRUE(counting.standsStill());
    EXPECT_EQ(ResumeThread(counting.handle()), 1u);
    EXPECT_TRUE(counting.moves());
    EXPECT_EQ(ResumeThread(counting.handle()), 0u); // not suspended: no change
    EXPECT_TRUE(counting.moves());
}

TEST(SuspendThread, AddsToTheCountOfAThreadCreatedSuspended)
{
    CountingThread counting(CREATE_SUSPENDED);
    // A thread created suspended starts with a count of 1, so this call returns 1 and leaves 2.
    EXPECT_EQ(SuspendThread(counting.handle()), 1u);
    EXPECT_EQ(ResumeThread(counting.handle()), 2u);
    EXPECT_TRUE(counting.standsStill());
    // The body has never run, so nothing was counted.
    EXPECT_EQ(counting.count(), 0u);
    EXPECT_EQ(ResumeThread(counting.handle()), 1u);
    EXPECT_TRUE(counting.moves());
}

TEST(SuspendThread, OfTheCallingThreadSleepsUntilAnotherResumesIt)
{
    std::atomic<bool> back{false};
    std::atomic<DWORD> previous{kSuspendFailed};
    TestThread thread([&] {
        // The pseudo-handle names the caller. The call returns, with the count it found, only
        // after another thread resumes it.
        previous = SuspendThread(GetCurrentThread());
        back = true;
    });
    // ResumeThread changes nothing until the thread has suspended itself.
    ASSERT_TRUE(eventually([&] { return ResumeThread(thread.handle()) == 1; }));
    ASSERT_TRUE(thread.ended());
    EXPECT_TRUE(back.load());
    EXPECT_EQ(previous.load(), 0u);
}

TEST(SuspendThread, FailsOnAThreadThatHasEnded)
{
    TestThread thread([] {});
    ASSERT_TRUE(thread.ended());
    // A handle to an ended thread and a null handle both give kSuspendFailed; ResumeThread does
    // the same for null.
    EXPECT_EQ(SuspendThread(thread.handle()), kSuspendFailed);
    EXPECT_EQ(SuspendThread(nullptr), kSuspendFailed);
    EXPECT_EQ(ResumeThread(nullptr), kSuspendFailed);
}

// A thread blocked in a system call when it is suspended: the call must not
// complete while the thread is stopped, and must complete correctly after.
struct BlockedCallCase {
    const char* name;
    bool (*block)(struct BlockedCallFixture& fixture); // true when the call gave the right result
    void (*release)(struct BlockedCallFixture& fixture);
};

void PrintTo(const BlockedCallCase& row, std::ostream* out)
{
    *out << row.name;
}

struct BlockedCallFixture {
    BlockedCallFixture()
    {
        // Each test reads from index 0 and writes to index 1.
        EXPECT_EQ(pipe(pipeFds), 0);
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, socketFds), 0);
    }
    ~BlockedCallFixture()
    {
        for (int fd : {pipeFds[0], pipeFds[1], socketFds[0], socketFds[1]})
            close(fd);
        CloseHandle(event);
    }
    int pipeFds[2] = {-1, -1};
    int socketFds[2] = {-1, -1};
    // Auto-reset and unsignalled, so each SetEvent releases one wait.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // When the call may end without the release (a sleep): from then on a
    // completed call shows nothing wrong.
    std::atomic<int64_t> endsByItselfMs{INT64_MAX};
};

// sizeof includes the terminator, so 7 bytes are written and all 7 must be read back.
constexpr char kMessage[] = "fennic";
constexpr DWORD kSleepMs = 80;

bool readPipe(BlockedCallFixture& fixture)
{
    char buffer[sizeof kMessage] = {};
    return read(fixture.pipeFds[0], buffer, sizeof buffer) == static_cast<ssize_t>(sizeof kMessage) &&
           memcmp(buffer, kMessage, sizeof kMessage) == 0;
}

void writePipe(BlockedCallFixture& fixture)
{
    EXPECT_EQ(write(fixture.pipeFds[1], kMessage, sizeof kMessage), static_cast<ssize_t>(sizeof kMessage));
}

bool receiveSocket(BlockedCallFixture& fixture)
{
    char buffer[sizeof kMessage] = {};
    return recv(fixture.socketFds[0], buffer, sizeof buffer, MSG_WAITALL) == static_cast<ssize_t>(sizeof kMessage) &&
           memcmp(buffer, kMessage, sizeof kMessage) == 0;
}

void sendSocket(BlockedCallFixture& fixture)
{
    EXPECT_EQ(send(fixture.socketFds[1], kMessage, sizeof kMessage, 0), static_cast<ssize_t>(sizeof kMessage));
}

bool sleepFully(BlockedCallFixture& fixture)
{
    int64_t start = nowMs();
    // Publishes when the sleep could end by itself; the test compares this with the moment of
    // suspension.
    fixture.endsByItselfMs = start + kSleepMs;
    Sleep(kSleepMs);
    return nowMs() - start >= static_cast<int64_t>(kSleepMs);
}

void releaseNothing(BlockedCallFixture&) {}

bool waitForEvent(BlockedCallFixture& fixture)
{
    return WaitForSingleObject(fixture.event, kGenerousMs) == WAIT_OBJECT_0;
}

void setEvent(BlockedCallFixture& fixture)
{
    SetEvent(fixture.event);
}

class SuspendBlockedThread : public ::testing::TestWithParam<BlockedCallCase> {};

TEST_P(SuspendBlockedThread, CallGoesOnCorrectlyAfterResume)
{
    BlockedCallFixture fixture;
    std::atomic<bool> entered{false};
    std::atomic<bool> done{false};
    std::atomic<bool> correct{false};
    TestThread thread([&] {
        entered = true;
        correct = GetParam().block(fixture);
        done = true;
    });
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    Sleep(10); // most likely into the call; the verdict does not depend on it
    ASSERT_EQ(SuspendThread(thread.handle()), 0u);
    // A sleep that ended before the stop went on by itself, as it should.
    bool stoppedBeforeItCouldEnd = nowMs() < fixture.endsByItselfMs.load();
    // The release happens while the thread is stopped, and for the 30 ms after it the call must
    // not report completion.
    GetParam().release(fixture);
    Sleep(30);
    if (stoppedBeforeItCouldEnd) {
        EXPECT_FALSE(done.load());
    }
    // The suspend count goes from 1 to 0; the call then completes and its result is checked.
    EXPECT_EQ(ResumeThread(thread.handle()), 1u);
    ASSERT_TRUE(thread.ended());
    EXPECT_TRUE(correct.load());
}

INSTANTIATE_TEST_SUITE_P(Calls, SuspendBlockedThread,
                         ::testing::Values(BlockedCallCase{"read", readPipe, writePipe},
                                           BlockedCallCase{"recv", receiveSocket, sendSocket},
                                           BlockedCallCase{"sleep", sleepFully, releaseNothing},
                                           BlockedCallCase{"event_wait", waitForEvent, setEvent}),
                         [](const ::testing::TestParamInfo<BlockedCallCase>& info) {
                             return std::string(info.param.name);
                         });

// Many suspensions at random points of two threads that hand a token back
// and forth and of one that checks its errno: no hand-over is lost, no
// suspension hangs, and the signal handler leaves errno as it found it.
TEST(SuspendThread, RepeatedSuspensionsDisturbNeitherHandOversNorErrno)
{
    constexpr int kRounds = 3000;
    constexpr int kSuspensions = 1000;
    // Auto-reset events: each SetEvent is taken by one wait, so ping and pong pair the two threads
    // round by round.
    HANDLE ping = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> answered{0};
    std::atomic<int> asked{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> errnoChanged{false};
    TestThread answering([&] {
        for (int round = 0; round < kRounds; ++round) {
            // A wait that times out ends the thread early, so a lost hand-over shows as a short
            // count instead of a hang.
            if (WaitForSingleObject(ping, kGenerousMs) != WAIT_OBJECT_0)
                return;
            ++answered;
            SetEvent(pong);
        }
    });
    TestThread asking([&] {
        for (int round = 0; round < kRounds; ++round) {
            SetEvent(ping);
            if (WaitForSingleObject(pong, kGenerousMs) != WAIT_OBJECT_0)
                return;
            ++asked;
        }
    });
    TestThread errnoKeeper([&] {
        // errno is per thread, so only a change made on this thread, such as by a handler run on
        // it, can trip the check.
        errno = EDOM;
        while (!stop) {
            if (errno != EDOM)
                errnoChanged = true;
        }
    });
    for (int suspension = 0; suspension < kSuspensions; ++suspension) {
        for (const TestThread* target : {&answering, &asking, &errnoKeeper}) {
            // Only a call that found the count at 0 stopped the thread, so only then is it
            // resumed. A thread that has ended gives kSuspendFailed and is left alone.
            if (SuspendThread(target->handle()) == 0)
                ResumeThread(target->handle());
        }
    }
    stop = true;
    EXPECT_TRUE(answering.ended());
    EXPECT_TRUE(asking.ended());
    EXPECT_TRUE(errnoKeeper.ended());
    EXPECT_EQ(answered.load(), kRounds);
    EXPECT_EQ(asked.load(), kRounds);
    EXPECT_FALSE(errnoChanged.load());
    CloseHandle(ping);
    CloseHandle(pong);
}

}
