/* The priority, keyed, timer and indexed lists. */
#include <gtest/gtest.h>

#include <ctype.h>

#include <ostream>
#include <string>
#include <vector>

#include "fennic/L1_api.h"
#include "tests/kernel/support/kernel_fixture.h"

namespace {

struct Item {
  L1_ListElement link;
  char name;
};

// Pops the head with L1_List_getHeadElement until it returns null, so the list is always empty
// afterwards; the cast back to Item relies on link being Item's first member. Example: items a/5
// and d/4 give "da".
std::string drain(L1_List *list) {
  std::string order;
  while (L1_ListElement *e = L1_List_getHeadElement(list)) {
    order += ((Item *)e)->name;
  }
  return order;
}

// One parameterised case: a description, the (name, priority) pairs inserted in that order, and
// the names expected when the list is drained head first.
struct InsertCase {
  const char *what;
  std::vector<std::pair<char, L1_Priority>> inserts;
  const char *expected;
};

/* A failing case names itself and its insertions instead of a byte dump. */
void PrintTo(const InsertCase &c, std::ostream *out) {
  *out << '"' << c.what << "\": inserted";
  // Prints each insertion as name/priority, with the priority cast to int so a small value prints
  // as a number and not as a raw character.
  for (const auto &insert : c.inserts) {
    *out << ' ' << insert.first << '/' << static_cast<int>(insert.second);
  }
}

/* The case's description as a test name: its words, capitalised and joined. */
std::string testNameOf(const ::testing::TestParamInfo<InsertCase> &info) {
  // Every character that isn't a letter or digit is dropped and starts a new word. Example: "255
  // goes behind earlier 255s" gives "255GoesBehindEarlier255s"; toupper leaves digits as they are.
  std::string name;
  bool wordStart = true;
  for (const char *c = info.param.what; *c != '\0'; ++c) {
    if (!isalnum(static_cast<unsigned char>(*c))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(toupper(static_cast<unsigned char>(*c))) : *c;
    wordStart = false;
  }
  return name;
}

class ListInsertTest : public ::testing::TestWithParam<InsertCase> {};

// In the cases below, a smaller Priority value comes out first, and equal values come out in the
// order they were inserted.
TEST_P(ListInsertTest, HeadOrderIsPriorityThenArrival) {
  const InsertCase &c = GetParam();
  L1_List list{};
  // The vector is sized before the loop and never grows, so the list's pointers to each link stay
  // valid while the items are linked.
  std::vector<Item> items(c.inserts.size());
  for (size_t i = 0; i < c.inserts.size(); i++) {
    // The link's two pointers start null and its third field is the priority; the list reads that
    // priority when it places the element.
    items[i] = Item{{NULL, NULL, c.inserts[i].second}, c.inserts[i].first};
    L1_List_insert(&list, &items[i].link);
  }
  EXPECT_EQ(drain(&list), c.expected);
  EXPECT_TRUE(L1_List_isEmpty(&list));
}

// In the third case, b/0 goes ahead of a/5, and the two 255s follow in their arrival order:
// "baxy".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListInsertTest,
    ::testing::Values(InsertCase{"equal priorities keep arrival order", {{'a', 5}, {'b', 5}, {'c', 5}}, "abc"},
                      InsertCase{"more urgent goes first", {{'a', 5}, {'b', 5}, {'c', 5}, {'d', 4}}, "dabc"},
                      InsertCase{"255 goes behind earlier 255s", {{'x', 255}, {'a', 5}, {'y', 255}, {'b', 0}}, "baxy"},
                      InsertCase{"middle insertion", {{'a', 1}, {'c', 9}, {'b', 5}}, "abc"}),
    testNameOf);

// A zero-initialised list is already a valid empty list: no init call is needed, and asking for
// its head neither fails nor links anything.
TEST(ListTest, EmptyListHeadIsNullAndUnchanged) {
  L1_List list{};
  EXPECT_EQ(L1_List_getHeadElement(&list), nullptr);
  EXPECT_EQ(list.SentinelElement.Next, nullptr);
  EXPECT_TRUE(L1_List_isEmpty(&list));
}

// The first element's Prev points at the sentinel, not at null. This is why c.Prev becomes the
// sentinel once a is gone.
TEST(ListTest, RemovalUnlinksAndClearsLinks) {
  L1_List list{};
  Item a{{NULL, NULL, 1}, 'a'}, b{{NULL, NULL, 2}, 'b'}, c{{NULL, NULL, 3}, 'c'};
  L1_List_insert(&list, &a.link);
  L1_List_insert(&list, &b.link);
  L1_List_insert(&list, &c.link);
  L1_List_remove(&b.link);
  EXPECT_FALSE(L1_List_isInAList(&b.link));
  EXPECT_EQ(b.link.Next, nullptr);
  EXPECT_FALSE(L1_List_isMember(&list, &b.link));
  EXPECT_EQ(c.link.Prev, &a.link);
  L1_List_remove(&a.link);
  EXPECT_EQ(c.link.Prev, L1_List_getSentinel(&list));
  L1_List_remove(&c.link);
  EXPECT_TRUE(L1_List_isEmpty(&list));
}

// The loose element has null links, so removing it must leave the list's only element, a, in
// place.
TEST(ListTest, RemovingAnElementInNoListChangesNothing) {
  L1_List list{};
  Item a{{NULL, NULL, 1}, 'a'}, loose{{NULL, NULL, 1}, 'z'};
  L1_List_insert(&list, &a.link);
  L1_List_remove(&loose.link);
  EXPECT_FALSE(L1_List_isInAList(&loose.link));
  EXPECT_EQ(drain(&list), "a");
}

// b (priority 200) is placed ahead of a (priority 1) even though insert would have placed it
// behind.
TEST(ListTest, PutHeadIgnoresPriority) {
  L1_List list{};
  Item a{{NULL, NULL, 1}, 'a'}, b{{NULL, NULL, 200}, 'b'};
  L1_List_insert(&list, &a.link);
  L1_List_putHeadElement(&list, &b.link);
  EXPECT_EQ(drain(&list), "ba");
}

/* ---- Keyed list and the free key store (2 keys in the test node). */

class KeyedListTest : public KernelFixture {
 protected:
  // Both keyed lists draw from the one shared L1_FreeKeyList. One key in each is enough to empty
  // the store (see EmptyFreeStoreRefusesWithoutCorruptingAnyList).
  L1_KeyedList held{};
  L1_KeyedList other{};
};

TEST_F(KeyedListTest, FreeStoreHandsOutTheLastArrayElementFirst) {
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&held, 0x103, 40), RC_OK);
  // The first key handed out is the element at index kKeys - 1 of L1_KeyListElements.
  EXPECT_EQ(L1_KeyedList_findKey(&held, 0x103), &L1_KeyListElements[testnode::kKeys - 1]);
}

