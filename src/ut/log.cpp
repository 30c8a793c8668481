/*
 * Writes log lines to a log_t, to its callback or to the console, all under one recursive lock.
 * logWriteV formats the text, masks password values and picks the default object when given null.
 * checkFile then opens or rotates the file. Files are "<base>.<n>" under a daily folder named
 * after the local date, using the highest n in use and moving on to n + 1 once LOG_MAX_FILE_SIZE
 * is reached. The default object exists only after a dlog setter made it; until then dlogGet is
 * null and lines go to stdout.
 */
#include "ut/log.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "fix/passwordtags.h"
#include "ut/dir.h"
#include "ut/dtime.h"
#include "ut/uclock.h"
#include "ut/ufile.h"
#include "ut/ustr.h"

namespace
{

// One lock for every log object: the session thread and the caller share the
// engine's object and the default one. Recursive, so a callback may log.
std::recursive_mutex g_lock;
log_t g_default;
bool g_defaultMade = false;
// Counts logErrorReport calls from any thread.
std::atomic<int> g_errorCount{0};

log_t *defaultLog()
{
    // Only the dlog setters reach this, so they alone create the default object; dlogGet never
    // does.
    if (!g_defaultMade) {
        logInit(&g_default);
        g_defaultMade = true;
    }
    return &g_default;
}

std::string formatText(const char *fmt, va_list ap)
{
    va_list cp;
    // The first pass consumes its va_list, so it works on a copy and leaves ap for the second
    // pass.
    va_copy(cp, ap);
    char small[1024];
    int n = vsnprintf(small, sizeof small, fmt, cp);
    va_end(cp);
    if (n < 0)
        return std::string();
    if ((size_t)n < sizeof small)
        return std::string(small, (size_t)n);
    // Texts of 1024 characters or more are formatted again into a buffer of the measured length
    // plus the terminator.
    std::string out((size_t)n + 1, '\0');
    vsnprintf(&out[0], out.size(), fmt, ap);
    out.resize((size_t)n);
    return out;
}

void callCallback(logCallback_t cb, FILE *fp, void *arg, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    cb(fp, arg, fmt, ap);
    va_end(ap);
}

std::string fileName(const std::string &dir, const char *base, int n)
{
    std::string name = std::string(base) + "." + std::to_string(n);
    return dir.empty() ? name : dir + U_PATH_SEP + name;
}

int64_t sizeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : -1;
}

// Highest number n of the files "<base>.<n>" in dir, 1 when there is none.
int highestNumber(const std::string &dir, const char *base)
{
    size_t baseLen = strlen(base);
    int best = 0;
    uFind_t *h = nullptr;
    for (uDirEnt_t *e = uFindFirst(dir.empty() ? "." : dir.c_str(), &h); e; e = uFindNext(h)) {
        // With base "app.log", "app.log.3" counts as 3; names whose rest does not read as a number
        // are passed over.
        if (strncmp(e->name, base, baseLen) != 0 || e->name[baseLen] != '.')
            continue;
        int n;
        if (uAtoi(e->name + baseLen + 1, &n) == 0 && n > best)
            best = n;
    }
    uFindClose(h);
    return best > 0 ? best : 1;
}

