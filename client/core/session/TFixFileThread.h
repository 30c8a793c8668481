#pragma once
// The file channel's transfer thread: serves queued requests one at a time,
// runs the upload and download exchanges with the file server and queues one
// result line per finished transfer.
#include "core/session/FileChannel.h"
#include "core/session/FileTransferProtocol.h"
#include "core/text/CoreCodes.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korz
{

class TFixFileThread : public std::enable_shared_from_this<TFixFileThread>
{
  public:
    using Notify = std::function<void()>;
    // Replaces the channel's connection by a fresh one to the same server;
    // false when none could be opened.
    using Renew = std::function<bool()>;

    // notify is called (on this thread) after each result line is queued.
    TFixFileThread(std::shared_ptr<FileChannel> channel, std::string SystemID, Notify notify);
    ~TFixFileThread();
    void setNotify(Notify notify);
    // Without it a channel that a failed transfer left unclean stays as it is.
    void setRenew(Renew renew) { renew_ = std::move(renew); }

    void addRequest(const std::string &line);
    // Requests not yet taken; the caller decides what becomes of them.
    std::deque<std::string> takeRequests();
    // False when no result is queued.
    bool popResult(std::string &line);

    // The thread keeps this object (and its channel) alive while it runs.
    void start();
    // Asks the thread to stop and waits for it.
    void stop();
    // As stop, but waits at most timeoutMs: a thread blocked in a read of a
    // server that stopped answering is let go and ends when the read returns.
    // True when the thread has ended.
    bool stopWithin(int timeoutMs);
    bool running() const { return worker_.joinable(); }
    FileChannel &channel() { return *channel_; }

    // Where a transfer stands; each state is one step of the machine.
    enum class TransferStep {
        Idle,       // waits for a request
        Start,      // loads an upload, sends F01 or F11
        WaitF02,    // the upload's answer
        SendF03,    // the upload's next chunk
        WaitF04,    // the server has the whole file
        WaitF12,    // the download's answer
        ReceiveF13, // the download's chunks
        Fail,       // reports the status set
    };

    // One step of the state machine; the thread calls it in its loop, tests
    // call it directly.
    void step();
    TransferStep TransferState() const { return TransferState_; }
    int Interval() const { return Interval_; }
    // The last step found no request: the thread pauses Interval() before
    // the next (during a transfer the library's receive is the wait).
    bool IdleStep() const { return idleStep_; }

  private:
    void stepIdle();
    void stepStart();
    void stepWaitF02();
    void stepSendF03();
    void stepWaitF04();
    void stepWaitF12();
    void stepReceiveF13();
    void fail(const char *status);
    void report();
    bool sendF11();
    // An answer of this transfer's kind that names another file code.
    bool namesOtherFile(const std::string &record) const;
    // False (and still pending) when no fresh connection could be had.
    bool renewChannel();
    void run();

    std::shared_ptr<FileChannel> channel_;
    std::string SystemID_;
    std::mutex NotifyLock;
    Notify notify_;

    TransferStep TransferState_ = TransferStep::Idle;
    int Interval_ = 10;
    bool idleStep_ = false;
    FileRequest request_;
    std::string Status_ = TransferStatus::Ok;
    std::string buffer_;
    std::size_t sent_ = 0;
    Renew renew_;
    // A failed transfer may have left answers of its own on the channel: the
    // next one starts on a fresh connection.
    bool renewPending_ = false;

    std::mutex RequestLock;
    std::deque<std::string> requests_;
    // Ends the idle thread's pause when a request is added or it is stopped.
    std::condition_variable requestAdded_;
    std::mutex ResultLock;
    std::deque<std::string> results_;

    std::atomic<bool> stop_{false};
    std::mutex EndLock;
    std::condition_variable ended_;
    bool running_ = false;
    std::thread worker_;
};

} // namespace korz
