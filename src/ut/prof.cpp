/*
 * Builds a prof_t from a profile file. profOpen retries profOpenFile while the file is missing.
 * profOpenFile reads the whole text through uFileRead, allocates the profile and its two tables in
 * the caller's arena, and hands the text to profLines. profLines cuts the text into pieces that
 * profLine classifies as comments, section headers or key lines. Each section goes both into the
 * lsSec list and into secTab, and has its own key table; every table uses keyHash and keyCmp.
 * profAddSection makes a new section current, and profGetKey and profSetKey work on that current
 * section, so key lines land under the header that came last.
 */
#include "ut/prof.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "ut/log.h"
#include "ut/uclock.h"
#include "ut/ufile.h"
#include "ut/ustr.h"

// Buckets per hash table: each section's key table gets PROF_KEY_BUCKETS, the profile's section
// table PROF_SEC_BUCKETS.
#define PROF_KEY_BUCKETS 5
#define PROF_SEC_BUCKETS 251

// Keys are found without regard to case: hsStrHash of the lower-case text,
// in one pass.
static unsigned int keyHash(const void *keyOrSym)
{
    const char *key = (const char *)keyOrSym;
    uint32_t h = 0;
    // Stops at PROF_NAME_LEN - 1 characters, the same bound keyCmp and copyName use, so names that
    // compare equal also hash equal; bytes above 127 count as negative values through the signed
    // char cast.
    for (int i = 0; key[i] != '\0' && i < PROF_NAME_LEN - 1; i++)
        h = h * 16u + (uint32_t)(int32_t)(signed char)tolower((unsigned char)key[i]);
    return h;
}

// A key and a section name alike: both symbols begin with their name.
static int keyCmp(const void *key, const void *sym)
{
    return strncasecmp((const char *)key, (const char *)sym, PROF_NAME_LEN - 1);
}

static void copyName(char *dst, const char *src, size_t len)
{
    // At most 63 characters are kept and the copy is always terminated, so dst needs PROF_NAME_LEN
    // bytes; two names that agree in their first 63 characters become one name.
    if (len > PROF_NAME_LEN - 1)
        len = PROF_NAME_LEN - 1;
    memcpy(dst, src, len);
    dst[len] = '\0';
}

// An entry of the section table.
typedef struct secRef_s {
    char name[PROF_NAME_LEN];
    profSec_t *sec;
} secRef_t;

// Only reads, so pf->cur is left as it was; a null profile, table or name gives null.
const profSec_t *profLookupSection(const prof_t *pf, const char *name)
{
    if (pf == NULL || pf->secTab == NULL || name == NULL)
        return NULL;
    const secRef_t *ref = (const secRef_t *)hsFindSym(pf->secTab, name);
    return ref != NULL ? ref->sec : NULL;
}

const keyVal_t *profSectionKey(const profSec_t *sec, const char *key)
{
    if (sec == NULL || key == NULL)
        return NULL;
    return (const keyVal_t *)hsFindSym(sec->tab, key);
}

int profAddSection(prof_t *pf, const char *name)
{
    // An existing name, compared without case over 63 characters, gives -12 with cur unchanged;
    // profLine relies on this code to skip a repeated header.
    if (profLookupSection(pf, name) != NULL)
        return -12;
    secRef_t *ref = (secRef_t *)hsNewSym(pf->secTab, (int)sizeof(secRef_t));
    if (ref == NULL)
        return LOG_ERROR("ref == NULL", -3);
    profSec_t *sec = (profSec_t *)lsAppend(pf->lsSec, (int)sizeof(profSec_t));
    if (sec == NULL)
        return LOG_ERROR("sec == NULL", -3);
    // The key table lives in the same arena and is released with it.
    sec->tab = hsMakeTab(pf->arena, PROF_KEY_BUCKETS, keyHash, keyCmp);
    if (sec->tab == NULL)
        return LOG_ERROR("sec->tab == NULL", -3);
    copyName(sec->name, name, strlen(name));
    // The table entry takes the name as copyName already cut it, so the list entry and the lookup
    // agree on the same characters.
    memcpy(ref->name, sec->name, sizeof ref->name);
    ref->sec = sec;
    hsAddSym(pf->secTab, ref);
    // The new section becomes current, so the key lines after its header go into it.
    pf->cur = sec;
    return 0;
}

