/*
 * The kernel's intrusive lists. None allocates and none locks: callers hold
 * the node lock where a list is shared between threads.
 */
#ifndef L1_LIST_API_H
#define L1_LIST_API_H

#include "fennic/L1_types.h"

/* ---- Priority list: ordered by Priority, first in first out among equals. */

/* Removes and returns the first element, or NULL when the list is empty. */
L1_ListElement *L1_List_getHeadElement(L1_List *list);
L1_ListElement *L1_List_HeadElement(const L1_List *list);
L1_BOOL L1_List_isEmpty(const L1_List *list);
L1_ListElement *L1_List_getSentinel(L1_List *list);
L1_BOOL L1_List_isInAList(const L1_ListElement *element);
/* Links the element first, whatever its priority (stacks: pools, free keys). */
void L1_List_putHeadElement(L1_List *list, L1_ListElement *element);
/* Links the element behind every element of equal or more urgent priority. */
void L1_List_insert(L1_List *list, L1_ListElement *element);
/* Unlinks the element from whatever list holds it; an element in no list is
 * left untouched. */
void L1_List_remove(L1_ListElement *element);
L1_BOOL L1_List_isMember(const L1_List *list, const L1_ListElement *element);
void L1_List_insertTask(L1_List *list, L1_TaskControlRecord *task);
void L1_List_removeTask(L1_TaskControlRecord *task);
void L1_List_insertPacket(L1_List *list, L1_Packet *packet);
void L1_List_removePacket(L1_Packet *packet);

/* ---- Keyed list: the resources a task holds. */

/* The node's free keyed elements, a stack. */
extern L1_KeyedList L1_FreeKeyList;
/* Fills L1_FreeKeyList from L1_KeyListElements at kernel start. */
void L1_initFreeKeyList(void);
/* Takes an element from L1_FreeKeyList; RC_FAIL, list untouched, when none is free. */
L1_Status L1_KeyedList_insertKeyWithPriority(L1_KeyedList *list, L1_Key key, L1_Priority priority);
L1_KeyedListElement *L1_KeyedList_findKey(const L1_KeyedList *list, L1_Key key);
L1_Status L1_KeyedList_changeKeyPriority(L1_KeyedList *list, L1_Key key, L1_Priority newPriority);
L1_Status L1_KeyedList_removeKey(L1_KeyedList *list, L1_Key key);

/* ---- Timer list: delta-encoded expiries. */

/* Preconditions: element->Timeout = ticks from now, element->Id = now, and
 * the first element re-based to its remaining ticks. */
void L1_TimerList_insert(L1_TimerList *list, L1_TimerListElement *element);
/* Passes the element's delta on to its successor, then unlinks it. */
void L1_TimerList_remove(L1_TimerListElement *element);
/* Unlinks the expired first element without passing its delta on. */
L1_TimerListElement *L1_TimerList_getHeadElement(L1_TimerList *list);
L1_TimerListElement *L1_TimerList_HeadElement(const L1_TimerList *list);
L1_BOOL L1_TimerList_isEmpty(const L1_TimerList *list);
L1_TimerListElement *L1_TimerList_getSentinel(L1_TimerList *list);
void L1_TimerList_putHeadElement(L1_TimerList *list, L1_TimerListElement *element);
L1_BOOL L1_TimerList_isMember(const L1_TimerList *list, const L1_TimerListElement *element);

/* ---- Indexed list: sorted by unique Index; insertion takes the smallest free one. */

L1_Status L1_IndexedList_init(L1_IndexedList *list);
L1_Status L1_IndexedListElement_init(L1_IndexedListElement *element);
L1_BOOL L1_IndexedList_isEmpty(const L1_IndexedList *list);
L1_IndexedListElement *L1_IndexedList_getSentinel(L1_IndexedList *list);
L1_IndexedListElement *L1_IndexedList_getHeadElement(L1_IndexedList *list);
L1_Status L1_IndexedList_insert(L1_IndexedList *list, L1_IndexedListElement *element, uint32_t *Index);
L1_Status L1_IndexedList_remove(L1_IndexedListElement *element);
L1_IndexedListElement *L1_IndexedList_findElement(L1_IndexedList *list, uint32_t Index);

#endif
