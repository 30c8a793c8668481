/*
 * Appends in constant time. tail points at the link the next element fills: first at the start,
 * then each element's next.
 */
#include "ut/list.h"

list_t *lsMake(heap_t **hp)
{
    if (!hp)
        return nullptr;
    list_t *ls = nullptr;
    if (hpAlloc(hp, (void **)&ls, (int)sizeof(list_t), 1) != 0)
        return nullptr;
    ls->hp = hp;
    ls->tail = &ls->first;
    return ls;
}

void *lsAppend(list_t *ls, int size)
{
    if (!ls || size < 0)
        return nullptr;
    lsElem_t *e = nullptr;
    if (hpAlloc(ls->hp, (void **)&e, (int)sizeof(lsElem_t) + size, 1) != 0)
        return nullptr;
    e->data = e + 1;
    e->prev = ls->tail;
    *ls->tail = e;
    ls->tail = &e->next;
    ++ls->count;
    return e->data;
}
