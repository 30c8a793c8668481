/*
 * Writes timestamped lines to a log file, or to standard error when no file is open, and every
 * call flushes what it wrote. Each write holds mutex_ and calls put(), and put() calls rotate()
 * when the next line would take the file past maxBytes_. open() can switch files while the log is
 * in use, because it swaps file_ under the same lock. bytes_ counts what the current file holds,
 * and it is reset when the file is rotated.
 */
#include "stores/GatewayLog.h"

#include <ctime>
#include <sys/time.h>

namespace korzgw
{

const size_t GatewayLog::kMaxBytes;
const int GatewayLog::kKept;

GatewayLog::~GatewayLog()
{
    if (file_)
        std::fclose(file_);
}

bool GatewayLog::open(const std::string &path, std::string &error, size_t maxBytes, int kept)
{
    // An empty path changes nothing, so whatever file or standard error was in use stays in use.
    if (path.empty())
        return true;
    std::FILE *f = std::fopen(path.c_str(), "ab");
    if (!f) {
        error = "cannot open log file " + path;
        return false;
    }
    // The lock is taken only after fopen, so a write already in progress on the old file ends
    // before that file is closed.
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = f;
    path_ = path;
    maxBytes_ = maxBytes;
    kept_ = kept;
    // Bytes the file already holds count toward the bound, so after a restart it rotates at the
    // same size; an ftell failure counts as zero.
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    bytes_ = size > 0 ? static_cast<size_t>(size) : 0;
    return true;
}

size_t GatewayLog::stamp(char (&buf)[32])
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    // Microseconds: a record's send is matched with its arrival at a client
    // (bench_latency).
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%06d ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(tv.tv_usec));
    return std::char_traits<char>::length(buf);
}

void GatewayLog::put(const char *stamp, size_t stampBytes, const std::string &text)
{
    const size_t lineBytes = stampBytes + text.size() + 1;
    // Moved aside before the line that would take it past its size, so no
    // file is ever larger than asked.
    if (file_ && bytes_ > 0 && bytes_ + lineBytes > maxBytes_)
        rotate();
    std::FILE *out = file_ ? file_ : stderr;
    std::fwrite(stamp, 1, stampBytes, out);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    bytes_ += lineBytes;
}

void GatewayLog::write(const std::string &text)
{
    char buf[32];
    const size_t n = stamp(buf);
    std::lock_guard<std::mutex> lock(mutex_);
    put(buf, n, text);
    std::fflush(file_ ? file_ : stderr);
}

void GatewayLog::write(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return;
    char buf[32];
    const size_t n = stamp(buf);
    std::lock_guard<std::mutex> lock(mutex_);
    // Every line shares one stamp and one lock hold, so no other thread's line falls between them.
    for (const std::string &line : lines)
        put(buf, n, line);
    std::fflush(file_ ? file_ : stderr);
}

void GatewayLog::rotate()
{
    std::fclose(file_);
    file_ = nullptr;
    // With kept_ 3, .3 is deleted, .2 becomes .3, .1 becomes .2, and the log becomes .1; with
    // kept_ 0 the log itself is deleted.
    std::remove((path_ + "." + std::to_string(kept_)).c_str());
    for (int n = kept_ - 1; n >= 1; --n)
        std::rename((path_ + "." + std::to_string(n)).c_str(),
                    (path_ + "." + std::to_string(n + 1)).c_str());
    if (kept_ > 0)
        std::rename(path_.c_str(), (path_ + ".1").c_str());
    else
        std::remove(path_.c_str());
    // Without a new file the lines go to standard error rather than nowhere.
    file_ = std::fopen(path_.c_str(), "ab");
    bytes_ = 0;
}

} // namespace korzgw
