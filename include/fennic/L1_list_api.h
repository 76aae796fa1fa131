/**
 * @file
 * The kernel's intrusive lists. None allocates and none locks: callers hold
 * the node lock where a list is shared between threads.
 */
#ifndef L1_LIST_API_H
#define L1_LIST_API_H

#include "fennic/L1_types.h"

/** @addtogroup lists
 * @{ */

/* ---- Priority list: ordered by Priority, first in first out among equals. */

/** Removes and returns the first element, or NULL when the list is empty. */
L1_ListElement *L1_List_getHeadElement(L1_List *list);
/** The first element, left in the list; NULL when the list is empty. */
L1_ListElement *L1_List_HeadElement(const L1_List *list);
/** Whether the list holds no element. */
L1_BOOL L1_List_isEmpty(const L1_List *list);
/** The list's sentinel, whose Next is the first element. */
L1_ListElement *L1_List_getSentinel(L1_List *list);
/** Whether the element is linked into some list. */
L1_BOOL L1_List_isInAList(const L1_ListElement *element);
/** Links the element first, whatever its priority (stacks: pools, free keys).
 * Precondition: the element is in no list. */
void L1_List_putHeadElement(L1_List *list, L1_ListElement *element);
/** Links the element behind every element of equal or more urgent priority.
 * Precondition: the element is in no list. Costs a walk of the list. */
void L1_List_insert(L1_List *list, L1_ListElement *element);
/** Unlinks the element from whatever list holds it; an element in no list is
 * left untouched. */
void L1_List_remove(L1_ListElement *element);
/** Whether the element is in this list; costs a walk of the list. */
L1_BOOL L1_List_isMember(const L1_List *list, const L1_ListElement *element);
/** L1_List_insert() of a task record by its current priority. */
void L1_List_insertTask(L1_List *list, L1_TaskControlRecord *task);
/** L1_List_remove() of a task record. */
void L1_List_removeTask(L1_TaskControlRecord *task);
/** L1_List_insert() of a packet by its priority. */
void L1_List_insertPacket(L1_List *list, L1_Packet *packet);
/** L1_List_remove() of a packet. */
void L1_List_removePacket(L1_Packet *packet);

/* ---- Keyed list: the resources a task holds. */

/** The node's free keyed elements, a stack. */
extern L1_KeyedList L1_FreeKeyList;
/** Fills L1_FreeKeyList from L1_KeyListElements at kernel start. */
void L1_initFreeKeyList(void);
/** Takes an element from L1_FreeKeyList and inserts it with the key and
 * priority.
 * @retval RC_OK inserted.
 * @retval RC_FAIL none is free; the list is untouched. */
L1_Status L1_KeyedList_insertKeyWithPriority(L1_KeyedList *list, L1_Key key, L1_Priority priority);
/** The first element with the key, or NULL. */
L1_KeyedListElement *L1_KeyedList_findKey(const L1_KeyedList *list, L1_Key key);
/** Re-sorts the element with the key at newPriority.
 * @retval RC_OK done.
 * @retval RC_FAIL no element has the key. */
L1_Status L1_KeyedList_changeKeyPriority(L1_KeyedList *list, L1_Key key, L1_Priority newPriority);
/** Gives the element with the key back to L1_FreeKeyList.
 * @retval RC_OK done.
 * @retval RC_FAIL no element has the key. */
L1_Status L1_KeyedList_removeKey(L1_KeyedList *list, L1_Key key);

/* ---- Timer list: delta-encoded expiries. */

/** Inserts the element behind every element that expires at the same instant
 * or earlier, turning its Timeout into a delta and its Id into its absolute
 * expiry.
 * Preconditions: element->Timeout = ticks from now, element->Id = now, and
 * the first element re-based to its remaining ticks. */
void L1_TimerList_insert(L1_TimerList *list, L1_TimerListElement *element);
/** Passes the element's delta on to its successor, then unlinks it. */
void L1_TimerList_remove(L1_TimerListElement *element);
/** Unlinks the expired first element without passing its delta on; NULL when
 * the list is empty. */
L1_TimerListElement *L1_TimerList_getHeadElement(L1_TimerList *list);
/** The first element, left in the list; NULL when the list is empty. */
L1_TimerListElement *L1_TimerList_HeadElement(const L1_TimerList *list);
/** Whether the list holds no element. */
L1_BOOL L1_TimerList_isEmpty(const L1_TimerList *list);
/** The list's sentinel. */
L1_TimerListElement *L1_TimerList_getSentinel(L1_TimerList *list);
/** Links the element first, its delta unchanged. */
void L1_TimerList_putHeadElement(L1_TimerList *list, L1_TimerListElement *element);
/** Whether the element is in this list; costs a walk of the list. */
L1_BOOL L1_TimerList_isMember(const L1_TimerList *list, const L1_TimerListElement *element);

/* ---- Indexed list: sorted by unique Index; insertion takes the smallest free one. */

/** Makes the list empty.
 * @retval RC_OK done.
 * @retval RC_FAIL list is NULL. */
L1_Status L1_IndexedList_init(L1_IndexedList *list);
/** Unlinks nothing: clears the element's links and Index.
 * @retval RC_OK done.
 * @retval RC_FAIL element is NULL. */
L1_Status L1_IndexedListElement_init(L1_IndexedListElement *element);
/** Whether the list holds no element. */
L1_BOOL L1_IndexedList_isEmpty(const L1_IndexedList *list);
/** The list's sentinel. */
L1_IndexedListElement *L1_IndexedList_getSentinel(L1_IndexedList *list);
/** The first element, left in the list; NULL when the list is empty or NULL. */
L1_IndexedListElement *L1_IndexedList_getHeadElement(L1_IndexedList *list);
/** Inserts the element with the smallest index not in use, which it stores in
 * the element and in *Index. Costs a walk of the list.
 * @retval RC_OK inserted.
 * @retval RC_FAIL a pointer is NULL. */
L1_Status L1_IndexedList_insert(L1_IndexedList *list, L1_IndexedListElement *element, uint32_t *Index);
/** Unlinks the element; its index is free again.
 * @retval RC_OK unlinked.
 * @retval RC_FAIL element is NULL or in no list. */
L1_Status L1_IndexedList_remove(L1_IndexedListElement *element);
/** The element with this Index, or NULL (also for a NULL list). */
L1_IndexedListElement *L1_IndexedList_findElement(L1_IndexedList *list, uint32_t Index);

/** @} */

#endif
