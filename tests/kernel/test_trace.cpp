/* The trace ring. */
#include <gtest/gtest.h>

#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

class TraceTest : public KernelFixture {
 protected:
  void write(uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
      L1_Trace_write(L1_KERNEL_SERVICING_REQUEST, i, 0);
    }
  }
};

struct RingCase {
  uint32_t writes;
  uint32_t next;
  uint32_t oldest;
  uint32_t available;
};

class RingTest : public TraceTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingTest, OldestEntryIsGivenUpWhenFull) {
  write(GetParam().writes);
  EXPECT_EQ(L1_Trace_getNextTraceLine(), GetParam().next);
  EXPECT_EQ(L1_Trace_getOldestTraceLine(), GetParam().oldest);
  EXPECT_EQ(L1_Trace_getNumberOfAvailableTraceLines(), GetParam().available);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingTest,
                         ::testing::Values(RingCase{0, 0, 0, 0}, RingCase{1, 1, 0, 1},
                                           RingCase{4095, 4095, 0, 4095}, RingCase{4096, 0, 1, 4095},
                                           RingCase{4097, 1, 2, 4095}, RingCase{4096 + 4095, 4095, 0, 4095}));

TEST_F(TraceTest, EntryHoldsTypeStampAndParameters) {
  L1_Trace_write(SYNC_PACKET_ROUTING, 0x1234, 0x00030011);
  const L1_TraceEvent &e = L1_Trace_TraceBuffer[0];
  EXPECT_EQ(e.param0, (uint32_t)SYNC_PACKET_ROUTING);
  EXPECT_NE(e.param1, 0u);
  EXPECT_EQ(e.param2, 0x1234u);
  EXPECT_EQ(e.param3, 0x00030011u);
}

TEST_F(TraceTest, DisabledTracingRecordsNothingAndResumesInPlace) {
  write(3);
  L1_Trace_disableTracing();
  request(kTaskA, taskID(kTaskC), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT);
  L1_Trace_insertMarker(1, 2);
  EXPECT_EQ(L1_Trace_getNumberOfAvailableTraceLines(), 3u);
  L1_Trace_enableTracing();
  L1_Trace_insertMarker(1, 2);
  EXPECT_EQ(L1_Trace_getNextTraceLine(), 4u);
  EXPECT_EQ(L1_Trace_TraceBuffer[3].param0 & 0xFFu, USER_MARKER);
}

TEST_F(TraceTest, MarkerNamesTheCurrentTask) {
  L1_CurrentTaskCR = &task(kTaskA);
  L1_Trace_insertMarker(7, 42);
  L1_enterCriticalSection();
  L1_Trace_insertMarkerIsrSafe(0xFFFF, 1);
  L1_leaveCriticalSection();
  std::vector<L1_TraceEvent> entries = traceEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].param0 & 0xFFu, USER_MARKER);
  EXPECT_EQ(entries[0].param2, (kTaskA << 16) | 7u);
  EXPECT_EQ(entries[0].param3, 42u);
  EXPECT_EQ(entries[1].param2, (kTaskA << 16) | 0xFFFFu);
}

/* The kernel task writes under the node lock, so a marker from an interrupt
 * that comes just before gets a slot of its own. */
TEST_F(TraceTest, KernelEntriesAndInterruptMarkersNeverShareASlot) {
  fake::platform.interruptBeforeNextLock = [] { L1_Trace_insertMarkerIsrSafe(5, 55); };
  L1_Trace_write(L1_KERNEL_SERVICING_REQUEST, 1, 2);
  EXPECT_EQ(traceTypes(), (std::vector<uint8_t>{USER_MARKER, L1_KERNEL_SERVICING_REQUEST}));
  EXPECT_EQ(traceEntries()[0].param3, 55u);
}

TEST_F(TraceTest, EveryKernelTracePointHoldsTheNodeLock) {
  request(kTaskA, taskID(kTaskC), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT);
  request(kTaskA, idOn(kRoutedNode, 2), L1_SEMAPHORE_SIGNAL, L1_ASYNC);
  ASSERT_GT(L1_Trace_getNumberOfAvailableTraceLines(), 8u);
  EXPECT_EQ(fake::platform.stampsWithoutLock, 0);
}

/* ---- Streaming: a reader takes the entries, a full ring counts its losses. */

class StreamingTraceTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    L1_Trace_setStreaming(L1_TRUE);
  }
  void TearDown() override {
    L1_Trace_setStreaming(L1_FALSE);
    TraceTest::TearDown();
  }
  /* Entries the reader took so far, oldest first. */
  std::vector<L1_TraceEvent> taken;
  void take(uint32_t max) {
    std::vector<L1_TraceEvent> batch(max);
    batch.resize(L1_Trace_takeEntries(batch.data(), max));
    taken.insert(taken.end(), batch.begin(), batch.end());
  }
};

static uint8_t typeOf(const L1_TraceEvent &e) { return static_cast<uint8_t>(e.param0 & 0xFFu); }

/* A writer that outruns its reader: every write carries its own number in
 * param2, so each loss entry must count exactly the numbers missing before
 * the next entry, and the stamp of the first of them lies between the
 * stamps around the gap. */
struct OverflowCase {
  const char *name;
  uint32_t rounds;
  uint32_t writesPerRound;
  uint32_t takesPerRound;
};

class OverflowTest : public StreamingTraceTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(OverflowTest, EveryEntryIsTakenOrCountedLost) {
  const OverflowCase &c = GetParam();
  uint32_t written = 0;
  for (uint32_t round = 0; round < c.rounds; ++round) {
    for (uint32_t i = 0; i < c.writesPerRound; ++i) {
      L1_Trace_write(L1_KERNEL_SERVICING_REQUEST, written++, 0);
    }
    take(c.takesPerRound);
  }
  while (L1_Trace_getNumberOfAvailableTraceLines() > 0 || L1_Trace_getPendingLostEntries() > 0) {
    take(4096);
  }
  uint64_t kept = 0, lost = 0;
  int64_t lastNumber = -1;
  uint32_t lastStamp = 0, pendingLoss = 0, pendingFirstStamp = 0, pendingOwnStamp = 0;
  for (const L1_TraceEvent &e : taken) {
    if (typeOf(e) == L1_TRACE_EVENTS_LOST) {
      /* A reader that frees one slot at a time sees loss entries in a row:
       * together they count the gap, the first one stamps its start. */
      ASSERT_GT(e.param2, 0u);
      if (pendingLoss == 0) {
        pendingFirstStamp = e.param3;
        pendingOwnStamp = e.param1;
      }
      pendingLoss += e.param2;
      lost += e.param2;
      continue;
    }
    ASSERT_EQ(typeOf(e), L1_KERNEL_SERVICING_REQUEST);
    EXPECT_EQ(static_cast<int64_t>(e.param2) - lastNumber - 1, static_cast<int64_t>(pendingLoss))
        << "entry " << e.param2;
    if (pendingLoss > 0) {
      EXPECT_GT(pendingFirstStamp, lastStamp);
      EXPECT_LT(pendingFirstStamp, pendingOwnStamp);
    }
    pendingLoss = 0;
    lastNumber = e.param2;
    lastStamp = e.param1;
    kept++;
  }
  /* Losses at the very end, with no entry after them. */
  EXPECT_EQ(static_cast<int64_t>(written) - lastNumber - 1, static_cast<int64_t>(pendingLoss));
  EXPECT_EQ(kept + lost, written);
  EXPECT_EQ(L1_Trace_getRecordedEntries(), written);
  if (c.writesPerRound > c.takesPerRound + 4095) {
    EXPECT_GT(lost, 0u);
  }
  if (c.writesPerRound <= 4095 && c.takesPerRound >= c.writesPerRound) {
    EXPECT_EQ(lost, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverflowTest,
    ::testing::Values(OverflowCase{"ReaderKeepsUp", 8, 3000, 4096}, OverflowCase{"SlowReader", 12, 5000, 700},
                      OverflowCase{"ReaderTakesOneAtATime", 3, 4100, 1},
                      OverflowCase{"ReaderNeverTakes", 1, 10000, 0}),
    [](const ::testing::TestParamInfo<OverflowCase> &info) { return std::string(info.param.name); });

TEST_F(StreamingTraceTest, FullRingKeepsItsEntriesAndRecordsTheLossOnceThereIsRoom) {
  write(4095 + 3);
  EXPECT_EQ(L1_Trace_getOldestTraceLine(), 0u);
  EXPECT_EQ(L1_Trace_getPendingLostEntries(), 3u);
  take(1);
  /* The freed slot takes the loss entry at once, without waiting for a write. */
  EXPECT_EQ(L1_Trace_getPendingLostEntries(), 0u);
  take(4096);
  ASSERT_EQ(taken.size(), 4096u);
  EXPECT_EQ(typeOf(taken.back()), L1_TRACE_EVENTS_LOST);
  EXPECT_EQ(taken.back().param2, 3u);
}

TEST_F(StreamingTraceTest, LeavingStreamingRecordsThePendingLossAndOverwritesAgain) {
  write(4095 + 2);
  L1_Trace_setStreaming(L1_FALSE);
  EXPECT_EQ(L1_Trace_getPendingLostEntries(), 0u);
  const std::vector<L1_TraceEvent> entries = traceEntries();
  ASSERT_EQ(entries.size(), 4095u);
  EXPECT_EQ(typeOf(entries.back()), L1_TRACE_EVENTS_LOST);
  EXPECT_EQ(entries.back().param2, 2u);
  EXPECT_EQ(entries.front().param2, 1u) << "the plain ring gives up its oldest entry for the loss entry";
}

/* The reader's wake-up comes once when the ring fills to its threshold, and
 * again only after the reader took entries. */
int wakeUps;
void countWakeUp(void) { wakeUps++; }

TEST_F(StreamingTraceTest, ReaderIsWokenOncePerCrossingOfItsThreshold) {
  wakeUps = 0;
  L1_Trace_setReaderWakeUp(countWakeUp, 100);
  write(99);
  EXPECT_EQ(wakeUps, 0);
  write(1);
  EXPECT_EQ(wakeUps, 1);
  write(500);
  EXPECT_EQ(wakeUps, 1) << "no wake-up while the reader has not taken";
  take(550);
  write(1);
  EXPECT_EQ(wakeUps, 1) << "below the threshold after the take";
  write(48);
  EXPECT_EQ(wakeUps, 1);
  write(1);
  EXPECT_EQ(wakeUps, 2);
  L1_Trace_setReaderWakeUp(NULL, 0);
}

/* A node that streams from its start: until the stream opens its ring
 * overwrites as the plain ring does, counting what it gives up. */
class AwaitingStreamTest : public StreamingTraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    L1_Trace_streamFromStart(L1_TRUE);
    L1_Trace_reset();
  }
  void TearDown() override {
    StreamingTraceTest::TearDown();
    L1_Trace_streamFromStart(L1_FALSE);
  }
  /* More than a ring's worth: the first kOverwritten are given up. */
  static constexpr uint32_t kOverwritten = 10;
  static constexpr uint32_t kWritten = 4095 + kOverwritten;
};

