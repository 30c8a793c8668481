/*
 * Runs the file-transfer side of one connection, taking bytes in and writing answer bytes out,
 * with no socket of its own. receive() cuts the bytes into messages and sends each one to
 * handle(). handle() reads the function code from tag 80002, runs the download or upload step
 * against the catalog, and adds the answers to out through answer(). answer() packs each answer
 * with this session's own sequence number. A transfer whose code the catalog holds is queued
 * together with every message after it, and resume() replays that queue in order. An upload keeps
 * its state across messages until a chunk of length 0 closes it.
 */
#include "FileSession.h"

#include <cstdio>
#include <ctime>

namespace korzgw
{

namespace
{

// Returns the first field with the tag, or null when the message has none. Later repeats of that
// tag are ignored.
const std::string *field(const std::vector<FixField> &fields, int tag)
{
    for (const FixField &f : fields) {
        if (f.tag == tag)
            return &f.value;
    }
    return nullptr;
}

std::string valueOr(const std::vector<FixField> &fields, int tag, const std::string &fallback)
{
    const std::string *v = field(fields, tag);
    return v ? *v : fallback;
}

// The clock as text: UTC for SendingTime, local time for the records.
std::string clockText(const char *format, bool utc)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (utc)
        gmtime_r(&t, &tm);
    else
        localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

} // namespace

// These out-of-class definitions give the in-class constants storage, so they can be bound by
// reference, as in bytes.substr(p, kDownloadChunk).
const size_t FileSession::kDownloadChunk;
const size_t FileSession::kMaxUploadChunk;

FileSession::FileSession(FileCatalog &catalog, UserOf userOf, Log log, std::string compID)
    : catalog_(catalog), userOf_(std::move(userOf)), log_(std::move(log)),
      compID_(std::move(compID))
{
}

std::string FileSession::now() const
{
    if (hhmmss_)
        return hhmmss_();
    return clockText("%H%M%S", false);
}

void FileSession::receive(const char *data, size_t size, std::string &out)
{
    reader_.append(data, size);
    std::string message;
    size_t garbled = reader_.garbled();
    while (reader_.next(message)) {
        // Once anything is queued, every later message is queued behind it without being handled,
        // which keeps the client's messages in order. A message is also queued when handle()
        // returns false for a held code.
        if (!waiting_.empty() || !handle(message, out))
            waiting_.push_back(message);
    }
    if (reader_.garbled() != garbled)
        log_("file channel: garbled message skipped");
}

void FileSession::resume(std::string &out)
{
    // Replays the queue from the front and stops at the first message whose code is still held.
    while (!waiting_.empty() && handle(waiting_.front(), out))
        waiting_.pop_front();
}

void FileSession::answer(const Header &h, const std::string &funCode, const std::string &status,
                         std::string &out, const std::string *data, const std::string &fileCode)
{
    std::vector<FixField> body = {
        {80001, h.systemID}, {80002, funCode}, {80003, h.formID}, {80004, now()}, {80005, status}};
    if (!fileCode.empty())
        body.push_back({80011, fileCode});
    if (data) {
        char len[16];
        // The length is padded with zeros to eight digits, so 1800 bytes become "00001800" and an
        // empty chunk becomes "00000000". An empty chunk carries tag 95 but no tag 96.
        std::snprintf(len, sizeof len, "%8.8d", static_cast<int>(data->size()));
        body.push_back({95, len});
        if (!data->empty())
            body.push_back({96, *data});
    }
    // The answer type is "UF" followed by the last two digits of the function code, so "0112"
    // gives "UF12". seq_ goes up by one for every answer this session packs.
    std::string msgType = "UF" + funCode.substr(2);
    out += packFileMessage(msgType, compID_, h.sender, seq_++, clockText("%Y%m%d-%H:%M:%S", true),
                           body);
}

bool FileSession::handle(const std::string &message, std::string &out)
{
    std::vector<FixField> fields;
    if (!parseFileMessage(message, fields)) {
        log_("file channel: unreadable message skipped");
        // A malformed message is logged and reported as handled, so it is never queued.
        return true;
    }
    Header h;
    h.systemID = valueOr(fields, 80001, "02");
    h.funCode = valueOr(fields, 80002, "");
    h.formID = valueOr(fields, 80003, "00000000");
    h.sender = valueOr(fields, 49, "");
    // With no userOf_ set, the user is empty.
    const std::string user = userOf_ ? userOf_(h.sender) : std::string();

    if (h.funCode == "0111") {
        const std::string code = valueOr(fields, 80011, "");
        if (catalog_.held(code)) {
            // Only the first hold is logged. When resume() replays a held message, waiting_ is not
            // empty, so it is not logged again.
            if (waiting_.empty())
                log_("file channel: " + h.sender + " download " + code + " held");
            return false;
        }
        std::string bytes;
        std::string status = catalog_.download(code, user, bytes);
        log_("file channel: " + h.sender + " download " + code + " status " + status + " (" +
             std::to_string(bytes.size()) + " bytes)");
        // Any status other than Ok or Empty ends the download with a single F12 that carries it.
        if (status != FileStatus::Ok && status != FileStatus::Empty) {
            answer(h, "0112", status, out, nullptr, code);
            return true;
        }
        answer(h, "0112", FileStatus::Ok, out, nullptr, code);
        if (status == FileStatus::Empty) {
            // An empty file: one F13 whose status says so.
            const std::string none;
            answer(h, "0113", FileStatus::Empty, out, &none);
            return true;
        }
        // The file is sent in pieces of kDownloadChunk bytes, followed by a closing F13 of length
        // 0. For example, 4000 bytes give chunks of 1800, 1800 and 400, then the empty one.
        for (size_t p = 0; p < bytes.size(); p += kDownloadChunk) {
            const std::string chunk = bytes.substr(p, kDownloadChunk);
            answer(h, "0113", FileStatus::Ok, out, &chunk);
        }
        const std::string end;
        answer(h, "0113", FileStatus::Ok, out, &end);
    } else if (h.funCode == "0114") {
        // The client's end of a download: nothing to answer.
    } else if (h.funCode == "0101") {
        const std::string code = valueOr(fields, 80011, "");
        if (catalog_.held(code)) {
            if (waiting_.empty())
                log_("file channel: " + h.sender + " upload " + code + " held");
            return false;
        }
        std::string status = catalog_.canUpload(code, user);
        log_("file channel: " + h.sender + " upload " + code + " status " + status);
        // Chunks are accepted only after an Ok answer here. The code, the user and an empty buffer
        // are set even when the request was refused.
        uploading_ = status == FileStatus::Ok;
        upCode_ = code;
        upUser_ = user;
        upData_.clear();
        answer(h, "0102", status, out, nullptr, code);
    } else if (h.funCode == "0103") {
        if (!uploading_) {
            log_("file channel: upload chunk without an upload request ignored");
            return true;
        }
        const std::string *len = field(fields, 95);
        const std::string *data = field(fields, 96);
        // A missing tag 95 counts as length 0, so such a chunk ends the upload. A chunk with a
        // length must carry exactly that many bytes in tag 96, and no more than kMaxUploadChunk,
        // or the whole upload is dropped.
        long n = len ? std::atol(len->c_str()) : 0;
        if (n < 0 || static_cast<size_t>(n) > kMaxUploadChunk ||
            (n > 0 && (!data || data->size() != static_cast<size_t>(n)))) {
            log_("file channel: bad upload chunk, upload dropped");
            uploading_ = false;
            answer(h, "0104", FileStatus::NotStored, out, nullptr, upCode_);
            return true;
        }
        if (n > 0) {
            upData_ += *data;
            return true;
        }
        // A chunk of length 0 closes the upload: the collected bytes are stored under the code and
        // user given in the F01, and the catalog's status goes back in the F04.
        uploading_ = false;
        std::string status = catalog_.upload(upCode_, upUser_, upData_);
        log_("file channel: " + h.sender + " stored " + upCode_ + " (" +
             std::to_string(upData_.size()) + " bytes) status " + status);
        upData_.clear();
        answer(h, "0104", status, out, nullptr, upCode_);
    } else {
        log_("file channel: unknown function [" + h.funCode + "] ignored");
    }
    return true;
}

} // namespace korzgw
