/*
 * The priority list: an intrusive, doubly linked list behind a sentinel,
 * sorted by Priority with first-in first-out order among equal priorities.
 * Every kernel queue is one of these.
 */
#include "fennic/L1_list_api.h"

#include "kernel/L1_list_core.h"

// Unlinks and returns the first element; an empty list gives NULL and stays as it is.
L1_ListElement *L1_List_getHeadElement(L1_List *list) { return L1_Link_takeFirst(&list->SentinelElement); }

L1_ListElement *L1_List_HeadElement(const L1_List *list) { return L1_Link_first(&list->SentinelElement); }

L1_BOOL L1_List_isEmpty(const L1_List *list) { return L1_Link_isEmpty(&list->SentinelElement); }

L1_ListElement *L1_List_getSentinel(L1_List *list) { return &list->SentinelElement; }

// Tells only whether the element is in some list, by its Prev link, not which list;
// L1_List_isMember answers that by walking one list.
L1_BOOL L1_List_isInAList(const L1_ListElement *element) { return L1_Link_isLinked(element); }

// Links in front of everything, ignoring Priority. The element must be in no list.
void L1_List_putHeadElement(L1_List *list, L1_ListElement *element) {
  L1_Link_insertAfter(&list->SentinelElement, element);
}

void L1_List_insert(L1_List *list, L1_ListElement *element) {
  const L1_Priority priority = element->Priority;
  // Walks past every successor whose Priority is less than or equal to the new one. For example,
  // inserting 3 into 1, 3, 5 gives 1, 3, 3(new), 5: ascending order, first-in first-out among
  // equals.
  L1_ListElement *position = L1_Link_lastPassed(
      &list->SentinelElement, [priority](const L1_ListElement *successor) { return successor->Priority <= priority; });
  L1_Link_insertAfter(position, element);
}

// An element in no list is left untouched.
void L1_List_remove(L1_ListElement *element) { L1_Link_unlink(element); }

L1_BOOL L1_List_isMember(const L1_List *list, const L1_ListElement *element) {
  return L1_Link_contains(&list->SentinelElement, element);
}

void L1_List_insertTask(L1_List *list, L1_TaskControlRecord *task) { L1_List_insert(list, &task->ListElement); }

void L1_List_removeTask(L1_TaskControlRecord *task) { L1_List_remove(&task->ListElement); }

void L1_List_insertPacket(L1_List *list, L1_Packet *packet) { L1_List_insert(list, &packet->ListElement); }

void L1_List_removePacket(L1_Packet *packet) { L1_List_remove(&packet->ListElement); }
