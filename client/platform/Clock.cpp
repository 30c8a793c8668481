#include "platform/Clock.h"

#include <atomic>
#include <mutex>

namespace korz
{
namespace
{
std::atomic<std::int64_t> g_offsetMs{0};
std::mutex g_sourceLock; // worker threads may stamp too
Clock::Source g_source;

QDateTime pcNow()
{
    std::lock_guard<std::mutex> g(g_sourceLock);
    return g_source ? g_source() : QDateTime::currentDateTime();
}
} // namespace

QDateTime Clock::now()
{
    return pcNow().addMSecs(g_offsetMs.load());
}

std::string Clock::hhmmss()
{
    return now().toString(QStringLiteral("HHmmss")).toStdString();
}

std::string Clock::yyyymmdd()
{
    return now().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

void Clock::setHostTimeOfDay(const QTime &host)
{
    constexpr std::int64_t day = 24LL * 3600 * 1000;
    const QTime pc = pcNow().time();
    std::int64_t diff = std::int64_t(pc.msecsTo(host)); // within (-day, day)
    if (diff > day / 2)
        diff -= day;
    else if (diff < -day / 2)
        diff += day;
    g_offsetMs = diff;
}

std::int64_t Clock::offsetMs()
{
    return g_offsetMs.load();
}

void Clock::setOffsetMs(std::int64_t ms)
{
    g_offsetMs = ms;
}

Clock::Source Clock::setSource(Source source)
{
    std::lock_guard<std::mutex> g(g_sourceLock);
    std::swap(g_source, source);
    return source;
}

ScopedClock::ScopedClock(const QDateTime &fixed) : time_(fixed), previousOffset_(Clock::offsetMs())
{
    previous_ = Clock::setSource([this] { return time_; });
    Clock::setOffsetMs(0);
}

ScopedClock::~ScopedClock()
{
    Clock::setSource(previous_);
    Clock::setOffsetMs(previousOffset_);
}

} // namespace korz
