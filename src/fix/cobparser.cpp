/*
 * Turns a profile section's colName and cobOffset texts into a fixed-width record layout, then
 * gives field access on a record bound to that layout. openCobParser finds the section in a
 * profile file or a loaded profile. cobLayoutOf fetches the two keys, and cobBuildOrReuse either
 * copies a per-thread cached layout or splits the texts anew. cobParseOneMsg points every column
 * into a record. After that, cobGetTheField and cobSetTheField read or write columns found by name
 * or numeric tag.
 */
#include "fix/cobparser.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ut/log.h"
#include "ut/ustr.h"

// The number a column name stands for when the name is exactly its decimal
// text, no sign, blank or leading zero (what a received field's tag is
// compared with), else -1.
static int32_t cobNameTag(const char *name)
{
    // The value is accumulated in 64 bits so the INT32_MAX test catches overflow before narrowing.
    int64_t v = 0;
    int n = 0;
    for (; name[n] >= '0' && name[n] <= '9'; n++) {
        v = v * 10 + (name[n] - '0');
        if (v > INT32_MAX)
            return -1;
    }
    // An empty name, trailing non-digits and a leading zero are all rejected. For example, "35"
    // gives 35 and "0" gives 0, while "035", "35a" and "" give -1.
    if (n == 0 || name[n] != '\0' || (name[0] == '0' && n > 1))
        return -1;
    return (int32_t)v;
}

// Splits copies of the two values into columns.
static int cobBuildLayout(const char *colName, const char *cobOffset, const char *msgName,
                          cobLayout_t *layout)
{
    // strtoken is handed writable copies. Both copies are freed on every path, including after a
    // failed strdup, where free of NULL does nothing.
    char *names = strdup(colName);
    char *offsets = strdup(cobOffset);
    int rc = 0;
    if (names == NULL || offsets == NULL) {
        dlogErr("openCobParser, no memory for [%s] section\n", msgName);
        rc = -3;
    }
    char *nNext = names;
    char *oNext = offsets;
    // Each round takes one name and one offset pair. Names split on blanks and commas, and offsets
    // also split on '-', so "0-3,4-9" yields the pairs (0,3) and (4,9).
    while (rc == 0) {
        char *name = strtoken(nNext, " ,", &nNext);
        char *first = strtoken(oNext, " ,-", &oNext);
        // The only normal end is when both lists run out together.
        if (name == NULL && first == NULL)
            break;
        char *second = first != NULL ? strtoken(oNext, " ,-", &oNext) : NULL;
        // A name without two offsets, or offsets left over after the last name, gives -7.
        if (name == NULL || first == NULL || second == NULL) {
            dlogErr("the pairs of colName & cobOffset do not match\n");
            rc = -7;
            break;
        }
        int start = 0;
        int end = 0;
        if (uAtoi(first, &start) != 0) {
            dlogErr("column(%s), wrong first cobOffset value(%s)\n", name, first);
            rc = -5;
            break;
        }
        if (uAtoi(second, &end) != 0) {
            dlogErr("column(%s), wrong second cobOffset value(%s)\n", name, second);
            rc = -6;
            break;
        }
        // A section with more than COB_MAX_COLS pairs fails with -8 instead of being truncated.
        // Columns added before the failure stay in the layout.
        if (layout->count >= COB_MAX_COLS) {
            dlogErr("[%s] section has more than %d columns\n", msgName, COB_MAX_COLS);
            rc = -8;
            break;
        }
        cobColDef_t *col = &layout->col[layout->count++];
        bStrcpy(col->name, name, COB_NAME_LEN - 1);
        col->start = start;
        col->end = end;
        // For example, offsets 4-9 give a length of 6. An end below the start gives a length of
        // zero or less, which cobColText reads as empty text.
        col->length = end - start + 1;
        col->pos = NULL;
        col->tag = cobNameTag(col->name);
        // Duplicate names are kept. first points to the earliest column of the same name, or to
        // the column itself when its name is new.
        col->first = layout->count - 1;
        for (int i = 0; i < layout->count - 1; i++) {
            if (strcmp(layout->col[i].name, col->name) == 0) {
                col->first = i;
                break;
            }
        }
    }
    free(names);
    free(offsets);
    return rc;
}

