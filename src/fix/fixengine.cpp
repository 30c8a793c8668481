/*
 * Sets up and tears down a fixs_t session context. fixInit zeroes the context, marks it with
 * FIXS_MAGIC and fills defaults; fixSetOption then refuses any context without that mark.
 * FixInitClient releases a context already in use, runs fixInit and applies the log, size, level
 * and key options. It then copies the session identifiers and reads the CLIENT section of
 * "<base>/<target>.ini" for logging and timeout settings. loadCompId fills a hash table of company
 * identifiers from the sender's list file, in a heap that fixFreeCompId and fixRelease free.
 */
#include "fix/fixengine.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fix/fixbatch.h"
#include "ut/dir.h"
#include "ut/prof.h"
#include "ut/ufile.h"
#include "ut/ustr.h"

namespace
{

// Hash and compare for the company table, whose keys and symbols are both NUL-terminated strings.
unsigned int compHash(const void *key)
{
    return hsStrHash(key);
}

int compCmp(const void *key, const void *sym)
{
    return strcmp((const char *)key, (const char *)sym);
}

void copyId(char *dst, const char *src)
{
    // At most 16 characters survive, which matches the 17-byte identifier fields.
    snprintf(dst, 17, "%s", src);
}

// "Y"/"N" keys: only "N" or "n" switches off.
char yesNo(const profSec_t *sec, const char *key)
{
    const keyVal_t *kv = sec ? profSectionKey(sec, key) : nullptr;
    if (!kv || !kv->value)
        return 'Y';
    char v[32];
    // Values are cut at 31 characters, and only exactly "N" or "n" turn a key off. A missing
    // section or key gives 'Y'.
    snprintf(v, sizeof v, "%s", kv->value);
    return strcmp(v, "N") == 0 || strcmp(v, "n") == 0 ? 'N' : 'Y';
}

int intKey(const profSec_t *sec, const char *key, int def, int *found)
{
    const keyVal_t *kv = sec ? profSectionKey(sec, key) : nullptr;
    *found = kv && kv->value;
    // atoi takes any text, so a non-numeric value yields 0.
    return *found ? atoi(kv->value) : def;
}

int positiveKey(const profSec_t *sec, const char *key, int def)
{
    int found;
    int v = intKey(sec, key, def, &found);
    // Zero, negative or missing values fall back to def: "0" for ConnTimeout gives 5.
    return v > 0 ? v : def;
}

// 0, or FIX_FILE_REFUSED when the file stands there but the file layer
// refused it: a FIFO, a link or a device is no file of defaults.
int readClientSection(fixs_t *s, const char *baseDir, const char *targetID)
{
    std::string path = std::string(baseDir) + U_PATH_SEP + targetID + ".ini";
    heap_t *arena = nullptr;
    prof_t *pf = nullptr;
    const profSec_t *sec = nullptr;
    // A missing file gives the defaults without the reader's retries.
    int rc = profOpenFile(&pf, &arena, path.c_str(), UF_SESSION_INI);
    // Either code means the file layer refused the path. Other failures fall through with a null
    // section, so every setting takes its default.
    if (rc == PROF_REFUSED || rc == -10) {
        if (arena)
            hpFree(arena);
        logErr(s->log, "In FixInitClient, fail to read %s\n", path.c_str());
        return FIX_FILE_REFUSED;
    }
    if (rc == 0)
        sec = profLookupSection(pf, "CLIENT");
    int found;
    int hbt = intKey(sec, "LogHBT", 1, &found);
    // An out-of-range LogHBT becomes 1, which also keeps the hbtNames index within the three
    // names.
    if (hbt < 0 || hbt > 2)
        hbt = 1;
    s->LogHBT = (unsigned char)hbt;
    static const char *hbtNames[] = {"FIX_LOG_FULL_HBT", "FIX_LOG_SHORT_HBT", "FIX_LOG_NONE_HBT"};
    logMsg(s->log, "logHBT = %d (%s)\n", hbt, hbtNames[hbt]);
    s->Resend = yesNo(sec, "Resend");
    logMsg(s->log, "Resend = %c\n", s->Resend);
    s->LogBody = yesNo(sec, "LogBody");
    logMsg(s->log, "LogBody = %c\n", s->LogBody);
    s->LogSendAPMsg = yesNo(sec, "LogSendAPMsg");
    logMsg(s->log, "LogSendAPMsg = %c\n", s->LogSendAPMsg);
    s->SessLogoutTimeout = positiveKey(sec, "SessLogoutTimeout", 10);
    s->ApLogoutTimeout = positiveKey(sec, "ApLogoutTimeout", 10);
    s->ConnTimeout = positiveKey(sec, "ConnTimeout", 5);
    // Every value has been copied into s by now, so the profile's arena can be freed.
    if (arena)
        hpFree(arena);
    return 0;
}

} // namespace

