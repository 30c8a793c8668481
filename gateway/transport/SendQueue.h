// The messages of one connection that have not gone out yet, shared between
// the thread that produces them (the exchange's) and the sender thread that
// writes them to the socket: the producer never waits for the peer, and the
// messages leave in the order they were queued. Closing waits for a write in
// progress, so the descriptor is never written after it was closed.
#ifndef KORZGW_SENDQUEUE_H
#define KORZGW_SENDQUEUE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>

namespace korzgw
{

class SendQueue
{
  public:
    explicit SendQueue(int fd) : fd_(fd) {}
    virtual ~SendQueue() = default;
    SendQueue(const SendQueue &) = delete;
    SendQueue &operator=(const SendQueue &) = delete;

    // Producer: adds a message; the bytes now waiting, those being written
    // included. True in wake when the sender thread must be told (the queue
    // was idle).
    size_t push(std::string bytes, bool &wake);

    enum class Drain { Done, Blocked, Failed, Closed };
    // Sender thread: writes what the socket takes now. Blocked: the socket
    // is full, wait until it is writable; Failed: a socket error.
    Drain drain();

    // Producer: no more writes by the sender thread; waits for one in
    // progress. What is still queued is written once more, without waiting
    // (the last answers of a closing connection), then the caller closes
    // the descriptor.
    void close();

    size_t waiting() const;
    bool failed() const;
    // Bytes written so far (a peer that reads makes it grow).
    uint64_t written() const;
    int fd() const { return fd_; }

  protected:
    // One non-blocking write of the message's buffers to the socket, without
    // the queue's lock: sendmsg's result and errno.
    virtual ssize_t write(const msghdr &message);

  private:
    enum class State { Idle, Scheduled, Blocked };
    // Writes the queue's head; false with the reason when it stopped.
    Drain writeSome(std::deque<std::string> &chunks, size_t &offset);

    const int fd_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::string> chunks_;
    size_t offset_ = 0; // of the first chunk, already written
    size_t waiting_ = 0;
    uint64_t written_ = 0;
    State state_ = State::Idle;
    bool writing_ = false;
    bool closed_ = false;
    bool failed_ = false;
};

} // namespace korzgw

#endif
