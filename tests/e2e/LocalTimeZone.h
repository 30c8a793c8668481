#pragma once
// While this lives, local time is the given time of day (seconds since local
// midnight), whatever the hour: the process's time zone is set so. UTC stays
// true, so the gateway sees correct sending times.
#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace korztest
{

class LocalTimeZone
{
  public:
    explicit LocalTimeZone(int secondsOfDay)
    {
        const char *tz = std::getenv("TZ");
        had_ = tz != nullptr;
        if (had_)
            old_ = tz;
        const QTime utc = QDateTime::currentDateTimeUtc().time();
        int east = (secondsOfDay - utc.msecsSinceStartOfDay() / 1000) % 86400;
        if (east > 12 * 3600)
            east -= 86400;
        else if (east <= -12 * 3600)
            east += 86400;
        // POSIX TZ counts west of UTC.
        const int west = -east;
        const int a = west < 0 ? -west : west;
        char spec[48];
        std::snprintf(spec, sizeof spec, "ATZ%c%d:%02d:%02d", west < 0 ? '-' : '+', a / 3600,
                      a / 60 % 60, a % 60);
        setenv("TZ", spec, 1);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

} // namespace korztest
