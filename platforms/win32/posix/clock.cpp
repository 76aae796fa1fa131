#include "platforms/win32/posix/futex.h"
#include "fennic/detail/win32_subset.h"

namespace win32posix {

// 100 ns units: the counter's low 32 bits wrap only every 429 s, which the
// trace time stamps rely on.
constexpr LONGLONG kPerformanceFrequency = 10000000;
constexpr int64_t kNanosecondsPerCount = 100;

}

using namespace win32posix;

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (lpPerformanceCount == nullptr)
        return FALSE;
    lpPerformanceCount->QuadPart = monotonicNowNs() / kNanosecondsPerCount;
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (lpFrequency == nullptr)
        return FALSE;
    lpFrequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}