void checkFile(log_t *lg)
{
    if (!lg->fileLogging)
        return;
    int64_t now = uNow();
    if (lg->fp) {
        // A daily object keeps its file while now lies within [day, dayEnd). A non-daily one keeps
        // it while day is 0, so switching daily off forces one reopen.
        bool sameDay = lg->daily ? now >= lg->day && now < lg->dayEnd : lg->day == 0;
        if (lg->size < LOG_MAX_FILE_SIZE && sameDay)
            return;
    }
    std::string dir = lg->folder;
    if (lg->daily) {
        lg->day = localMidnightOf(now);
        lg->dayEnd = nextLocalMidnight(now);
        time_t t = (time_t)lg->day;
        struct tm tm;
        char date[32] = "";
        if (localtime_r(&t, &tm))
            strftime(date, sizeof date, "%Y-%m-%d", &tm);
        // Example: folder "logs" on 2015-04-16 gives "logs/2015-04-16".
        dir = dir.empty() ? std::string(date) : dir + U_PATH_SEP + date;
    } else {
        lg->day = 0;
    }
    uMakePath(dir.c_str());
    int n = highestNumber(dir, lg->baseName);
    std::string path = fileName(dir, lg->baseName, n);
    int64_t size = sizeOf(path);
    // Only the highest-numbered file is checked; when it is full, the next number starts a new
    // file.
    if (size >= LOG_MAX_FILE_SIZE) {
        path = fileName(dir, lg->baseName, ++n);
        size = sizeOf(path);
    }
    // Appended to without waiting and never through a link: the file layer
    // takes only a plain file.
    const int refusals = uFileRefusals();
    FILE *fp = path.size() < PATH_MAX
                   ? uFileAppend(lg == &g_default ? UF_DEFAULT_LOG : UF_ENGINE_LOG, path.c_str())
                   : nullptr;
    if (!fp) {
        // File logging stays off after a failure until logSetPath turns it on again.
        lg->fileLogging = 0;
        std::string why;
        if (uFileRefusals() != refusals) {
            long long detail = 0;
            int reason = uFileRefusal(nullptr, &detail);
            why = "file(" + path + ") refused: " + uFileWhyText(reason, detail) + "\n";
        }
        if (lg->fp) {
            // The reason goes into the old file before it is closed, or to stdout when there was
            // no file.
            fprintf(lg->fp, "Failed to create log file '%s'\n%s", path.c_str(), why.c_str());
            fclose(lg->fp);
            lg->fp = nullptr;
        } else {
            logConsole(nullptr, "Failed to create log file '%s'\n%s", path.c_str(), why.c_str());
        }
        return;
    }
    if (lg->fp)
        fclose(lg->fp);
    lg->fp = fp;
    lg->fileNo = n;
    lg->size = size > 0 ? size : 0;
}

// The line's time prefix for the object's time mode, with its blank.
void makePrefix(int timeMode, char *out, size_t size)
{
    char tm[16];
    uTimeMsStr(tm);
    if (timeMode == 0) {
        // Mode 0 gives "09:30:00.123 ", mode 1 gives "2015/04/16 09:30:00.123 ", and any other
        // mode gives no prefix.
        snprintf(out, size, "%s ", tm);
    } else if (timeMode == 1) {
        char date[16];
        std::string both = std::string(uTodayStr(date)) + " " + tm;
        if (both.size() > 31)
            both.resize(31);
        snprintf(out, size, "%s ", both.c_str());
    } else {
        out[0] = '\0';
    }
}

} // namespace

void logInit(log_t *lg)
{
    if (!lg)
        return;
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    memset(lg, 0, sizeof *lg);
    strcpy(lg->folder, ".");
    // Level 100 lets every leveled writer through. Files stay off until logSetPath.
    lg->level = 100;
    lg->daily = 1;
}

int logSetPath(log_t *lg, const char *path)
{
    if (!lg)
        return -1;
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (lg->fp) {
        fclose(lg->fp);
        lg->fp = nullptr;
    }
    lg->fileLogging = 0;
    lg->day = 0;
    lg->dayEnd = 0;
    lg->size = 0;
    lg->fileNo = 0;
    // A null path only closes the file and turns file logging off.
    if (!path)
        return 0;
    std::string p = path;
    for (char &c : p)
        if (c == '\\')
            c = U_PATH_SEP;
    size_t cut = p.rfind(U_PATH_SEP);
    // "logs\app.log" becomes folder "logs" and base "app.log", "/app.log" gives folder "/", and a
    // bare name uses the current folder. The file itself is opened by checkFile on the first
    // write.
    std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : p.substr(0, cut);
    std::string base = cut == std::string::npos ? p : p.substr(cut + 1);
    if (folder.size() >= sizeof lg->folder || base.size() >= sizeof lg->baseName) {
        logConsole(nullptr, "Log path too long (%zu characters)\n", strlen(path));
        return -1;
    }
    strcpy(lg->folder, folder.c_str());
    strcpy(lg->baseName, base.c_str());
    lg->fileLogging = 1;
    return 0;
}

