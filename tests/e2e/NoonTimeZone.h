#pragma once
// The library refuses to log on within ten minutes of local midnight: while
// this lives, local time is near noon, whatever the hour. UTC stays true, so
// the gateway sees correct sending times.
#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <string>

namespace korztest
{

class NoonTimeZone
{
  public:
    NoonTimeZone()
    {
        const char *tz = std::getenv("TZ");
        had_ = tz != nullptr;
        if (had_)
            old_ = tz;
        const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
        int east = (12 - utcHour + 24) % 24;
        if (east > 12)
            east -= 24;
        // POSIX TZ counts hours west of UTC.
        const std::string spec =
            std::string("NOON") + (east >= 0 ? "-" : "+") + std::to_string(std::abs(east));
        setenv("TZ", spec.c_str(), 1);
        tzset();
    }
    ~NoonTimeZone()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool had_ = false;
    std::string old_;
};

} // namespace korztest
