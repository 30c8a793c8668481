// korzgw's log: one line per event, the local time in front, written through
// at once so that a test reading the log sees every line. A log file is
// bounded: once it holds its largest size it is moved aside (korzgw.log
// becomes korzgw.log.1, korzgw.log.1 korzgw.log.2 ...) and a new one begins;
// the oldest beyond the kept ones is deleted.
#ifndef KORZGW_GATEWAYLOG_H
#define KORZGW_GATEWAYLOG_H

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace korzgw
{

class GatewayLog
{
  public:
    static const size_t kMaxBytes = 16 * 1024 * 1024;
    static const int kKept = 3;

    GatewayLog() = default;
    ~GatewayLog();
    GatewayLog(const GatewayLog &) = delete;
    GatewayLog &operator=(const GatewayLog &) = delete;

    // Appends to the file; an empty path keeps standard error.
    bool open(const std::string &path, std::string &error, size_t maxBytes = kMaxBytes,
              int kept = kKept);
    void write(const std::string &text);
    // Lines of one moment (a broadcast's sends), written through together.
    void write(const std::vector<std::string> &lines);

  private:
    void rotate();
    // The local time in front of a line; its length.
    static size_t stamp(char (&buf)[32]);
    void put(const char *stamp, size_t stampBytes, const std::string &text);

    std::mutex mutex_;
    std::FILE *file_ = nullptr;
    std::string path_;
    size_t maxBytes_ = kMaxBytes;
    int kept_ = kKept;
    size_t bytes_ = 0;
};

} // namespace korzgw

#endif
