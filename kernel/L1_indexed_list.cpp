/*
 * The indexed list: elements sorted by a unique Index; insertion hands out
 * the smallest index not in use (client-session tables of the host servers).
 */
#include "fennic/L1_list_api.h"

#include "kernel/L1_list_core.h"

L1_Status L1_IndexedList_init(L1_IndexedList *list) {
  if (list == NULL) {
    return RC_FAIL;
  }
  return L1_IndexedListElement_init(&list->SentinelElement);
}

L1_Status L1_IndexedListElement_init(L1_IndexedListElement *element) {
  if (element == NULL) {
    return RC_FAIL;
  }
  element->Prev = NULL;
  element->Next = NULL;
  element->Index = 0;
  return RC_OK;
}

L1_BOOL L1_IndexedList_isEmpty(const L1_IndexedList *list) { return L1_Link_isEmpty(&list->SentinelElement); }

L1_IndexedListElement *L1_IndexedList_getSentinel(L1_IndexedList *list) { return &list->SentinelElement; }

L1_IndexedListElement *L1_IndexedList_getHeadElement(L1_IndexedList *list) {
  return list == NULL ? NULL : L1_Link_first(&list->SentinelElement);
}

/* The list is sorted and its indexes unique, so the first gap in the run
 * 0, 1, 2, ... from the head is the smallest free index. */
L1_Status L1_IndexedList_insert(L1_IndexedList *list, L1_IndexedListElement *element, uint32_t *Index) {
  if (list == NULL || element == NULL || Index == NULL) {
    return RC_FAIL;
  }
  L1_IndexedListElement_init(element);
  uint32_t candidate = 0;
  L1_IndexedListElement *position =
      L1_Link_lastPassed(&list->SentinelElement, [&candidate](const L1_IndexedListElement *successor) {
        if (successor->Index != candidate) {
          return false;
        }
        candidate++;
        return true;
      });
  L1_Link_insertAfter(position, element);
  element->Index = candidate;
  *Index = candidate;
  return RC_OK;
}

L1_Status L1_IndexedList_remove(L1_IndexedListElement *element) {
  if (element == NULL) {
    return RC_FAIL;
  }
  return L1_Link_unlink(element) ? RC_OK : RC_FAIL;
}

L1_IndexedListElement *L1_IndexedList_findElement(L1_IndexedList *list, uint32_t Index) {
  if (list == NULL) {
    return NULL;
  }
  return L1_Link_findFirst(&list->SentinelElement,
                           [Index](const L1_IndexedListElement *element) { return element->Index == Index; });
}
