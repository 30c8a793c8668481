/*
 * Implements the lock between processes as flock() on a file in a per-user folder, with a
 * per-handle mutex and held flag in front of it. semaOpen flattens the name with semaFileName,
 * checks the folder from lockDir and opens the file. semaLock waits first for the handle's held
 * flag and then for the flock, both within one SEMA_WAIT_MS deadline and in 10 ms slices, and then
 * writes its process id into the file. semaUnlock clears that id and releases the flock and the
 * flag. The flag is needed because flock on an open file that already holds the lock succeeds
 * again for another thread of the same process.
 */
#include "ut/sema.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "ut/dir.h"
#include "ut/log.h"
#include "ut/uclock.h"
#include "ut/ufile.h"
#include "ut/ustr.h"

struct sema_s {
    int fd;
    // Guards held; it is never kept locked across a sleep or the flock wait.
    std::mutex m;
    bool held; // by a thread of this process
    std::string path;
};

namespace
{

std::mutex g_dirLock;
std::string g_dir;

// A folder set by semaSetDir wins; otherwise the default is worked out on every call and not
// stored in g_dir, e.g. uid 1000 with no runtime folder gives /tmp/korzfix-1000.
std::string lockDir()
{
    std::lock_guard<std::mutex> lk(g_dirLock);
    if (!g_dir.empty())
        return g_dir;
    const char *rt = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // The runtime folder is used only when it exists and is a directory.
    if (rt && *rt && stat(rt, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(rt) + "/korzfix";
    return "/tmp/korzfix-" + std::to_string((unsigned long)getuid());
}

bool privateDirReady(const std::string &dir)
{
    if (uMkdir(dir.c_str()) != 0)
        return false;
    struct stat st;
    // lstat rather than stat, so a symbolic link in place of the folder fails S_ISDIR; a folder
    // owned by another user is refused as well.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return true;
}

// How often a lock held by another is asked for again.
const int kLockSliceMs = 10;

// The holder's process id in the lock file, for the one who waits for it.
void writeHolder(int fd)
{
    // 24 bytes hold any int process id with its line feed.
    char text[24];
    int n = snprintf(text, sizeof text, "%d\n", (int)getpid());
    // Truncating first means a shorter id leaves no digits of a longer one written earlier.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, (size_t)n, 0) != n)
        dlogErr("semaLock, cannot write the holder's process id, errno(%d)\n", errno);
}

} // namespace

int semaFileName(const char *name, char *out, size_t outSize)
{
    if (!name || !out || outSize == 0)
        return -1;
    std::string flat;
    for (const char *p = name; *p; ++p)
        flat += *p == ':' ? '%' : (*p == '\\' || *p == '/') ? '$' : *p;
    flat += "_S";
    // Past NAME_MAX the name becomes its last 200 characters, a '-' and 16 hex digits of a 64-bit
    // multiply-xor hash of the whole flat name, 217 characters in all.
    if (flat.size() > NAME_MAX) {
        // A file name cannot hold the whole: keep the distinctive tail and let
        // a hash of the whole keep different names apart.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : flat)
            h = (h ^ c) * 1099511628211ull;
        char hex[17];
        snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
        flat = flat.substr(flat.size() - 200) + "-" + hex;
    }
    // out must hold the text and its NUL; when it is too small, out is emptied and the result is
    // -1.
    if (flat.size() >= outSize) {
        out[0] = '\0';
        return -1;
    }
    memcpy(out, flat.c_str(), flat.size() + 1);
    return 0;
}

void semaSetDir(const char *dir)
{
    std::lock_guard<std::mutex> lk(g_dirLock);
    g_dir = dir ? dir : "";
}

sema_t *semaOpen(const char *name)
{
    char flat[NAME_MAX + 1];
    if (semaFileName(name, flat, sizeof flat) != 0)
        return nullptr;
    std::string dir = lockDir();
    if (!privateDirReady(dir)) {
        dlogErr("semaOpen, lock folder '%s' not usable\n", dir.c_str());
        return nullptr;
    }
    std::string path = dir + "/" + flat;
    int fd = uFileOpen(UF_LOCK, path.c_str(), O_RDWR | O_CREAT);
    if (fd < 0) {
        dlogErr("semaOpen, open '%s' errno(%d)\n", path.c_str(), errno);
        return nullptr;
    }
    // The handle owns the descriptor and starts unheld.
    sema_t *s = new sema_t;
    s->fd = fd;
    s->held = false;
    s->path = path;
    return s;
}

void semaClose(sema_t *sema)
{
    if (!sema)
        return;
    close(sema->fd); // drops a lock still held
    delete sema;
}

int semaLock(sema_t *sema)
{
    if (!sema)
        return -1;
    // One deadline serves both waits below, so waiting for another thread and for another process
    // together stay within SEMA_WAIT_MS, about 200 slices of 10 ms.
    const int64_t until = uNowMs() + SEMA_WAIT_MS;
    // Short real waits, the time counted on the library's clock.
    const auto turn = [until]() {
        if (uWaitsStopped())
            return SEMA_STOPPED;
        if (uNowMs() >= until)
            return SEMA_HELD;
        uSleepMs(kLockSliceMs);
        return 0;
    };
    {
        std::unique_lock<std::mutex> lk(sema->m);
        while (sema->held) {
            lk.unlock();
            int rc = turn();
            lk.lock();
            // A failed turn ends the wait only while the flag is still set, so a release seen at
            // the last moment still lets this thread take the lock.
            if (rc != 0 && sema->held)
                return rc;
        }
        // The flag is claimed for this process before the file lock, so other threads of the
        // process wait on the flag and not on flock.
        sema->held = true;
    }
    int rc = 0;
    for (;;) {
        if (flock(sema->fd, LOCK_EX | LOCK_NB) == 0)
            break;
        // An interrupted call is retried without spending a slice.
        if (errno == EINTR)
            continue;
        // Held elsewhere: one slice is waited and flock is tried again; any other error gives -1.
        rc = errno == EWOULDBLOCK ? turn() : -1;
        if (rc != 0)
            break;
    }
    // On time-out, stop or error the flag is given back so another thread can try.
    if (rc != 0) {
        std::lock_guard<std::mutex> lk(sema->m);
        sema->held = false;
        return rc;
    }
    writeHolder(sema->fd);
    return 0;
}

const char *semaPath(const sema_t *sema)
{
    return sema ? sema->path.c_str() : "";
}

int semaHolder(const sema_t *sema)
{
    if (!sema)
        return 0;
    char text[24] = "";
    // Reads what the holder wrote; an empty file, whether just released or not yet written, gives
    // 0.
    ssize_t n = pread(sema->fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    int pid = 0;
    // A process that wrote it and has gone is not the holder.
    if (uAtoi(text, &pid) != 0 || pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM))
        return 0;
    return pid;
}

int semaUnlock(sema_t *sema)
{
    if (!sema)
        return -1;
    std::lock_guard<std::mutex> lk(sema->m);
    if (!sema->held)
        return -1;
    // Whoever takes it next writes itself.
    if (ftruncate(sema->fd, 0) != 0)
        dlogErr("semaUnlock, cannot clear the holder's process id, errno(%d)\n", errno);
    int rc = flock(sema->fd, LOCK_UN);
    // The flag is cleared even when flock fails, and that failure is reported as -1.
    sema->held = false;
    return rc == 0 ? 0 : -1;
}