void logSetCallback(log_t *lg, logCallback_t cb)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (lg)
        lg->callback = cb;
}

void logSetLevel(log_t *lg, int level)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (lg)
        lg->level = (unsigned char)level;
}

void logSetTimeMode(log_t *lg, int mode)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (lg)
        lg->timeMode = (unsigned char)mode;
}

void logSetDaily(log_t *lg, int daily)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (lg)
        lg->daily = (unsigned char)daily;
}

int dlogSetPath(const char *path)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    return logSetPath(defaultLog(), path);
}

void dlogSetCallback(logCallback_t cb)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    logSetCallback(defaultLog(), cb);
}

void dlogSetLevel(int level)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    logSetLevel(defaultLog(), level);
}

log_t *dlogGet(void)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    return g_defaultMade ? &g_default : nullptr;
}

static void logMaskSecrets(std::string *text)
{
    std::string &t = *text;
    for (size_t i = 0; i < t.size(); i++) {
        // A tag starts only at a digit that does not follow another digit, so digits inside a
        // longer number are never taken as a tag.
        if (!isdigit((unsigned char)t[i]) || (i > 0 && isdigit((unsigned char)t[i - 1])))
            continue;
        size_t j = i;
        int tag = 0;
        while (j < t.size() && isdigit((unsigned char)t[j]) && j - i < 9)
            tag = tag * 10 + (t[j++] - '0');
        // Example: "80007=abc\x01" becomes "80007=******\x01". A non-password tag, or digits
        // without '=', move the scan past the number.
        if (j >= t.size() || t[j] != '=' || !isPasswordTag(tag)) {
            i = j;
            continue;
        }
        size_t v = j + 1;
        size_t e = v;
        // A value ends at SOH, at the '|' or '^' of a printable form, or at the line's end.
        while (e < t.size() && t[e] != '\x01' && t[e] != '|' && t[e] != '^' && t[e] != '\n' &&
               t[e] != '\r')
            e++;
        t.replace(v, e - v, "******");
        // The scan resumes after the mask so the stars are not scanned again.
        i = v + 6;
    }
}

namespace
{

// Lines written while this is set stay in the stream's buffer (dlogMsgLater).
thread_local bool t_later = false;

} // namespace

void logWriteV(log_t *lg, void *arg, const char *tag, const char *fmt, va_list ap)
{
    if (!fmt)
        return;
    // Formatted first so that password values can be masked, whatever the
    // caller's settings say about logging message bodies.
    std::string text = formatText(fmt, ap);
    logMaskSecrets(&text);
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (!lg)
        lg = dlogGet();
    if (!lg) {
        char tm[16];
        logConsole(nullptr, "%s [%s] %s", uTimeMsStr(tm), tag, text.c_str());
        return;
    }
    checkFile(lg);
    char prefix[64];
    makePrefix(lg->timeMode, prefix, sizeof prefix);
    if (lg->callback) {
        // The text goes in as the argument of "%s", so any '%' in it reaches the callback
        // unchanged. The 3 added to size below counts the brackets and the blank around the tag.
        std::string format = std::string(prefix) + "[" + tag + "] %s";
        callCallback(lg->callback, lg->fp, arg, format.c_str(), text.c_str());
        // What a callback writes is not known: the line as the file would
        // hold it counts.
        if (lg->fp)
            lg->size += (int64_t)(strlen(prefix) + strlen(tag) + 3 + text.size());
    } else if (lg->fp) {
        int n = fprintf(lg->fp, "%s[%s] %s", prefix, tag, text.c_str());
        // Inside dlogMsgLater the line is not flushed. It reaches the file with a later flush,
        // such as dlogFlush or the next ordinary line.
        if (!t_later)
            fflush(lg->fp);
        if (n > 0)
            lg->size += n;
    } else {
        logConsole(nullptr, "%s[%s] %s", prefix, tag, text.c_str());
    }
}