TEST_F(KeyedListTest, ChangeAndRemoveReorderAndRecycle) {
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&held, 0x103, 40), RC_OK);
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&held, 0x104, 90), RC_OK);
  // 0x103 (priority 40) heads the list ahead of 0x104 (priority 90). Lowering 0x104 to 10 must
  // move it to the head.
  EXPECT_EQ(((L1_KeyedListElement *)L1_List_HeadElement(&held))->Key, 0x103u);
  ASSERT_EQ(L1_KeyedList_changeKeyPriority(&held, 0x104, 10), RC_OK);
  EXPECT_EQ(((L1_KeyedListElement *)L1_List_HeadElement(&held))->Key, 0x104u);
  L1_KeyedListElement *removed = L1_KeyedList_findKey(&held, 0x103);
  ASSERT_EQ(L1_KeyedList_removeKey(&held, 0x103), RC_OK);
  // The removed key's element goes back to the head of the free store, so it is the next one
  // handed out.
  EXPECT_EQ(L1_List_HeadElement(&L1_FreeKeyList), &removed->ListElement);
  EXPECT_EQ(L1_KeyedList_findKey(&held, 0x103), nullptr);
}

TEST_F(KeyedListTest, AbsentKeyFailsAndTouchesNothing) {
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&held, 0x103, 40), RC_OK);
  L1_ListElement *freeHead = L1_List_HeadElement(&L1_FreeKeyList);
  L1_ListElement *heldHead = L1_List_HeadElement(&held);
  // The absent key 0x999 must fail both calls. Neither the free store's head nor the held list's
  // only element (priority 40, no successor) may change.
  EXPECT_EQ(L1_KeyedList_changeKeyPriority(&held, 0x999, 1), RC_FAIL);
  EXPECT_EQ(L1_KeyedList_removeKey(&held, 0x999), RC_FAIL);
  EXPECT_EQ(L1_List_HeadElement(&L1_FreeKeyList), freeHead);
  EXPECT_EQ(L1_List_HeadElement(&held), heldHead);
  EXPECT_EQ(heldHead->Priority, 40);
  EXPECT_EQ(heldHead->Next, nullptr);
}

