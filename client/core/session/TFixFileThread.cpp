/*
 * Runs file transfers on one worker thread as a state machine. addRequest queues request lines and
 * stepIdle takes the first one that parses. Each step() then moves one state: an upload sends F01
 * and its F03 chunks and waits for F04, and a download sends F11, waits for F12 and gathers F13
 * chunks. A finished or failed transfer goes through report(), which queues a result line for
 * popResult, calls notify under NotifyLock and may renew the channel. start() needs the object to
 * be owned by a shared_ptr, because it calls shared_from_this.
 */
#include "core/session/TFixFileThread.h"

#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sys/stat.h>

namespace korz
{

TFixFileThread::TFixFileThread(std::shared_ptr<FileChannel> channel, std::string SystemID,
                               Notify notify)
    : channel_(std::move(channel)), SystemID_(std::move(SystemID)), notify_(std::move(notify))
{
}

// If the worker dropped the last owner, the destructor runs on that thread, and a std::thread
// cannot join itself, so it is detached instead.
TFixFileThread::~TFixFileThread()
{
    // The last owner may be the thread itself, when it was let go.
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        stop();
}

void TFixFileThread::setNotify(Notify notify)
{
    std::lock_guard<std::mutex> lock(NotifyLock);
    notify_ = std::move(notify);
}

// The push is made under RequestLock and the notify after the lock is released, so a woken thread
// never finds an empty queue still locked.
void TFixFileThread::addRequest(const std::string &line)
{
    {
        std::lock_guard<std::mutex> lock(RequestLock);
        requests_.push_back(line);
    }
    // An idle thread takes it now, not at the end of its pause.
    requestAdded_.notify_all();
}

// One swap under the lock empties the queue. The lines are handed back unparsed.
std::deque<std::string> TFixFileThread::takeRequests()
{
    std::lock_guard<std::mutex> lock(RequestLock);
    std::deque<std::string> out;
    out.swap(requests_);
    return out;
}

bool TFixFileThread::popResult(std::string &line)
{
    std::lock_guard<std::mutex> lock(ResultLock);
    if (results_.empty())
        return false;
    line = std::move(results_.front());
    results_.pop_front();
    return true;
}

// A second call while the worker is joinable does nothing. running_ is set before the thread
// exists, so a stopWithin that follows at once cannot see it as false too early.
void TFixFileThread::start()
{
    if (worker_.joinable())
        return;
    stop_ = false;
    TransferState_ = TransferStep::Idle;
    {
        std::lock_guard<std::mutex> lock(EndLock);
        running_ = true;
    }
    // The lambda's copy of self keeps the object and its channel alive until run() returns,
    // including after a detach.
    std::shared_ptr<TFixFileThread> self = shared_from_this();
    worker_ = std::thread([self] {
        self->run();
        {
            std::lock_guard<std::mutex> lock(self->EndLock);
            self->running_ = false;
        }
        self->ended_.notify_all();
    });
}

void TFixFileThread::stop()
{
    stop_ = true;
    requestAdded_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

// On timeout the notify callback is cleared before the detach. Since report() calls notify under
// the same NotifyLock, the let-go thread calls no caller code after this returns. For example,
// timeoutMs 500 with the thread blocked in a receive gives false after about 500 ms.
bool TFixFileThread::stopWithin(int timeoutMs)
{
    stop_ = true;
    requestAdded_.notify_all();
    if (!worker_.joinable())
        return true;
    std::unique_lock<std::mutex> lock(EndLock);
    if (ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !running_; })) {
        lock.unlock();
        worker_.join();
        return true;
    }
    lock.unlock();
    setNotify(nullptr);
    worker_.detach();
    return false;
}

