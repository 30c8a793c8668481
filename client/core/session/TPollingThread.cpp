/*
 * Implements the polling thread and the queues it shares with the user-interface side. Each round
 * first swaps out every queued line, sends each one under its message name and counts it in
 * handed. A failed send queues an error text with passwords masked. The round then takes records
 * until the library has none, an error comes, the held limit is reached or a new line is queued.
 * Between rounds the thread polls an eventfd and the channel's readiness descriptor, for at most
 * Interval_. takeReceived wakes the thread once a full queue has fallen to half.
 */
#include "core/session/TPollingThread.h"

#include "core/text/HostRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korz
{

std::string messageNameOf(const std::string &line,
                          const std::map<std::string, std::string> &MsgName)
{
    // For example, take a line of at least 16 bytes whose bytes 3-6 are "AB01". Key "AB" mapped to
    // "Order" gives "Order01", and an unmapped key gives "01".
    if (line.size() <= 15)
        return "XXX";
    const auto it = MsgName.find(line.substr(2, 2));
    return (it == MsgName.end() ? std::string() : it->second) + line.substr(4, 2);
}

// An unknown code gives an empty text, so the queued error reads "Out:->" followed by the line.
std::string sendErrorText(int code)
{
    switch (code) {
    case -1:
        return "input msgLen is too short";
    case -2:
        return "input msgCliHdl is not valid";
    case -3:
        return "getBndConvEntry error.";
    case -4:
        return "input msgName is not the same msg ..";
    case -5:
        return "cob2Fix error";
    case -6:
        return "FixSend error";
    case -9:
        return "execute msgCliSend Error";
    default:
        return "";
    }
}

std::string recvErrorText(int code)
{
    switch (code) {
    case -1:
        return "input msgCliHdl is not valid ";
    case -2:
        return "network error when select(). Please read log file.";
    case -3:
        return "a bug in socket library.";
    case -4:
        return "network error when try to recevie message. ";
    case -5:
        return "the received message has no MsgType(35).";
    case -6:
        return "No such MsgType(35) in bndConvMap_t array./The library version may be out of "
               "date.";
    case -7:
        return "fix2Cob error, i.e. error occurred when converting the received FIX msg.Please "
               "read log file.";
    case -9:
        return "execute msgCliReceive Error";
    default:
        return "unKnown Error " + std::to_string(code);
    }
}

// An Interval of zero or less becomes 10 ms.
TPollingThread::TPollingThread(std::shared_ptr<MsgConnection> connection,
                               std::shared_ptr<MsgQueues> queues,
                               std::map<std::string, std::string> MsgName, int Interval,
                               std::function<void()> received, std::function<void()> error)
    : connection_(std::move(connection)), queues_(std::move(queues)), MsgName_(std::move(MsgName)),
      Interval_(Interval > 0 ? Interval : 10), received_(std::move(received)),
      error_(std::move(error))
{
}

TPollingThread::~TPollingThread()
{
    stop();
}

// If eventfd fails, wakeFd_ stays negative. wake and clearWake then do nothing, and poll skips
// that entry, so waits end only on the channel or the timeout.
MsgQueues::MsgQueues() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MsgQueues::~MsgQueues()
{
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void MsgQueues::wake()
{
    const uint64_t one = 1;
    // Only a counter at its limit refuses, and that wakes the wait anyway.
    if (wakeFd_ >= 0)
        (void)!write(wakeFd_, &one, sizeof one);
}

// One read of a non-semaphore eventfd resets its whole counter. The descriptor is non-blocking, so
// the read returns at once when nothing is pending.
void MsgQueues::clearWake()
{
    uint64_t count;
    if (wakeFd_ >= 0)
        (void)!read(wakeFd_, &count, sizeof count);
}

void MsgQueues::wait(int channelFd, int ms)
{
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {channelFd, POLLIN, 0}};
    // A signal ends the wait early: the next round finds what there is.
    poll(fds, 2, ms);
}

bool MsgQueues::takeReceived(std::string &line)
{
    bool wakeThread = false;
    {
        std::lock_guard<std::mutex> lock(ReceiveLock);
        if (received.empty())
            return false;
        line = std::move(received.front());
        received.pop_front();
        // The thread is woken only once, when a starved queue falls to 128 of 256 held, and not on
        // every take. The wake is made after the lock is released.
        if (starved && received.size() <= kHeldMax / 2) {
            starved = false;
            wakeThread = true;
        }
    }
    if (wakeThread)
        wake();
    return true;
}

void TPollingThread::start()
{
    if (worker_.joinable())
        return;
    stop_ = false;
    worker_ = std::thread([this] {
        // The readiness descriptor is fetched once, when the thread starts.
        const int ready = connection_->readyFd();
        while (!stop_) {
            // Wake-ups are cleared before the round, so any that arrive during the round still end
            // the wait that follows.
            queues_->clearWake();
            const bool moved = round();
            if (stop_)
                break;
            // Once the library said "nothing there" its descriptor tells when
            // the next record comes; otherwise a round that moved something
            // is followed by the next at once.
            const bool onChannel = ready >= 0 && drained_;
            if (moved && !onChannel)
                continue;
            queues_->wait(onChannel ? ready : -1, Interval_);
        }
    });
}

void TPollingThread::stop()
{
    // The wake makes a thread waiting in poll return, so it sees stop_ without waiting for the
    // timeout.
    stop_ = true;
    queues_->wake();
    if (worker_.joinable())
        worker_.join();
}

bool TPollingThread::round()
{
    bool moved = false;
    drained_ = false;
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(queues_->SendLock);
        lines.swap(queues_->send);
        // lineWaiting is cleared together with the swap. A line queued after the swap sets it
        // again, and the receive loop below stops early for it.
        queues_->lineWaiting = false;
    }
    for (const std::string &line : lines) {
        int rc;
        try {
            rc = connection_->send(messageNameOf(line, MsgName_), line);
        } catch (...) {
            // Any exception counts as -9, which sendErrorText turns into "execute msgCliSend
            // Error".
            rc = -9;
        }
        {
            std::lock_guard<std::mutex> lock(queues_->SendLock);
            // Each line is counted whether or not its send succeeded.
            ++queues_->handed;
        }
        moved = true;
        if (rc < 0) {
            {
                std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
                // The error is logged: a login's password stays starred.
                queues_->errors.push_back("Out:" + sendErrorText(rc) + "->" + line.substr(0, 2) +
                                          HostRecord::MaskPasswords(line.substr(2)));
            }
            if (error_)
                error_();
        }
    }

    std::size_t room;
    {
        std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
        const std::size_t held = queues_->received.size();
        // Room is fixed once a round. For example, 250 records held gives room for 6 more.
        room = held < MsgQueues::kHeldMax ? MsgQueues::kHeldMax - held : 0;
        queues_->starved = room == 0;
    }
    // A line queued meanwhile ends the receive loop, so the next round sends it without waiting.
    for (; room > 0 && !stop_ && !queues_->lineWaiting; --room) {
        std::string record;
        int rc;
        try {
            rc = connection_->recv(1501, record);
        } catch (...) {
            rc = -9;
        }
        if (rc == 0) {
            drained_ = true;
            break;
        }
        if (rc < 0) {
            // Reported once a round; the round counts as idle, so a failing
            // channel is asked again only after the pause.
            {
                std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
                queues_->errors.push_back("Rcv:" + recvErrorText(rc));
            }
            if (error_)
                error_();
            break;
        }
        // The record is cut to rc bytes and then at its first NUL. For example, rc 40 with a NUL
        // at offset 30 leaves 30 bytes.
        record.resize(std::min<std::size_t>(record.size(), static_cast<std::size_t>(rc)));
        const std::size_t zero = record.find('\0');
        if (zero != std::string::npos)
            record.resize(zero);
        {
            std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
            queues_->received.push_back(std::move(record));
        }
        moved = true;
        if (received_)
            received_();
    }
    return moved;
}

} // namespace korz
