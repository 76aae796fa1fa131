#include "fennic/detail/win32_subset.h"

#include <cerrno>
#include <cstring>

namespace win32posix {

static void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}

using namespace win32posix;

// The previous title cannot be read back from a terminal portably.
DWORD WINAPI GetConsoleTitleA(LPSTR lpConsoleTitle, DWORD nSize)
{
    if (lpConsoleTitle != nullptr && nSize > 0)
        lpConsoleTitle[0] = '\0';
    return 0;
}

// Written as the terminal's "set window title" sequence (OSC 0), and only to
// a terminal: redirected output stays free of control sequences.
BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle)
{
    if (lpConsoleTitle == nullptr)
        return FALSE;
    if (isatty(STDOUT_FILENO)) {
        static const char start[] = "\033]0;";
        static const char end[] = "\007";
        writeAll(STDOUT_FILENO, start, sizeof start - 1);
        writeAll(STDOUT_FILENO, lpConsoleTitle, strlen(lpConsoleTitle));
        writeAll(STDOUT_FILENO, end, sizeof end - 1);
    }
    return TRUE;
}
