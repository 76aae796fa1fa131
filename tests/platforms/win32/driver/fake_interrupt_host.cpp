/*
 * The fake surroundings of the timer driver: a real node lock (a Win32
 * mutex), interrupt entry that only counts, and a plain input port.
 */
#include "fake_interrupt_host.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/detail/wtimer.h"
#include "fennic/detail/L1_hal.h"

std::atomic<uint32_t> timerInterrupts;
std::atomic<int64_t> latestInterruptCounter;
std::atomic<long> timerInterruptThread;

static HANDLE nodeLock = CreateMutexA(NULL, FALSE, NULL);

L1_Port L1_TaskInputPorts[1];
L1_TaskControlRecord L1_TaskControlBlock[1] = {
    {{NULL, NULL, 1}, 0x300, NULL, NULL, L1_STARTED, {{NULL, NULL, 0}}, 1, 0, &L1_TaskInputPorts[0], NULL, NULL}};
uint16_t NodePacketCounter = 0x4711;

void L1_enterCriticalSection(void) { WaitForSingleObject(nodeLock, INFINITE); }
void L1_leaveCriticalSection(void) { ReleaseMutex(nodeLock); }

void L1_enterISR(void) {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  latestInterruptCounter.store(counter.QuadPart);
  timerInterrupts.fetch_add(1);
}
void L1_leaveISR(void) {}

uint32_t L1_takeSequenceNumber_IsrSafe(void) { return NodePacketCounter++; }

L1_BOOL L1_List_isInAList(const L1_ListElement *element) { return element->Prev != NULL; }

/* Appends at the tail; the tests look at order and count only. */
void L1_List_insertPacket(L1_List *list, L1_Packet *packet) {
  L1_ListElement *last = &list->SentinelElement;
  while (last->Next != NULL) {
    last = last->Next;
  }
  packet->ListElement.Prev = last;
  packet->ListElement.Next = NULL;
  last->Next = &packet->ListElement;
}

/* Counting stops here, so that a port corrupted by a packet linked twice
 * (a cycle) shows as too many packets instead of a hang. */
#define QUEUED_PACKETS_COUNTED 16u

uint32_t queuedPackets(void) {
  uint32_t count = 0;
  L1_enterCriticalSection();
  for (L1_ListElement *e = L1_TaskInputPorts[0].WaitingList.SentinelElement.Next;
       e != NULL && count < QUEUED_PACKETS_COUNTED; e = e->Next) {
    count++;
  }
  L1_leaveCriticalSection();
  return count;
}

L1_Packet *takeQueuedPacket(void) {
  L1_enterCriticalSection();
  L1_ListElement *head = L1_TaskInputPorts[0].WaitingList.SentinelElement.Next;
  if (head != NULL) {
    L1_TaskInputPorts[0].WaitingList.SentinelElement.Next = head->Next;
    if (head->Next != NULL) {
      head->Next->Prev = &L1_TaskInputPorts[0].WaitingList.SentinelElement;
    }
    head->Prev = NULL;
    head->Next = NULL;
  }
  L1_leaveCriticalSection();
  return (L1_Packet *)head;
}

static DWORD WINAPI runTimerInterrupt(LPVOID parameter) {
  timerInterruptThread.store(syscall(SYS_gettid));
  return Win32Timer_ISR(parameter);
}

void startTimerInterrupt(void) {
  static bool started = false;
  if (!started) {
    L1_initTimer();
    CreateThread(NULL, 0, runTimerInterrupt, NULL, 0, NULL);
    started = true;
  }
}
