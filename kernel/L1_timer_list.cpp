/*
 * The timer list: time limits sorted by expiry, each element holding the
 * delta to its predecessor's expiry (Timeout) and its absolute expiry (Id).
 */
#include "kernel/L1_list_api.h"

/* Links element directly behind position. */
static void linkAfter(L1_TimerListElement *position, L1_TimerListElement *element) {
  element->Prev = position;
  element->Next = position->Next;
  if (position->Next != NULL) {
    position->Next->Prev = element;
  }
  position->Next = element;
}

/* Unlinks an element without touching any delta; an element in no list is left alone. */
static void unlink(L1_TimerListElement *element) {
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

void L1_TimerList_insert(L1_TimerList *list, L1_TimerListElement *element) {
  L1_TimerListElement *position = &list->SentinelElement;
  L1_Timeout remaining = element->Timeout;
  while (position->Next != NULL && position->Next->Timeout <= remaining) {
    remaining -= position->Next->Timeout;
    element->Id = position->Next->Id;
    position = position->Next;
  }
  if (position->Next != NULL) {
    position->Next->Timeout -= remaining;
  }
  linkAfter(position, element);
  element->Timeout = remaining;
  element->Id += remaining;
}

void L1_TimerList_remove(L1_TimerListElement *element) {
  if (element->Prev == NULL) {
    return;
  }
  if (element->Next != NULL) {
    element->Next->Timeout += element->Timeout;
  }
  unlink(element);
}

L1_TimerListElement *L1_TimerList_getHeadElement(L1_TimerList *list) {
  if (list == NULL) {
    return NULL;
  }
  L1_TimerListElement *head = list->SentinelElement.Next;
  if (head != NULL) {
    unlink(head);
  }
  return head;
}

L1_TimerListElement *L1_TimerList_HeadElement(const L1_TimerList *list) { return list->SentinelElement.Next; }

L1_BOOL L1_TimerList_isEmpty(const L1_TimerList *list) {
  return list->SentinelElement.Next == NULL ? L1_TRUE : L1_FALSE;
}

L1_TimerListElement *L1_TimerList_getSentinel(L1_TimerList *list) { return &list->SentinelElement; }

void L1_TimerList_putHeadElement(L1_TimerList *list, L1_TimerListElement *element) {
  linkAfter(&list->SentinelElement, element);
}

L1_BOOL L1_TimerList_isMember(const L1_TimerList *list, const L1_TimerListElement *element) {
  for (const L1_TimerListElement *e = list->SentinelElement.Next; e != NULL; e = e->Next) {
    if (e == element) {
      return L1_TRUE;
    }
  }
  return L1_FALSE;
}