int fixInit(fixs_t *s, const char *baseDir)
{
    if (!s)
        return -2008;
    // A marked context must be released first; FixInitClient clears the mark for that reason.
    if (s->magic == FIXS_MAGIC)
        return -2020;
    if (!baseDir) {
        dlogErr("when calling fixInit, profile path must be specified.\n");
        return -2008;
    }
    // Zeroing leaves all counters, flags and pointers at 0. The descriptors that must start
    // invalid are set to -1 afterwards.
    memset(s, 0, sizeof *s);
    s->magic = FIXS_MAGIC;
    s->EncryptMethod = '0';
    s->logonWait = 10;
    s->sessSema = nullptr;
    s->apfd = -1;
    s->sessApfd = -1;
    s->sock = -1;
    s->datOffset = -1;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so a thread that already holds sendMu can lock it again.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s->sendMu, &attr);
    pthread_mutexattr_destroy(&attr);
    // The mark is set before this call because fixSetOption refuses unmarked contexts.
    fixSetOption(s, FIX_OPT_BASEDIR, baseDir, 0);
    return 0;
}

int fixSetOption(fixs_t *s, int option, const void *ptr, long value)
{
    if (!s || s->magic != FIXS_MAGIC)
        return -2008;
    switch (option) {
    case FIX_OPT_LOGPATH:
        if (!ptr) {
            s->log = nullptr;
            return 0;
        }
        // Each call sets up the context's own log again, at level 1 with daily files, and points
        // s->log at it. A null path leaves s without a log.
        logInit(&s->ownLog);
        logSetLevel(&s->ownLog, 1);
        logSetTimeMode(&s->ownLog, 0);
        logSetDaily(&s->ownLog, 1);
        logSetPath(&s->ownLog, (const char *)ptr);
        s->log = &s->ownLog;
        return 0;
    case FIX_OPT_LOGHBT:
        if (value < 0 || value > 2)
            return -2008;
        s->LogHBT = (unsigned char)value;
        return 0;
    case FIX_OPT_LOGCALLBACK:
        // The callback goes both to the context's log and to the process-wide default log.
        logSetCallback(&s->ownLog, (logCallback_t)ptr);
        dlogSetCallback((logCallback_t)ptr);
        if (!s->log)
            s->log = &s->ownLog;
        return 0;
    case FIX_OPT_BASEDIR:
        if (!ptr)
            return -2008;
        if (strlen((const char *)ptr) >= sizeof s->baseDir) {
            logMsg(s->log, "Profile path too long.\n");
            return -2008;
        }
        snprintf(s->baseDir, sizeof s->baseDir, "%s", (const char *)ptr);
        return 0;
    case FIX_OPT_LOGLEVEL:
        if (value < 0 || value > 255)
            return -2008;
        logSetLevel(&s->ownLog, (int)value);
        if (!s->log)
            s->log = &s->ownLog;
        return 0;
    case FIX_OPT_MAXMSG:
        if (value < 4096 || value > 1048576)
            return -2008;
        s->maxMsgSize = (int32_t)value;
        return 0;
    case FIX_OPT_DESKEY:
        if (!ptr)
            return -2008;
        s->EncryptMethod = '2';
        // Exactly 8 bytes are read from ptr, and EncryptMethod '2' turns DES on for the session.
        memcpy(s->key, ptr, 8);
        return 0;
    case FIX_OPT_NOCRYPT:
        s->EncryptMethod = '0';
        memset(s->key, 0, sizeof s->key);
        return 0;
    case FIX_OPT_LOGONWAIT:
        // Values below 5 are raised to 5.
        s->logonWait = value < 5 ? 5 : (int32_t)value;
        return 0;
    default:
        return -2008;
    }
}

