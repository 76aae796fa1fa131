#include "platforms/win32/posix/object.h"

#include <cstdlib>
#include <dirent.h>
#include <sched.h>

namespace win32posix {

// Bits of an affinity mask: one per CPU, as many as a DWORD_PTR holds.
constexpr int kMaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

static int firstCpuOf(const cpu_set_t& set)
{
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            return cpu;
    }
    return -1;
}

// The CPUs of the mask that the process may use, or the first CPU it may use
// when the mask names none of them.
static bool chooseCpus(DWORD_PTR mask, cpu_set_t* chosen)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    CPU_ZERO(chosen);
    for (int cpu = 0; cpu < kMaskBits && cpu < CPU_SETSIZE; ++cpu) {
        if ((mask >> cpu) & 1 && CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, chosen);
    }
    if (CPU_COUNT(chosen) == 0) {
        int first = firstCpuOf(allowed);
        if (first < 0)
            return false;
        CPU_SET(first, chosen);
    }
    return true;
}

// Pins one thread of the process; reports whether it had to be changed.
static bool pinThread(pid_t tid, const cpu_set_t& chosen)
{
    cpu_set_t current;
    if (sched_getaffinity(tid, sizeof current, &current) == 0 && CPU_EQUAL(&current, &chosen))
        return false;
    // A thread that ended meanwhile fails; that is fine.
    return sched_setaffinity(tid, sizeof chosen, &chosen) == 0;
}

// Pins every thread listed in /proc/self/task; reports whether any changed.
static bool pinListedThreads(const cpu_set_t& chosen)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool changed = false;
    while (dirent* entry = readdir(tasks)) {
        pid_t tid = static_cast<pid_t>(atoi(entry->d_name));
        if (tid > 0 && pinThread(tid, chosen))
            changed = true;
    }
    closedir(tasks);
    return changed;
}

}

using namespace win32posix;

BOOL WINAPI SetProcessAffinityMask(HANDLE hProcess, DWORD_PTR dwProcessAffinityMask)
{
    cpu_set_t chosen;
    if (hProcess != kCurrentProcessHandle || dwProcessAffinityMask == 0 || !chooseCpus(dwProcessAffinityMask, &chosen))
        return FALSE;
    // The calling thread first: every thread it creates from now on inherits
    // the set.
    if (sched_setaffinity(0, sizeof chosen, &chosen) != 0)
        return FALSE;
    // A thread created by an unpinned one while the list was read shows up in
    // the next pass; stop after a pass that changed nothing.
    while (pinListedThreads(chosen)) {
    }
    return TRUE;
}
