/*
 * Describes each kind of file in one table and opens every one through uFileOpen. That function
 * opens without blocking and without following a final link, checks the descriptor's type (and
 * size for read-whole kinds), makes it blocking and moves it off descriptor 0. Any failure other
 * than plain absence is recorded by note in a per-thread record, and logged unless the file is a
 * log. uFileRead builds on uFileOpen, and uFileRefusals and uFileRefusal report the record until
 * uFileForget clears it.
 */
#include "ut/ufile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ut/log.h"

namespace
{

const size_t kSmallBound = (size_t)1 << 20;
// As much as the client reads of the profile it copies for the library.
const size_t kProfileBound = (size_t)64 << 20;

// uOwnFile scans this table and takes the first entry of a kind; mode is the creation rights
// passed to open, and bound matters only for UF_READ entries.
const uOwnFile_t g_own[] = {
    {UF_SESSION_INI, "BASE/TARGET.ini", UF_READ, kSmallBound, 0,
     "the connect fails: FixInitClient -3004 (msgCliFixConn errCode 8, fileCliFixConn null)"},
    {UF_PROFILE, "PROFILE", UF_READ, kProfileBound, 0,
     "msgCliFixConn fails; the file channel converts no message (-5)"},
    {UF_COMPANY_LIST, "BASE/SENDER.comp.txt", UF_READ, kSmallBound, 0, "the open fails with -4000"},
    {UF_SESS_OFFSETS, "BASE/sess/DAY/SENDER.off", UF_IN_PLACE, 0, 0600,
     "the open fails with -3001"},
    {UF_SESS_DATA, "BASE/sess/DAY/SENDER.dat", UF_IN_PLACE, 0, 0600, "the open fails with -3001"},
    {UF_SLIDE, "BASE/slide/DAY/TARGET.sl", UF_APPENDED, 0, 0600,
     "no message is sent: the open fails with -2007 (msgCliFixConn errCode 2)"},
    {UF_ENGINE_LOG, "BASE/plog/DAY/TARGET.log.N", UF_APPENDED, 0, 0644,
     "the connect fails (-3004); later in a session its lines go to standard output"},
    {UF_DEFAULT_LOG, "BASE/plog/DAY/TARGET.dll.N", UF_APPENDED, 0, 0644,
     "msgCliFixConn fails (errCode 8); later its lines go to standard output"},
    {UF_LOCK, "LOCKS/BASE$sess$SENDER.TARGET.semaSess_S", UF_LOCKED, 0, 0600,
     "the open fails with -4000; held by another process all of SEMA_WAIT_MS, with -2028"},
    {UF_HOLIDAYS, "CWD/Holiday.txt", UF_READ, kSmallBound, 0,
     "uUSHoliday takes the list as empty and reads it again at its next call"},
};

// The thread's refusals: a connect runs on one thread, and asks on it which
// file ended it.
struct Refusals {
    // Only grows until uFileForget; uFileRead compares it before and after an open to tell a
    // refusal from absence.
    int count = 0;
    int why = 0;
    long long detail = 0;
    std::string path;
};
thread_local Refusals t_refusals;

bool isLog(uFileKind_t kind)
{
    return kind == UF_ENGINE_LOG || kind == UF_DEFAULT_LOG;
}

// A log says its own refusal: a line about it would go to the file refused.
void note(uFileKind_t kind, const char *path, int why, long long detail, const char *what)
{
    Refusals &r = t_refusals;
    ++r.count;
    r.why = why;
    r.detail = detail;
    r.path = path;
    if (!isLog(kind))
        dlogErr("file(%s) %s: %s\n", path, what, uFileWhyText(why, detail).c_str());
}

// Why what stands at path was not opened, by what it is.
int whyNotOpened(const char *path, int err, long long *detail)
{
    struct stat st;
    *detail = err;
    // A failed lstat or a plain file leaves the open's errno as the reason; otherwise what stands
    // at the name decides, so a link that O_NOFOLLOW made fail is named a link rather than by its
    // errno.
    if (lstat(path, &st) != 0 || S_ISREG(st.st_mode))
        return UF_WHY_SYSTEM;
    *detail = 0;
    return S_ISLNK(st.st_mode)   ? UF_WHY_LINK
           : S_ISDIR(st.st_mode) ? UF_WHY_FOLDER
                                 : UF_WHY_NOT_PLAIN;
}

int errnoOf(int why, long long detail)
{
    // Maps each reason back to an errno, so a caller that only checks errno still sees a link as
    // ELOOP or a too-large file as EFBIG.
    switch (why) {
    case UF_WHY_LINK:
        return ELOOP;
    case UF_WHY_FOLDER:
        return EISDIR;
    case UF_WHY_NOT_PLAIN:
        return ENXIO;
    case UF_WHY_TOO_LARGE:
        return EFBIG;
    default:
        return (int)detail;
    }
}

} // namespace

const uOwnFile_t *uOwnFiles(int *count)
{
    if (count)
        *count = (int)(sizeof g_own / sizeof g_own[0]);
    return g_own;
}

