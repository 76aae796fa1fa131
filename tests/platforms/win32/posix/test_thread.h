/*
 * Test helpers: a thread made by CreateThread that runs a callable, and a
 * bounded poll for conditions other threads bring about.
 */
#ifndef WIN32POSIX_TEST_THREAD_H
#define WIN32POSIX_TEST_THREAD_H

#include "fennic/detail/L1_win32_api.h"

#include <functional>
#include <memory>
#include <utility>

namespace win32posix_test {

// Long enough for anything a test waits for on a loaded two-CPU machine;
// waits that end earlier never slow a passing test down.
constexpr DWORD kGenerousMs = 5000;

// Polls condition every millisecond until it holds or kGenerousMs passed.
template <typename Condition>
bool eventually(Condition condition)
{
    for (DWORD waited = 0; waited < kGenerousMs; ++waited) {
        if (condition())
            return true;
        Sleep(1);
    }
    return condition();
}

class TestThread {
public:
    explicit TestThread(std::function<void()> body, DWORD flags = 0)
    {
        // Owned by the thread, which deletes it when the body returns; a
        // terminated thread leaks it, which a test can afford.
        auto* owned = new std::function<void()>(std::move(body));
        handle_ = CreateThread(nullptr, 0, run, owned, flags, &id_);
        if (handle_ == nullptr)
            delete owned;
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // A thread a failed test left behind is ended where the layer can end it.
    ~TestThread()
    {
        if (handle_ == nullptr)
            return;
        if (!ended(0)) {
            TerminateThread(handle_, 0);
            DWORD count;
            do {
                count = ResumeThread(handle_);
            } while (count != 0 && count != static_cast<DWORD>(-1));
            ended(kGenerousMs);
        }
        CloseHandle(handle_);
    }

    HANDLE handle() const { return handle_; }
    DWORD id() const { return id_; }

    // True once the thread has ended, waiting at most milliseconds.
    bool ended(DWORD milliseconds = kGenerousMs) const
    {
        return WaitForSingleObject(handle_, milliseconds) == WAIT_OBJECT_0;
    }

private:
    static DWORD WINAPI run(LPVOID parameter)
    {
        std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
        (*body)();
        return 0;
    }

    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

}

#endif