TEST_F(KeyedListTest, EmptyFreeStoreRefusesWithoutCorruptingAnyList) {
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&held, 0x103, 40), RC_OK);
  ASSERT_EQ(L1_KeyedList_insertKeyWithPriority(&other, 0x104, 50), RC_OK);
  ASSERT_TRUE(L1_List_isEmpty(&L1_FreeKeyList));
  // With both keys taken, a third insertion fails. The existing elements' links stay as they were:
  // 0x103 is alone in held, and 0x104 still hangs off other's sentinel.
  EXPECT_EQ(L1_KeyedList_insertKeyWithPriority(&held, 0x105, 1), RC_FAIL);
  EXPECT_EQ(L1_KeyedList_findKey(&held, 0x105), nullptr);
  EXPECT_TRUE(L1_List_isEmpty(&L1_FreeKeyList));
  EXPECT_EQ(L1_KeyedList_findKey(&held, 0x103)->ListElement.Next, nullptr);
  EXPECT_EQ(L1_KeyedList_findKey(&other, 0x104)->ListElement.Prev, L1_List_getSentinel(&other));
}

/* ---- Timer list. */

struct TimerItem {
  L1_TimerListElement element;
};

// The element is filled with null links, the timeout, and the insertion time in its last field.
// insert rewrites these fields, as the deltas show.
void insertAt(L1_TimerList *list, TimerItem *item, L1_Timeout timeout, uint32_t now) {
  item->element = L1_TimerListElement{NULL, NULL, timeout, now};
  L1_TimerList_insert(list, &item->element);
}

// Walks the list from head to tail and collects each element's stored Timeout and Id fields as a
// pair.
std::vector<std::pair<L1_Timeout, uint32_t>> deltas(const L1_TimerList *list) {
  std::vector<std::pair<L1_Timeout, uint32_t>> out;
  for (L1_TimerListElement *e = L1_TimerList_HeadElement(list); e != NULL; e = e->Next) {
    out.push_back({e->Timeout, e->Id});
  }
  return out;
}

using DeltaList = std::vector<std::pair<L1_Timeout, uint32_t>>;

TEST(TimerListTest, SameInstantInsertionsBecomeDeltasAndAbsoluteIds) {
  L1_TimerList list{};
  TimerItem a, b, c;
  insertAt(&list, &a, 10, 1000);
  insertAt(&list, &b, 5, 1000);
  insertAt(&list, &c, 10, 1000);
  // After insertion, Timeout is the delta from the element in front and Id is the absolute expiry.
  // b expires at 1000+5 = 1005, a at 1010 (delta 5), and c also at 1010 (delta 0). c goes behind a
  // because a arrived first.
  EXPECT_EQ(deltas(&list), (DeltaList{{5, 1005}, {5, 1010}, {0, 1010}}));
  EXPECT_EQ(L1_TimerList_HeadElement(&list)->Next, &a.element);
  EXPECT_EQ(a.element.Next, &c.element);
}

