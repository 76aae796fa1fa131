/*
 * Checks the layer's SetProcessAffinityMask in a forked child, because pinning changes the whole
 * process, and reads the child's exit code as a ChildResult. The child starts a plain std::thread
 * and a TestThread before the call and another TestThread after it. It then walks /proc/self/task
 * and requires every thread's affinity to be exactly one CPU, the expected one. With mask 1 the
 * expected CPU is the first one the process may use. A second test first restricts the process to
 * its last allowed CPU, so that CPU is not CPU 0.
 */
#include "tests/platforms/win32/posix/test_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>

using namespace win32posix_test;

namespace {

// Exit codes of the child process that does the pinning.
enum ChildResult { kPinned = 0, kCallFailed = 1, kThreadNotPinned = 2, kNoThreadList = 3 };

// The pinning affects the whole process, so it runs in a child of its own.
int exitCodeOfChild(int (*body)(int), int argument)
{
    pid_t child = fork();
    if (child == 0)
        _exit(body(argument));
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child ended by a signal; it equals no
    // ChildResult, so the test fails.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int firstAllowedCpu()
{
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    // Scans upward and returns the lowest set CPU, or -1 when none is set.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    }
    return -1;
}

int lastAllowedCpu()
{
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    }
    return -1;
}

bool pinnedTo(pid_t tid, int cpu)
{
    cpu_set_t set;
    // The set must hold one CPU and it must be cpu: a set of {0, 1} fails for cpu 0 because
    // CPU_COUNT is 2.
    return sched_getaffinity(tid, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1 && CPU_ISSET(cpu, &set);
}

int checkEveryThreadPinnedTo(int cpu)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return kNoThreadList;
    int result = kPinned;
    // The entries "." and ".." give atoi 0 and are skipped by tid > 0; one unpinned thread marks
    // the result, and the scan goes on to the end.
    while (dirent* entry = readdir(tasks)) {
        pid_t tid = static_cast<pid_t>(atoi(entry->d_name));
        if (tid > 0 && !pinnedTo(tid, cpu))
            result = kThreadNotPinned;
    }
    closedir(tasks);
    return result;
}

// Runs in the child: restrictToCpu >= 0 first takes CPU 0 away from the
// process (it may then only use that CPU).
int pinWithThreadsAround(int restrictToCpu)
{
    if (restrictToCpu >= 0) {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(restrictToCpu, &only);
        sched_setaffinity(0, sizeof only, &only);
    }
    // With restrictToCpu = 3 the process may only run on CPU 3, so mask 1 must land on CPU 3; with
    // -1 it is the lowest allowed CPU.
    int expected = restrictToCpu >= 0 ? restrictToCpu : firstAllowedCpu();
    std::atomic<bool> stop{false};
    // Made with std::thread, not through the layer, so the check shows that pinning also reaches
    // threads the layer did not create.
    std::thread foreignBefore([&] {
        while (!stop)
            Sleep(1);
    });
    int result;
    {
        TestThread before([&] {
            while (!stop)
                Sleep(1);
        });
        if (!SetProcessAffinityMask(GetCurrentProcess(), 1)) {
            result = kCallFailed;
        } else {
            TestThread after([&] {
                while (!stop)
                    Sleep(1);
            });
            result = checkEveryThreadPinnedTo(expected);
            stop = true;
        }
        // Set on both paths before the block ends, so every spinning thread leaves its loop and
        // the join below can return.
        stop = true;
    }
    foreignBefore.join();
    return result;
}

TEST(SetProcessAffinityMask, PinsThreadsCreatedBeforeAndAfterToTheFirstAllowedCpu)
{
    EXPECT_EQ(exitCodeOfChild(pinWithThreadsAround, -1), kPinned);
}

TEST(SetProcessAffinityMask, TakesTheFirstAllowedCpuWhenCpu0IsNotAllowed)
{
    int last = lastAllowedCpu();
    // A last allowed CPU of 0 or less leaves no CPU other than 0 to restrict to.
    if (last <= 0)
        GTEST_SKIP() << "needs a CPU other than 0";
    EXPECT_EQ(exitCodeOfChild(pinWithThreadsAround, last), kPinned);
}

TEST(SetProcessAffinityMask, RefusesAnotherProcessAndAnEmptyMask)
{
    EXPECT_FALSE(SetProcessAffinityMask(nullptr, 1));
    EXPECT_FALSE(SetProcessAffinityMask(GetCurrentProcess(), 0));
}

}