// Unlike profLookupSection this changes pf->cur, so it is not for threads sharing a profile; 100
// leaves cur as it was.
int profFindSection(prof_t *pf, const char *name)
{
    const profSec_t *sec = profLookupSection(pf, name);
    if (sec == NULL)
        return 100;
    pf->cur = (profSec_t *)sec;
    return 0;
}

keyVal_t *profGetKey(prof_t *pf, const char *key)
{
    if (pf == NULL || pf->cur == NULL)
        return NULL;
    return (keyVal_t *)profSectionKey(pf->cur, key);
}

int profSetKey(prof_t *pf, const char *key, const char *value)
{
    if (pf == NULL || pf->cur == NULL)
        return LOG_ERROR("pf->cur == NULL", -11);
    size_t vlen = strlen(value);
    // Key record and value share one allocation with the value text right behind the struct, e.g.
    // value "abc" takes sizeof(keyVal_t) + 4 bytes.
    keyVal_t *kv = (keyVal_t *)hsNewSym(pf->cur->tab, (int)(sizeof(keyVal_t) + vlen + 1));
    if (kv == NULL)
        return LOG_ERROR("keyVal == NULL", -3);
    copyName(kv->key, key, strlen(key));
    kv->value = (char *)(kv + 1);
    memcpy(kv->value, value, vlen + 1);
    // Only the stored copy goes through uTrim, in place; the caller's text is untouched.
    uTrim(kv->value);
    // Nothing here checks for an existing key: profLine looks the key up first, and that is what
    // makes the first definition win.
    hsAddSym(pf->cur->tab, kv);
    return 0;
}

// One line, without its line end, classified as the data model says.
static int profLine(prof_t *pf, char *line)
{
    while (*line != '\0' && isspace((unsigned char)*line))
        line++;
    // Blank lines and lines whose first non-blank character is ';' are comments.
    if (*line == '\0' || *line == ';')
        return 0;
    if (*line == '[') {
        char *end = strchr(line + 1, ']');
        // Text after ']' is ignored, and without ']' the rest of the line is the name, e.g. "[Sec"
        // gives "Sec".
        size_t len = end != NULL ? (size_t)(end - line - 1) : strlen(line + 1);
        char name[PROF_NAME_LEN];
        copyName(name, line + 1, len);
        int rc = profAddSection(pf, name);
        // Clearing cur makes the key lines of a repeated section drop out until the next new
        // header.
        if (rc == -12) {
            pf->cur = NULL; // a repeated section's lines are ignored
            return 0;
        }
        return rc;
    }
    // Key lines before any section header are ignored.
    if (pf->cur == NULL)
        return 0;

    char key[PROF_NAME_LEN];
    const char *value = "";
    // A quoted key keeps inner spaces and may contain '='; text between the closing quote and the
    // next '=' is ignored, and with no '=' the value is empty.
    if (*line == '\'') {
        char *close = strchr(line + 1, '\'');
        if (close == NULL)
            return 0; // an unterminated quoted key names nothing
        copyName(key, line + 1, (size_t)(close - line - 1));
        char *eq = strchr(close + 1, '=');
        if (eq != NULL)
            value = eq + 1;
    } else {
        // The search starts after the first character, so "=x" with no further '=' is the key "=x"
        // with an empty value.
        char *eq = strchr(line + 1, '=');
        size_t len = eq != NULL ? (size_t)(eq - line) : strlen(line);
        // Blanks before '=' are not part of the key, e.g. "a = b" gives key "a" and value " b"
        // before uTrim.
        while (len > 0 && isspace((unsigned char)line[len - 1]))
            len--;
        copyName(key, line, len);
        if (eq != NULL)
            value = eq + 1;
    }
    // A key already in the section keeps its first value.
    if (profGetKey(pf, key) != NULL)
        return 0;
    return profSetKey(pf, key, value);
}

