#pragma once
// Hash symbol table whose memory comes from an arena and is released with it.
// A symbol is a zero-filled block that begins with its key, so the hash and
// compare functions apply to a key and to a symbol alike.
#include "ut/heap.h"
#include "ut/utdef.h"

typedef unsigned int (*hsHashFn)(const void *keyOrSym);
// 0 when key matches sym.
typedef int (*hsCmpFn)(const void *key, const void *sym);
typedef int (*hsVisitFn)(void *sym, void *arg);

// Hidden links in front of every symbol.
typedef struct hsLink_s {
    struct hsLink_s *next;  // next symbol of the chain
    struct hsLink_s **prev; // the link that points at this one
} hsLink_t;

typedef struct {
    heap_t **hp;
    int nBuckets;
    int nSyms;
    hsHashFn hash;
    hsCmpFn cmp;
    hsLink_t **buckets;
} hsTab_t;

// 127 buckets when nBuckets is 0 or less; null when the arena has no memory.
hsTab_t *hsMakeTab(heap_t **hp, int nBuckets, hsHashFn hash, hsCmpFn cmp);
// A zero-filled symbol of size bytes, not yet linked; null when out of memory.
void *hsNewSym(hsTab_t *tab, int size);
// Links sym at the head of its bucket; returns it.
void *hsAddSym(hsTab_t *tab, void *sym);
// The first symbol of the key's bucket that cmp matches, or null.
void *hsFindSym(hsTab_t *tab, const void *key);
// fn(sym, arg) for every symbol, buckets in index order, each chain newest
// first; returns 0.
int hsPtab(hsTab_t *tab, hsVisitFn fn, void *arg);
// hash * 16 + byte (as a signed char) over the text, wrapping in 32 bits.
unsigned int hsStrHash(const void *text);
