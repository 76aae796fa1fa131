/*
 * The priority list: an intrusive, doubly linked list behind a sentinel,
 * sorted by Priority with first-in first-out order among equal priorities.
 * Every kernel queue is one of these.
 */
#include "kernel/L1_list_api.h"

L1_ListElement *L1_List_getHeadElement(L1_List *list) {
  L1_ListElement *head = list->SentinelElement.Next;
  if (head != NULL) {
    L1_List_remove(head);
  }
  return head;
}

L1_ListElement *L1_List_HeadElement(const L1_List *list) { return list->SentinelElement.Next; }

L1_BOOL L1_List_isEmpty(const L1_List *list) {
  return list->SentinelElement.Next == NULL ? L1_TRUE : L1_FALSE;
}

L1_ListElement *L1_List_getSentinel(L1_List *list) { return &list->SentinelElement; }

L1_BOOL L1_List_isInAList(const L1_ListElement *element) {
  return element->Prev != NULL ? L1_TRUE : L1_FALSE;
}

/* Links element directly behind position. */
static void linkAfter(L1_ListElement *position, L1_ListElement *element) {
  element->Prev = position;
  element->Next = position->Next;
  if (position->Next != NULL) {
    position->Next->Prev = element;
  }
  position->Next = element;
}

void L1_List_putHeadElement(L1_List *list, L1_ListElement *element) {
  linkAfter(&list->SentinelElement, element);
}

void L1_List_insert(L1_List *list, L1_ListElement *element) {
  L1_ListElement *position = &list->SentinelElement;
  while (position->Next != NULL && position->Next->Priority <= element->Priority) {
    position = position->Next;
  }
  linkAfter(position, element);
}

/* An element in no list is left as it is: unlinking it would write through
 * its NULL predecessor. */
void L1_List_remove(L1_ListElement *element) {
  if (element->Prev == NULL) {
    return;
  }
  element->Prev->Next = element->Next;
  if (element->Next != NULL) {
    element->Next->Prev = element->Prev;
  }
  element->Prev = NULL;
  element->Next = NULL;
}

L1_BOOL L1_List_isMember(const L1_List *list, const L1_ListElement *element) {
  for (const L1_ListElement *e = list->SentinelElement.Next; e != NULL; e = e->Next) {
    if (e == element) {
      return L1_TRUE;
    }
  }
  return L1_FALSE;
}

void L1_List_insertTask(L1_List *list, L1_TaskControlRecord *task) { L1_List_insert(list, &task->ListElement); }

void L1_List_removeTask(L1_TaskControlRecord *task) { L1_List_remove(&task->ListElement); }

void L1_List_insertPacket(L1_List *list, L1_Packet *packet) { L1_List_insert(list, &packet->ListElement); }

void L1_List_removePacket(L1_Packet *packet) { L1_List_remove(&packet->ListElement); }