void TFixFileThread::run()
{
    // The pause follows a step that found no request, and a request added
    // ends it. During a transfer the
    // library's receive waits for the server (up to 1 ms) and the next step
    // follows at once, so a download's chunks are taken as fast as they come
    // (a pause after each step made a 1 MB file of 564 chunks take 0.8 s).
    while (!stop_) {
        step();
        if (idleStep_) {
            std::unique_lock<std::mutex> lock(RequestLock);
            requestAdded_.wait_for(lock, std::chrono::milliseconds(Interval_),
                                   [this] { return stop_ || !requests_.empty(); });
        }
    }
}

void TFixFileThread::step()
{
    // Only stepIdle finding no request sets idleStep_ again, so each step of a transfer is
    // followed at once by the next.
    idleStep_ = false;
    switch (TransferState_) {
    case TransferStep::Idle:
        stepIdle();
        break;
    case TransferStep::Start:
        stepStart();
        break;
    case TransferStep::WaitF02:
        stepWaitF02();
        break;
    case TransferStep::SendF03:
        stepSendF03();
        break;
    case TransferStep::WaitF04:
        stepWaitF04();
        break;
    case TransferStep::WaitF12:
        stepWaitF12();
        break;
    case TransferStep::ReceiveF13:
        stepReceiveF13();
        break;
    // fail() only records the status. The report comes on the step after it.
    case TransferStep::Fail:
        TransferState_ = TransferStep::Idle;
        report();
        break;
    }
}

// Callers return right after this, so a failing step does nothing more in that call.
void TFixFileThread::fail(const char *status)
{
    Status_ = status;
    TransferState_ = TransferStep::Fail;
}

// The lines are parsed while RequestLock is held. A line that does not parse is dropped with no
// result line. Interval_ is 1 during a transfer and back to 10 when none is found.
void TFixFileThread::stepIdle()
{
    std::lock_guard<std::mutex> lock(RequestLock);
    while (!requests_.empty()) {
        std::string line = std::move(requests_.front());
        requests_.pop_front();
        if (!parseFileRequest(line, request_))
            continue;
        Interval_ = 1;
        TransferState_ = TransferStep::Start;
        return;
    }
    Interval_ = 10;
    idleStep_ = true;
}

namespace
{

// A separate existence check lets a missing upload file be reported apart from one that exists but
// cannot be read.
bool pathExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool loadFile(const std::string &path, std::string &out)
{
    return ClientFiles::readFile(path, out) == ClientFiles::Read::Ok;
}

// A partly written file never replaces the one in place.
bool saveFile(const std::string &path, const std::string &data)
{
    return ClientFiles::writeAtomically(ClientFiles::Written::Download, path, data);
}

} // namespace

// Status, buffer and offset are reset for each request. An upload reads the whole file into
// buffer_ before anything is sent.
void TFixFileThread::stepStart()
{
    Status_ = TransferStatus::Ok;
    buffer_.clear();
    sent_ = 0;
    if (!request_.Download) {
        if (!pathExists(request_.LocalPath))
            return fail(TransferStatus::UploadMissing);
        if (!loadFile(request_.LocalPath, buffer_))
            return fail(TransferStatus::UploadUnreadable);
    }
    // A connection that could not be renewed after the last failure serves
    // no request: its first message counts as not sent.
    if (renewPending_ && !renewChannel())
        return fail(request_.Download ? TransferStatus::SendF11Failed
                                      : TransferStatus::SendF01Failed);
    if (request_.Download) {
        sendF11();
        return;
    }
    int rc;
    // A throwing send is treated like a negative result.
    try {
        rc = channel_->send("F01",
                            fileMessageHeader(SystemID_, FileFunctions::F01) + request_.FileCode);
    } catch (const std::exception &) {
        rc = -1;
    }
    if (rc < 0)
        return fail(TransferStatus::SendF01Failed);
    TransferState_ = TransferStep::WaitF02;
}

