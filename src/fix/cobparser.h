#pragma once
// Column parser: turns one profile section (colName, cobOffset) into the
// layout of a fixed-width record and gives access to the record's fields.
#include <stdint.h>

#include "ut/prof.h"

#define COB_MAX_COLS 200
#define COB_NAME_LEN 80 // a column name keeps 79 characters

typedef struct cobColDef_s {
    char name[COB_NAME_LEN];
    int32_t start;  // first offset, from 0 at the record's first byte
    int32_t end;    // last offset, inclusive
    int32_t length; // end - start + 1
    char *pos;      // where the column starts in the bound record
    int32_t tag;    // the name's number when the name is exactly its decimal text, else -1
    int32_t first;  // the first column of the same name: the one a lookup by name finds
} cobColDef_t;

typedef struct cobLayout_s {
    int32_t count;
    cobColDef_t col[COB_MAX_COLS];
} cobLayout_t;

// File form: loads the profile at path for this one call. 0, or -1 to -8.
int openCobParser(const char *path, const char *msgName, cobLayout_t *layout);
// Loaded form: reads the loaded profile without changing it (safe from
// several threads). 0, or -2 to -8.
int openCobParser(const prof_t *pf, const char *msgName, cobLayout_t *layout);

// Binds the columns to the record; -1 when a column ends past recLen.
int cobParseOneMsg(cobLayout_t *layout, int recLen, char *rec);
// The column's bytes as text (up to a zero byte). -1 no such column; -2 when
// the column is not shorter than outSize.
int cobGetTheField(const cobLayout_t *layout, const char *name, int outSize, char *out,
                   const cobColDef_t **col);
// Stores the value left-aligned and blank-filled. -1 no such column; -2 value
// longer than the column; -3 the column is not bound inside rec[0, recSize).
int cobSetTheField(const cobLayout_t *layout, const char *name, int valLen, const char *val,
                   int recSize, char *rec, const cobColDef_t **col);
const cobColDef_t *cobFindField(const cobLayout_t *layout, const char *name);
// The column whose name is the decimal text of tag (tag 0 or more), as
// cobFindField of that text finds it.
const cobColDef_t *cobFindTag(const cobLayout_t *layout, int tag);
// cobGetTheField and cobSetTheField on a column already found.
int cobColText(const cobColDef_t *col, int outSize, char *out);
int cobSetCol(const cobColDef_t *col, int valLen, const char *val, int recSize, char *rec);
// One past the largest last offset; 1 for an empty layout.
int cobFixedLen(const cobLayout_t *layout);
