/*
 * The timer driver with its real interrupt thread and waitable timer: an
 * expiry comes no earlier than due and carries the id of the latest arming,
 * cancelled timeouts never fire, the remaining time follows the clock, and
 * the one awake packet is never queued twice. Also the time stamps.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fake_interrupt_host.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/detail/wtimer.h"

/* Bound of every wait for an expiry that must come. */
#define TIMER_TEST_BOUND_MS 20000u
/* Time given to an expiry that must not come, beyond its due time. */
#define TIMER_TEST_GRACE_MS 200u
/* How far a case whose verdict needs one call to come before a due time
 * stretches its times, doubling them, on a machine too slow for them. */
#define TIMER_TEST_MAX_STRETCH 16u
/* Performance-counter ticks per millisecond (10 MHz counter). */
#define COUNTER_TICKS_PER_MS 10000

static int64_t counterNow(void) {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

static uint32_t carriedId(const L1_Packet *packet) {
  uint32_t id = 0;
  memcpy(&id, packet->Data, sizeof id);
  return id;
}

class TimerDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    startTimerInterrupt();
    L1_Timer_cancelTimeout();
    while (takeQueuedPacket() != NULL) {
    }
  }

  void TearDown() override {
    L1_Timer_cancelTimeout();
    while (takeQueuedPacket() != NULL) {
    }
  }

  /* Waits (bounded) until `count` timer interrupts have entered in total. */
  static bool awaitInterrupts(uint32_t count) {
    for (uint32_t waited = 0; timerInterrupts.load() < count; waited++) {
      if (waited >= TIMER_TEST_BOUND_MS) {
        return false;
      }
      Sleep(1);
    }
    return true;
  }

  /* Waits (bounded) until the interrupt thread has queued its packet. */
  static bool awaitPacket(void) {
    for (uint32_t waited = 0; queuedPackets() == 0; waited++) {
      if (waited >= TIMER_TEST_BOUND_MS) {
        return false;
      }
      Sleep(1);
    }
    return true;
  }
};

TEST_F(TimerDriver, OneMillisecondTimeoutFiresNoEarlierThanDueWithItsId) {
  uint32_t before = timerInterrupts.load();
  int64_t armed = counterNow();
  L1_Timer_setTimeout(1, 0xC0FFEE01u);
  ASSERT_TRUE(awaitPacket());
  EXPECT_EQ(timerInterrupts.load(), before + 1);
  EXPECT_GE(latestInterruptCounter.load() - armed, COUNTER_TICKS_PER_MS);

  L1_Packet *packet = takeQueuedPacket();
  ASSERT_EQ(packet, &TimerISRPacket);
  EXPECT_EQ(packet->ServiceID, L1_SID_AWAKE_TASK);
  EXPECT_EQ(packet->ListElement.Priority, 2);
  EXPECT_EQ(packet->DataSize, 4u);
  EXPECT_EQ(carriedId(packet), 0xC0FFEE01u);
  EXPECT_EQ(packet->RequestingTaskID, 0x300u);
  EXPECT_EQ(packet->DestinationPortID, 0x300u);
  EXPECT_EQ(L1_Win32_TimerStarted.load(), 0);
  EXPECT_EQ(L1_Win32_TimerRunning.load(), 1);
  EXPECT_EQ(L1_Timer_getRemainingTimeoutTicks(), 0u) << "the end has been reached";
}

TEST_F(TimerDriver, AwakePacketTakesTheNextSequenceNumber) {
  uint16_t expected = NodePacketCounter;
  L1_Timer_setTimeout(1, 7);
  ASSERT_TRUE(awaitPacket());
  EXPECT_EQ(takeQueuedPacket()->SequenceNumber, expected);
  EXPECT_EQ(NodePacketCounter, (uint16_t)(expected + 1));
}

/* Runs attempt(stretch), which returns whether its calls came in time for
 * a verdict (it checks only then), with stretch 1, 2, 4, ... until one did;
 * false when none did up to TIMER_TEST_MAX_STRETCH. */
template <typename Attempt>
static bool attemptUntilDecided(Attempt attempt) {
  for (L1_Timeout stretch = 1; stretch <= TIMER_TEST_MAX_STRETCH; stretch *= 2) {
    if (attempt(stretch)) {
      return true;
    }
  }
  return false;
}

struct RearmCase {
  const char *name;
  L1_Timeout first;
  L1_Timeout second;
};

void PrintTo(const RearmCase &c, std::ostream *os) { *os << c.name; }

