/* Host-dependent parts of the socket link on POSIX hosts. */
#include "platforms/win32/driver/win32SocketCom_host.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

// EALREADY and EINPROGRESS both mean an earlier connect is still under way, which connectOnce
// waits out.
Win32SocketComFailure win32SocketCom_lastFailure(void) {
  switch (errno) {
    case EINTR:
      return WIN32SOCKETCOM_INTERRUPTED;
    case ECONNREFUSED:
      return WIN32SOCKETCOM_REFUSED;
    case EALREADY:
    case EINPROGRESS:
      return WIN32SOCKETCOM_CONNECTING;
    case EISCONN:
      return WIN32SOCKETCOM_CONNECTED;
    default:
      return WIN32SOCKETCOM_BROKEN;
  }
}

void win32SocketCom_writeError(const char *text) {
  // Restored at the end, so a caller that classifies its own failure afterwards still sees its
  // errno.
  const int savedErrno = errno;
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, text, left);
    if (written > 0) {
      text += written;
      left -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      // A zero or failed write drops the rest of the text.
      break;
    }
  }
  errno = savedErrno;
}

int win32SocketCom_sendFlags(void) {
  // Send on a closed connection then returns an error instead of raising SIGPIPE.
  return MSG_NOSIGNAL;
}

void win32SocketCom_allowPortReuse(SOCKET listener) {
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void win32SocketCom_shutdown(SOCKET connected) {
  shutdown(connected, SHUT_RDWR);
}
