/*
 * The Win32 calls the platform layer is written against. A Windows build takes
 * them from the system; a POSIX build from our own subset in posix/, which
 * provides exactly the semantics this node program relies on.
 */
#ifndef L1_WIN32_API_H
#define L1_WIN32_API_H

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
/* The POSIX subset's SuspendThread waits until the target has stopped; this
 * name asks for Win32's own behaviour, which returns at once. */
inline DWORD SuspendThreadWithoutWait(HANDLE thread) { return SuspendThread(thread); }
#else
#include "fennic/detail/win32_subset.h"
#endif

#endif