class TimerRearm : public TimerDriver, public ::testing::WithParamInterface<RearmCase> {};

/* Arming again replaces due time and id: one packet, with the second id, no
 * earlier than the second due time, and none for the first arming. That
 * holds only when the second arming comes before the first is due: a run
 * where the machine was too slow for that decides nothing and is tried again
 * with both times stretched. */
TEST_P(TimerRearm, ReplacesDueTimeAndIdWithOnePacket) {
  const RearmCase &c = GetParam();
  bool decided = attemptUntilDecided([&c](L1_Timeout stretch) {
    const L1_Timeout first = c.first * stretch;
    const L1_Timeout second = c.second * stretch;
    uint32_t before = timerInterrupts.load();
    int64_t armed = counterNow();
    L1_Timer_setTimeout(first, 0xA1u);
    int64_t rearmed = counterNow();
    L1_Timer_setTimeout(second, 0xB2u);
    bool rearmedBeforeDue = counterNow() - armed < (int64_t)first * COUNTER_TICKS_PER_MS;
    EXPECT_TRUE(awaitPacket());
    if (rearmedBeforeDue) {
      EXPECT_GE(latestInterruptCounter.load() - rearmed, (int64_t)second * COUNTER_TICKS_PER_MS);
      EXPECT_EQ(carriedId(takeQueuedPacket()), 0xB2u);
    }
    Sleep((first > second ? first : second) + TIMER_TEST_GRACE_MS);
    if (rearmedBeforeDue) {
      EXPECT_EQ(timerInterrupts.load(), before + 1);
      EXPECT_EQ(queuedPackets(), 0u);
    }
    while (takeQueuedPacket() != NULL) {
    }
    return rearmedBeforeDue;
  });
  EXPECT_TRUE(decided) << "no second arming came before the first was due";
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerRearm,
                         ::testing::Values(RearmCase{"Earlier", 300, 5}, RearmCase{"Later", 5, 150}),
                         [](const ::testing::TestParamInfo<RearmCase> &info) { return info.param.name; });

/* The cancel must come before the due time for a verdict (see
 * attemptUntilDecided). */
TEST_F(TimerDriver, CancelledTimeoutPostsNothingAndHasNoRemainingTime) {
  bool decided = attemptUntilDecided([](L1_Timeout stretch) {
    const L1_Timeout due = 20 * stretch;
    uint32_t before = timerInterrupts.load();
    int64_t armed = counterNow();
    L1_Timer_setTimeout(due, 0xDEADu);
    L1_Timer_cancelTimeout();
    bool cancelledBeforeDue = counterNow() - armed < (int64_t)due * COUNTER_TICKS_PER_MS;
    EXPECT_EQ(L1_Timer_getRemainingTimeoutTicks(), 0u);
    EXPECT_EQ(L1_Win32_TimerRunning.load(), 0);
    Sleep(due + TIMER_TEST_GRACE_MS);
    if (cancelledBeforeDue) {
      EXPECT_EQ(timerInterrupts.load(), before);
      EXPECT_EQ(queuedPackets(), 0u);
    }
    while (takeQueuedPacket() != NULL) {
    }
    return cancelledBeforeDue;
  });
  EXPECT_TRUE(decided) << "no cancel came before its due time";

  L1_Timer_setTimeout(1, 0xBEEFu);
  ASSERT_TRUE(awaitPacket()) << "a cancelled timer fires again once armed";
  EXPECT_EQ(carriedId(takeQueuedPacket()), 0xBEEFu);
}

/* A second expiry before the kernel has served the first packet must not
 * link the packet into the input port again; the packet takes the new id. */
TEST_F(TimerDriver, AwakePacketStillQueuedIsNotQueuedTwice) {
  uint32_t before = timerInterrupts.load();
  L1_Timer_setTimeout(1, 0x11u);
  ASSERT_TRUE(awaitInterrupts(before + 1));
  L1_Timer_setTimeout(1, 0x22u);
  ASSERT_TRUE(awaitInterrupts(before + 2));
  ASSERT_TRUE(awaitPacket());
  Sleep(TIMER_TEST_GRACE_MS);
  EXPECT_EQ(queuedPackets(), 1u);
  EXPECT_EQ(carriedId(takeQueuedPacket()), 0x22u);
}

/* Right after arming t ms the remaining time is t, less the whole
 * milliseconds that passed around the arming (t or t-1 on an idle machine). */
