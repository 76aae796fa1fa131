/*
 * Time limits of waiting requests: one delta-encoded timer list per node and
 * one armed timeout in the timer driver, always for the list's first element.
 * Kernel task only.
 */
#include <string.h>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

L1_TimerList L1_NodeTimerTimeoutList;

static L1_BOOL hasNoLimit(L1_Timeout timeout) {
  return timeout == L1_INFINITE_TIMEOUT || timeout == L1_ASYNC ? L1_TRUE : L1_FALSE;
}

/* The first element's delta becomes the time it has left now. */
static L1_TimerListElement *rebaseFirst(void) {
  L1_TimerListElement *first = L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList);
  if (first != NULL) {
    first->Timeout = L1_Timer_getRemainingTimeoutTicks();
  }
  return first;
}

/* Arms the driver for the first element; a first element with nothing left
 * has expired and its awake packet is on its way. */
static void armForFirst(void) {
  L1_TimerListElement *first = L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList);
  if (first == NULL) {
    L1_Timer_cancelTimeout();
  } else if (first->Timeout != 0) {
    L1_Timer_setTimeout(first->Timeout, first->Id);
  }
}

/* An element that is still listed belongs to an earlier request of the same
 * packet, kept at the head because it expired as that request was answered.
 * It is unlinked before the packet's element is used again. */
L1_Status L1_setTimer(L1_Packet *packet) {
  if (packet->Timeout == L1_NO_WAIT) {
    return RC_FAIL;
  }
  if (hasNoLimit(packet->Timeout)) {
    return RC_OK;
  }
  L1_TimerListElement *element = &packet->TimeoutTimer.TimerListElement;
  rebaseFirst();
  L1_TimerList_remove(element);
  packet->TimeoutTimer.Packet = packet;
  element->Timeout = L1_msec2ticks(packet->Timeout);
  element->Id = L1_Timer_getCurrentTime();
  L1_TimerList_insert(&L1_NodeTimerTimeoutList, element);
  armForFirst();
  return RC_OK;
}

/* The request no longer waits, so its element no longer answers it. An
 * element that is first and has just expired stays first, so that the awake
 * packet already queued for its Id finds it. */
void L1_resetTimer(L1_Packet *packet) {
  L1_TimerListElement *element = &packet->TimeoutTimer.TimerListElement;
  packet->TimeoutTimer.Packet = NULL;
  if (element->Prev == NULL) {
    return;
  }
  L1_TimerListElement *first = rebaseFirst();
  if (element != first || first->Timeout != 0) {
    L1_TimerList_remove(element);
  }
  L1_TimerListElement *next = L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList);
  if (next == NULL) {
    L1_Timer_cancelTimeout();
  } else if (next != first && next->Timeout != 0) {
    L1_Timer_setTimeout(next->Timeout, next->Id);
  }
}

/* Answers the request an expired element belongs to with RC_TO. A sleep
 * waits in no list; every other request leaves its waiting list. */
static void expire(L1_TimerListElement *element) {
  L1_TimerTimeout *timeout = (L1_TimerTimeout *)element;
  L1_Packet *request = (L1_Packet *)timeout->Packet;
  if (request == NULL) {
    return;
  }
  if (request->ServiceID != L1_SID_WAIT_TASK) {
    L1_PendingRequestsQueue_cancelRequest(request);
    L1_List_removePacket(request);
  }
  request->Status = RC_TO;
  L1_returnToTask(request);
}

/* An awake packet for another Id than the first element's is stale: the
 * first element stays and the driver stays armed for it. If that element has
 * run out as well it is expired now; its own awake packet will then be stale. */
static void awakeTaskService(const L1_Packet *awake) {
  uint32_t id;
  memcpy(&id, awake->Data, sizeof id);
  L1_TimerListElement *first = L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList);
  if (first == NULL) {
    L1_Timer_cancelTimeout();
    return;
  }
  if (first->Id != id) {
    L1_Time remaining = L1_Timer_getRemainingTimeoutTicks();
    if (remaining != 0) {
      first->Timeout = remaining;
      L1_Timer_setTimeout(remaining, first->Id);
      return;
    }
  }
  do {
    expire(L1_TimerList_getHeadElement(&L1_NodeTimerTimeoutList));
    first = L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList);
  } while (first != NULL && first->Timeout == 0);
  armForFirst();
}

/* A sleep only waits for its time limit, and is answered RC_TO when it ends. */
static void waitTaskService(L1_Packet *packet) {
  if (L1_setTimer(packet) != RC_OK) {
    packet->Status = RC_FAIL;
    L1_returnToTask(packet);
  }
}

void L1_timerPacketService(L1_Packet *packet) {
  if (L1_Packet_service(packet) == L1_SID_WAIT_TASK) {
    waitTaskService(packet);
  } else {
    awakeTaskService(packet);
  }
}