namespace
{

// Level writers look at the level of the object they will write to; without
// any object they write unconditionally.
bool levelReached(log_t *lg, int threshold)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    log_t *target = lg ? lg : dlogGet();
    // With no object at all the line goes to stdout, so it is let through.
    return !target || target->level >= threshold;
}

} // namespace

#define LOG_FORWARD(lg, arg, tag, fmt)                                                             \
    do {                                                                                           \
        va_list ap;                                                                                \
        va_start(ap, fmt);                                                                         \
        logWriteV(lg, arg, tag, fmt, ap);                                                          \
        va_end(ap);                                                                                \
    } while (0)

void logMsgArg(log_t *lg, void *arg, const char *fmt, ...)
{
    if (levelReached(lg, 1))
        LOG_FORWARD(lg, arg, "MSG", fmt);
}

// logMsg and logErr write at any level; logMsg1 needs level 1 or more and logMsg2 needs level 2 or
// more.
void logMsg(log_t *lg, const char *fmt, ...)
{
    LOG_FORWARD(lg, nullptr, "MSG", fmt);
}

void logMsg1(log_t *lg, const char *fmt, ...)
{
    if (levelReached(lg, 1))
        LOG_FORWARD(lg, nullptr, "MSG", fmt);
}

void logMsg2(log_t *lg, const char *fmt, ...)
{
    if (levelReached(lg, 2))
        LOG_FORWARD(lg, nullptr, "MSG", fmt);
}

void logErr(log_t *lg, const char *fmt, ...)
{
    LOG_FORWARD(lg, nullptr, "ERR", fmt);
}

void dlogMsg(const char *fmt, ...)
{
    LOG_FORWARD(nullptr, nullptr, "MSG", fmt);
}

void dlogErr(const char *fmt, ...)
{
    LOG_FORWARD(nullptr, nullptr, "ERR", fmt);
}

void dlogMsgLater(const char *fmt, ...)
{
    // The flag is per thread, so only lines this thread writes during the call are left unflushed.
    t_later = true;
    va_list ap;
    va_start(ap, fmt);
    logWriteV(nullptr, nullptr, "MSG", fmt, ap);
    va_end(ap);
    t_later = false;
}

void dlogFlush(void)
{
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    log_t *lg = dlogGet();
    if (lg && lg->fp)
        fflush(lg->fp);
}

void logConsoleV(FILE *fp, const char *fmt, va_list ap)
{
    if (!fmt)
        return;
    std::lock_guard<std::recursive_mutex> lk(g_lock);
    if (fp) {
        vfprintf(fp, fmt, ap);
        fflush(fp);
        return;
    }
    char text[4096];
    // Lines sent to stdout are cut at 4095 characters.
    vsnprintf(text, sizeof text, fmt, ap);
    fputs(text, stdout);
    fflush(stdout);
}

void logConsole(FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    logConsoleV(fp, fmt, ap);
    va_end(ap);
}

const char *logErrText(int errnum)
{
    static thread_local char buf[1024];
    // The GNU strerror_r may return a static text instead of filling buf.
    const char *text = strerror_r(errnum, buf, sizeof buf);
    if (text != buf)
        snprintf(buf, sizeof buf, "%s", text);
    // Line breaks become blanks so the text stays on one log line.
    for (char *p = buf; *p; ++p)
        if (*p == '\r' || *p == '\n')
            *p = ' ';
    return buf;
}

int logErrorReport(const char *expr, int code, const char *file, int line)
{
    ++g_errorCount;
    dlogErr("Error: \"%s\" (%d) at file %s, line %d\n", expr ? expr : "", code, file ? file : "",
            line);
    // Returning code lets a caller write return logErrorReport(...), as hpAlloc does.
    return code;
}

int logErrorCount(void)
{
    return g_errorCount.load();
}
