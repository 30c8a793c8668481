// korzgw's log: one line per event, the local time in front, written through
// at once so that a test reading the log sees every line.
#ifndef KORZGW_GATEWAYLOG_H
#define KORZGW_GATEWAYLOG_H

#include <cstdio>
#include <mutex>
#include <string>

namespace korzgw
{

class GatewayLog
{
  public:
    GatewayLog() = default;
    ~GatewayLog();
    GatewayLog(const GatewayLog &) = delete;
    GatewayLog &operator=(const GatewayLog &) = delete;

    // Appends to the file; an empty path keeps standard error.
    bool open(const std::string &path, std::string &error);
    void write(const std::string &text);

  private:
    std::mutex mutex_;
    std::FILE *file_ = nullptr;
};

} // namespace korzgw

#endif
