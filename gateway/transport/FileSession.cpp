/*
 * Serves one file-channel connection. receive() feeds bytes to a FileFrameReader and queues the
 * complete messages, with a damaged marker wherever bytes were thrown away. pump() answers the
 * queue in order into the connection's output until it reaches the high-water mark. Each message
 * is checked, bound to the first sender it names, allowed by the access callback, and dispatched
 * on its function code to a download, an upload request or an upload chunk. A download goes out in
 * chunks as room allows, ahead of later answers. An upload gathers its chunks and is stored only
 * when its empty last chunk arrives whole and in sequence.
 */
#include "transport/FileSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace korzgw
{

namespace
{

// Returns the first field with the tag, or null, so a repeated tag's later values are never seen.
const std::string *fieldOf(const std::vector<FixField> &fields, int tag)
{
    for (const FixField &f : fields) {
        if (f.tag == tag)
            return &f.value;
    }
    return nullptr;
}

std::string valueOr(const std::vector<FixField> &fields, int tag, const std::string &fallback)
{
    const std::string *v = fieldOf(fields, tag);
    return v ? *v : fallback;
}

// MsgSeqNum(34) of a message: 0 when it is absent or 0 (the client library
// numbers nothing on this channel), -1 when it is no number.
long messageNumber(const std::vector<FixField> &fields)
{
    const std::string *v = fieldOf(fields, 34);
    if (!v)
        return 0;
    if (v->empty() || v->size() > 9 || v->find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atol(v->c_str());
}

// The local clock as the records' HHMMSS (SendingTime is UTC: utcSendingTime).
std::string localHhmmss()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H%M%S", &tm);
    return buf;
}

} // namespace

const size_t FileSession::kDownloadChunk;
const size_t FileSession::kMaxUploadChunk;

FileSession::FileSession(FileCatalog &catalog, AccessOf access, Log log, std::string peer,
                         GatewayLimits limits, std::string compID)
    : catalog_(catalog), access_(std::move(access)), log_(std::move(log)), peer_(std::move(peer)),
      limits_(limits), compID_(std::move(compID)), reader_(limits.maxFrame)
{
}

std::string FileSession::now() const
{
    // hhmmss_, when set, replaces the local clock in every record time this session writes.
    if (hhmmss_)
        return hhmmss_();
    return localHhmmss();
}

void FileSession::receive(const char *data, size_t size, std::string &out)
{
    reader_.append(data, size);
    std::string message;
    size_t discarded = reader_.discarded();
    for (;;) {
        // overLong() is a running count, so once one frame has exceeded the limit, no further
        // message is taken.
        const bool complete = !reader_.overLong() && reader_.next(message);
        if (reader_.overLong()) {
            // What came before it is answered; nothing after it is read.
            pump(out);
            log_("file channel: " + (sender_.empty() ? "a connection" : sender_) +
                 (peer_.empty() ? std::string() : " from " + peer_) +
                 " sent a frame of more than " + std::to_string(limits_.maxFrame) +
                 " bytes; closed");
            finished_ = true;
            return;
        }
        // Thrown-away bytes keep their place among the messages: within an
        // upload they are a chunk that did not arrive whole.
        if (reader_.discarded() != discarded) {
            discarded = reader_.discarded();
            pending_.push_back({true, std::string()});
        }
        if (!complete)
            break;
        // pendingBytes_ counts the bytes of queued messages, so that backlog() reports all input
        // still waiting in the session.
        pendingBytes_ += message.size();
        pending_.push_back({false, message});
    }
    pump(out);
}

size_t FileSession::backlog() const
{
    return reader_.pending() + pendingBytes_;
}

void FileSession::pump(std::string &out)
{
    // Stops at the high-water mark with the rest still queued. The server's flush calls pump again
    // once the output has drained.
    while (!finished_ && out.size() < limits_.highWater) {
        // A download under way goes on first: its chunks stay in order
        // before any answer to what came after its request.
        if (sending_.active) {
            sendChunks(out);
            continue;
        }
        if (pending_.empty())
            break;
        // handle() returns false when the message's file is held. The message then stays queued,
        // and held_ makes its "held" log line appear once however often it is retried.
        if (!handle(pending_.front(), out)) {
            held_ = true;
            return;
        }
        held_ = false;
        pendingBytes_ -= pending_.front().message.size();
        pending_.pop_front();
    }
}

bool FileSession::handle(const Incoming &in, std::string &out)
{
    // A message that fails its checksum is treated like bytes the reader threw away.
    if (!in.damaged && checkSumOk(in.message))
        return handleMessage(in.message, out);
    if (upload_ == Upload::Receiving) {
        refuseUpload("a chunk arrived damaged", out);
    } else {
        log_("file channel: garbled message skipped");
    }
    return true;
}

bool FileSession::handleMessage(const std::string &message, std::string &out)
{
    std::vector<FixField> fields;
    // A message that does not parse is handled as a damaged one.
    if (!parseFileMessage(message, fields))
        return handle({true, std::string()}, out);
    Header h;
    // Absent header fields take defaults: system "02", form "00000000" and an empty function code.
    h.systemID = valueOr(fields, 80001, "02");
    h.funCode = valueOr(fields, 80002, "");
    h.formID = valueOr(fields, 80003, "00000000");
    h.sender = valueOr(fields, 49, "");

    // A connection cannot change the terminal it speaks for.
    if (sender_.empty()) {
        sender_ = h.sender;
    } else if (h.sender != sender_) {
        log_("file channel: " + sender_ + " connection sent as " + h.sender + "; closed");
        finished_ = true;
        return true;
    }
    // Access is checked on every message, so a connection stops being served as soon as its
    // terminal's session ends or moves. Without an access callback, nothing is served.
    const Access access = access_ ? access_(h.sender, peer_) : Access();
    if (!access.served) {
        log_("file channel: " + h.sender + " refused: no message session logged on for it" +
             (peer_.empty() ? std::string() : " from " + peer_));
        // A refused request still gets a Denied answer for its function. A chunk of an upload
        // under way ends that upload.
        if (h.funCode == "0111")
            answer(h, "0112", FileStatus::Denied, out, nullptr, valueOr(fields, 80011, ""));
        else if (h.funCode == "0101")
            answer(h, "0102", FileStatus::Denied, out, nullptr, valueOr(fields, 80011, ""));
        else if (h.funCode == "0103" && upload_ == Upload::Receiving)
            refuseUpload("its terminal is no longer logged on", out);
        return true;
    }
    served_ = true;

    // Any function other than a chunk ends an upload that is under way or refused, and drops its
    // data.
    if (h.funCode != "0103" && upload_ != Upload::None) {
        if (upload_ == Upload::Receiving)
            log_("file channel: " + h.sender + " upload " + upCode_ +
                 " abandoned before its end; nothing stored");
        upload_ = Upload::None;
        upData_.clear();
    }

    if (h.funCode == "0111" || h.funCode == "0101") {
        const std::string code = valueOr(fields, 80011, "");
        const char *what = h.funCode == "0111" ? " download " : " upload ";
        // A held code answers nothing yet. pump keeps this message at the front of the queue and
        // tries it again later.
        if (catalog_.held(code)) {
            if (!held_)
                log_("file channel: " + h.sender + what + code + " held");
            return false;
        }
        if (h.funCode == "0111") {
            const std::string type = valueOr(fields, 80029, " ");
            // The file type is the first character of 80029, or a space when that field is absent
            // or empty.
            download(h, code, access.user, type.empty() ? ' ' : type[0], out);
            return true;
        }
        std::string status = catalog_.canUpload(code, access.user);
        log_("file channel: " + h.sender + " upload " + code + " status " + status);
        if (status == FileStatus::Ok) {
            upload_ = Upload::Receiving;
            upHeader_ = h;
            upCode_ = code;
            upUser_ = access.user;
            upData_.clear();
            // The request's MsgSeqNum sets the numbers its chunks must carry.
            upNumber_ = messageNumber(fields);
            upChunks_ = 0;
            upShort_ = false;
        }
        answer(h, "0102", status, out, nullptr, code);
    } else if (h.funCode == "0114") {
        // The client's end of a download: nothing to answer.
    } else if (h.funCode == "0103") {
        uploadChunk(h, fields, out);
    } else {
        log_("file channel: unknown function [" + h.funCode + "] ignored");
    }
    return true;
}

void FileSession::download(const Header &h, const std::string &code, const std::string &user,
                           char type, std::string &out)
{
    std::string bytes;
    std::string status = catalog_.download(code, user, bytes, type);
    log_("file channel: " + h.sender + " download " + code + " status " + status + " (" +
         std::to_string(bytes.size()) + " bytes)");
    // Any status other than Ok or Empty is answered once, with no chunks following.
    if (status != FileStatus::Ok && status != FileStatus::Empty) {
        answer(h, "0112", status, out, nullptr, code);
        return;
    }
    answer(h, "0112", FileStatus::Ok, out, nullptr, code);
    if (status == FileStatus::Empty) {
        // An empty file: one F13 whose status says so.
        const std::string none;
        // Passing an empty string makes answer() send RawDataLength "00000000" and no RawData.
        answer(h, "0113", FileStatus::Empty, out, &none);
        return;
    }
    // The chunks are made as the connection takes them, a high-water mark's
    // worth at a time, so that the first ones leave while the rest are made;
    // one clock reading serves them all, and each is appended to out
    // straight from the file's bytes.
    sending_.active = true;
    sending_.h = h;
    sending_.bytes.swap(bytes);
    sending_.at = 0;
    // The clock is read once here, so every chunk carries the same record time and SendingTime.
    sending_.clock = {now(), utcSendingTime()};
    sendChunks(out);
}

void FileSession::sendChunks(std::string &out)
{
    Sending &d = sending_;
    // Sends chunks of kDownloadChunk bytes, then one empty chunk that ends the download. A file
    // two and a half chunks long goes out as three chunks with data and a fourth empty one. The
    // bytes are released when the download ends.
    while (d.active && out.size() < limits_.highWater) {
        if (d.at < d.bytes.size()) {
            const size_t n = std::min(kDownloadChunk, d.bytes.size() - d.at);
            answerChunk(d.h, out, d.bytes.data() + d.at, n, d.clock);
            d.at += n;
            continue;
        }
        answerChunk(d.h, out, nullptr, 0, d.clock);
        d.active = false;
        std::string().swap(d.bytes);
    }
}

void FileSession::answerChunk(const Header &h, std::string &out, const char *data, size_t size,
                              const Clock &clock)
{
    char len[16];
    // RawDataLength is zero-padded to eight digits, so 4096 bytes give "00004096".
    std::snprintf(len, sizeof len, "%8.8d", static_cast<int>(size));
    const std::vector<FixField> body = {{80001, h.systemID},     {80002, "0113"},
                                        {80003, h.formID},       {80004, clock.hhmmss},
                                        {80005, FileStatus::Ok}, {95, len}};
    // An empty chunk passes no raw pointer, so it carries 95 and no 96.
    appendFileMessage(out, "UF13", compID_, h.sender, seq_++, clock.sendingTime, body, 96,
                      size ? data : nullptr, size);
}

void FileSession::uploadChunk(const Header &h, const std::vector<FixField> &fields,
                              std::string &out)
{
    const std::string *len = fieldOf(fields, 95);
    const std::string *data = fieldOf(fields, 96);
    // parseFileMessage has checked that a length is digits only.
    const long n = len ? std::atol(len->c_str()) : -1;
    if (upload_ == Upload::None) {
        log_("file channel: upload chunk without an upload request ignored");
        return;
    }
    if (upload_ == Upload::Refused) {
        // The rest of a refused upload; its last chunk ends it.
        if (n == 0)
            upload_ = Upload::None;
        return;
    }
    // A chunk is whole when its RawData holds exactly the declared bytes, at most kMaxUploadChunk.
    // A zero-length chunk may carry RawData only if it is empty.
    const bool whole =
        n >= 0 && static_cast<size_t>(n) <= kMaxUploadChunk &&
        (n == 0 ? !data || data->empty() : data && data->size() == static_cast<size_t>(n));
    if (!whole) {
        refuseUpload("a chunk is not whole", out);
        return;
    }
    // A chunk lost on the way: the numbers jump, or a short chunk was not
    // the last one with data.
    const long expected = upNumber_ == 0 ? 0 : upNumber_ + ++upChunks_;
    const long number = messageNumber(fields);
    if (upNumber_ < 0 || number != expected || (n > 0 && upShort_)) {
        refuseUpload(upNumber_ < 0 || number != expected
                         ? "chunk " + std::to_string(number) + " where " +
                               std::to_string(expected) + " was due"
                         : "a short chunk came before the last",
                     out);
        // The refused chunk was the last one, so nothing more of this upload is awaited.
        if (n == 0)
            upload_ = Upload::None;
        return;
    }
    // Once a chunk shorter than the maximum has arrived, only the empty last chunk may follow.
    upShort_ = upShort_ || static_cast<size_t>(n) < kMaxUploadChunk;
    if (n > 0) {
        // The limit is checked before appending, so upData_ never holds more than maxUpload bytes.
        // Later chunks are then swallowed as a refused upload.
        if (upData_.size() + static_cast<size_t>(n) > limits_.maxUpload) {
            refuseUpload("larger than " + std::to_string(limits_.maxUpload) + " bytes", out);
            return;
        }
        upData_ += *data;
        return;
    }
    // An empty file is taken only for the codes whose empty file means
    // something (an emptied list).
    if (upData_.empty() && !catalog_.emptyAllowed(upCode_)) {
        refuseUpload("no data", out);
        upload_ = Upload::None;
        return;
    }
    // The upload ends before the catalog is asked, so whatever status the catalog gives is the one
    // sent in 0104.
    upload_ = Upload::None;
    std::string status = catalog_.upload(upCode_, upUser_, upData_);
    log_("file channel: " + h.sender + " stored " + upCode_ + " (" +
         std::to_string(upData_.size()) + " bytes) status " + status);
    upData_.clear();
    answer(h, "0104", status, out, nullptr, upCode_);
}

void FileSession::refuseUpload(const std::string &why, std::string &out)
{
    log_("file channel: " + sender_ + " upload " + upCode_ + " refused (" + why +
         "); the stored copy stays");
    upload_ = Upload::Refused;
    upData_.clear();
    // The refusal answers with the request's header rather than the chunk's. The state stays
    // Refused, so later chunks are swallowed until the empty last one.
    answer(upHeader_, "0104", FileStatus::NotStored, out, nullptr, upCode_);
}

void FileSession::answer(const Header &h, const std::string &funCode, const std::string &status,
                         std::string &out, const std::string *data, const std::string &fileCode)
{
    std::vector<FixField> body = {
        {80001, h.systemID}, {80002, funCode}, {80003, h.formID}, {80004, now()}, {80005, status}};
    // 80011 is sent only when a file code is given.
    if (!fileCode.empty())
        body.push_back({80011, fileCode});
    if (data) {
        char len[16];
        std::snprintf(len, sizeof len, "%8.8d", static_cast<int>(data->size()));
        body.push_back({95, len});
        if (!data->empty())
            body.push_back({96, *data});
    }
    // The MsgType is "UF" plus the code's last two digits, so "0112" becomes "UF12".
    std::string msgType = "UF" + funCode.substr(2);
    appendFileMessage(out, msgType, compID_, h.sender, seq_++, utcSendingTime(), body);
}

} // namespace korzgw
