#pragma once
// Ordered list whose elements come from an arena, in the order of appending.
#include "ut/heap.h"
#include "ut/utdef.h"

typedef struct lsElem_s {
    struct lsElem_s *next;
    struct lsElem_s **prev; // the link that points at this element
    void *data;             // the element's block, which follows it
} lsElem_t;

typedef struct {
    heap_t **hp;
    int count;
    lsElem_t *first;
    lsElem_t **tail; // where the next element is hung
} list_t;

// A new empty list, or null when the arena has no memory.
list_t *lsMake(heap_t **hp);
// A zero-filled block of size bytes appended at the end, or null.
void *lsAppend(list_t *ls, int size);
