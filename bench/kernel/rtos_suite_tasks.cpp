/*
 * The test tasks of the suite. Each loops for ever and counts its
 * operations in its own counter; the director stops it at the end of its
 * test. Every kernel call here is a blocking request of the running task.
 */
#include <cstring>

#include "bench/kernel/rtos_suite.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_packet_api.h"

/* Steps of one round of the basic processing test's computation. */
#define BASIC_STEPS 64u
/* Words the computation writes, so that it is kept. */
#define BASIC_WORDS 16u

static uint32_t basicWork[BASIC_WORDS];

/* The calling task's index. Caller: a task. */
static uint32_t findOwnIndex(void) { return L1_INDEX_OF(L1_CurrentTaskCR->TaskID); }

/* One more operation of the calling task. */
static void countOperation(void) { Suite_Counters[findOwnIndex()].fetch_add(1, std::memory_order_relaxed); }

static L1_Status requestOnTask(uint32_t task, uint16_t service) {
  return L1_buildAndInsertPacket(SUITE_TASK_ID(task), L1_CurrentTaskCR->RequestPacket, service, L1_INFINITE_TIMEOUT);
}

static L1_Status requestOnHub(uint32_t hub, uint16_t service) {
  return L1_buildAndInsertPacket(SUITE_HUB_ID(hub), L1_CurrentTaskCR->RequestPacket, service, L1_INFINITE_TIMEOUT);
}

/* The calling task sets itself aside until another resumes it. */
static void suspendSelf(void) {
  if (requestOnTask(findOwnIndex(), L1_SID_SUSPEND_TASK) != RC_OK) {
    Suite_fail("a task could not suspend itself");
  }
}

/* One round of plain computation: xorshift steps folded into a few words. */
static void computeRound(uint32_t seed) {
  uint32_t x = seed | 1u;
  for (uint32_t i = 0; i < BASIC_STEPS; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    basicWork[i % BASIC_WORDS] += x;
  }
}

void Suite_basicTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (uint32_t round = 0;; round++) {
    computeRound(round);
    countOperation();
  }
}

/* Resuming a task that is not suspended is refused at once; asked of
 * oneself, the answer puts the task behind every equally urgent ready task,
 * which is a yield. */
void Suite_cooperativeTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    requestOnTask(findOwnIndex(), L1_SID_RESUME_TASK);
    countOperation();
  }
}

/* The chain: the least urgent task resumes the next more urgent one, which
 * runs at once and resumes the next, up to the most urgent; each counts and
 * suspends itself, handing back down the chain. */
void Suite_preemptiveTask(L1_TaskArguments arguments) {
  (void)arguments;
  uint32_t self = findOwnIndex();
  for (;;) {
    if (self != SUITE_PRE_4) {
      suspendSelf();
    }
    if (self != SUITE_PRE_0 && requestOnTask(self - 1u, L1_SID_RESUME_TASK) != RC_OK) {
      Suite_fail("a task of the preemptive chain could not resume the next one");
    }
    countOperation();
  }
}

void Suite_interruptTakerTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    Suite_raiseInterrupt(&Suite_SemaphoreInterrupt);
    if (requestOnHub(SUITE_SEM_IRQ, L1_SEMAPHORE_TEST) != RC_OK) {
      Suite_fail("the interrupt's semaphore could not be taken");
    }
    countOperation();
  }
}

/* Raises the interrupt that resumes the high task; it counts nothing
 * itself, so a round only counts when the high task really ran. */
void Suite_interruptLowTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    Suite_raiseInterrupt(&Suite_ResumeInterrupt);
  }
}

/* More urgent than the low task: it suspends itself before the low task
 * first runs, and again after every run the interrupt gives it. */
void Suite_interruptHighTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    suspendSelf();
    countOperation();
  }
}

/* Sends a message through the port to the echo task and receives it back
 * through the same port; the echo, more urgent, always waits on the port
 * before the sender acts, so the sender's receive pairs with the echo's send. */
void Suite_messageSenderTask(L1_TaskArguments arguments) {
  (void)arguments;
  L1_Packet *packet = L1_CurrentTaskCR->RequestPacket;
  uint8_t message[SUITE_MESSAGE_SIZE];
  for (uint32_t round = 0;; round++) {
    for (uint32_t i = 0; i < SUITE_MESSAGE_SIZE; i++) {
      message[i] = (uint8_t)(round + i);
    }
    memcpy(packet->Data, message, SUITE_MESSAGE_SIZE);
    packet->DataSize = SUITE_MESSAGE_SIZE;
    if (requestOnHub(SUITE_PORT_ECHO, L1_PORT_SEND) != RC_OK ||
        requestOnHub(SUITE_PORT_ECHO, L1_PORT_RECEIVE) != RC_OK) {
      Suite_fail("the message could not pass through the port");
    }
    if (packet->DataSize != SUITE_MESSAGE_SIZE || memcmp(packet->Data, message, SUITE_MESSAGE_SIZE) != 0) {
      Suite_fail("the message came back changed");
    }
    countOperation();
  }
}

/* Receives a message and sends the same packet contents back. */
void Suite_messageEchoTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    if (requestOnHub(SUITE_PORT_ECHO, L1_PORT_RECEIVE) != RC_OK ||
        requestOnHub(SUITE_PORT_ECHO, L1_PORT_SEND) != RC_OK) {
      Suite_fail("the echo could not pass the message back");
    }
  }
}

void Suite_synchronizationTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    if (requestOnHub(SUITE_SEM_SYNC, L1_SEMAPHORE_SIGNAL) != RC_OK ||
        requestOnHub(SUITE_SEM_SYNC, L1_SEMAPHORE_TEST) != RC_OK) {
      Suite_fail("a signalled semaphore could not be tested");
    }
    countOperation();
  }
}

void Suite_memoryTask(L1_TaskArguments arguments) {
  (void)arguments;
  for (;;) {
    L1_Packet *packet = NULL;
    if (L1_AllocatePacket(SUITE_HUB_ID(SUITE_POOL), &packet, L1_NO_WAIT) != RC_OK || packet == NULL) {
      Suite_fail("a packet could not be taken from a pool with free packets");
    }
    if (L1_DeallocatePacket_W(SUITE_HUB_ID(SUITE_POOL), packet) != RC_OK) {
      Suite_fail("a packet could not be given back to its pool");
    }
    countOperation();
  }
}