namespace
{

// The message channel builds a layout for every message it converts, which
// costs more than the conversion itself. A layout depends on nothing but the
// two texts, so each thread keeps the layouts it built, by message name, and
// reuses one while both texts are the same.
struct builtLayout {
    std::string names;
    // A cached layout is reused only when both texts match exactly.
    std::string offsets;
    std::vector<cobColDef_t> cols;
};

// When a thread reaches this many cached message names, its whole cache is dropped rather than a
// single entry.
const size_t builtLayoutsMax = 512;
// Being thread_local, each thread builds and reads its own cache without locking.
thread_local std::unordered_map<std::string, builtLayout> builtLayouts;

int cobBuildOrReuse(const char *names, const char *offsets, const char *msgName,
                    cobLayout_t *layout)
{
    // The cache is keyed by message name alone, so the same name with changed texts is rebuilt and
    // its entry overwritten.
    auto it = builtLayouts.find(msgName);
    if (it != builtLayouts.end() && strcmp(it->second.names.c_str(), names) == 0 &&
        strcmp(it->second.offsets.c_str(), offsets) == 0) {
        const std::vector<cobColDef_t> &cols = it->second.cols;
        layout->count = (int32_t)cols.size();
        // The cache is filled right after a build, before any binding, so the copied columns come
        // back with pos NULL and must be bound again.
        if (!cols.empty())
            memcpy(layout->col, cols.data(), cols.size() * sizeof(cobColDef_t));
        return 0;
    }
    int rc = cobBuildLayout(names, offsets, msgName, layout);
    // A failed build is not cached, so the next call tries the build again.
    if (rc != 0)
        return rc;
    if (it == builtLayouts.end()) {
        if (builtLayouts.size() >= builtLayoutsMax)
            builtLayouts.clear();
        it = builtLayouts.emplace(msgName, builtLayout()).first;
    }
    it->second.names = names;
    it->second.offsets = offsets;
    // Only the count built columns are cached, not the whole fixed array.
    it->second.cols.assign(layout->col, layout->col + layout->count);
    return 0;
}

} // namespace

static int cobLayoutOf(const profSec_t *sec, const char *msgName, cobLayout_t *layout)
{
    const keyVal_t *names = profSectionKey(sec, "colName");
    if (names == NULL) {
        dlogErr("fail to find colName definition in [%s] section\n", msgName);
        return -3;
    }
    const keyVal_t *offsets = profSectionKey(sec, "cobOffset");
    if (offsets == NULL) {
        dlogErr("fail to find cobOffset definition in [%s] section\n", msgName);
        return -4;
    }
    return cobBuildOrReuse(names->value, offsets->value, msgName, layout);
}

int openCobParser(const char *path, const char *msgName, cobLayout_t *layout)
{
    // The layout starts empty because cobBuildLayout appends after count.
    layout->count = 0;
    heap_t *arena = NULL;
    prof_t *pf = NULL;
    int rc = 0;
    if (profOpen(&pf, &arena, path) != 0) {
        dlogErr("fail to open %s\n", path);
        rc = -1;
    } else {
        const profSec_t *sec = profLookupSection(pf, msgName);
        if (sec == NULL) {
            dlogErr("fail to find [%s] section in %s\n", msgName, path);
            rc = -2;
        } else {
            rc = cobLayoutOf(sec, msgName, layout);
        }
    }
    // The layout keeps no pointer into the arena, since names are copied, so the profile can be
    // freed right away on success as well.
    hpFree(arena);
    return rc;
}

int openCobParser(const prof_t *pf, const char *msgName, cobLayout_t *layout)
{
    layout->count = 0;
    const profSec_t *sec = profLookupSection(pf, msgName);
    if (sec == NULL) {
        dlogErr("fail to find [%s] section in \n", msgName);
        return -2;
    }
    return cobLayoutOf(sec, msgName, layout);
}

