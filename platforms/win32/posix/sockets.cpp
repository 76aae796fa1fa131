#include "fennic/detail/win32_subset.h"

#include <cerrno>
#include <cstring>

// The system's sockets need no start-up; the version asked for is granted.
int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (lpWSAData != nullptr) {
        memset(lpWSAData, 0, sizeof *lpWSAData);
        lpWSAData->wVersion = wVersionRequested;
        lpWSAData->wHighVersion = wVersionRequested;
    }
    return 0;
}

int WINAPI WSACleanup(void)
{
    return 0;
}

int WINAPI WSAGetLastError(void)
{
    return errno;
}

// Not repeated on EINTR: Linux has released the descriptor by then, and a
// second close could hit a descriptor another thread just opened.
int WINAPI closesocket(SOCKET s)
{
    return close(s) == 0 ? 0 : SOCKET_ERROR;
}
