/* The trace ring. */
#include <gtest/gtest.h>

#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

class TraceTest : public KernelFixture {
 protected:
  // Entry i carries i as its first parameter, so the entries in the ring can be told apart.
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

// The ring has 4096 slots but keeps one free, so full and empty differ. For example, after 4097
// writes next is 1, oldest is 2 and 4095 entries remain.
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

// param0 holds the event type, param1 a nonzero stamp, and param2 and param3 the two arguments as
// given.
TEST_F(TraceTest, EntryHoldsTypeStampAndParameters) {
  L1_Trace_write(SYNC_PACKET_ROUTING, 0x1234, 0x00030011);
  const L1_TraceEvent &e = L1_Trace_TraceBuffer[0];
  EXPECT_EQ(e.param0, (uint32_t)SYNC_PACKET_ROUTING);
  EXPECT_NE(e.param1, 0u);
  EXPECT_EQ(e.param2, 0x1234u);
  EXPECT_EQ(e.param3, 0x00030011u);
}

// While tracing is off, neither the suspend request nor the marker takes a slot. After it is back
// on, the marker lands in slot 3, right after the three earlier writes.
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

// param2 packs the current task's index into the upper 16 bits and the marker id into the lower
// 16. The interrupt-safe variant is called inside the critical section.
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
  // The hook fires just before the write takes the lock. The marker therefore gets slot 0 and the
  // kernel entry gets the next slot.
  fake::platform.interruptBeforeNextLock = [] { L1_Trace_insertMarkerIsrSafe(5, 55); };
  L1_Trace_write(L1_KERNEL_SERVICING_REQUEST, 1, 2);
  EXPECT_EQ(traceTypes(), (std::vector<uint8_t>{USER_MARKER, L1_KERNEL_SERVICING_REQUEST}));
  EXPECT_EQ(traceEntries()[0].param3, 55u);
}

// More than 8 entries shows that many trace points ran. The fake counts each stamp taken without
// the node lock.
TEST_F(TraceTest, EveryKernelTracePointHoldsTheNodeLock) {
  request(kTaskA, taskID(kTaskC), L1_SID_SUSPEND_TASK, L1_INFINITE_TIMEOUT);
  request(kTaskA, idOn(kRoutedNode, 2), L1_SEMAPHORE_SIGNAL, L1_ASYNC);
  ASSERT_GT(L1_Trace_getNumberOfAvailableTraceLines(), 8u);
  EXPECT_EQ(fake::platform.stampsWithoutLock, 0);
}

}  // namespace
