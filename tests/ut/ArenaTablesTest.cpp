/*
 * Checks the arena heap and the hash table and list that draw their memory from it. A single
 * heap_t pointer heads a chain of blocks, and hpFree on that head releases every table, symbol and
 * list element made from it. The tests read block and table fields directly to pin down size
 * rounding, block order, bucket choice and walk order.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "ut/hash.h"
#include "ut/heap.h"
#include "ut/list.h"

namespace
{

TEST(Arena, BlocksAndRounding)
{
    heap_t *hp = nullptr;
    void *a, *b, *big;
    ASSERT_EQ(hpAlloc(&hp, &a, 10, 1), 0);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(memcmp(hp->magic, "HEAP", 4), 0);
    EXPECT_EQ(hp->size, HEAP_BLOCK_SIZE);
    // free counts what is left after the header and the rounded request, so the first block has
    // lost only 16 bytes to the caller.
    EXPECT_EQ(hp->free, HEAP_BLOCK_SIZE - HEAP_HDR_SIZE - 16); // 10 rounded to 16
    ASSERT_EQ(hpAlloc(&hp, &b, 4, 0), 0);
    // b starts at the rounded end of a, which is what keeps it on HEAP_ALIGN.
    EXPECT_EQ((char *)b - (char *)a, 16);
    EXPECT_EQ((uintptr_t)b % HEAP_ALIGN, 0u);

    heap_t *first = hp;
    // The new block is sized to this request plus its header and becomes the head of the chain
    // through hp, with the older block behind it.
    ASSERT_EQ(hpAlloc(&hp, &big, 5000, 1), 0);
    EXPECT_NE(hp, first); // a block of its own, at the front of the chain
    EXPECT_EQ(hp->size, 5000 + HEAP_HDR_SIZE);
    EXPECT_EQ(hp->next, first);
    // With a last argument of 1 the request reads as zeros, checked here at its final byte.
    EXPECT_EQ(((char *)big)[4999], 0);

    // A small request still finds room in the older block.
    void *c;
    ASSERT_EQ(hpAlloc(&hp, &c, 8, 0), 0);
    // Rounding is to multiples of 8: b's 4 bytes took 8, so c follows 8 bytes later, just as the
    // first 10 bytes took 16.
    EXPECT_EQ((char *)c - (char *)b, 8);
    // A negative size is refused with -3.
    EXPECT_EQ(hpAlloc(&hp, &c, -1, 0), -3);
    hpFree(hp);
    // A null chain is accepted by hpFree.
    hpFree(nullptr);
}

struct NumSym {
    int key;
    int value;
};

// The key is its own hash, so with 127 buckets the keys 3, 130 and 257 share one bucket.
unsigned int numHash(const void *p)
{
    return (unsigned int)*(const int *)p;
}
int numCmp(const void *key, const void *sym)
{
    // Zero means the looked-up int equals the symbol's key field.
    return *(const int *)key - ((const NumSym *)sym)->key;
}

// Records each visited key in the vector passed as arg and returns 0 for every symbol.
int collect(void *sym, void *arg)
{
    ((std::vector<int> *)arg)->push_back(((NumSym *)sym)->key);
    return 0;
}

TEST(HashTable, OrderOfTheWalk)
{
    heap_t *hp = nullptr;
    // A bucket count of 0 gives the default of 127.
    hsTab_t *tab = hsMakeTab(&hp, 0, numHash, numCmp);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->nBuckets, 127);
    std::vector<int> seen;
    EXPECT_EQ(hsPtab(tab, collect, &seen), 0);
    EXPECT_TRUE(seen.empty());

    // Keys below the bucket count: walked in ascending order; keys sharing a
    // bucket: newest first.
    for (int k : {90, 3, 126, 0, 3 + 127, 3 + 254}) {
        NumSym *s = (NumSym *)hsNewSym(tab, sizeof(NumSym));
        ASSERT_NE(s, nullptr);
        s->key = k;
        s->value = k * 10;
        EXPECT_EQ(hsAddSym(tab, s), s);
    }
    EXPECT_EQ(tab->nSyms, 6);
    hsPtab(tab, collect, &seen);
    // 0, 3, 90 and 126 each sit in the bucket of their own value and are walked by bucket number;
    // in bucket 3, 257 was added last and comes first, then 130, then 3.
    EXPECT_EQ(seen, (std::vector<int>{0, 3 + 254, 3 + 127, 3, 90, 126}));

    // 130 is reached through bucket 3's chain after 257 has been compared and passed.
    int key = 130;
    NumSym *found = (NumSym *)hsFindSym(tab, &key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 1300);
    key = 4;
    EXPECT_EQ(hsFindSym(tab, &key), nullptr);
    hpFree(hp);
}

struct StrSym {
    char key[16];
};
// The key is passed straight to strcmp because StrSym's text is its first and only field.
int strCmp(const void *key, const void *sym)
{
    return strcmp((const char *)key, (const char *)sym);
}

TEST(HashTable, StringKeys)
{
    // The hash is h*16 plus each byte in turn: "ab" gives 97*16+98 = 1650.
    EXPECT_EQ(hsStrHash("A"), 65u);
    EXPECT_EQ(hsStrHash("a"), 97u);
    EXPECT_EQ(hsStrHash("ab"), 97u * 16 + 98);
    EXPECT_EQ(hsStrHash("\xff"), 0xffffffffu); // bytes count as signed
    // The byte 0x80 counts as -128, so it is subtracted after the last shift.
    EXPECT_EQ(hsStrHash("ab\x80"), (97u * 16 + 98) * 16 - 128);

    heap_t *hp = nullptr;
    hsTab_t *tab = hsMakeTab(&hp, 31, hsStrHash, strCmp);
    for (const char *k : {"49", "56", "115", "128"}) {
        StrSym *s = (StrSym *)hsNewSym(tab, sizeof(StrSym));
        strcpy(s->key, k);
        hsAddSym(tab, s);
    }
    EXPECT_STREQ((const char *)hsFindSym(tab, "115"), "115");
    EXPECT_EQ(hsFindSym(tab, "57"), nullptr);
    hpFree(hp);
}

TEST(List, KeepsAppendOrder)
{
    heap_t *hp = nullptr;
    list_t *ls = lsMake(&hp);
    ASSERT_NE(ls, nullptr);
    std::vector<std::string> names = {"F03", "F13", "A01"};
    for (const std::string &n : names)
        strcpy((char *)lsAppend(ls, 8), n.c_str());
    // A large element forces a new arena block in the middle of the list.
    char *big = (char *)lsAppend(ls, 6000);
    ASSERT_NE(big, nullptr);
    strcpy(big, "big");
    strcpy((char *)lsAppend(ls, 8), "Z99");
    EXPECT_EQ(ls->count, 5);
    std::vector<std::string> got;
    for (lsElem_t *e = ls->first; e; e = e->next) {
        got.push_back((char *)e->data);
        // prev holds the address of the link that points at e, either first or the previous
        // element's next, so following it leads back to e.
        EXPECT_EQ(*e->prev, e);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"F03", "F13", "A01", "big", "Z99"}));
    hpFree(hp);
}

} // namespace
