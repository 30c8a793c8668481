#pragma once
// Profile reader: an ini-style file of sections, keys and values, held in an
// arena that the caller gives and releases as a whole. Section names and keys
// are found without regard to case; the first section of a name and the first
// definition of a key win.
#include "ut/hash.h"
#include "ut/heap.h"
#include "ut/list.h"
#include "ut/ufile.h"
#include "ut/utdef.h"

#define PROF_NAME_LEN 64  // section names and keys keep 63 characters
#define PROF_LINE_LEN 510 // longer physical lines are read in pieces
#define PROF_PATH_MAX 1024
#define PROF_OPEN_TRIES 3
#define PROF_REFUSED -13 // the file layer refused it (ut/ufile.h says why)

typedef struct keyVal_s {
    char key[PROF_NAME_LEN]; // first, so the key table can hash a symbol
    char *value;             // stored right behind the entry
} keyVal_t;

typedef struct profSec_s {
    char name[PROF_NAME_LEN];
    hsTab_t *tab;
} profSec_t;

typedef struct prof_s {
    heap_t **arena;
    list_t *lsSec;   // the sections in file order
    hsTab_t *secTab; // the same sections by name: the message channel looks one up per message
    profSec_t *cur;  // what profGetKey and profSetKey use; null after a duplicate section
} prof_t;

// Loads the record-layout profile at path. 0; -8 path too long; -4 cannot be
// opened (missing after PROF_OPEN_TRIES attempts a second apart, through the
// library's sleep; refused by the file layer at once); -3 no memory; -10 read
// error.
int profOpen(prof_t **out, heap_t **arena, const char *path);
// Loads path, a file of the library's own list, once: as profOpen, but -4 only
// when it is missing and PROF_REFUSED when the file layer refused it.
int profOpenFile(prof_t **out, heap_t **arena, const char *path, uFileKind_t kind);
// 0 and the new section current; -12 when the name exists; -3 no memory.
int profAddSection(prof_t *pf, const char *name);
// 0 and the section current; 100 when there is none.
int profFindSection(prof_t *pf, const char *name);
// The key of the current section, or null.
keyVal_t *profGetKey(prof_t *pf, const char *key);
// 0; -11 when no section is current; -3 no memory.
int profSetKey(prof_t *pf, const char *key, const char *value);

// Read-only lookups that leave the current section alone, so that several
// threads may read one loaded profile at once.
const profSec_t *profLookupSection(const prof_t *pf, const char *name);
const keyVal_t *profSectionKey(const profSec_t *sec, const char *key);