int FixInitClient(const char *senderID, const char *targetID, const char *baseDir, int fixVer,
                  const unsigned char *key, fixs_t *s)
{
    if (!senderID || !targetID || !baseDir || !s) {
        dlogErr("In FixInitClient, invalid arguments: some argument is NULL\n");
        return -1;
    }
    // A context in use is released and unmarked so that fixInit accepts it again.
    if (s->magic == FIXS_MAGIC)
        fixRelease(s);
    s->magic = 0;
    // Taken before the log path is set: a refusal of the log file, which happens when its first
    // line is written, then shows up as a change in this count.
    const int refusals = uFileRefusals();
    std::string logPath =
        std::string(baseDir) + U_PATH_SEP + "plog" + U_PATH_SEP + targetID + ".log";
    int rc = fixInit(s, baseDir);
    if (rc != 0) {
        dlogErr("In FixInitClient, fixInit failure. iniPath[%s]\n", baseDir);
        return rc;
    }
    fixSetOption(s, FIX_OPT_LOGPATH, logPath.c_str(), 0);
    fixSetOption(s, FIX_OPT_MAXMSG, nullptr, 262144);
    fixSetOption(s, FIX_OPT_LOGLEVEL, nullptr, 100);
    if (key)
        fixSetOption(s, FIX_OPT_DESKEY, key, 0);
    // SessID takes the target's identifier, and all three are cut to 16 characters.
    copyId(s->SessID, targetID);
    copyId(s->senderID, senderID);
    copyId(s->targetID, targetID);
    s->fixVer = (uint16_t)fixVer;
    logMsg(s->log, "========== initiate FIX for connecting to %s ==========\n", targetID);
    rc = readClientSection(s, baseDir, targetID);
    // The session's log refused by its first line ends the set-up as well.
    if (rc == 0 && uFileRefusals() != refusals)
        rc = FIX_FILE_REFUSED;
    return rc;
}

void fixRelease(fixs_t *s)
{
    logSetPath(&s->ownLog, nullptr);
    fixFreeCompId(s);
    fixBatchFree(s);
}

void fixFreeCompId(fixs_t *s)
{
    if (s->compHeap)
        hpFree(s->compHeap);
    s->compHeap = nullptr;
    s->compTab = nullptr;
}

int loadCompId(fixs_t *s)
{
    fixFreeCompId(s);
    // Without a base folder, the file is looked up relative to the working directory.
    std::string path = s->baseDir[0] ? std::string(s->baseDir) + U_PATH_SEP + s->senderID
                                     : std::string(s->senderID);
    path += ".comp.txt";
    logMsg(s->log, "You can place company party file at %s\n", path.c_str());
    std::string text;
    int read = uFileRead(UF_COMPANY_LIST, path.c_str(), &text);
    // A missing file is not an error; the table stays null.
    if (read == UF_READ_MISSING)
        return 0;
    if (read != UF_READ_OK) {
        logErr(s->log, "loadCompId, fail to read %s\n", path.c_str());
        return -1;
    }
    s->compTab = hsMakeTab(&s->compHeap, 31, compHash, compCmp);
    if (!s->compTab) {
        logErr(s->log, "loadCompId, memory not enough\n");
        fixFreeCompId(s);
        return -1;
    }
    // Lines as fgets into 256 bytes took them: a longer one in pieces.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        // A line longer than 255 bytes is split into 255-byte pieces, and each piece is treated as
        // its own identifier.
        if (next - at > 255)
            next = at + 255;
        char line[256];
        memcpy(line, text.data() + at, next - at);
        line[next - at] = '\0';
        at = next;
        // Cuts at the first CR or LF and then trims; blank lines are skipped.
        line[strcspn(line, "\r\n")] = '\0';
        char *id = uTrim(line);
        if (!*id)
            continue;
        // Each identifier goes into a 17-byte symbol in the table's heap and is cut to 16
        // characters.
        char *sym = (char *)hsNewSym(s->compTab, 17);
        if (!sym) {
            logErr(s->log, "loadCompId, memory not enough\n");
            fixFreeCompId(s);
            return -1;
        }
        snprintf(sym, 17, "%s", id);
        // A duplicate is not added again, but its symbol stays in the heap until fixFreeCompId.
        if (!hsFindSym(s->compTab, sym))
            hsAddSym(s->compTab, sym);
    }
    return 0;
}
