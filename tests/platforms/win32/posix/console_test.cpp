/*
 * Tests SetConsoleTitleA by sending standard output to a pseudo terminal or to a pipe and reading
 * the other end. On a terminal the title must arrive framed as ESC ] 0 ; title BEL. On a pipe
 * nothing may arrive. GetConsoleTitleA must give an empty title.
 */
#include "fennic/detail/L1_win32_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>

namespace {

constexpr char kTitle[] = "Fennic node 1";
constexpr int kReadBoundMs = 1000;

// Calls SetConsoleTitleA with standard output sent to outputFd.
void setTitleWithStdoutOn(int outputFd)
{
    // Buffered output from before goes to the real standard output, not into the redirected
    // descriptor, where it would spoil the comparison.
    fflush(stdout);
    int savedStdout = dup(STDOUT_FILENO);
    dup2(outputFd, STDOUT_FILENO);
    EXPECT_TRUE(SetConsoleTitleA(kTitle));
    // Restores standard output; the saved duplicate is then closed so no extra copy of the
    // descriptor stays open.
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
}

// What arrives on fd until expected bytes are there or nothing comes for a while.
std::string readArrived(int fd, size_t expected)
{
    std::string arrived;
    char buffer[256];
    while (arrived.size() < expected) {
        pollfd ready = {fd, POLLIN, 0};
        // Each wait is bounded by kReadBoundMs; a timeout or an error ends the read with whatever
        // came, instead of blocking forever on a short sequence.
        if (poll(&ready, 1, kReadBoundMs) <= 0)
            break;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        arrived.append(buffer, static_cast<size_t>(got));
    }
    return arrived;
}

TEST(SetConsoleTitleA, WritesTheTitleSequenceToATerminal)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo terminal available";
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios raw;
    tcgetattr(terminal, &raw);
    // Raw mode keeps the terminal from processing the output, so the master reads exactly the
    // bytes that were written.
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);

    setTitleWithStdoutOn(terminal);
    const std::string expected = std::string("\033]0;") + kTitle + "\007";
    EXPECT_EQ(readArrived(master, expected.size()), expected);
    close(terminal);
    close(master);
}

TEST(SetConsoleTitleA, WritesNothingWhenOutputIsNotATerminal)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    setTitleWithStdoutOn(fds[1]);
    close(fds[1]);
    // The write end has been closed, so the read sees end of file at once and gives an empty
    // string without waiting out the bound.
    EXPECT_EQ(readArrived(fds[0], 1), "");
    close(fds[0]);
}

TEST(SetConsoleTitleA, RefusesNull)
{
    EXPECT_FALSE(SetConsoleTitleA(nullptr));
}

TEST(GetConsoleTitleA, GivesAnEmptyTitle)
{
    char title[16];
    strcpy(title, "old");
    // The title is emptied, and the call returns 0 both with room and with a size of 0.
    EXPECT_EQ(GetConsoleTitleA(title, sizeof title), 0u);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(GetConsoleTitleA(title, 0), 0u);
}

}
