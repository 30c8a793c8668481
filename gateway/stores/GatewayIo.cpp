#include "stores/GatewayIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The rename is on disk once its folder is.
void syncFolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary file made fresh, written and synced; removed again when it
// could not be. One left by that name (a planted link too) is never written
// through: it goes, and one that cannot go stops the new one.
bool writeTemp(const std::string &temp, const std::string &bytes, std::string &error)
{
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    // The first failure is the one to tell.
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && written)
        failure = errno;
    if (failure) {
        ::unlink(temp.c_str());
        error = "cannot write " + temp + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

// The bytes of an open file, which is closed; false with the system's error.
bool readAll(int fd, std::string &bytes, int &failure)
{
    // Read in a few large reads into a string of the file's size: a file the
    // file server sends (a day's deals, 1 MB and more) is read for every
    // download, and a stream's copy of it cost tens of milliseconds.
    struct stat st;
    bytes.clear();
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

} // namespace

bool readFileBytes(const std::string &path, std::string &bytes, std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path;
        return false;
    }
    int failure = 0;
    if (readAll(fd, bytes, failure))
        return true;
    error = "cannot read " + path + ": " + std::strerror(failure);
    return false;
}

int openPlainFile(const std::string &path, int flags, std::string &why, bool &notPlain)
{
    notPlain = false;
    // O_NONBLOCK: opening a FIFO waits for its other end.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    const bool known = fd >= 0 && ::fstat(fd, &st) == 0;
    if (known && S_ISREG(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    const bool link = fd < 0 && errno == ELOOP;
    int failure = known && S_ISDIR(st.st_mode) ? EISDIR : errno;
    notPlain = link || (known && failure != EISDIR);
    why = link       ? "it is a symbolic link"
          : notPlain ? "it is not a plain file"
                     : std::strerror(failure);
    if (fd >= 0)
        ::close(fd);
    errno = notPlain ? EINVAL : failure;
    return -1;
}

StoreRead readStoreFile(const std::string &path, std::string &bytes, std::string &why)
{
    bool notPlain = false;
    bytes.clear();
    const int fd = openPlainFile(path, O_RDONLY, why, notPlain);
    if (fd < 0)
        return notPlain          ? StoreRead::NotPlain
               : errno == ENOENT ? StoreRead::Missing
               : errno == EISDIR ? StoreRead::Unread
                                 : StoreRead::Unopened;
    int failure = 0;
    if (readAll(fd, bytes, failure))
        return StoreRead::Read;
    why = std::strerror(failure);
    return StoreRead::Unread;
}

void makeFolders(const std::string &path)
{
    // Each folder the path names, from its first: "a/b/c" makes "a", "a/b",
    // "a/b/c"; "/a/b" makes "/a", "/a/b".
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

bool replaceFileDurably(const std::string &path, const std::string &bytes, const std::string &temp,
                        std::string &error)
{
    bool torn = false;
    return replaceFilesDurably({{path, bytes, temp}}, error, torn);
}

bool replaceFilesDurably(const std::vector<FileReplacement> &files, std::string &error,
                         bool &torn)
{
    torn = false;
    // The temporary files written so far, from one on.
    auto removeTemps = [&files](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            std::remove(files[i].temp.c_str());
    };
    for (size_t i = 0; i < files.size(); ++i)
        if (!writeTemp(files[i].temp, files[i].bytes, error)) {
            removeTemps(0, i);
            return false;
        }
    for (size_t i = 0; i < files.size(); ++i)
        if (std::rename(files[i].temp.c_str(), files[i].path.c_str()) != 0) {
            const int failure = errno;
            removeTemps(i, files.size());
            error = "cannot replace " + files[i].path + ": " + std::strerror(failure);
            torn = i > 0;
            return false;
        }
    for (const FileReplacement &f : files)
        syncFolderOf(f.path);
    return true;
}

} // namespace korzgw