// stepStart ignores the return value, because the state has already been set here: WaitF12, or
// Fail through fail(). A throw gives SendFailed and a negative result gives SendF11Failed.
bool TFixFileThread::sendF11()
{
    try {
        const int rc =
            channel_->send("F11", fileMessageHeader(SystemID_, FileFunctions::F11) +
                                      request_.FileCode + std::string(1, request_.TypeCh));
        if (rc < 0) {
            fail(TransferStatus::SendF11Failed);
            return false;
        }
    } catch (const std::exception &) {
        fail(TransferStatus::SendFailed);
        return false;
    }
    TransferState_ = TransferStep::WaitF12;
    return true;
}

void TFixFileThread::stepWaitF02()
{
    std::string rec;
    int rc;
    try {
        rc = channel_->recv(2000, rec);
    } catch (const std::exception &) {
        return fail(TransferStatus::ReceiveFailed);
    }
    // A zero result means nothing arrived, so the state stays and the next step asks again.
    if (rc == 0)
        return;
    if (rc < 0)
        return fail(TransferStatus::ReceiveF02Failed);
    // An answer of another function is skipped without failing the transfer, unlike in WaitF04 and
    // WaitF12.
    if (answerFunction(rec) != FileFunctions::F02)
        return;
    if (namesOtherFile(rec))
        return fail(TransferStatus::ReceiveF02Failed);
    const std::string status = answerStatus(rec);
    // An accepted F02 sends the first chunk in the same step.
    if (status == TransferStatus::Ok)
        return stepSendF03();
    // The fourth status character is kept, and '0' is used when the status is empty. For example,
    // status "0003" gives F02Refused followed by "3".
    Status_ = TransferStatus::F02Refused + std::string(1, status.empty() ? '0' : status[3]);
    TransferState_ = TransferStep::Fail;
}

void TFixFileThread::stepSendF03()
{
    // sent_ only grows by n, which is never more than what remains, so the subtraction cannot
    // wrap.
    const std::size_t n = std::min<std::size_t>(kUploadChunk, buffer_.size() - sent_);
    char length[9];
    // The length is eight zero-padded digits; for example, n = 1000 gives "00001000".
    std::snprintf(length, sizeof length, "%8.8d", static_cast<int>(n));
    int rc;
    try {
        rc = channel_->send("F03", fileMessageHeader(SystemID_, FileFunctions::F03) + length +
                                       buffer_.substr(sent_, n));
    } catch (const std::exception &) {
        return fail(TransferStatus::ReceiveFailed);
    }
    if (rc < 0)
        return fail(TransferStatus::SendF03Failed);
    sent_ += n;
    // The state stays SendF03 while a chunk carried data, so every upload ends with one empty
    // chunk of length "00000000". An empty file sends only that chunk and goes straight to
    // WaitF04.
    TransferState_ = n > 0 ? TransferStep::SendF03 : TransferStep::WaitF04;
}

void TFixFileThread::stepWaitF04()
{
    std::string rec;
    int rc;
    try {
        rc = channel_->recv(1000, rec);
    } catch (const std::exception &) {
        return fail(TransferStatus::ReceiveF04Failed);
    }
    if (rc == 0)
        return;
    if (rc < 0)
        return fail(TransferStatus::ReceiveF04Failed);
    // Here any record other than this file's F04 fails the transfer.
    if (answerFunction(rec) != FileFunctions::F04 || namesOtherFile(rec))
        return fail(TransferStatus::F04Unknown);
    // The server may still fail to keep the file: four digits other than
    // "0000" say so. A server that leaves the status blank (the protocol
    // gives F04 none) has taken the file.
    const std::string status = answerStatus(rec);
    if (refusedF04(status)) {
        Status_ = TransferStatus::F04Refused + std::string(1, status[3]);
        TransferState_ = TransferStep::Fail;
        return;
    }
    // Success leaves Status_ as Ok from stepStart.
    TransferState_ = TransferStep::Idle;
    report();
}

