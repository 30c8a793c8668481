/*
 * Queues a connection's messages under one mutex for a producer and a sender thread. push() adds
 * chunks and reports when the queue leaves Idle. drain() moves the chunks out, writes them
 * unlocked, and puts back what the socket did not take in front of newer chunks. writing_ and
 * idle_ let close() wait out a write in progress.
 */
#include "transport/SendQueue.h"

#include <cerrno>
#include <climits>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace korzgw
{

size_t SendQueue::push(std::string bytes, bool &wake)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wake = false;
    // After a close or a failure the bytes are dropped, and nothing is woken.
    if (closed_ || failed_)
        return waiting_;
    waiting_ += bytes.size();
    chunks_.push_back(std::move(bytes));
    // Only the move from Idle asks for a wake-up: a Scheduled or Blocked queue already belongs to
    // the sender thread, which picks up new chunks in its drain loop or when the socket turns
    // writable.
    if (state_ == State::Idle) {
        state_ = State::Scheduled;
        wake = true;
    }
    return waiting_;
}

ssize_t SendQueue::write(const msghdr &message)
{
    return ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

SendQueue::Drain SendQueue::writeSome(std::deque<std::string> &chunks, size_t &offset)
{
    // One system call for as many messages as the socket takes.
    const size_t kMaxIov = IOV_MAX < 256 ? IOV_MAX : 256;
    while (!chunks.empty()) {
        std::vector<iovec> iov;
        iov.reserve(chunks.size() < kMaxIov ? chunks.size() : kMaxIov);
        // At most min(IOV_MAX, 256) buffers per call; the first buffer skips the offset bytes
        // already written.
        for (size_t i = 0; i < chunks.size() && iov.size() < kMaxIov; ++i) {
            const std::string &c = chunks[i];
            const size_t skip = i == 0 ? offset : 0;
            iov.push_back({const_cast<char *>(c.data()) + skip, c.size() - skip});
        }
        msghdr msg{};
        msg.msg_iov = iov.data();
        msg.msg_iovlen = iov.size();
        const ssize_t n = write(msg);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Drain::Blocked : Drain::Failed;
        }
        size_t left = static_cast<size_t>(n);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // waiting_ still counted these bytes while they were out of chunks_, so the producer's
            // total includes those being written.
            waiting_ -= left;
            written_ += left;
        }
        // Example: chunks of 10 and 20 bytes, offset 4, 15 bytes written: 6 finish the first
        // chunk, and the other 9 set the second chunk's offset to 9.
        while (left > 0) {
            const size_t rest = chunks.front().size() - offset;
            if (left < rest) {
                offset += left;
                left = 0;
            } else {
                left -= rest;
                offset = 0;
                chunks.pop_front();
            }
        }
    }
    return Drain::Done;
}

SendQueue::Drain SendQueue::drain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Loops while writes finish, so chunks pushed during a write go out in the same call.
    for (;;) {
        if (closed_ || failed_) {
            state_ = State::Idle;
            return closed_ ? Drain::Closed : Drain::Failed;
        }
        if (chunks_.empty()) {
            state_ = State::Idle;
            return Drain::Done;
        }
        // Written outside the lock: the producer goes on queueing meanwhile.
        std::deque<std::string> chunks;
        chunks.swap(chunks_);
        size_t offset = offset_;
        offset_ = 0;
        writing_ = true;
        lock.unlock();
        const Drain d = writeSome(chunks, offset);
        lock.lock();
        writing_ = false;
        // What was not written goes back in front of what came meanwhile.
        if (!chunks.empty()) {
            for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
                chunks.push_back(std::move(*it));
            chunks_.swap(chunks);
            offset_ = offset;
        }
        // Wakes a close() that waits for writing_ to fall.
        idle_.notify_all();
        if (d == Drain::Failed) {
            failed_ = true;
            state_ = State::Idle;
            return Drain::Failed;
        }
        if (d == Drain::Blocked) {
            // A close() that came during the write turns Blocked into Closed, so the thread drops
            // the queue.
            state_ = closed_ ? State::Idle : State::Blocked;
            return closed_ ? Drain::Closed : Drain::Blocked;
        }
    }
}

void SendQueue::close()
{
    std::unique_lock<std::mutex> lock(mutex_);
    closed_ = true;
    idle_.wait(lock, [this] { return !writing_; });
    if (failed_ || chunks_.empty())
        return;
    std::deque<std::string> chunks;
    chunks.swap(chunks_);
    size_t offset = offset_;
    offset_ = 0;
    lock.unlock();
    // One pass only: its result is ignored, so a full socket or an error leaves the rest
    // unwritten.
    writeSome(chunks, offset);
}

size_t SendQueue::waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

bool SendQueue::failed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

uint64_t SendQueue::written() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

} // namespace korzgw