TEST_F(TimerDriver, RemainingTimeRightAfterArmingFollowsTheClock) {
  for (L1_Timeout t : {1u, 50u, 1000u, 3600000u}) {
    uint64_t before = 0;
    uint64_t after = 0;
    ASSERT_EQ(L1_getExpiredMsec(&before), RC_OK);
    L1_Timer_setTimeout(t, t);
    L1_Time remaining = L1_Timer_getRemainingTimeoutTicks();
    ASSERT_EQ(L1_getExpiredMsec(&after), RC_OK);
    EXPECT_LE(remaining, t);
    EXPECT_GE((uint64_t)remaining + (after - before), (uint64_t)t) << "t = " << t;
    L1_Timer_cancelTimeout();
  }
}

/* Context switches the thread made of its own accord, from /proc. */
static long voluntarySwitches(long thread) {
  char path[64];
  char line[128];
  long switches = -1;
  snprintf(path, sizeof path, "/proc/self/task/%ld/status", thread);
  FILE *status = fopen(path, "r");
  if (status == NULL) {
    return -1;
  }
  while (fgets(line, sizeof line, status) != NULL) {
    if (sscanf(line, "voluntary_ctxt_switches: %ld", &switches) == 1) {
      break;
    }
  }
  fclose(status);
  return switches;
}

/* An idle period, and the wake-ups allowed in it: a thread blocked on the
 * timer makes none, one that polls every millisecond makes hundreds. */
#define IDLE_PERIOD_MS 300u
#define IDLE_WAKEUPS_ALLOWED 10

/* With no timeout armed the interrupt thread sleeps on the timer instead of
 * polling, so an idle node uses no CPU for its timer. */
TEST_F(TimerDriver, InterruptThreadStaysAsleepWhileNothingIsArmed) {
  L1_Timer_setTimeout(1, 1);
  ASSERT_TRUE(awaitPacket());
  takeQueuedPacket();
  long thread = timerInterruptThread.load();
  long before = voluntarySwitches(thread);
  ASSERT_GE(before, 0);
  Sleep(IDLE_PERIOD_MS);
  EXPECT_LT(voluntarySwitches(thread) - before, IDLE_WAKEUPS_ALLOWED);
}

TEST(TimerTicks, MillisecondsAreTicks) {
  for (L1_Timeout n : {0u, 1u, 20u, 1000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    EXPECT_EQ(L1_msec2ticks(n), n);
  }
}

/* Runs in a fresh process (threadsafe death test), where L1_initTimer has not run. */
TEST(TimerClock, FailsForNullAndBeforeInitialisation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        uint64_t value = 42;
        bool ok = L1_getExpiredMsec(&value) == RC_FAIL && value == 42 && L1_Timer_getCurrentTime() == 0;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(L1_getExpiredMsec(NULL), RC_FAIL);
}

TEST(TimeStamp, UsesTheRawCounterAndLeavesTheTypeByteFree) {
  L1_TraceEvent event = {0xFFFFFFFFu, 0, 0xAAAAAAAAu, 0x55555555u};
  uint32_t before = (uint32_t)counterNow();
  ASSERT_EQ(L1_Trace_TimeStamp(&event), RC_OK);
  uint32_t after = (uint32_t)counterNow();
  EXPECT_EQ(event.param0, 0u) << "no low-frequency counter: param0 is the type alone";
  EXPECT_LE(event.param1 - before, after - before) << "param1 is the counter's low 32 bits";
  EXPECT_EQ(event.param2, 0xAAAAAAAAu);
  EXPECT_EQ(event.param3, 0x55555555u);

  L1_TimeStamp stamp = {0, 0xFFFFFFFFu};
  ASSERT_EQ(L1_Timer_getTimeStamp(&stamp), RC_OK);
  EXPECT_EQ(stamp.lowFreqTicks, 0u);
  EXPECT_EQ(L1_Trace_TimeStamp(NULL), RC_FAIL);
  EXPECT_EQ(L1_Timer_getTimeStamp(NULL), RC_FAIL);
}

TEST(TimeStamp, FrequenciesAreTheCounterAndNone) {
  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(L1_Timer_getHighCounterFrequency(), (uint32_t)frequency.QuadPart);
  EXPECT_EQ(L1_Trace_getHighCounterFrequency(), (uint32_t)frequency.QuadPart);
  EXPECT_EQ(L1_Timer_getLowCounterFrequency(), 0u);
  EXPECT_EQ(L1_Trace_getLowCounterFrequency(), 0u);
}
