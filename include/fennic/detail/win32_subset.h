/*
 * The Win32 calls of the node program's platform layer, provided on POSIX
 * hosts by our own small layer (the .cpp files next to this header). Only the
 * names the platform uses are declared, with the signatures Win32 gives them,
 * and with the semantics the platform relies on:
 *
 * Objects and handles
 *  - A handle is a small reference-counted object with a type tag: thread,
 *    event, mutex or waitable timer. CloseHandle drops the caller's reference;
 *    a wait in progress keeps its objects alive until it ends.
 *  - Names passed to CreateEventA, CreateMutexA and CreateWaitableTimerA are
 *    ignored: every call creates a new, private object. Security attributes
 *    are ignored too.
 *  - GetCurrentThread and GetCurrentProcess return pseudo handles that need no
 *    CloseHandle.
 *
 * Waits
 *  - Events, mutexes, waitable timers and thread handles (signalled once the
 *    thread has ended) can be waited on. WaitForMultipleObjects waits for any
 *    one object; when several are signalled the lowest index wins, and only
 *    that one is consumed. Waiting for all objects (bWaitAll TRUE) is not
 *    supported and returns WAIT_FAILED.
 *  - Time-outs are in milliseconds: 0 only tests, INFINITE never times out.
 *  - A wait, a set and a suspension use only atomics and futex calls and never
 *    allocate, so they stay safe while other threads are stopped anywhere.
 *    (An object closed while a wait holds it is freed when that wait ends.)
 *  - Mutexes are recursive and owned. ReleaseMutex by a thread that does not
 *    own the mutex fails (FALSE). A mutex whose owner ends stays owned:
 *    WAIT_ABANDONED is never returned.
 *
 * Threads
 *  - SuspendThread of another thread is synchronous: when it returns, the
 *    target has stopped (it is held in a handler of the real-time signal
 *    SIGRTMIN + 2, which this layer reserves). A system call the target was
 *    blocked in goes on after ResumeThread. SuspendThread(GetCurrentThread())
 *    stops the caller until another thread resumes it. Suspend counts work as
 *    in Win32; both calls return the previous count, or (DWORD)-1 on failure.
 *  - SuspendThreadWithoutWait(thread) is SuspendThread as Win32 has it: it
 *    returns without waiting until the target has stopped. The target stops
 *    before it next runs user code, so for a caller on the same single CPU
 *    it is stopped at once. Not for the calling thread itself.
 *  - TerminateThread ends a target that is stopped (SuspendThread, or not
 *    yet resumed after CREATE_SUSPENDED) or blocked in a wait or Sleep, never
 *    inside one of this layer's calls: a target stopped inside one finishes
 *    it first (a wait returns keeping no mutex or event signal) and ends as it
 *    leaves it; a running target ends at its next layer call. As in Win32,
 *    the target's own code gets no clean-up (its stack is not unwound, so
 *    noexcept frames do no harm), and what it holds stays held: a mutex it
 *    owns stays owned. Only threads made by CreateThread can be terminated.
 *    TerminateThread does not wait for the end: wait on the thread handle.
 *    Details: layer_call.h.
 *  - SetThreadPriorityBoost(thread, TRUE) keeps the thread, once woken, from
 *    preempting the thread that woke it: it runs under SCHED_BATCH, whose
 *    threads the fair scheduler never lets preempt on wake-up; FALSE restores
 *    SCHED_OTHER. Threads the target creates inherit its setting.
 *  - Threads not created by CreateThread get a thread record the first time
 *    they call into the layer. At most kMaxThreads (see thread_control.h)
 *    threads use the layer at the same time.
 *
 * Waitable timers
 *  - One-shot only (lPeriod 0, no completion routine). A negative due time is
 *    relative, in units of 100 ns; a positive one is absolute (100 ns since
 *    1601-01-01 UTC) and is converted to the monotonic clock when armed.
 *    Arming again replaces the due time; CancelWaitableTimer also withdraws a
 *    signal nobody has consumed yet, so no wait returns the timer after it.
 *
 * Time and processor
 *  - QueryPerformanceFrequency is 10 MHz; QueryPerformanceCounter reads
 *    CLOCK_MONOTONIC in units of 100 ns.
 *  - SetProcessAffinityMask maps bit i to CPU i and keeps the CPUs the process
 *    may use; when none of them is in the mask, the first CPU the process may
 *    use is taken. It pins every thread that exists and, through inheritance,
 *    every thread created afterwards. Call it at start-up, before any thread
 *    is stopped (it reads /proc and allocates).
 *  - Sleep(0) yields the processor, Sleep(INFINITE) blocks without using it.
 *
 * Console and sockets
 *  - SetConsoleTitleA writes the terminal's title sequence when standard
 *    output is a terminal and does nothing otherwise; GetConsoleTitleA gives
 *    an empty text.
 *  - GetModuleFileNameA knows only the program itself (a null module): it
 *    gives the path of the running executable, cut to the buffer and zero
 *    terminated, as Win32 does (a cut path returns nSize).
 *  - Sockets are the system's BSD sockets; SOCKET is a file descriptor.
 *    WSAStartup and WSACleanup do nothing, WSAGetLastError returns errno and
 *    closesocket closes the descriptor.
 */
