/*
 * Claims a lock file for this process with a non-blocking flock and, once it holds it, writes its
 * process id there. When another process holds it, reads the id that holder wrote. The descriptor
 * stays open in fd_ for the object's life, and that is what keeps the lock; the destructor's close
 * releases it.
 */
#include "platform/FolderLock.h"

#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korz
{

FolderLock::FolderLock(std::string path) : path_(std::move(path)) {}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // lets the lock go
}

FolderLock::Claim FolderLock::claim()
{
    // A second claim after success returns Taken without touching the file again.
    if (taken_)
        return Claim::Taken;
    // Only a plain file is opened: a FIFO there would hold the start, a link
    // would lock what it leads to.
    if (!ClientFiles::clearForItsWriter(ClientFiles::Written::FolderLock, path_, &why_))
        return Claim::Unavailable;
    // An open descriptor is reused on a later claim, such as a retry after Held. O_NOFOLLOW
    // refuses a link as the last component, and O_CREAT makes the file with mode 0644 (less the
    // umask) when absent.
    if (fd_ < 0)
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = ClientFiles::cannot(ClientFiles::Act::Open, path_,
                                   fd_ < 0 ? std::strerror(errno)
                                           : ClientFiles::whyText(ClientFiles::Why::NotPlainFile));
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return Claim::Unavailable;
    }
    // EWOULDBLOCK means another open file holds the lock; any other error makes the file unusable
    // for locking.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            why_ = ClientFiles::cannot(ClientFiles::Act::Open, path_, std::strerror(errno));
            return Claim::Unavailable;
        }
        char text[24] = "";
        // Reads at most 23 bytes from the start; a failed or empty read leaves the text empty,
        // which atoi reads as 0.
        const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
        text[n > 0 ? n : 0] = '\0';
        holder_ = std::atoi(text);
        // A process that wrote it and has gone is not the holder.
        if (holder_ <= 0 || (::kill(holder_, 0) != 0 && errno != EPERM))
            holder_ = 0;
        return Claim::Held;
    }
    // The lock is held from here, so Taken is returned even when writing the id fails; why_ then
    // gives the reason.
    taken_ = true;
    holder_ = int(::getpid());
    const std::string pid = std::to_string(holder_) + "\n";
    // Truncating first leaves the file holding only this id.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
        why_ = ClientFiles::cannot(ClientFiles::Act::Write, path_, std::strerror(errno));
    return Claim::Taken;
}

} // namespace korz
