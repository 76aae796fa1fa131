/*
 * The one sentinel-list core under the kernel's priority, timer and indexed
 * lists. Every element type of those lists starts with Prev and Next
 * pointers to its own type, and a list is one element of that type, its
 * sentinel, whose Next is the first element. An element is in a list exactly
 * when its Prev is not NULL (the first element's Prev is the sentinel); every
 * removal clears both links.
 *
 * The steps are templates over the element type, so each typed wrapper keeps
 * its own element type and needs no casts. Inline, no allocation, no locking:
 * callers hold the node lock where a list is shared between threads.
 */
#ifndef L1_LIST_CORE_H
#define L1_LIST_CORE_H

#include "fennic/L1_types.h"

/* The first element behind the sentinel, or NULL for an empty list. */
template <typename Element>
inline Element *L1_Link_first(const Element *sentinel) {
  return sentinel->Next;
}

template <typename Element>
inline L1_BOOL L1_Link_isEmpty(const Element *sentinel) {
  return sentinel->Next == NULL ? L1_TRUE : L1_FALSE;
}

template <typename Element>
inline L1_BOOL L1_Link_isLinked(const Element *element) {
  return element->Prev != NULL ? L1_TRUE : L1_FALSE;
}

/* Links element directly behind position (the sentinel or a linked element).
 * Precondition: element is in no list. */
template <typename Element>
inline void L1_Link_insertAfter(Element *position, Element *element) {
  element->Prev = position;
  element->Next = position->Next;
  if (position->Next != NULL) {
    position->Next->Prev = element;
  }
  position->Next = element;
}

/* Unlinks element from whatever list holds it and clears its links. An
 * element in no list is left as it is (unlinking it would write through its
 * NULL predecessor); the result tells whether it was unlinked. */
template <typename Element>
inline L1_BOOL L1_Link_unlink(Element *element) {
  if (element->Prev == NULL) {
    return L1_FALSE;
  }
  element->Prev->Next = element->Next;
  if (element->Next != NULL) {
    element->Next->Prev = element->Prev;
  }
  element->Prev = NULL;
  element->Next = NULL;
  return L1_TRUE;
}

/* Unlinks and returns the first element; NULL, list unchanged, when empty. */
template <typename Element>
inline Element *L1_Link_takeFirst(Element *sentinel) {
  Element *first = sentinel->Next;
  if (first != NULL) {
    L1_Link_unlink(first);
  }
  return first;
}

/* The first element from the head for which matches(element) is true, or NULL. */
template <typename Element, typename Predicate>
inline Element *L1_Link_findFirst(const Element *sentinel, Predicate matches) {
  for (Element *element = sentinel->Next; element != NULL; element = element->Next) {
    if (matches(element)) {
      return element;
    }
  }
  return NULL;
}

template <typename Element>
inline L1_BOOL L1_Link_contains(const Element *sentinel, const Element *element) {
  return L1_Link_findFirst(sentinel, [element](const Element *candidate) { return candidate == element; }) != NULL
             ? L1_TRUE
             : L1_FALSE;
}

/* The insertion point of an ordered list: walks from the sentinel while
 * goesBehind(successor) says the new element belongs behind that successor,
 * and returns the last position passed (the sentinel when none). goesBehind
 * may keep state of its own, such as the rest of a delta or a candidate index. */
template <typename Element, typename Predicate>
inline Element *L1_Link_lastPassed(Element *sentinel, Predicate goesBehind) {
  Element *position = sentinel;
  while (position->Next != NULL && goesBehind(position->Next)) {
    position = position->Next;
  }
  return position;
}

#endif
