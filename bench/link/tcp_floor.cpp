/*
 * Measures the round-trip time of 32-byte packets over a loopback TCP connection between two
 * processes. The parent listens on a port the kernel picks and forks a child, which inherits the
 * listener, accepts one connection and echoes every packet back. The parent then connects, warms
 * up and times the ping-pong. Both sides pin themselves with the node programs' mask, so both run
 * with the same processor placement.
 */
#include "bench/link/tcp_floor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "fennic/detail/L1_win32_api.h"

/* The size of a transfer packet with no data, as the example loop sends. */
#define FLOOR_PACKET_BYTES 32u
/* Round trips before the clock starts: connection and caches settle. */
#define FLOOR_WARM_UP 1000u
/* The mask the node programs pin themselves with: CPU 0, or the first CPU
 * the process may use. */
#define NODE_AFFINITY_MASK 1u

static double readClockNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

// Loops because send and recv may move fewer bytes than asked; an error, or recv returning zero
// when the peer closed, gives false.
static bool transferAll(int fd, unsigned char *buffer, size_t length, bool sending) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = sending ? send(fd, buffer + done, length - done, 0) : recv(fd, buffer + done, length - done, 0);
    if (n <= 0) {
      return false;
    }
    done += (size_t)n;
  }
  return true;
}

// Turns off Nagle's algorithm so each small packet is sent at once rather than held back.
static void enableNoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

/* The child's side: accepts one connection and echoes packets until it ends. */
[[noreturn]] static void echoPackets(int listener) {
  SetProcessAffinityMask(GetCurrentProcess(), NODE_AFFINITY_MASK);
  int fd = accept(listener, NULL, NULL);
  if (fd >= 0) {
    enableNoDelay(fd);
    unsigned char packet[FLOOR_PACKET_BYTES];
    // Ends when the parent closes its socket and recv returns zero.
    while (transferAll(fd, packet, sizeof packet, false) && transferAll(fd, packet, sizeof packet, true)) {
    }
  }
  _exit(0);
}

static int listenOnLoopback(sockaddr_in *address) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  socklen_t length = sizeof *address;
  *address = {};
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed port asks bind for a free one; getsockname reads the chosen port back into address
  // for the parent's connect.
  if (listener < 0 || bind(listener, (sockaddr *)address, sizeof *address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, (sockaddr *)address, &length) != 0) {
    if (listener >= 0) {
      close(listener);
    }
    return -1;
  }
  return listener;
}

static double measurePingPong(int fd, uint32_t roundTrips) {
  unsigned char packet[FLOOR_PACKET_BYTES] = {0};
  for (uint32_t i = 0; i < FLOOR_WARM_UP; ++i) {
    if (!transferAll(fd, packet, sizeof packet, true) || !transferAll(fd, packet, sizeof packet, false)) {
      return -1.0;
    }
  }
  double start = readClockNs();
  for (uint32_t i = 0; i < roundTrips; ++i) {
    if (!transferAll(fd, packet, sizeof packet, true) || !transferAll(fd, packet, sizeof packet, false)) {
      return -1.0;
    }
  }
  // Average per round trip: 20000 round trips taking 1e9 ns give 50000 ns.
  return (readClockNs() - start) / roundTrips;
}

double TcpFloor_measureRoundTrip(uint32_t roundTrips) {
  sockaddr_in address;
  int listener = listenOnLoopback(&address);
  if (listener < 0 || roundTrips == 0) {
    return -1.0;
  }
  pid_t child = fork();
  if (child == 0) {
    echoPackets(listener);
  }
  // Only the child needs the listener; the parent connects to the address instead.
  close(listener);
  if (child < 0) {
    return -1.0;
  }
  // Saved so the parent's own affinity can be restored once timing ends.
  cpu_set_t saved;
  sched_getaffinity(0, sizeof saved, &saved);
  SetProcessAffinityMask(GetCurrentProcess(), NODE_AFFINITY_MASK);
  double result = -1.0;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd >= 0 && connect(fd, (sockaddr *)&address, sizeof address) == 0) {
    enableNoDelay(fd);
    result = measurePingPong(fd, roundTrips);
  }
  if (fd >= 0) {
    close(fd);
  }
  waitpid(child, NULL, 0);
  sched_setaffinity(0, sizeof saved, &saved);
  return result;
}
