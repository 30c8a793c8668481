/*
 * Keeps symbols in chained buckets allocated from an arena. hsNewSym hands out the memory just
 * after a hidden hsLink_t. hsAddSym steps back to that header and hangs the symbol at the head of
 * the bucket given by hash modulo nBuckets. Nothing is unlinked or freed here; releasing the arena
 * drops the whole table.
 */
#include "ut/hash.h"

hsTab_t *hsMakeTab(heap_t **hp, int nBuckets, hsHashFn hash, hsCmpFn cmp)
{
    if (!hp || !hash || !cmp)
        return nullptr;
    if (nBuckets <= 0)
        nBuckets = 127;
    hsTab_t *tab = nullptr;
    if (hpAlloc(hp, (void **)&tab, (int)sizeof(hsTab_t), 1) != 0)
        return nullptr;
    if (hpAlloc(hp, (void **)&tab->buckets, nBuckets * (int)sizeof(hsLink_t *), 1) != 0)
        return nullptr;
    tab->hp = hp;
    tab->nBuckets = nBuckets;
    tab->hash = hash;
    tab->cmp = cmp;
    return tab;
}

void *hsNewSym(hsTab_t *tab, int size)
{
    if (!tab || size < 0)
        return nullptr;
    hsLink_t *link = nullptr;
    if (hpAlloc(tab->hp, (void **)&link, (int)sizeof(hsLink_t) + size, 1) != 0)
        return nullptr;
    return link + 1;
}

void *hsAddSym(hsTab_t *tab, void *sym)
{
    if (!tab || !sym)
        return sym;
    hsLink_t *link = (hsLink_t *)sym - 1;
    // There is no duplicate check: a second symbol with the same key goes in front, so hsFindSym
    // finds the newer one.
    hsLink_t **head = &tab->buckets[tab->hash(sym) % (unsigned)tab->nBuckets];
    link->next = *head;
    link->prev = head;
    if (*head)
        (*head)->prev = &link->next;
    *head = link;
    ++tab->nSyms;
    return sym;
}

void *hsFindSym(hsTab_t *tab, const void *key)
{
    if (!tab || !key)
        return nullptr;
    for (hsLink_t *l = tab->buckets[tab->hash(key) % (unsigned)tab->nBuckets]; l; l = l->next)
        if (tab->cmp(key, l + 1) == 0)
            return l + 1;
    return nullptr;
}

int hsPtab(hsTab_t *tab, hsVisitFn fn, void *arg)
{
    if (!tab || !fn)
        return 0;
    for (int b = 0; b < tab->nBuckets; ++b)
        for (hsLink_t *l = tab->buckets[b]; l; l = l->next)
            fn(l + 1, arg);
    return 0;
}

unsigned int hsStrHash(const void *text)
{
    uint32_t h = 0;
    if (text)
        for (const signed char *p = (const signed char *)text; *p; ++p)
            h = h * 16u + (uint32_t)(int32_t)*p;
    return h;
}
