/*
 * Serves each allocation from the first block in the chain with enough room, carving it off where
 * the block's used part ends. A request no block can hold gets a new block pushed at the head of
 * the chain.
 */
#include "ut/heap.h"

#include <stdlib.h>
#include <string.h>

#include "ut/log.h"

int hpAlloc(heap_t **hp, void **out, int size, int zero)
{
    if (!hp || !out || size < 0 || size > INT32_MAX - HEAP_HDR_SIZE - HEAP_ALIGN)
        return logErrorReport("size < 0", -3, __FILE__, __LINE__);
    // Example: a request for 13 bytes becomes 16.
    size = (size + HEAP_ALIGN - 1) & ~(HEAP_ALIGN - 1);
    heap_t *block = *hp;
    while (block && block->free < size)
        block = block->next;
    if (!block) {
        // A request larger than a standard block's room gets a block of exactly its own size plus
        // the header.
        int blockSize =
            size > HEAP_BLOCK_SIZE - HEAP_HDR_SIZE ? size + HEAP_HDR_SIZE : HEAP_BLOCK_SIZE;
        block = (heap_t *)malloc((size_t)blockSize);
        if (block == NULL)
            return logErrorReport("hp == NULL", -3, __FILE__, __LINE__);
        memcpy(block->magic, "HEAP", 4);
        block->size = blockSize;
        block->free = blockSize - HEAP_HDR_SIZE;
        block->next = *hp;
        *hp = block;
    }
    char *mem = (char *)block + block->size - block->free;
    block->free -= size;
    if (zero)
        memset(mem, 0, (size_t)size);
    *out = mem;
    return 0;
}

void hpFree(heap_t *hp)
{
    while (hp) {
        heap_t *next = hp->next;
        free(hp);
        hp = next;
    }
}
