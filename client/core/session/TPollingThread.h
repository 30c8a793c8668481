#pragma once
// The message channel's polling thread: one send and one receive per round,
// received records and channel errors queued for the user-interface thread.
#include "core/session/MsgConnection.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korz
{

// Queues the polling thread shares with the component. Records and error
// texts are kept apart: an error never takes the place of a held record.
struct MsgQueues {
    // Records received and not yet handed out, above which the thread takes
    // no more from the library until the user-interface thread has caught up
    // (what the gateway sends meanwhile waits in the library's channel).
    static constexpr std::size_t kHeldMax = 256;

    std::mutex SendLock;
    std::deque<std::string> send;
    // A line waits: the thread stops taking records and sends it first.
    std::atomic<bool> lineWaiting{false};
    // Lines queued and lines the thread has handed to the channel, so that a
    // caller can wait until what it queued went out.
    unsigned long long queued = 0, handed = 0;
    std::mutex ReceiveLock;
    std::deque<std::string> received;
    std::deque<std::string> errors;
    bool starved = false; // the thread found no room for records
    // A slice that hands out records is on its way and has not begun: the
    // thread posts no other (the slice hands out what has come meanwhile).
    std::atomic<bool> dataPosted{false};

    MsgQueues();
    ~MsgQueues();
    MsgQueues(const MsgQueues &) = delete;
    MsgQueues &operator=(const MsgQueues &) = delete;

    // The thread's wait ends early when a line is queued, room is made for
    // records, or the thread is stopped: wake() counts on a descriptor the
    // wait watches, so a wake-up between a round and its wait is not lost.
    void wake();
    // Forgets the wake-ups so far (the round that follows sees their cause).
    void clearWake();
    // Waits at most ms for a wake-up or for channelFd (-1: none) to turn
    // readable.
    void wait(int channelFd, int ms);
    // The oldest received record, if any (false: none); makes room for the
    // thread.
    bool takeReceived(std::string &line);

  private:
    int wakeFd_ = -1;
};

// "XXX" for a line of 15 bytes or fewer; otherwise the class of bytes 3-4
// (empty when unknown) followed by bytes 5-6.
std::string messageNameOf(const std::string &line,
                          const std::map<std::string, std::string> &MsgName);
std::string sendErrorText(int code);
std::string recvErrorText(int code);

// Each round sends every queued line and takes every record the library has
// ready (at most MsgQueues::kHeldMax waiting for the user-interface thread),
// in their order. Between rounds the thread waits for the channel's readiness
// (MsgConnection::readyFd) or a queued line, with the pause as the upper
// bound, so a record is taken as it arrives and an idle channel wakes the
// thread once a pause; a channel without readiness is polled again after the
// pause that follows a round that moved nothing. (One line and one record per
// round, a pause after each, left a busy market's broadcasts queued without
// bound: at 50 ms a round, 20 records a second; a record that came during the
// pause waited for its end.)
class TPollingThread
{
  public:
    // received/error are called on this thread after a line is queued.
    TPollingThread(std::shared_ptr<MsgConnection> connection, std::shared_ptr<MsgQueues> queues,
                   std::map<std::string, std::string> MsgName, int Interval,
                   std::function<void()> received, std::function<void()> error);
    ~TPollingThread();

    void start();
    void stop(); // asks the thread to stop and waits for it
    // One round without the pause; the thread calls it, tests too. True when
    // a line was sent or a record taken.
    bool round();

  private:
    std::shared_ptr<MsgConnection> connection_;
    std::shared_ptr<MsgQueues> queues_;
    std::map<std::string, std::string> MsgName_;
    int Interval_;
    std::function<void()> received_, error_;
    std::atomic<bool> stop_{false};
    bool drained_ = false; // the last round's receives ended at "nothing there"
    std::thread worker_;
};

} // namespace korz
