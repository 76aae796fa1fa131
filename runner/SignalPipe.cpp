#include "runner/SignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fennic::run {

namespace {

/* The signals the run waits for. */
constexpr int CAUGHT_SIGNALS[] = {SIGINT, SIGTERM, SIGCHLD};
/* Signal numbers read from the pipe at once. */
constexpr std::size_t READ_CHUNK = 64;

/* The pipe's write end, for the handler. */
int writeEnd = -1;

void onSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds enough bytes to wake the loop.
  (void)!write(writeEnd, &byte, 1);
  errno = savedErrno;
}

void setFlags(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

int installSignalPipe() {
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  setFlags(ends[0]);
  setFlags(ends[1]);
  writeEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  for (const int signal : CAUGHT_SIGNALS) {
    sigaction(signal, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  return ends[0];
}

std::vector<int> takeCaughtSignals(int signalPipe) {
  std::vector<int> signals;
  unsigned char bytes[READ_CHUNK];
  for (ssize_t got; (got = read(signalPipe, bytes, sizeof bytes)) > 0;) {
    signals.insert(signals.end(), bytes, bytes + got);
  }
  return signals;
}

void restoreDefaultSignals() {
  for (const int caught : CAUGHT_SIGNALS) {
    signal(caught, SIG_DFL);
  }
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace fennic::run