int cobParseOneMsg(cobLayout_t *layout, int recLen, char *rec)
{
    for (int i = 0; i < layout->count; i++) {
        cobColDef_t *col = &layout->col[i];
        // Every column must end inside the record. With recLen 10, a column 4-9 binds at rec+4 but
        // a column 4-10 fails. Columns checked before a failure stay bound.
        if (col->end + 1 > recLen || col->start < 0) {
            dlogErr("%d-th col, lastPos+1=%d, actual text len(%d)\n", i + 1, col->end + 1, recLen);
            return -1;
        }
        col->pos = rec + col->start;
    }
    return 0;
}

const cobColDef_t *cobFindField(const cobLayout_t *layout, const char *name)
{
    // A tag's text matches exactly the column of that tag.
    int32_t tag = cobNameTag(name);
    // A numeric name goes by tag: "35" finds the column named exactly 35, while "035" falls
    // through to the text comparison.
    if (tag >= 0)
        return cobFindTag(layout, tag);
    for (int i = 0; i < layout->count; i++) {
        // The comparison stops after COB_NAME_LEN - 1 characters, so names sharing that prefix
        // find the same, earliest column.
        if (strncmp(layout->col[i].name, name, COB_NAME_LEN - 1) == 0)
            return &layout->col[i];
    }
    return NULL;
}

const cobColDef_t *cobFindTag(const cobLayout_t *layout, int tag)
{
    for (int i = 0; i < layout->count; i++) {
        // Non-numeric columns carry tag -1, which is why callers pass a tag of 0 or more.
        if (layout->col[i].tag == tag)
            return &layout->col[i];
    }
    return NULL;
}

int cobColText(const cobColDef_t *col, int outSize, char *out)
{
    // The column must be strictly shorter than outSize to leave room for the terminator, so a
    // 10-byte column needs an outSize of 11.
    if (col->length >= outSize)
        return -2;
    int n = col->length > 0 ? col->length : 0;
    // A zero byte inside the column ends the text early.
    const void *nul = memchr(col->pos, '\0', (size_t)n);
    if (nul != NULL)
        n = (int)((const char *)nul - col->pos);
    memcpy(out, col->pos, (size_t)n);
    out[n] = '\0';
    return 0;
}

int cobSetCol(const cobColDef_t *col, int valLen, const char *val, int recSize, char *rec)
{
    if (valLen > col->length)
        return -2;
    // The caller binds the layout to rec first; a column bound elsewhere is
    // refused rather than written blind.
    if (col->pos != rec + col->start || col->end >= recSize)
        return -3;
    // The full width is blank-filled first so a short value ends up left-aligned: "AB" in a 5-byte
    // column becomes "AB" followed by three blanks.
    memset(col->pos, ' ', (size_t)col->length);
    memcpy(col->pos, val, (size_t)valLen);
    return 0;
}

int cobGetTheField(const cobLayout_t *layout, const char *name, int outSize, char *out,
                   const cobColDef_t **colOut)
{
    const cobColDef_t *col = cobFindField(layout, name);
    if (colOut != NULL)
        *colOut = col;
    if (col == NULL)
        return -1;
    return cobColText(col, outSize, out);
}

int cobSetTheField(const cobLayout_t *layout, const char *name, int valLen, const char *val,
                   int recSize, char *rec, const cobColDef_t **colOut)
{
    const cobColDef_t *col = cobFindField(layout, name);
    if (colOut != NULL)
        *colOut = col;
    if (col == NULL)
        return -1;
    return cobSetCol(col, valLen, val, recSize, rec);
}

int cobFixedLen(const cobLayout_t *layout)
{
    int last = 0;
    for (int i = 0; i < layout->count; i++) {
        if (layout->col[i].end > last)
            last = layout->col[i].end;
    }
    // Only the largest end counts, whatever the gaps or overlaps: columns 0-3 and 4-9 give 10.
    return last + 1;
}