const uOwnFile_t *uOwnFile(uFileKind_t kind)
{
    for (const uOwnFile_t &f : g_own)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

int uFileOpen(uFileKind_t kind, const char *path, int flags)
{
    const uOwnFile_t *own = uOwnFile(kind);
    if (!own || !path) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do {
        // O_NONBLOCK keeps a FIFO from holding the open until a peer comes; O_NOFOLLOW refuses a
        // link as the last component; mode is used only when O_CREAT makes the file.
        fd = open(path, flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, own->mode);
    } while (fd < 0 && errno == EINTR);
    int why = 0;
    long long detail = 0;
    if (fd < 0) {
        int err = errno;
        // These two outcomes return -1 with open's errno and no note, as ordinary answers to the
        // caller's flags.
        if (((err == ENOENT || err == ENOTDIR) && !(flags & O_CREAT)) ||
            (err == EEXIST && (flags & O_EXCL)))
            return -1;
        why = whyNotOpened(path, err, &detail);
    } else {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            why = UF_WHY_SYSTEM;
            detail = errno;
        } else if (!S_ISREG(st.st_mode)) {
            why = S_ISDIR(st.st_mode) ? UF_WHY_FOLDER : UF_WHY_NOT_PLAIN;
        } else if (own->how == UF_READ && (size_t)st.st_size > own->bound) {
            why = UF_WHY_TOO_LARGE;
            detail = (long long)own->bound;
        } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            why = UF_WHY_SYSTEM;
            detail = errno;
        } else if (fd == 0) {
            // Standard input was closed: the store and slide take 0 for "closed".
            int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
            // F_DUPFD_CLOEXEC gives the lowest free descriptor from 1 up, with close-on-exec kept
            // on the copy.
            if (moved < 0) {
                why = UF_WHY_SYSTEM;
                detail = errno;
            } else {
                close(fd);
                fd = moved;
            }
        }
        if (why != 0)
            close(fd);
    }
    if (why == 0)
        return fd;
    note(kind, path, why, detail, "refused");
    // Set after note, so the caller sees the mapped value whatever the logging did to errno.
    errno = errnoOf(why, detail);
    return -1;
}

FILE *uFileAppend(uFileKind_t kind, const char *path)
{
    int fd = uFileOpen(kind, path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, "a");
    if (!fp) {
        int err = errno;
        close(fd);
        // The open succeeded, so a failed fdopen is noted here as a system refusal and the
        // descriptor is not left open.
        note(kind, path, UF_WHY_SYSTEM, err, "refused");
        errno = err;
    }
    return fp;
}

int uFileRead(uFileKind_t kind, const char *path, std::string *bytes)
{
    bytes->clear();
    // uFileOpen notes nothing for a missing file, so an unchanged count means absence and a risen
    // one a refusal.
    int before = t_refusals.count;
    int fd = uFileOpen(kind, path, O_RDONLY);
    if (fd < 0)
        return t_refusals.count == before ? UF_READ_MISSING : UF_READ_REFUSED;
    const size_t bound = uOwnFile(kind)->bound;
    char buf[65536];
    int rc = UF_READ_OK;
    for (;;) {
        // One byte past the bound tells a file that grew beyond it.
        size_t room = bound + 1 - bytes->size();
        // Example: with the 1 MiB bound, room starts at 1048577; a file of exactly 1048576 bytes
        // is read whole and the next read gives 0, while one byte more makes the size exceed the
        // bound and refuses it.
        ssize_t got = read(fd, buf, room < sizeof buf ? room : sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            note(kind, path, UF_WHY_SYSTEM, errno, "cannot be read");
            rc = UF_READ_FAILED;
            break;
        }
        if (got == 0)
            break;
        bytes->append(buf, (size_t)got);
        if (bytes->size() > bound) {
            note(kind, path, UF_WHY_TOO_LARGE, (long long)bound, "refused");
            rc = UF_READ_REFUSED;
            break;
        }
    }
    close(fd);
    // Any failure empties bytes, so a caller never sees part of a file.
    if (rc != UF_READ_OK)
        bytes->clear();
    return rc;
}

void uFileNoteHeld(const char *path, int holder)
{
    // The holder's process id goes in as detail; uFileWhyText names it when above 0.
    note(UF_LOCK, path, UF_WHY_HELD, holder, "is locked");
}

void uFileForget(void)
{
    t_refusals = Refusals();
}

int uFileRefusals(void)
{
    return t_refusals.count;
}

int uFileRefusal(std::string *path, long long *detail)
{
    if (path)
        *path = t_refusals.path;
    if (detail)
        *detail = t_refusals.detail;
    return t_refusals.why;
}

std::string uFileWhyText(int why, long long detail)
{
    switch (why) {
    case UF_WHY_LINK:
        return "a symbolic link";
    case UF_WHY_FOLDER:
        return "a folder";
    case UF_WHY_NOT_PLAIN:
        return "not a plain file";
    case UF_WHY_TOO_LARGE:
        return "larger than " + std::to_string(detail) + " bytes";
    case UF_WHY_SYSTEM:
        return logErrText((int)detail);
    case UF_WHY_HELD:
        return detail > 0 ? "held by process " + std::to_string(detail)
                          : std::string("held by another process");
    default:
        return std::string();
    }
}
