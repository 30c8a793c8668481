/*
 * Writes one line per call, stamped with local time to the microsecond, to an appended file or to
 * standard error; a mutex guards the file pointer, and each line is flushed before the call
 * returns.
 */
#include "GatewayLog.h"

#include <ctime>
#include <sys/time.h>

namespace korzgw
{

GatewayLog::~GatewayLog()
{
    if (file_)
        std::fclose(file_);
}

bool GatewayLog::open(const std::string &path, std::string &error)
{
    if (path.empty())
        return true;
    // Opened before the lock is taken; a file opened earlier is closed and replaced.
    std::FILE *f = std::fopen(path.c_str(), "ab");
    if (!f) {
        error = "cannot open log file " + path;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = f;
    return true;
}

void GatewayLog::write(const std::string &text)
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    // Microseconds: a record's send is matched with its arrival at a client
    // (bench_latency).
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%06d ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(tv.tv_usec));
    std::lock_guard<std::mutex> lock(mutex_);
    // Until a file is opened, or after an empty path, lines go to standard error.
    std::FILE *out = file_ ? file_ : stderr;
    std::fputs(stamp, out);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

} // namespace korzgw