void TFixFileThread::stepWaitF12()
{
    std::string rec;
    int rc;
    try {
        rc = channel_->recv(2048, rec);
    } catch (const std::exception &) {
        return fail(TransferStatus::ReceiveF12Failed);
    }
    if (rc == 0)
        return;
    if (rc < 0)
        return fail(TransferStatus::F12Negative);
    // Any other record fails the transfer here, with NotF12.
    if (answerFunction(rec) != FileFunctions::F12 || namesOtherFile(rec))
        return fail(TransferStatus::NotF12);
    const std::string status = answerStatus(rec);
    if (status == TransferStatus::Ok) {
        TransferState_ = TransferStep::ReceiveF13;
        return;
    }
    Status_ = TransferStatus::F12Refused + std::string(1, status.empty() ? '0' : status[3]);
    TransferState_ = TransferStep::Fail;
}

void TFixFileThread::stepReceiveF13()
{
    std::string rec;
    int rc;
    try {
        rc = channel_->recv(2048, rec);
    } catch (const std::exception &) {
        return fail(TransferStatus::ReceiveF13Failed);
    }
    if (rc == 0)
        return;
    if (rc < 0)
        return fail(TransferStatus::F13Status);
    // The status is checked before the function. A non-F13 record with an Ok status is skipped.
    const std::string status = answerStatus(rec);
    if (status != TransferStatus::Ok) {
        Status_ = TransferStatus::F13Refused + std::string(1, status.empty() ? '0' : status[3]);
        TransferState_ = TransferStep::Fail;
        return;
    }
    if (answerFunction(rec) != FileFunctions::F13)
        return;
    // The length is the eight digits at bytes 24-31 and the data starts at byte 32. A record of 24
    // bytes or fewer, or a field that strtol cannot read, gives 0, which ends the download.
    long n = 0;
    if (rec.size() > 24) {
        const std::string field = rec.substr(24, 8);
        n = std::strtol(field.c_str(), nullptr, 10);
    }
    if (n < 0)
        n = 0;
    if (n != 0) {
        // The length is cut to what the record holds. For example, a 40-byte record whose field
        // reads "00000100" appends only bytes 32-39.
        const std::size_t avail = rec.size() > 32 ? rec.size() - 32 : 0;
        buffer_.append(rec, std::min<std::size_t>(32, rec.size()),
                       std::min<std::size_t>(static_cast<std::size_t>(n), avail));
        return;
    }
    // A failed F14 only marks the status. The file is still saved, and a failed save replaces that
    // status with SaveFailed.
    try {
        if (channel_->send("F14", fileMessageHeader(SystemID_, FileFunctions::F14)) < 0)
            Status_ = TransferStatus::SendF14Failed;
    } catch (const std::exception &) {
        Status_ = TransferStatus::SendF14Failed;
    }
    if (!saveFile(request_.LocalPath, buffer_))
        return fail(TransferStatus::SaveFailed);
    TransferState_ = TransferStep::Idle;
    report();
}

// An answer that carries no file code is taken as this transfer's.
bool TFixFileThread::namesOtherFile(const std::string &record) const
{
    const std::string code = answerFileCode(record);
    return !code.empty() && code != request_.FileCode;
}

// With no renew callback the channel counts as renewed. A throw counts as a failure, and
// renewPending_ stays set so the next stepStart tries again.
bool TFixFileThread::renewChannel()
{
    if (!renew_) {
        renewPending_ = false;
        return true;
    }
    bool renewed = false;
    try {
        renewed = renew_();
    } catch (const std::exception &) {
        renewed = false;
    }
    renewPending_ = !renewed;
    return renewed;
}

void TFixFileThread::report()
{
    {
        // The result is queued before notify, so the callback can already pop it.
        std::lock_guard<std::mutex> lock(ResultLock);
        results_.push_back(makeFileResult(request_, Status_));
    }
    Interval_ = 10;
    {
        std::lock_guard<std::mutex> lock(NotifyLock);
        if (notify_)
            notify_();
    }
    // At once, so that the server is not left sending into a connection
    // nobody reads; a renewal that fails is tried again by the next request.
    if (renew_ && !stop_ && !leavesChannelClean(Status_))
        renewChannel();
}

} // namespace korz
