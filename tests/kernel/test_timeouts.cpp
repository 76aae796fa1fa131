/* Time limits: arming, cancelling and expiry through the fake timer driver. */
#include <gtest/gtest.h>

#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

using namespace testnode;

namespace {

class TimeoutTest : public KernelFixture {
 protected:
  /* Task `index`'s request starts waiting in a hub with a time limit. */
  void waitInHub(uint32_t index, L1_Timeout timeout) {
    // The task leaves its ready list, so it stays blocked until either pair() or an expiry hands
    // the request back through the kernel.
    L1_Packet &r = requestOf(index);
    L1_List_removeTask(&task(index));
    r.ServiceID = L1_SEMAPHORE_TEST;
    r.DestinationPortID = hubID(kSemaphoreHub);
    r.Timeout = timeout;
    r.Status = kNotAnswered;
    // The limit is armed before the request joins the hub's list. An ASSERT failure here returns
    // only from this helper, not from the calling test.
    ASSERT_EQ(L1_setTimer(&r), RC_OK);
    L1_List_insertPacket(&hub(kSemaphoreHub).WaitingList, &r);
  }
  /* The hub pairs the waiting request: out of its list, limit cancelled, answered. */
  void pair(uint32_t index) {
    L1_Packet &r = requestOf(index);
    L1_List_removePacket(&r);
    // When this runs at the very instant the limit expires, the element stays first in the timer
    // list (see the tests below), so this call does not always unlink it.
    L1_resetTimer(&r);
    r.Status = RC_OK;
    L1_returnToTask(&r);
  }
  // This is the timer element that expires soonest. Each later element's Timeout is relative to
  // the one before it.
  L1_TimerListElement *first() { return L1_TimerList_HeadElement(&L1_NodeTimerTimeoutList); }
};

struct NoLimitCase {
  const char *what;
  L1_Timeout timeout;
  L1_Status result;
};

class NoLimitTest : public TimeoutTest, public ::testing::WithParamInterface<NoLimitCase> {};

// Only a finite limit enters the timer list. L1_NO_WAIT is refused with RC_FAIL, while the
// unlimited and asynchronous cases succeed without touching the fake timer.
TEST_P(NoLimitTest, NothingEntersTheTimerList) {
  L1_Packet p{};
  p.Timeout = GetParam().timeout;
  EXPECT_EQ(L1_setTimer(&p), GetParam().result);
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
  EXPECT_EQ(fake::timer.setCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoLimitTest,
                         ::testing::Values(NoLimitCase{"do not wait", L1_NO_WAIT, RC_FAIL},
                                           NoLimitCase{"no limit", L1_INFINITE_TIMEOUT, RC_OK},
                                           NoLimitCase{"asynchronous", L1_ASYNC, RC_OK}));

// Both limits expire at 1000 + 100 = 1100, which is the armed id. B was armed first and becomes
// ready first, so equal instants expire in arming order.
TEST_F(TimeoutTest, SameInstantLimitsExpireTogetherInOrder) {
  fake::timer.now = 1000;
  waitInHub(kTaskB, 100);
  waitInHub(kTaskA, 100);
  EXPECT_EQ(fake::timer.armedId, 1100u);
  advanceTime(100);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_TO);
  EXPECT_EQ(readyTasks(), (std::vector<uint32_t>{kLinkDriver, kTaskB, kTaskA, kTaskC, kIdle}));
  EXPECT_TRUE(L1_List_isEmpty(&hub(kSemaphoreHub).WaitingList));
  EXPECT_FALSE(fake::timer.armed);
}

// A expires at 100 and B at 40 + 260 = 300, so B is stored as 300 - 100 = 200 after A. Once A
// expires at 100, the timer is rearmed for that 200, with id 300.
TEST_F(TimeoutTest, TimerIsRearmedForTheRemainingTimeOfTheNext) {
  waitInHub(kTaskA, 100);
  advanceTime(40);
  waitInHub(kTaskB, 260);
  EXPECT_EQ(first()->Next->Timeout, 200u);
  advanceTime(60);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
  EXPECT_EQ(requestOf(kTaskB).Status, kNotAnswered);
  EXPECT_EQ(fake::timer.armedTimeout, 200u);
  EXPECT_EQ(fake::timer.armedId, 300u);
  advanceTime(200);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_TO);
}

// Both limits were armed at instant 0. At instant 20, pairing A leaves B first, armed for 80 - 20
// = 60 with id 80. Pairing B empties the list and disarms the timer.
TEST_F(TimeoutTest, PairedRequestLeavesTheListAndTheTimerFollows) {
  waitInHub(kTaskA, 50);
  waitInHub(kTaskB, 80);
  advanceTime(20);
  pair(kTaskA);
  EXPECT_EQ(first(), &requestOf(kTaskB).TimeoutTimer.TimerListElement);
  EXPECT_EQ(fake::timer.armedTimeout, 60u);
  EXPECT_EQ(fake::timer.armedId, 80u);
  pair(kTaskB);
  EXPECT_TRUE(L1_TimerList_isEmpty(&L1_NodeTimerTimeoutList));
  EXPECT_FALSE(fake::timer.armed);
}

