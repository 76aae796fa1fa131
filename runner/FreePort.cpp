/*
 * Finds a TCP port that the system leaves free on one IPv4 address of this machine. It binds a
 * socket to port 0, reads back the port the system gave it, and closes the socket, so the port is
 * only known to be free at the time of the call.
 */
#include "runner/FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runner/SystemManifest.h"

namespace fennic::run {

namespace {

/* Closes the socket when the port has been read. */
struct SocketCloser {
  int fd;
  ~SocketCloser() { close(fd); }
};

}  // namespace

int freePort(const std::string &address) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = 0;  // the system chooses
  if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1) {
    throw CannotRun("link address " + address + " is not a dotted IPv4 address");
  }
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    throw CannotRun(std::string("cannot open a socket: ") + std::strerror(errno));
  }
  // Closes fd on the return and on the throw below alike.
  SocketCloser closer{fd};
  socklen_t length = sizeof socketAddress;
  if (bind(fd, reinterpret_cast<sockaddr *>(&socketAddress), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&socketAddress), &length) != 0) {
    throw CannotRun("no free port on link address " + address + " (" + std::strerror(errno) +
                    "): fennic-run runs every node on this machine, so every link address must be one of its own");
  }
  // sin_port is in network byte order.
  return ntohs(socketAddress.sin_port);
}

}  // namespace fennic::run
