#include "platform/AppLog.h"

#include <utility>

namespace korz
{
namespace
{
LogSink &sink()
{
    static LogSink s;
    return s;
}
} // namespace

void appLog(const std::string &text, int level)
{
    // Only the user-interface thread logs, so no lock is taken here.
    if (sink())
        sink()(text, level);
}

LogSink setLogSink(LogSink s)
{
    return std::exchange(sink(), std::move(s));
}

} // namespace korz
