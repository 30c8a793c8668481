#include "transport/SendThreads.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace korzgw
{

namespace
{

// The longest a thread waits without looking whether it was told something:
// a wake-up that could not be written (a failing write) delays a message or
// the stop by this much, never for good.
const int kLookEveryMs = 200;

void wake(int fd)
{
    const uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

} // namespace

SendThreads::SendThreads(int threads)
{
    try {
        for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) {
            workers_.emplace_back(new Worker);
            Worker &w = *workers_.back();
            w.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (w.wakeFd < 0)
                throw std::system_error(errno, std::generic_category(), "eventfd");
            w.thread = std::thread([this, &w] { run(w); });
        }
    } catch (...) {
        // A thread the system would not give: those already running end, so
        // that the failure reaches the caller (korzgw's start) instead of
        // ending the process.
        stopAll();
        throw;
    }
}

SendThreads::~SendThreads()
{
    stopAll();
}

void SendThreads::stopAll()
{
    for (auto &w : workers_) {
        {
            std::lock_guard<std::mutex> lock(w->mutex);
            w->stop = true;
        }
        if (w->wakeFd >= 0)
            wake(w->wakeFd);
    }
    for (auto &w : workers_) {
        if (w->thread.joinable())
            w->thread.join();
        if (w->wakeFd >= 0)
            ::close(w->wakeFd);
    }
    workers_.clear();
}

void SendThreads::post(const std::shared_ptr<SendQueue> &queue)
{
    Worker &w = *workers_[static_cast<size_t>(queue->fd()) % workers_.size()];
    std::lock_guard<std::mutex> lock(w.mutex);
    w.ready.push_back(queue);
    w.posted = true;
}

void SendThreads::kick()
{
    for (auto &w : workers_) {
        {
            std::lock_guard<std::mutex> lock(w->mutex);
            if (!w->posted)
                continue;
            w->posted = false;
        }
        wake(w->wakeFd);
    }
}

void SendThreads::run(Worker &w)
{
    // Queues whose sockets were full, waiting to turn writable.
    std::vector<std::shared_ptr<SendQueue>> blocked;
    std::vector<std::shared_ptr<SendQueue>> ready;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign(1, pollfd{w.wakeFd, POLLIN, 0});
        for (const auto &q : blocked)
            fds.push_back({q->fd(), POLLOUT, 0});
        // Told or not, it looks at what it was given now and then; a poll
        // that failed says nothing of the sockets, but the stop is seen.
        if (::poll(fds.data(), fds.size(), kLookEveryMs) < 0)
            for (pollfd &p : fds)
                p.revents = 0;
        if (fds[0].revents) {
            uint64_t count;
            ssize_t n = ::read(w.wakeFd, &count, sizeof count);
            (void)n;
        }
        ready.clear();
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            if (w.stop)
                return;
            ready.swap(w.ready);
        }
        std::vector<std::shared_ptr<SendQueue>> still;
        for (size_t i = 0; i < blocked.size(); ++i) {
            if (fds[i + 1].revents)
                ready.push_back(blocked[i]);
            else
                still.push_back(blocked[i]);
        }
        blocked.swap(still);
        for (const auto &q : ready)
            if (q->drain() == SendQueue::Drain::Blocked)
                blocked.push_back(q);
    }
}

} // namespace korzgw
