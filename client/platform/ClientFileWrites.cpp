#include "platform/ClientFileWrites.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korz
{
namespace ClientFiles
{

bool writeAll(int fd, const void *data, size_t n)
{
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool writeAtomically(const std::string &Dest,
                     const std::function<bool(int fd, std::string *error)> &Fill,
                     std::string *Error)
{
    const size_t slash = Dest.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : Dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? Dest : Dest.substr(slash + 1);
    std::string temp;
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        temp = dir + "." + name + ".part" + std::to_string(::getpid()) + "_" + std::to_string(i);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (Error)
            *Error = "cannot create " + Dest + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = Fill(fd, Error);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(temp.c_str(), Dest.c_str()) != 0) {
        if (ok && Error)
            *Error = "cannot write " + Dest + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool writeAtomically(const std::string &Dest, const std::string &Bytes, std::string *Error)
{
    return writeAtomically(
        Dest,
        [&](int fd, std::string *error) {
            if (writeAll(fd, Bytes.data(), Bytes.size()))
                return true;
            if (error)
                *error = "cannot write " + Dest + ": " + std::strerror(errno);
            return false;
        },
        Error);
}

} // namespace ClientFiles
} // namespace korz
