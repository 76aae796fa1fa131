/*
 * Brings up each TCP link of the node in three passes: all listening ends first, then the
 * connecting ends, then the listeners accept.
 */
#include "fennic/L1_node_links.h"

L1_BOOL L1_setUpNodeLinks(void) {
  for (uint32_t i = 0; i < L1_NumberOfNodeLinks; ++i) {
    const L1_NodeLink &link = L1_NodeLinks[i];
    if (link.listens && !win32SocketCom_listen(&Win32SocketDevice_winsocket_dev, link.connection)) {
      // The first failure ends set-up with false, and links already set up stay as they are.
      return L1_FALSE;
    }
  }
  for (uint32_t i = 0; i < L1_NumberOfNodeLinks; ++i) {
    const L1_NodeLink &link = L1_NodeLinks[i];
    if (!link.listens && !win32SocketCom_initClient(&Win32SocketDevice_winsocket_dev, link.connection)) {
      return L1_FALSE;
    }
  }
  // Accepts come last, after every listen and connect of this node has been made.
  for (uint32_t i = 0; i < L1_NumberOfNodeLinks; ++i) {
    const L1_NodeLink &link = L1_NodeLinks[i];
    if (link.listens && !win32SocketCom_accept(link.connection)) {
      return L1_FALSE;
    }
  }
  return L1_TRUE;
}
