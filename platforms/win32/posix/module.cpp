/*
 * Answers GetModuleFileNameA only for the running program (a null module), reading its path from
 * the /proc link.
 */
#include "fennic/detail/win32_subset.h"


// Where Linux shows the running program's own path.
static const char* const kOwnExecutable = "/proc/self/exe";

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr || lpFilename == nullptr || nSize == 0)
        return 0;
    const ssize_t length = readlink(kOwnExecutable, lpFilename, nSize);
    if (length < 0)
        return 0;
    // readlink neither terminates nor reports truncation; a full buffer is cut to nSize-1
    // characters. For example, nSize 8 and a 20-character path give 7 characters, a terminator and
    // a return of 8.
    if (static_cast<DWORD>(length) >= nSize) {
        lpFilename[nSize - 1] = '\0';
        return nSize;
    }
    lpFilename[length] = '\0';
    return static_cast<DWORD>(length);
}
