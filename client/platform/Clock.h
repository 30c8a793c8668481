#pragma once
// The client's own time. The login reply sets the client to the host's time of
// day; the PC clock is left alone and the client keeps an offset to it instead.
// Every time the client stamps (records, logs, file names) comes from here.
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <string>

namespace korz
{

class Clock
{
  public:
    using Source = std::function<QDateTime()>;

    // Local time of the client: the PC's local time plus the offset.
    static QDateTime now();
    // The local time of an instant (milliseconds since the epoch) in the
    // zone in force, with the zone's offset from UTC then. The zone is
    // asked once a second and when TZ changes: glibc reads it again on
    // every conversion (a stat of /etc/localtime where TZ is unset, as on a
    // dealer's machine), which a stamp on every record cannot afford.
    static QDateTime localTimeAt(std::int64_t msSinceEpoch);
    static QDate today() { return now().date(); }
    static std::string hhmmss();   // "hhmmss"
    static std::string yyyymmdd(); // "yyyymmdd"

    // Sets the offset so that now() shows the host's time of day. Only the time
    // of day is known, so the difference is brought into +-12 hours: a host a
    // few seconds past midnight against a PC a few seconds before it is a few
    // seconds ahead, not a day minus a few seconds behind.
    static void setHostTimeOfDay(const QTime &host);
    static std::int64_t offsetMs();
    static void setOffsetMs(std::int64_t ms);

    // Replaces the PC's clock (tests); an empty source restores it. Returns the
    // previous source.
    static Source setSource(Source source);
};

// Restores the PC clock and a zero offset when it goes out of scope.
class ScopedClock
{
  public:
    explicit ScopedClock(const QDateTime &fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
    void set(const QDateTime &t) { time_ = t; }
    void advanceMs(std::int64_t ms) { time_ = time_.addMSecs(ms); }

  private:
    QDateTime time_;
    Clock::Source previous_;
    std::int64_t previousOffset_;
};

} // namespace korz
