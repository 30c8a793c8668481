#pragma once
// The message channel's polling thread: one send and one receive per round,
// received records and channel errors queued for the user-interface thread.
#include "core/session/MsgConnection.h"

#include <atomic>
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
    std::mutex SendLock;
    std::deque<std::string> send;
    // Lines queued and lines the thread has handed to the channel, so that a
    // caller can wait until what it queued went out.
    unsigned long long queued = 0, handed = 0;
    std::mutex ReceiveLock;
    std::deque<std::string> received;
    std::deque<std::string> errors;
};

// "XXX" for a line of 15 bytes or fewer; otherwise the class of bytes 3-4
// (empty when unknown) followed by bytes 5-6.
std::string messageNameOf(const std::string &line,
                          const std::map<std::string, std::string> &MsgName);
std::string sendErrorText(int code);
std::string recvErrorText(int code);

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
    // One round without the pause; the thread calls it, tests too.
    void round();

  private:
    std::shared_ptr<MsgConnection> connection_;
    std::shared_ptr<MsgQueues> queues_;
    std::map<std::string, std::string> MsgName_;
    int Interval_;
    std::function<void()> received_, error_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

} // namespace korz
