#pragma once
// The one place where a test or a bench takes its local time: no test and no
// bench depends on the hour. The library refuses to open a session within ten
// minutes of local midnight, stops its sessions near it, and dates its day
// files by it; korzgw's day (its session numbers, its day store) runs from
// local midnight to local midnight. While a NoonTimeZone lives, local time is
// near noon whatever the hour: the process's zone (TZ, which korzgw and every
// program started meanwhile inherit) is a fixed offset from UTC that puts its
// start between 12:00 and 13:00, eleven hours from either midnight. UTC stays
// true, so peers see correct sending times. A noon zone already in force is
// kept, so that nested holders (a bench's, its korzgw's, a library clock's)
// agree and local time never jumps.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>

namespace korztest
{

// A POSIX zone named name in which local time is the given time of day
// (seconds since midnight) at now: its offset east of UTC brought within half
// a day.
inline std::string zoneWhereLocalTimeIsSecond(const char *name, int secondOfDay,
                                              time_t now = time(nullptr))
{
    struct tm utc;
    gmtime_r(&now, &utc);
    const int utcSecond = (utc.tm_hour * 60 + utc.tm_min) * 60 + utc.tm_sec;
    const int day = 86400;
    int east = ((secondOfDay - utcSecond) % day + day) % day;
    if (east > day / 2)
        east -= day;
    // POSIX TZ counts west of UTC.
    const int west = -east;
    const int a = abs(west);
    char spec[48];
    snprintf(spec, sizeof spec, "%s%c%d:%02d:%02d", name, west < 0 ? '-' : '+', a / 3600,
             a / 60 % 60, a % 60);
    return spec;
}

// The same in whole minutes: hour:minute at now.
inline std::string zoneWhereLocalTimeIs(const char *name, int hour, int minute,
                                        time_t now = time(nullptr))
{
    struct tm utc;
    gmtime_r(&now, &utc);
    return zoneWhereLocalTimeIsSecond(name, (hour * 60 + minute) * 60 + utc.tm_sec, now);
}

// The time of day in UTC ("HH:MM:SS") half a day from now: a FIX engine
// whose session day turns there (QuickFIX's StartTime and EndTime, in UTC)
// runs far from its day's end whatever the hour, in any zone.
inline std::string utcHalfADayAway(time_t now = time(nullptr))
{
    const time_t later = now + 12 * 3600;
    struct tm utc;
    gmtime_r(&later, &utc);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", &utc);
    return text;
}

// While one lives, the process's zone is the one given; the one before comes
// back at its end.
class HeldTimeZone
{
  public:
    explicit HeldTimeZone(const std::string &zone)
    {
        const char *tz = getenv("TZ");
        had_ = tz != nullptr;
        if (had_)
            old_ = tz;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~HeldTimeZone()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    HeldTimeZone(const HeldTimeZone &) = delete;
    HeldTimeZone &operator=(const HeldTimeZone &) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

// While one lives, local time is the given time of day (seconds since local
// midnight), whatever the hour: for what must happen at a given hour (a login
// near midnight).
class LocalTimeZone : public HeldTimeZone
{
  public:
    explicit LocalTimeZone(int secondOfDay)
        : HeldTimeZone(zoneWhereLocalTimeIsSecond("ATZ", secondOfDay))
    {
    }
};

class NoonTimeZone
{
  public:
    NoonTimeZone()
    {
        const char *tz = getenv("TZ");
        if (tz && std::string(tz).compare(0, 4, "NOON") == 0)
            return;
        // Whole hours: 12:00 to 12:59 at the start.
        struct tm utc;
        const time_t now = time(nullptr);
        gmtime_r(&now, &utc);
        held_.reset(new HeldTimeZone(zoneWhereLocalTimeIs("NOON", 12, utc.tm_min, now)));
    }

  private:
    std::unique_ptr<HeldTimeZone> held_;
};

} // namespace korztest