// The lines of text as fgets into a buffer of PROF_LINE_LEN + 1 reads them: a
// longer line comes in pieces, and a NUL byte ends what is kept of a piece.
static int profLines(prof_t *pf, const std::string &text)
{
    char line[PROF_LINE_LEN + 1];
    size_t at = 0;
    int rc = 0;
    // Reading stops at the first line profLine fails on, and its code is returned.
    while (rc == 0 && at < text.size()) {
        size_t n = 0;
        // Takes up to PROF_LINE_LEN bytes, ending early after a '\n'; e.g. a 1200-byte line comes
        // as pieces of 510, 510 and 180 bytes, each handled as a line of its own.
        while (n < PROF_LINE_LEN && at < text.size()) {
            line[n++] = text[at++];
            if (line[n - 1] == '\n')
                break;
        }
        line[n] = '\0';
        // strlen rather than n: a NUL byte inside the piece ends the kept text.
        size_t len = strlen(line);
        // Both '\n' and '\r' are stripped, so CRLF files parse like LF files.
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
            line[--len] = '\0';
        rc = profLine(pf, line);
    }
    return rc;
}

// *out stays null on every failure; what was already allocated stays in the arena until the arena
// is released.
int profOpenFile(prof_t **out, heap_t **arena, const char *path, uFileKind_t kind)
{
    *out = NULL;
    if (strlen(path) > PROF_PATH_MAX)
        return LOG_ERROR("strlen(pffile) > 1024", -8);
    std::string text;
    int read = uFileRead(kind, path, &text);
    // A missing file gives -4 without a log line, so profOpen can retry quietly.
    if (read == UF_READ_MISSING)
        return -4;
    if (read == UF_READ_FAILED)
        return LOG_ERROR("ferror(fd)", -10);
    // Any other result of the file layer becomes PROF_REFUSED, which profOpen reports at once
    // instead of retrying.
    if (read != UF_READ_OK)
        return PROF_REFUSED;

    prof_t *pf = NULL;
    int rc = hpAlloc(arena, (void **)&pf, (int)sizeof(prof_t), 1);
    if (rc != 0 || pf == NULL)
        return LOG_ERROR("rc", -3);
    pf->arena = arena;
    pf->lsSec = lsMake(arena);
    pf->secTab = hsMakeTab(arena, PROF_SEC_BUCKETS, keyHash, keyCmp);
    if (pf->lsSec == NULL || pf->secTab == NULL)
        return LOG_ERROR("hpf->lsSec == NULL", -3);
    rc = profLines(pf, text);
    if (rc != 0)
        return rc;
    *out = pf;
    return 0;
}

int profOpen(prof_t **out, heap_t **arena, const char *path)
{
    // Each missing try sleeps a second before the count is checked; with PROF_OPEN_TRIES 3, tries
    // 0 and 1 sleep and retry and try 2 sleeps and gives up, three reads and three seconds in all.
    for (int tries = 0;; tries++) {
        int rc = profOpenFile(out, arena, path, UF_PROFILE);
        if (rc == PROF_REFUSED)
            return LOG_ERROR("fd == NULL", -4);
        // Success and every error other than a missing file end the loop at once.
        if (rc != -4)
            return rc;
        // Missing: it may be on its way.
        uSleepMs(1000);
        if (tries + 1 >= PROF_OPEN_TRIES) {
            dlogErr("file(%s)can't open, try 3 sec., errno(%d)\n", path, ENOENT);
            return LOG_ERROR("fd == NULL", -4);
        }
    }
}