#ifndef WIN32_SUBSET_H
#define WIN32_SUBSET_H

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __cplusplus
#include <type_traits>
#endif

#define WINAPI

typedef void* HANDLE;
typedef void* HMODULE;
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef DWORD* LPDWORD;
typedef size_t SIZE_T;
typedef uintptr_t DWORD_PTR;

typedef union {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef void(WINAPI* PTIMERAPCROUTINE)(LPVOID lpArgToCompletionRoutine, DWORD dwTimerLowValue,
                                        DWORD dwTimerHighValue);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define INFINITE ((DWORD)0xFFFFFFFF)
#define WAIT_OBJECT_0 ((DWORD)0x00000000)
#define WAIT_ABANDONED ((DWORD)0x00000080)
#define WAIT_TIMEOUT ((DWORD)0x00000102)
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define CREATE_SUSPENDED ((DWORD)0x00000004)
#define MAXIMUM_WAIT_OBJECTS 64
#define MAXIMUM_SUSPEND_COUNT 127

typedef int SOCKET;
#define INVALID_SOCKET ((SOCKET)-1)
#define SOCKET_ERROR (-1)
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | (((WORD)((BYTE)(high))) << 8)))

typedef struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
} WSADATA, *LPWSADATA;

#ifdef __cplusplus
extern "C" {
#endif

/* Threads. */
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
DWORD WINAPI SuspendThread(HANDLE hThread);
DWORD WINAPI SuspendThreadWithoutWait(HANDLE hThread);
DWORD WINAPI ResumeThread(HANDLE hThread);
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);
HANDLE WINAPI GetCurrentThread(void);
DWORD WINAPI GetCurrentThreadId(void);
BOOL WINAPI SetThreadPriorityBoost(HANDLE hThread, BOOL bDisablePriorityBoost);
HANDLE WINAPI GetCurrentProcess(void);
BOOL WINAPI CloseHandle(HANDLE hObject);

/* Events and mutexes. */
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

/* Waits. */
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

/* Waitable timers. */
HANDLE WINAPI CreateWaitableTimerA(LPSECURITY_ATTRIBUTES lpTimerAttributes, BOOL bManualReset, LPCSTR lpTimerName);
BOOL WINAPI SetWaitableTimer(HANDLE hTimer, const LARGE_INTEGER* lpDueTime, LONG lPeriod,
                             PTIMERAPCROUTINE pfnCompletionRoutine, LPVOID lpArgToCompletionRoutine, BOOL fResume);
BOOL WINAPI CancelWaitableTimer(HANDLE hTimer);

/* Time, processor and console. */
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
BOOL WINAPI SetProcessAffinityMask(HANDLE hProcess, DWORD_PTR dwProcessAffinityMask);
void WINAPI Sleep(DWORD dwMilliseconds);
DWORD WINAPI GetConsoleTitleA(LPSTR lpConsoleTitle, DWORD nSize);
BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle);
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

/* Windows sockets. */
int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WINAPI WSACleanup(void);
int WINAPI WSAGetLastError(void);
int WINAPI closesocket(SOCKET s);

#ifdef __cplusplus
}

/*
 * Win32 passes address lengths as int*, POSIX as socklen_t*. These overloads
 * take int* so that code written for Win32 compiles unchanged; they are
 * templates only so that a null length still picks the system's function.
 */
template <typename Length, typename = std::enable_if_t<std::is_same_v<Length, int>>>
inline int getsockname(SOCKET s, struct sockaddr* name, Length* namelen)
{
    socklen_t length = static_cast<socklen_t>(*namelen);
    int result = ::getsockname(s, name, &length);
    *namelen = static_cast<int>(length);
    return result;
}

template <typename Length, typename = std::enable_if_t<std::is_same_v<Length, int>>>
inline SOCKET accept(SOCKET s, struct sockaddr* addr, Length* addrlen)
{
    socklen_t length = static_cast<socklen_t>(*addrlen);
    SOCKET result = ::accept(s, addr, &length);
    *addrlen = static_cast<int>(length);
    return result;
}
#endif

#endif
