/*
 * Path and positioned-I/O helpers: fixDayDir builds and creates a dated folder under the base
 * folder, and fixPread and fixPwrite repeat pread and pwrite until the whole span has moved.
 */
#include "fix/fixfile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "ut/dir.h"

int fixDayDir(const char *baseDir, const char *sub, int64_t midnight, std::string *dir)
{
    time_t t = (time_t)midnight;
    struct tm tm;
    char date[32] = "";
    // A failure to convert to local time or to format the date gives -EINVAL.
    if (!localtime_r(&t, &tm) || !strftime(date, sizeof date, "%Y-%m-%d", &tm))
        return -EINVAL;
    std::string base = baseDir && *baseDir ? baseDir : ".";
    *dir = base + U_PATH_SEP + sub + U_PATH_SEP + date;
    // PATH_MAX includes the terminating NUL, hence the >= test.
    if (dir->size() >= PATH_MAX)
        return -ENAMETOOLONG;
    return uMakePath(dir->c_str());
}

int fixFileSize(int fd, off_t *size)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    *size = st.st_size;
    return 0;
}

ssize_t fixPread(int fd, void *buf, size_t n, off_t pos)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, (char *)buf + done, n - done, pos + (off_t)done);
        // Interrupted calls are retried at the same offset.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        // At end of file the bytes read so far are returned, which may be fewer than n.
        if (r == 0)
            break;
        done += (size_t)r;
    }
    return (ssize_t)done;
}

ssize_t fixPwrite(int fd, const void *buf, size_t n, off_t pos)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = pwrite(fd, (const char *)buf + done, n - done, pos + (off_t)done);
        if (r < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, since retrying it would make no progress.
        if (r <= 0)
            return -1;
        done += (size_t)r;
    }
    return (ssize_t)done;
}
