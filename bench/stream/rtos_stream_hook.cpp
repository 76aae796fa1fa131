/*
 * fennic_bench_rtos_stream: the RTOS suite of bench/kernel with its trace
 * streaming. Every run's child process (the suite forks one per run) puts
 * its ring into streaming mode before its node starts and starts the node's
 * stream sender towards a reader thread of its own
 * that takes the batches and drops them: the node pays what a streaming
 * node pays, the host server's file writing is measured by stream_bench.py.
 * Compare its rates with fennic_bench_rtos run in the same session.
 */
#include <pthread.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "hostservices/HostMessage.h"
#include "fennic/detail/HostProtocol.h"
#include "fennic/TraceStreamClient.h"
#include "fennic/L1_api.h"
#include "fennic/detail/L1_win32_api.h"

/* Bytes the reader takes at once. */
static const size_t READ_BLOCK = 64 * 1024;
/* The session the reader gives the stream. */
static const uint32_t SESSION = 1;

/* Answers the sender's open, then takes everything it sends and drops it. */
static void dropStream(int listener) {
  const int connection = accept(listener, nullptr, nullptr);
  uint8_t open[THS_STREAM_OPEN_SIZE];
  uint8_t reply[THS_STREAM_SHORT_FRAME_SIZE];
  Shs_putWordAt(reply, ThsStreamOpen_Reply);
  Shs_putWordAt(reply + sizeof(uint32_t), SESSION);
  if (connection < 0 || recv(connection, open, sizeof open, MSG_WAITALL) != sizeof open ||
      send(connection, reply, sizeof reply, MSG_NOSIGNAL) != sizeof reply) {
    return;
  }
  static char block[READ_BLOCK];
  while (recv(connection, block, sizeof block, 0) > 0) {
  }
}

static void streamInChild(void) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    fputs("fennic_bench_rtos_stream: no listener for the stream\n", stderr);
    return;
  }
  L1_Trace_streamFromStart(L1_TRUE);
  std::thread(dropStream, listener).detach();
  const ThsStreamEndpoint endpoint{ntohs(address.sin_port), INADDR_LOOPBACK};
  if (Ths_startSender(&endpoint) != RC_OK) {
    fputs("fennic_bench_rtos_stream: the stream sender did not start\n", stderr);
  }
}

/* Before main: every forked run streams. */
__attribute__((constructor)) static void streamEveryRun(void) { pthread_atfork(nullptr, nullptr, streamInChild); }