TEST_F(AwaitingStreamTest, StreamThatNeverOpensLeavesExactlyThePlainRing) {
  write(kWritten);
  const uint32_t firstKeptStamp = traceEntries().front().param1;
  L1_Trace_setStreaming(L1_FALSE);
  const std::vector<L1_TraceEvent> entries = traceEntries();
  ASSERT_EQ(entries.size(), 4095u);
  EXPECT_EQ(entries.front().param2, kOverwritten) << "the oldest entries were given up, as without streaming";
  EXPECT_EQ(entries.front().param1, firstKeptStamp);
  EXPECT_EQ(entries.back().param2, kWritten - 1);
  EXPECT_EQ(L1_Trace_getPendingLostEntries(), 0u) << "no loss entry in a ring that never streamed";
  EXPECT_EQ(L1_Trace_getRecordedEntries(), 0u);
}

TEST_F(AwaitingStreamTest, StreamThatOpensLateRecordsWhatTheRingGaveUpMeanwhile) {
  write(1);
  const uint32_t firstStamp = traceEntries().front().param1;
  write(kWritten - 1);
  L1_Trace_setStreaming(L1_TRUE);
  EXPECT_EQ(L1_Trace_getPendingLostEntries(), kOverwritten);
  while (L1_Trace_getNumberOfAvailableTraceLines() > 0 || L1_Trace_getPendingLostEntries() > 0) {
    take(4096);
  }
  ASSERT_EQ(taken.size(), 4095u + 1u);
  EXPECT_EQ(taken.front().param2, kOverwritten - 1) << "writes count from 0 again after the first";
  EXPECT_EQ(typeOf(taken.back()), L1_TRACE_EVENTS_LOST);
  EXPECT_EQ(taken.back().param2, kOverwritten);
  EXPECT_EQ(taken.back().param3, firstStamp) << "the loss is stamped with the first entry given up";
  EXPECT_EQ(L1_Trace_getRecordedEntries(), kWritten);
}

TEST_F(StreamingTraceTest, DisabledTracingCountsNothing) {
  L1_Trace_disableTracing();
  write(5000);
  L1_Trace_enableTracing();
  EXPECT_EQ(L1_Trace_getPendingLostEntries(), 0u);
  EXPECT_EQ(L1_Trace_getNumberOfAvailableTraceLines(), 0u);
}

}  // namespace
