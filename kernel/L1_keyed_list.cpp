/*
 * The keyed list: the resources a task holds, one element per resource hub,
 * taken from and given back to the node-wide free store L1_FreeKeyList.
 */
#include "fennic/L1_list_api.h"

#include "kernel/L1_list_core.h"
#include "fennic/L1_node_config.h"

L1_KeyedList L1_FreeKeyList;

void L1_initFreeKeyList(void) {
  L1_FreeKeyList.SentinelElement.Next = NULL;
  for (uint32_t i = 0; i < L1_NumberOfUsedResources; i++) {
    L1_KeyListElements[i].ListElement.Prev = NULL;
    L1_KeyListElements[i].ListElement.Next = NULL;
    L1_List_putHeadElement(&L1_FreeKeyList, &L1_KeyListElements[i].ListElement);
  }
}

L1_Status L1_KeyedList_insertKeyWithPriority(L1_KeyedList *list, L1_Key key, L1_Priority priority) {
  L1_KeyedListElement *element = (L1_KeyedListElement *)L1_List_getHeadElement(&L1_FreeKeyList);
  if (element == NULL) {
    return RC_FAIL;
  }
  element->Key = key;
  element->ListElement.Priority = priority;
  L1_List_insert(list, &element->ListElement);
  return RC_OK;
}

/* The link is the keyed element's first field, so a link is its element. */
L1_KeyedListElement *L1_KeyedList_findKey(const L1_KeyedList *list, L1_Key key) {
  return (L1_KeyedListElement *)L1_Link_findFirst(&list->SentinelElement, [key](const L1_ListElement *link) {
    return ((const L1_KeyedListElement *)link)->Key == key;
  });
}

L1_Status L1_KeyedList_changeKeyPriority(L1_KeyedList *list, L1_Key key, L1_Priority newPriority) {
  L1_KeyedListElement *element = L1_KeyedList_findKey(list, key);
  if (element == NULL) {
    return RC_FAIL;
  }
  L1_List_remove(&element->ListElement);
  element->ListElement.Priority = newPriority;
  L1_List_insert(list, &element->ListElement);
  return RC_OK;
}

L1_Status L1_KeyedList_removeKey(L1_KeyedList *list, L1_Key key) {
  L1_KeyedListElement *element = L1_KeyedList_findKey(list, key);
  if (element == NULL) {
    return RC_FAIL;
  }
  L1_List_remove(&element->ListElement);
  L1_List_putHeadElement(&L1_FreeKeyList, &element->ListElement);
  return RC_OK;
}
