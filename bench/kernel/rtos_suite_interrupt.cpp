/*
 * The suite's emulated interrupts. A task raises one by setting its trigger
 * event and waits, holding the processor, until the interrupt thread has
 * entered the interrupt: the scheduler thread stops the task, the interrupt
 * queues its packet into the kernel input port, and on its exit the kernel
 * serves the packet before any task runs again.
 */
#include "bench/kernel/rtos_suite.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

/* Ahead of every task request in the kernel input port, as the timer's. */
#define SUITE_INTERRUPT_PACKET_PRIORITY 2

/* A packet an interrupt sends: no requester (0), so it gets no answer. */
static L1_Packet makeInterruptPacket(uint16_t service, L1_PortID destination) {
  L1_Packet packet = {};
  packet.ListElement.Priority = SUITE_INTERRUPT_PACKET_PRIORITY;
  packet.ServiceID = service;
  packet.DestinationPortID = destination;
  packet.Timeout = L1_INFINITE_TIMEOUT;
  return packet;
}

SuiteInterrupt Suite_SemaphoreInterrupt = {
    NULL, NULL, makeInterruptPacket(L1_SEMAPHORE_SIGNAL, SUITE_HUB_ID(SUITE_SEM_IRQ))};
SuiteInterrupt Suite_ResumeInterrupt = {
    NULL, NULL, makeInterruptPacket(L1_SID_RESUME_TASK, SUITE_TASK_ID(SUITE_IRQP_HIGH))};

/* An auto-reset, unsignalled event; the run cannot go on without it. */
static HANDLE createEvent(void) {
  HANDLE event = CreateEventA(NULL, FALSE, FALSE, NULL);
  if (event == NULL) {
    Suite_fail("cannot create an interrupt's event");
  }
  return event;
}

void Suite_createInterrupts(void) {
  SuiteInterrupt *sources[] = {&Suite_SemaphoreInterrupt, &Suite_ResumeInterrupt};
  for (SuiteInterrupt *source : sources) {
    source->trigger = createEvent();
    source->taken = createEvent();
  }
}

/* Queues the source's packet under the node lock, as an interrupt does. A
 * packet still queued from an earlier raise is left where it is: linking it
 * twice would corrupt the input port. Caller: the interrupt thread, between
 * L1_enterISR and L1_leaveISR. */
static void postPacket(SuiteInterrupt *source) {
  L1_enterCriticalSection();
  if (!L1_List_isInAList(&source->packet.ListElement)) {
    source->packet.SequenceNumber = L1_takeSequenceNumber_IsrSafe();
    L1_List_insertPacket(&L1_TaskInputPorts[0].WaitingList, &source->packet);
  }
  L1_leaveCriticalSection();
}

DWORD WINAPI Suite_interruptThread(LPVOID parameter) {
  SuiteInterrupt *source = (SuiteInterrupt *)parameter;
  for (;;) {
    if (WaitForSingleObject(source->trigger, INFINITE) != WAIT_OBJECT_0) {
      Suite_fail("an interrupt thread cannot wait for its trigger");
    }
    L1_enterISR();
    postPacket(source);
    SetEvent(source->taken);
    L1_leaveISR();
  }
}

void Suite_raiseInterrupt(SuiteInterrupt *source) {
  SetEvent(source->trigger);
  if (WaitForSingleObject(source->taken, INFINITE) != WAIT_OBJECT_0) {
    Suite_fail("a task cannot wait for its interrupt to be taken");
  }
}
