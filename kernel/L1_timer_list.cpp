/*
 * The timer list: time limits sorted by expiry, each element holding the
 * delta to its predecessor's expiry (Timeout) and its absolute expiry (Id).
 */
#include "fennic/L1_list_api.h"

#include "kernel/L1_list_core.h"

/* The new element goes behind every element that expires at the same
 * instant or earlier; each one passed takes its delta off the rest and lends
 * the new element its expiry, to which the rest is added at the end. */
void L1_TimerList_insert(L1_TimerList *list, L1_TimerListElement *element) {
  L1_Timeout remaining = element->Timeout;
  L1_TimerListElement *position =
      L1_Link_lastPassed(&list->SentinelElement, [&remaining, element](const L1_TimerListElement *successor) {
        if (successor->Timeout > remaining) {
          return false;
        }
        remaining -= successor->Timeout;
        element->Id = successor->Id;
        return true;
      });
  if (position->Next != NULL) {
    position->Next->Timeout -= remaining;
  }
  L1_Link_insertAfter(position, element);
  element->Timeout = remaining;
  element->Id += remaining;
}

void L1_TimerList_remove(L1_TimerListElement *element) {
  if (L1_Link_isLinked(element) && element->Next != NULL) {
    element->Next->Timeout += element->Timeout;
  }
  L1_Link_unlink(element);
}

/* The expired head's delta is not passed on: its successor's delta now
 * counts from that expiry. */
L1_TimerListElement *L1_TimerList_getHeadElement(L1_TimerList *list) {
  return list == NULL ? NULL : L1_Link_takeFirst(&list->SentinelElement);
}

L1_TimerListElement *L1_TimerList_HeadElement(const L1_TimerList *list) {
  return L1_Link_first(&list->SentinelElement);
}

L1_BOOL L1_TimerList_isEmpty(const L1_TimerList *list) { return L1_Link_isEmpty(&list->SentinelElement); }

L1_TimerListElement *L1_TimerList_getSentinel(L1_TimerList *list) { return &list->SentinelElement; }

void L1_TimerList_putHeadElement(L1_TimerList *list, L1_TimerListElement *element) {
  L1_Link_insertAfter(&list->SentinelElement, element);
}

L1_BOOL L1_TimerList_isMember(const L1_TimerList *list, const L1_TimerListElement *element) {
  return L1_Link_contains(&list->SentinelElement, element);
}
