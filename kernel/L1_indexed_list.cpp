/*
 * The indexed list: elements sorted by a unique Index; insertion hands out
 * the smallest index not in use (client-session tables of the host servers).
 */
#include "kernel/L1_list_api.h"

L1_Status L1_IndexedList_init(L1_IndexedList *list) {
  if (list == NULL) {
    return RC_FAIL;
  }
  list->SentinelElement.Prev = NULL;
  list->SentinelElement.Next = NULL;
  list->SentinelElement.Index = 0;
  return RC_OK;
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

L1_BOOL L1_IndexedList_isEmpty(const L1_IndexedList *list) {
  return list->SentinelElement.Next == NULL ? L1_TRUE : L1_FALSE;
}

L1_IndexedListElement *L1_IndexedList_getSentinel(L1_IndexedList *list) { return &list->SentinelElement; }

L1_IndexedListElement *L1_IndexedList_getHeadElement(L1_IndexedList *list) {
  return list == NULL ? NULL : list->SentinelElement.Next;
}

L1_Status L1_IndexedList_insert(L1_IndexedList *list, L1_IndexedListElement *element, uint32_t *Index) {
  if (list == NULL || element == NULL || Index == NULL) {
    return RC_FAIL;
  }
  L1_IndexedListElement_init(element);
  *Index = 0;
  L1_IndexedListElement *position = &list->SentinelElement;
  while (position->Next != NULL && position->Next->Index == *Index) {
    *Index += 1;
    position = position->Next;
  }
  element->Prev = position;
  element->Next = position->Next;
  if (position->Next != NULL) {
    position->Next->Prev = element;
  }
  position->Next = element;
  element->Index = *Index;
  return RC_OK;
}

L1_Status L1_IndexedList_remove(L1_IndexedListElement *element) {
  if (element == NULL || element->Prev == NULL) {
    return RC_FAIL;
  }
  element->Prev->Next = element->Next;
  if (element->Next != NULL) {
    element->Next->Prev = element->Prev;
  }
  element->Prev = NULL;
  element->Next = NULL;
  return RC_OK;
}

L1_IndexedListElement *L1_IndexedList_findElement(L1_IndexedList *list, uint32_t Index) {
  if (list == NULL) {
    return NULL;
  }
  for (L1_IndexedListElement *e = list->SentinelElement.Next; e != NULL; e = e->Next) {
    if (e->Index == Index) {
      return e;
    }
  }
  return NULL;
}