TEST(TimerListTest, RemovalPassesTheDeltaOnAndHeadTakeDoesNot) {
  L1_TimerList list{};
  TimerItem a, b, c;
  insertAt(&list, &a, 5, 0);
  insertAt(&list, &b, 8, 0);
  insertAt(&list, &c, 12, 0);
  ASSERT_EQ(deltas(&list), (DeltaList{{5, 5}, {3, 8}, {4, 12}}));
  // Removing b adds its delta to its successor: c goes from 3+4 to 7, so c's expiry stays at 12.
  L1_TimerList_remove(&b.element);
  EXPECT_EQ(deltas(&list), (DeltaList{{5, 5}, {7, 12}}));
  EXPECT_FALSE(L1_TimerList_isMember(&list, &b.element));
  // Taking the head does not pass a's 5 on. c keeps its delta of 7, which is now counted from a's
  // expiry.
  EXPECT_EQ(L1_TimerList_getHeadElement(&list), &a.element);
  EXPECT_EQ(deltas(&list), (DeltaList{{7, 12}}));
  EXPECT_EQ(L1_TimerList_getHeadElement(nullptr), nullptr);
}

/* ---- Indexed list. */

TEST(IndexedListTest, InsertionTakesTheSmallestFreeIndex) {
  L1_IndexedList list;
  ASSERT_EQ(L1_IndexedList_init(&list), RC_OK);
  L1_IndexedListElement e[4];
  // The index starts at 99, so each insert must overwrite it to pass.
  uint32_t index = 99;
  for (uint32_t i = 0; i < 3; i++) {
    ASSERT_EQ(L1_IndexedList_insert(&list, &e[i], &index), RC_OK);
    EXPECT_EQ(index, i);
  }
  // After index 1 is freed, the next insert reuses 1. Elements stay linked in index order: e0, e3,
  // e2.
  ASSERT_EQ(L1_IndexedList_remove(&e[1]), RC_OK);
  EXPECT_EQ(L1_IndexedList_findElement(&list, 1), nullptr);
  ASSERT_EQ(L1_IndexedList_insert(&list, &e[3], &index), RC_OK);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(e[0].Next, &e[3]);
  EXPECT_EQ(e[3].Next, &e[2]);
  EXPECT_EQ(L1_IndexedList_findElement(&list, 2), &e[2]);
}

TEST(IndexedListTest, NullsAndElementsInNoListFail) {
  L1_IndexedList list;
  L1_IndexedList_init(&list);
  L1_IndexedListElement loose;
  uint32_t index;
  // An initialised element that was never inserted is in no list, so removing it fails.
  L1_IndexedListElement_init(&loose);
  EXPECT_EQ(L1_IndexedList_remove(&loose), RC_FAIL);
  EXPECT_EQ(L1_IndexedList_remove(nullptr), RC_FAIL);
  EXPECT_EQ(L1_IndexedList_insert(nullptr, &loose, &index), RC_FAIL);
  EXPECT_EQ(L1_IndexedList_insert(&list, nullptr, &index), RC_FAIL);
  EXPECT_EQ(L1_IndexedList_insert(&list, &loose, nullptr), RC_FAIL);
  EXPECT_EQ(L1_IndexedList_init(nullptr), RC_FAIL);
  EXPECT_EQ(L1_IndexedList_getHeadElement(nullptr), nullptr);
  EXPECT_EQ(L1_IndexedList_findElement(nullptr, 0), nullptr);
  EXPECT_TRUE(L1_IndexedList_isEmpty(&list));
}

}  // namespace
