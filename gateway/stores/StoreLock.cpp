#include "stores/StoreLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

const char *const StoreLock::kFileName = "korzgw.lock";

StoreLock::~StoreLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool StoreLock::take(const std::string &folder, std::string &error)
{
    for (size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot lock the store " + folder + ": " + path + ": " + std::strerror(errno);
        return false;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int failure = errno;
        std::string holder;
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        if (n > 0)
            holder = std::to_string(std::atol(buf));
        ::close(fd);
        error =
            failure == EWOULDBLOCK
                ? "the store " + folder + " is in use by another korzgw" +
                      (holder.empty() || holder == "0" ? std::string() : " (pid " + holder + ")") +
                      "; one store serves one korzgw"
                : "cannot lock the store " + folder + ": " + std::strerror(failure);
        return false;
    }
    // The holder's pid, for the refusal of a second start (one that cannot
    // be written leaves the refusal without it; the lock holds all the same).
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;
    }
    fd_ = fd;
    return true;
}

} // namespace korzgw
