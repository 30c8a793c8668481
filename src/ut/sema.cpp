#include "ut/sema.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "ut/dir.h"
#include "ut/log.h"
#include "ut/ufile.h"

struct sema_s {
    int fd;
    std::mutex m;
    std::condition_variable cv;
    bool held;
};

namespace
{

std::mutex g_dirLock;
std::string g_dir;

std::string lockDir()
{
    std::lock_guard<std::mutex> lk(g_dirLock);
    if (!g_dir.empty())
        return g_dir;
    const char *rt = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (rt && *rt && stat(rt, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(rt) + "/korzfix";
    return "/tmp/korzfix-" + std::to_string((unsigned long)getuid());
}

bool privateDirReady(const std::string &dir)
{
    if (uMkdir(dir.c_str()) != 0)
        return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return true;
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
    sema_t *s = new sema_t;
    s->fd = fd;
    s->held = false;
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
    {
        std::unique_lock<std::mutex> lk(sema->m);
        sema->cv.wait(lk, [sema] { return !sema->held; });
        sema->held = true;
    }
    int rc;
    while ((rc = flock(sema->fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        std::lock_guard<std::mutex> lk(sema->m);
        sema->held = false;
        sema->cv.notify_one();
        return -1;
    }
    return 0;
}

int semaUnlock(sema_t *sema)
{
    if (!sema)
        return -1;
    std::lock_guard<std::mutex> lk(sema->m);
    if (!sema->held)
        return -1;
    int rc = flock(sema->fd, LOCK_UN);
    sema->held = false;
    sema->cv.notify_one();
    return rc == 0 ? 0 : -1;
}
