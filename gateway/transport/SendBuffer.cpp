/*
 * Keeps a connection's unsent bytes and the time of their last progress; flush() writes from the
 * front, and after hold() it writes only the leading free_ bytes that release() let out.
 */
#include "transport/SendBuffer.h"

#include <cerrno>
#include <sys/socket.h>

namespace korzgw
{

void SendBuffer::append(const std::string &bytes, int64_t now)
{
    // Called before the bytes are added, while the buffer may still be empty, so the wait starts
    // with the first byte.
    touch(now);
    bytes_ += bytes;
}

void SendBuffer::touch(int64_t now)
{
    // The wait is counted from the moment something waits.
    if (bytes_.empty())
        progress_ = now;
}

bool SendBuffer::flush(int fd, int64_t now)
{
    size_t done = 0;
    const size_t end = held_ ? free_ : bytes_.size();
    while (done < end) {
        ssize_t n = ::send(fd, bytes_.data() + done, end - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        bytes_.erase(0, done);
        free_ -= held_ ? done : 0;
        return false;
    }
    if (done > 0) {
        bytes_.erase(0, done);
        // Example: held with 100 bytes, 40 of them released, and 30 sent: 70 bytes stay, and 10 of
        // those remain released.
        free_ -= held_ ? done : 0;
        progress_ = now;
    }
    return true;
}

} // namespace korzgw