/* Answered in the instant its limit expires: the element stays first for the
 * awake packet on its way, which then answers nothing, not even the next
 * request the same packet carries. */
TEST_F(TimeoutTest, RequestAnsweredAtItsExpiryIsNotAnsweredAgain) {
  // A was paired at instant 50, its own expiry, and now waits again without a limit. The awake
  // packet for 50 must leave it unanswered and then rearm for B, for 70 - 50 = 20.
  waitInHub(kTaskA, 50);
  waitInHub(kTaskB, 70);
  fake::timer.now = 50;
  pair(kTaskA);
  EXPECT_EQ(first(), &requestOf(kTaskA).TimeoutTimer.TimerListElement);
  L1_Packet &r = requestOf(kTaskA);
  L1_List_removeTask(&task(kTaskA));
  r.Timeout = L1_INFINITE_TIMEOUT;
  r.Status = kNotAnswered;
  L1_List_insertPacket(&hub(kPortHub).WaitingList, &r);
  deliverAwake(50);
  EXPECT_EQ(r.Status, kNotAnswered);
  EXPECT_TRUE(L1_List_isMember(&hub(kPortHub).WaitingList, &r.ListElement));
  EXPECT_FALSE(isReady(kTaskA));
  EXPECT_EQ(requestOf(kTaskB).Status, kNotAnswered);
  EXPECT_EQ(first(), &requestOf(kTaskB).TimeoutTimer.TimerListElement);
  EXPECT_EQ(fake::timer.armedTimeout, 20u);
  advanceTime(20);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_TO);
}

/* The same packet waits again with a new limit before the awake packet of
 * its expired element has been served. */
TEST_F(TimeoutTest, NewLimitOnAPacketWhoseOldElementIsStillFirst) {
  // The rearm takes the old first element's place, with id 50 + 30 = 80. The awake packet for 50
  // then no longer matches, and the timer stays armed.
  waitInHub(kTaskA, 50);
  fake::timer.now = 50;
  pair(kTaskA);
  waitInHub(kTaskA, 30);
  EXPECT_EQ(first(), &requestOf(kTaskA).TimeoutTimer.TimerListElement);
  EXPECT_EQ(first()->Next, nullptr);
  EXPECT_EQ(fake::timer.armedId, 80u);
  deliverAwake(50);
  EXPECT_EQ(requestOf(kTaskA).Status, kNotAnswered);
  EXPECT_TRUE(fake::timer.armed);
  advanceTime(30);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
}

/* A stale awake packet never takes the first element off, and the timer
 * stays armed for it. */
TEST_F(TimeoutTest, StaleAwakePacketKeepsTheFirstElementArmed) {
  // The awake packet id 7 is not the first element's 50, so nothing expires. The timer is rearmed
  // for 50 - 10 = 40, and A and B time out at 50 and 90.
  waitInHub(kTaskA, 50);
  waitInHub(kTaskB, 90);
  fake::timer.now = 10;
  deliverAwake(7);
  EXPECT_EQ(requestOf(kTaskA).Status, kNotAnswered);
  EXPECT_EQ(first(), &requestOf(kTaskA).TimeoutTimer.TimerListElement);
  EXPECT_TRUE(fake::timer.armed);
  EXPECT_EQ(fake::timer.armedId, 50u);
  EXPECT_EQ(fake::timer.armedTimeout, 40u);
  advanceTime(40);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
  EXPECT_EQ(requestOf(kTaskB).Status, kNotAnswered);
  advanceTime(40);
  EXPECT_EQ(requestOf(kTaskB).Status, RC_TO);
}

TEST_F(TimeoutTest, AwakeWithAnEmptyListDisarms) {
  deliverAwake(3);
  EXPECT_FALSE(fake::timer.armed);
  EXPECT_EQ(fake::timer.cancelCalls, 1);
}

// A wait with a limit of 0 is refused. With 25, the task blocks and is woken with RC_TO once the
// time runs out.
TEST_F(TimeoutTest, SleepEndsWithRcToAndSleepWithoutTimeFails) {
  EXPECT_EQ(request(kTaskA, taskID(kTaskA), L1_SID_WAIT_TASK, 0), RC_FAIL);
  ASSERT_EQ(request(kTaskA, taskID(kTaskA), L1_SID_WAIT_TASK, 25), kNotAnswered);
  EXPECT_FALSE(isReady(kTaskA));
  advanceTime(25);
  EXPECT_EQ(requestOf(kTaskA).Status, RC_TO);
  EXPECT_TRUE(isReady(kTaskA));
}

}  // namespace
