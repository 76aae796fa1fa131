/*
 * On Linux, asks the kernel to back an array of 16 MB or more with huge pages, covering only the
 * whole pages inside it.
 */
#include "largepages.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

void adviseLargePages(void *data, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::size_t largePagesFrom = std::size_t(16) << 20;
    if (bytes < largePagesFrom)
        return;
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounded inward: with 4096-byte pages, data at 0x1010 starts the span at 0x2000.
    const std::uintptr_t begin = (std::uintptr_t(data) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(pageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
