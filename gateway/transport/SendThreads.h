// The threads that write the connections' queued messages to their sockets,
// so that the exchange's thread never waits for a peer and a slow or dead
// terminal holds back no other: each connection belongs to one of them (its
// messages stay in order), a queue whose socket is full waits for it to turn
// writable while the thread serves the others.
#ifndef KORZGW_SENDTHREADS_H
#define KORZGW_SENDTHREADS_H

#include "transport/SendQueue.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korzgw
{

class SendThreads
{
  public:
    explicit SendThreads(int threads);
    ~SendThreads();
    SendThreads(const SendThreads &) = delete;
    SendThreads &operator=(const SendThreads &) = delete;

    // The queue has messages (push() said to wake): its thread writes them
    // after the next kick(), or within 200 ms when its wake-up failed.
    void post(const std::shared_ptr<SendQueue> &queue);
    // Wakes the threads that were posted to since the last kick.
    void kick();

  private:
    struct Worker {
        std::mutex mutex;
        std::vector<std::shared_ptr<SendQueue>> ready;
        bool posted = false;
        bool stop = false;
        int wakeFd = -1;
        std::thread thread;
    };
    void run(Worker &w);
    // Every thread told to end and joined, within 200 ms and a write to the
    // sockets whatever fails: a thread looks at its stop that often, told
    // or not.
    void stopAll();

    std::vector<std::unique_ptr<Worker>> workers_;
};

} // namespace korzgw

#endif
