/*
 * Wraps the POSIX directory calls for the library's folder and search helpers. uMakePath recurses
 * up to the first existing ancestor and creates each missing level through uMkdir on the way back.
 * The search calls share a heap-allocated uFind_t that owns the open DIR stream and the single
 * entry record, which readEntry refills on every step. uFindClose must be called once for each
 * handle that uFindFirst set.
 */
#include "ut/dir.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

struct uFind_s {
    DIR *dir;
    std::string folder;
    uDirEnt_t entry;
};

int uMkdir(const char *path)
{
    if (!path || !*path)
        return -EINVAL;
    if (strlen(path) >= PATH_MAX)
        return -ENAMETOOLONG;
    // Library folders hold session data and logs of one user.
    if (mkdir(path, 0700) == 0)
        return 0;
    int err = errno;
    // A file or other non-directory already at path still fails with -EEXIST.
    if (err == EEXIST && uIsDir(path))
        return 0;
    return -err;
}

int uIsDir(const char *path)
{
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int uMakePath(const char *path)
{
    if (!path || !*path)
        return 0;
    if (strlen(path) >= PATH_MAX)
        return -ENAMETOOLONG;
    std::string p(path);
    // Trailing separators are dropped so "a/b/" and "a/b" are handled alike; a lone "/" is kept.
    while (p.size() > 1 && p.back() == U_PATH_SEP)
        p.pop_back();
    if (p == "/" || uIsDir(p.c_str()))
        return 0;
    size_t cut = p.rfind(U_PATH_SEP);
    // For "a/b/c" the parent "a/b" is made first, which in turn makes "a". A cut at 0 ("/x") has
    // only the root as parent, and a name without a separator has no parent to make.
    if (cut != std::string::npos && cut > 0) {
        int rc = uMakePath(p.substr(0, cut).c_str());
        if (rc != 0)
            return rc;
    }
    return uMkdir(p.c_str());
}

int uNormPath(const char *path, char *out, size_t outSize)
{
    if (!out || outSize == 0)
        return -1;
    out[0] = '\0';
    if (!path)
        return -1;
    size_t len = strlen(path);
    if (len >= outSize)
        return -1;
    for (size_t i = 0; i <= len; ++i)
        out[i] = path[i] == '\\' ? U_PATH_SEP : path[i];
    return 0;
}

static uDirEnt_t *readEntry(uFind_t *h)
{
    // readdir leaves errno alone at the end of the directory, so a caller can tell the end from a
    // read error by errno.
    errno = 0;
    struct dirent *d = readdir(h->dir);
    if (!d)
        return nullptr;
    h->entry.isDir = 0;
    if (d->d_type == DT_DIR) {
        h->entry.isDir = 1;
    } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
        std::string full = h->folder + U_PATH_SEP + d->d_name;
        h->entry.isDir = uIsDir(full.c_str()) ? 1 : 0;
    }
    // The copy is bounded by NAME_MAX and terminated, which fits name's NAME_MAX + 1 bytes.
    size_t n = strnlen(d->d_name, NAME_MAX);
    memcpy(h->entry.name, d->d_name, n);
    h->entry.name[n] = '\0';
    return &h->entry;
}

uDirEnt_t *uFindFirst(const char *folder, uFind_t **handle)
{
    if (handle)
        *handle = nullptr;
    if (!folder || !handle)
        return nullptr;
    const char *f = *folder ? folder : ".";
    DIR *dir = opendir(f);
    if (!dir)
        return nullptr;
    uFind_t *h = new uFind_t;
    h->dir = dir;
    h->folder = f;
    uDirEnt_t *e = readEntry(h);
    // When there is no first entry the handle is closed here and *handle stays null, so the caller
    // has nothing to close.
    if (!e) {
        uFindClose(h);
        return nullptr;
    }
    *handle = h;
    return e;
}

uDirEnt_t *uFindNext(uFind_t *handle)
{
    return handle ? readEntry(handle) : nullptr;
}

int uFindClose(uFind_t *handle)
{
    if (!handle)
        return -1;
    closedir(handle->dir);
    delete handle;
    return 0;
}
