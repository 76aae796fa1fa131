/*
 * Checks that Win32 socket calls, taken from the included Win32 API header, work as Win32 code
 * expects. WSAStartup grants the version asked for. A listener, a client and an accepted server,
 * all built with int address lengths, carry one message over loopback. A second closesocket on the
 * same socket fails, with the error read through WSAGetLastError.
 */
#include "fennic/detail/L1_win32_api.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace {

TEST(WSAStartup, GrantsTheVersionAskedFor)
{
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    // MAKEWORD puts the major version in the low byte and the minor version in the high byte, so
    // version 1.1 reads back as 0x0101.
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(WSACleanup(), 0);
}

// The calls a socket link makes, written as Win32 code writes them (int
// address lengths), over loopback on a port the system picks.
TEST(Sockets, Win32StyleCallsCarryDataOverLoopback)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(listener, INVALID_SOCKET);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose the port; getsockname then writes the chosen port into
    // address, which connect reuses.
    address.sin_port = htons(0);
    ASSERT_NE(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
    int length = sizeof address;
    ASSERT_NE(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), SOCKET_ERROR);
    EXPECT_EQ(length, static_cast<int>(sizeof address));
    ASSERT_NE(listen(listener, 10), SOCKET_ERROR);

    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int noDelay = 1;
    EXPECT_EQ(setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), sizeof noDelay), 0);
    sockaddr_in peer = {};
    int peerLength = sizeof peer;
    SOCKET server = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(peerLength, static_cast<int>(sizeof peer));
    // A null length still finds the system's accept.
    static_assert(std::is_same_v<decltype(accept(listener, nullptr, nullptr)), int>);

    const char message[] = "transfer";
    EXPECT_EQ(send(client, message, sizeof message, 0), static_cast<int>(sizeof message));
    char received[sizeof message] = {};
    // MSG_WAITALL keeps recv waiting until all 9 bytes, the eight letters and the terminator, have
    // come.
    EXPECT_EQ(recv(server, received, sizeof received, MSG_WAITALL), static_cast<int>(sizeof message));
    EXPECT_STREQ(received, message);

    for (SOCKET s : {server, client, listener})
        EXPECT_EQ(closesocket(s), 0);
}

TEST(Closesocket, ReportsAClosedSocketThroughWSAGetLastError)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(closesocket(s), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), EBADF);
}

}
