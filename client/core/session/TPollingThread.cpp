#include "core/session/TPollingThread.h"

#include "core/text/HostRecord.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

namespace korz
{

std::string messageNameOf(const std::string &line,
                          const std::map<std::string, std::string> &MsgName)
{
    if (line.size() <= 15)
        return "XXX";
    const auto it = MsgName.find(line.substr(2, 2));
    return (it == MsgName.end() ? std::string() : it->second) + line.substr(4, 2);
}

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

void TPollingThread::start()
{
    if (worker_.joinable())
        return;
    stop_ = false;
    worker_ = std::thread([this] {
        while (!stop_) {
            round();
            std::this_thread::sleep_for(std::chrono::milliseconds(Interval_));
        }
    });
}

void TPollingThread::stop()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void TPollingThread::round()
{
    std::string line;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(queues_->SendLock);
        if (!queues_->send.empty()) {
            line = std::move(queues_->send.front());
            queues_->send.pop_front();
            have = true;
        }
    }
    if (have) {
        int rc;
        try {
            rc = connection_->send(messageNameOf(line, MsgName_), line);
        } catch (...) {
            rc = -9;
        }
        {
            std::lock_guard<std::mutex> lock(queues_->SendLock);
            ++queues_->handed;
        }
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

    std::string record;
    int rc;
    try {
        rc = connection_->recv(1501, record);
    } catch (...) {
        rc = -9;
    }
    if (rc > 0) {
        record.resize(std::min<std::size_t>(record.size(), static_cast<std::size_t>(rc)));
        const std::size_t zero = record.find('\0');
        if (zero != std::string::npos)
            record.resize(zero);
        {
            std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
            queues_->received.push_back(std::move(record));
        }
        if (received_)
            received_();
    } else if (rc < 0) {
        {
            std::lock_guard<std::mutex> lock(queues_->ReceiveLock);
            queues_->errors.push_back("Rcv:" + recvErrorText(rc));
        }
        if (error_)
            error_();
    }
}

} // namespace korz
