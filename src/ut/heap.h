#pragma once
// Arena allocator for tables that are freed all at once: a chain of blocks,
// newest first. The caller keeps the pointer to the newest block; null is an
// empty arena. Single allocations are never freed.
#include "ut/utdef.h"

#define HEAP_BLOCK_SIZE 4096

typedef struct heap_s {
    char magic[4]; // "HEAP"
    int32_t size;  // whole block, header included
    int32_t free;  // bytes left at the block's end
    struct heap_s *next;
} heap_t;

// Bytes in front of a block's memory. Allocations are rounded up to
// HEAP_ALIGN so that pointers and 64-bit values inside them are aligned.
#define HEAP_HDR_SIZE ((int)((sizeof(heap_t) + 7) & ~(size_t)7))
#define HEAP_ALIGN 8

// *out := size bytes (zeroed when zero is non-zero). 0, or -3 when memory
// runs out (reported through the error reporter) or the size is negative.
int hpAlloc(heap_t **hp, void **out, int size, int zero);
// Frees every block of the arena.
void hpFree(heap_t *hp);
