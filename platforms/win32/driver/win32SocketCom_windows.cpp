/* Host-dependent parts of the socket link on Windows. */
#include "platforms/win32/driver/win32SocketCom_host.h"

#include <string.h>

// Maps the last Winsock error to the link's failure kinds, writes error text straight to the
// standard error handle, and gives the Windows choices for send flags, port reuse and shutdown.
Win32SocketComFailure win32SocketCom_lastFailure(void) {
  switch (WSAGetLastError()) {
    case WSAEINTR:
      return WIN32SOCKETCOM_INTERRUPTED;
    case WSAECONNREFUSED:
      return WIN32SOCKETCOM_REFUSED;
    case WSAEALREADY:
    case WSAEINPROGRESS:
    // These three mean the operation has not finished yet, so they count as connecting.
    case WSAEWOULDBLOCK:
      return WIN32SOCKETCOM_CONNECTING;
    case WSAEISCONN:
      return WIN32SOCKETCOM_CONNECTED;
    default:
      return WIN32SOCKETCOM_BROKEN;
  }
}

void win32SocketCom_writeError(const char *text) {
  HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  DWORD left = static_cast<DWORD>(strlen(text));
  while (left > 0) {
    DWORD written = 0;
    // A failed or empty write ends the loop, so it cannot spin; short writes advance and retry.
    if (!WriteFile(standardError, text, left, &written, NULL) || written == 0) {
      break;
    }
    text += written;
    left -= written;
  }
}

int win32SocketCom_sendFlags(void) {
  return 0;
}

void win32SocketCom_allowPortReuse(SOCKET listener) {
  (void)listener;
}

void win32SocketCom_shutdown(SOCKET connected) {
  shutdown(connected, SD_BOTH);
}
