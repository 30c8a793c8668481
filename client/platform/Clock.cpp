#include "platform/Clock.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

namespace korz
{
namespace
{
std::atomic<std::int64_t> g_offsetMs{0};
std::mutex g_sourceLock; // worker threads may stamp too
Clock::Source g_source;

QDateTime pcNow()
{
    {
        std::lock_guard<std::mutex> g(g_sourceLock);
        if (g_source)
            return g_source();
    }
    return Clock::localTimeAt(QDateTime::currentMSecsSinceEpoch());
}

// The zone's offset from UTC in a second, as last asked, per thread.
struct ZoneOffset {
    std::int64_t second = std::numeric_limits<std::int64_t>::min();
    bool tzSet = false;
    std::string tz;
    int offset = 0;
};
} // namespace

QDateTime Clock::now()
{
    {
        std::lock_guard<std::mutex> g(g_sourceLock);
        if (g_source)
            return g_source().addMSecs(g_offsetMs.load());
    }
    // The offset moves the instant: the zone's offset is the one then.
    return localTimeAt(QDateTime::currentMSecsSinceEpoch() + g_offsetMs.load());
}

QDateTime Clock::localTimeAt(std::int64_t msSinceEpoch)
{
    thread_local ZoneOffset asked;
    // Rounded down: an instant before the epoch is in the second before.
    const std::int64_t second = msSinceEpoch / 1000 - (msSinceEpoch % 1000 < 0 ? 1 : 0);
    const char *tz = std::getenv("TZ");
    if (second != asked.second || asked.tzSet != (tz != nullptr) || (tz && asked.tz != tz)) {
        // Qt reads the zone afresh (tzset) for this conversion.
        asked.offset = QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime).offsetFromUtc();
        asked.second = second;
        asked.tzSet = tz != nullptr;
        asked.tz = tz ? tz : "";
    }
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::OffsetFromUTC, asked.offset);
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
