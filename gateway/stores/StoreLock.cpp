#include "stores/StoreLock.h"

#include "stores/GatewayIo.h"

#include <cerrno>
#include <csignal>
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
    makeFolders(folder);
    const std::string path = folder + "/" + kFileName;
    // Never through a link, nor anything but a plain file: the holder's pid
    // would be written over whatever it names.
    std::string why;
    bool notPlain = false;
    const int fd = openPlainFile(path, O_RDWR | O_CREAT, why, notPlain);
    if (fd < 0) {
        error = "cannot lock the store " + folder + ": " + path + ": " + why +
                "; korzgw writes its pid into a plain file of that name only";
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
        const long pid = n > 0 ? std::atol(buf) : 0;
        // The holder names itself only once its start is accepted: before,
        // the file may name an earlier holder, gone by now.
        if (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            holder = std::to_string(pid);
        ::close(fd);
        error = failure == EWOULDBLOCK
                    ? "the store " + folder + " is in use by another korzgw" +
                          (holder.empty() ? std::string() : " (pid " + holder + ")") +
                          "; one store serves one korzgw"
                    : "cannot lock the store " + folder + ": " + std::strerror(failure);
        return false;
    }
    fd_ = fd;
    return true;
}

void StoreLock::nameHolder()
{
    if (fd_ < 0)
        return;
    // One that cannot be written leaves the refusal of a second start
    // without the pid; the lock holds all the same.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0)
        writeWhole(fd_, pid, 0);
}

} // namespace korzgw
