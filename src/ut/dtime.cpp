/*
 * Implements the date exports over the C time functions. The formatters convert a time value with
 * localtime_r and write it with strftime or snprintf. The "dc" date arithmetic works on plain day
 * counts built from the cumulative month table and never goes through time_t. Holiday pairs are
 * read from Holiday.txt under a mutex on the first uUSHoliday call and kept until uHolidayReset.
 * The midnight helpers zero the clock fields of a local time and let mktime settle DST.
 */
#include "ut/dtime.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <mutex>
#include <string>

#include "ut/log.h"
#include "ut/ufile.h"
#include "ut/ustr.h"

namespace
{

const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days before each month: a common year in row 0, a leap year in row 1. Entry 12 is the length of
// the year.
const int kCum[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                         {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int yearLen(int y)
{
    return isLeap(y) ? 366 : 365;
}

bool toLocal(int64_t t, struct tm *tm)
{
    time_t tt = (time_t)t;
    return localtime_r(&tt, tm) != nullptr;
}

char *format(int64_t t, const char *fmt, char *buf, size_t size)
{
    struct tm tm;
    if (!toLocal(t, &tm) || strftime(buf, size, fmt, &tm) == 0)
        buf[0] = '\0';
    return buf;
}

// Reads up to width digits at pos of a text of len characters; a non-digit
// (or the end) ends the number.
int readPart(const char *text, size_t len, size_t pos, size_t width)
{
    int v = 0;
    for (size_t i = pos; i < pos + width && i < len && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + (text[i] - '0');
    return v;
}

bool parseDc(const char *text, int *y, int *m, int *d)
{
    if (!text)
        return false;
    size_t len = strnlen(text, 8);
    *y = readPart(text, len, 0, 4);
    *m = readPart(text, len, 4, 2);
    *d = readPart(text, len, 6, 2);
    // Only the month is checked, so day and year can be anything readPart produced. "2015ab16"
    // reads month 0 and fails, while "20150231" passes.
    return *m >= 1 && *m <= 12;
}

// Day number of a date counted from January 1 of base (1 = that day).
int64_t dayNumber(int y, int m, int d, int base)
{
    // Example: 2015-03-01 with base 2015 is 59 + 1 = 60. The loops add or subtract whole years
    // between base and y, so 2014-12-31 with base 2015 is 365 - 365 = 0.
    int64_t n = kCum[isLeap(y)][m - 1] + d;
    for (int yy = base; yy < y; ++yy)
        n += yearLen(yy);
    for (int yy = y; yy < base; ++yy)
        n -= yearLen(yy);
    return n;
}

struct tm standardTm(int year, int month, int day, int hour, int minute, int second)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = 0;
    return tm;
}

std::mutex g_holidayLock;
bool g_holidayLoaded = false;
int g_holidayCount = 0;
// Holds up to 100 (a, b) pairs; g_holidayCount says how many rows hold data.
int g_holidays[100][2];

bool loadHolidays()
{
    std::string text;
    if (uFileRead(UF_HOLIDAYS, "Holiday.txt", &text) != UF_READ_OK) {
        dlogErr("fail to open Holiday.txt\n");
        return false;
    }
    g_holidayCount = 0;
    char line[256];
    std::string full;
    size_t at = 0;
    // At most 100 lines are read, matching the table's 100 rows.
    for (int lines = 0; lines < 100 && at < text.size(); ++lines) {
        size_t end = text.find('\n', at);
        size_t stop = end == std::string::npos ? text.size() : end;
        full.assign(text, at, stop - at);
        at = stop + 1;
        bStrcpy(line, full.c_str(), 255);
        char *next = nullptr;
        const char *delim = " ,;\t\r\n";
        char *first = strtoken(line, delim, &next);
        char *second = first ? strtoken(next, delim, &next) : nullptr;
        int a, b;
        // A line without two numbers gives no pair.
        if (!second || uAtoi(first, &a) != 0 || uAtoi(second, &b) != 0)
            continue;
        // A first number of -1 ends the list, and any later lines are ignored.
        if (a == -1)
            break;
        g_holidays[g_holidayCount][0] = a;
        g_holidays[g_holidayCount][1] = b;
        ++g_holidayCount;
    }
    return true;
}

} // namespace

FIXAPI int64_t Now(void)
{
    return uNow();
}

FIXAPI int64_t SetTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm tm = standardTm(year, month, day, hour, minute, second);
    time_t t = mktime(&tm);
    return t == (time_t)-1 ? -1 : (int64_t)t;
}

FIXAPI char *DateStr(int64_t t)
{
    static thread_local char buf[16];
    return format(t, "%m-%d-%Y", buf, sizeof buf);
}

FIXAPI char *DateStr2(int64_t t)
{
    static thread_local char buf[16];
    return format(t, "%m-%d-%y", buf, sizeof buf);
}

FIXAPI char *DateStr2Y(int64_t t, char *buf)
{
    return buf ? format(t, "%y%m%d", buf, 16) : buf;
}

FIXAPI char *DateStr4Y(int64_t t, char *buf)
{
    return buf ? format(t, "%Y%m%d", buf, 16) : buf;
}

FIXAPI char *TimeStr(int64_t t)
{
    static thread_local char buf[16];
    return format(t, "%H:%M:%S", buf, sizeof buf);
}

FIXAPI char *TimeStr2(int64_t t)
{
    static thread_local char buf[16];
    struct tm tm;
    if (!toLocal(t, &tm)) {
        buf[0] = '\0';
        return buf;
    }
    // AM/PM by hand: %p would follow whatever locale the program set.
    int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", h12, tm.tm_min, tm.tm_sec,
             tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

FIXAPI char *TimeStr3(int64_t t, char *buf)
{
    return buf ? format(t, "%H%M%S", buf, 16) : buf;
}

FIXAPI char *dtStr(int64_t t)
{
    static thread_local char buf[32];
    return format(t, "%m-%d-%Y %H:%M:%S", buf, sizeof buf);
}

FIXAPI int DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    // Only February of a leap year differs from the table: 2000 gives 29, while 1900 gives 28.
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

FIXAPI int64_t localTZ(void)
{
    time_t now = (time_t)uNow();
    struct tm local, utc;
    if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc))
        return 0;
    // The UTC fields are read back as local standard time. For a zone 8 hours east of UTC without
    // DST, mktime(&utc) is 28800 seconds less than mktime(&local), and that difference is the
    // result.
    utc.tm_isdst = 0;
    return (int64_t)mktime(&local) - (int64_t)mktime(&utc);
}

namespace
{

// 00:00 UTC of the first day of month (1-12) of the current UTC year, and
// that day's weekday.
int64_t utcMonthStart(int month, int *weekday)
{
    time_t now = (time_t)uNow();
    struct tm utc;
    gmtime_r(&now, &utc);
    struct tm tm = standardTm(utc.tm_year + 1900, month, 1, 0, 0, 0);
    // timegm also fills tm_wday, which the caller reads.
    time_t t = timegm(&tm);
    *weekday = tm.tm_wday;
    return (int64_t)t;
}

} // namespace

FIXAPI int64_t DSTBegin(void)
{
    int wd;
    int64_t t = utcMonthStart(4, &wd);
    // Adding (7 - wd) % 7 days reaches the first Sunday. April 1 on a Wednesday (3) moves 4 days
    // to April 5, and an April 1 that is a Sunday stays put.
    return t + (int64_t)((7 - wd) % 7) * 86400;
}

FIXAPI int64_t DSTEnd(void)
{
    int wd;
    int64_t t = utcMonthStart(11, &wd);
    // Stepping back wd days from November 1 (7 when it is a Sunday) reaches October's last Sunday.
    // November 1 on a Thursday (4) gives October 28.
    return t - (int64_t)(wd == 0 ? 7 : wd) * 86400;
}

FIXAPI int uUSHoliday(int a, int b, int weekday)
{
    if (weekday == 0 || weekday == 6)
        return 1;
    // Loading and lookup share this lock with uHolidayReset, so the table is not emptied while it
    // is being searched.
    std::lock_guard<std::mutex> lk(g_holidayLock);
    if (!g_holidayLoaded)
        g_holidayLoaded = loadHolidays();
    for (int i = 0; i < g_holidayCount; ++i)
        if (g_holidays[i][0] == a && g_holidays[i][1] == b)
            return 1;
    return 0;
}

void uHolidayReset(void)
{
    std::lock_guard<std::mutex> lk(g_holidayLock);
    g_holidayLoaded = false;
    g_holidayCount = 0;
}

FIXAPI char *dcShiftDay(const char *date, int days, char *buf)
{
    if (!buf)
        return buf;
    buf[0] = '\0';
    int y, m, d;
    if (!parseDc(date, &y, &m, &d))
        return buf;
    // Example: 20150101 shifted by -1 gives n = 0. The first loop borrows 2014's 365 days, and the
    // month search stops at 12 with day 365 - 334 = 31, so the result is 20141231.
    int64_t n = dayNumber(y, m, d, y) + days;
    while (n <= 0)
        n += yearLen(--y);
    while (n > yearLen(y))
        n -= yearLen(y++);
    const int *cum = kCum[isLeap(y)];
    m = 1;
    // The first month whose cumulative end reaches n holds the day.
    while (cum[m] < n)
        ++m;
    char text[40];
    snprintf(text, sizeof text, "%04d%02d%02d", y, m, (int)(n - cum[m - 1]));
    return bStrcpy(buf, text, 8);
}

FIXAPI int dcDiffDay(const char *a, const char *b)
{
    int ya, ma, da, yb, mb, db;
    if (!parseDc(a, &ya, &ma, &da) || !parseDc(b, &yb, &mb, &db))
        return 0;
    // Both days are counted from January 1 of a's year, so the years between them need no special
    // case. 20150301 against 20141231 gives 60 - 0 = 60.
    return (int)(dayNumber(ya, ma, da, ya) - dayNumber(yb, mb, db, ya));
}

FIXAPI int dcIsLegalDate(const char *date)
{
    // The date must be exactly eight characters, the year 1800 or later, and the day must exist in
    // its month.
    if (!date || strlen(date) != 8)
        return 0;
    int y, m, d;
    if (!parseDc(date, &y, &m, &d))
        return 0;
    return y >= 1800 && d >= 1 && d <= DaysInMonth(y, m) ? 1 : 0;
}

FIXAPI int dcDate2Weekday(const char *date)
{
    int y, m, d;
    if (!parseDc(date, &y, &m, &d) || y < 1800)
        return -1;
    // Day 1 is 1800-01-01, a Wednesday: (1 + 2) % 7 = 3.
    return (int)((dayNumber(y, m, d, 1800) + 2) % 7);
}

FIXAPI char *dcRocDate(const char *date)
{
    static thread_local char buf[20];
    buf[0] = '\0';
    int y, m, d;
    if (parseDc(date, &y, &m, &d))
        snprintf(buf, sizeof buf, "%02d%02d%02d", y - 1911, m, d);
    return buf;
}

char *uDateTimeStr(int64_t t, char *buf)
{
    return buf ? format(t, "%Y/%m/%d %H:%M:%S", buf, 20) : buf;
}

char *uTodayStr(char *buf)
{
    return buf ? format(uNow(), "%Y/%m/%d", buf, 11) : buf;
}

char *uTimeMsStr(char *buf)
{
    if (!buf)
        return buf;
    int64_t ms = uNowMs();
    // Seconds are rounded down even before 1970: ms = -1 gives secs = -1 and a millisecond part of
    // 999.
    int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    struct tm tm;
    if (!toLocal(secs, &tm)) {
        buf[0] = '\0';
        return buf;
    }
    snprintf(buf, 13, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
             (int)(ms - secs * 1000));
    return buf;
}

int uSecsSinceMidnight(void)
{
    struct tm tm;
    if (!toLocal(uNow(), &tm))
        return 0;
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

int uMidnightDistance(void)
{
    int s = uSecsSinceMidnight();
    // Example: at 23:55:00, s is 86100 and the distance is 86400 - 86100 = 300.
    return s < 86400 - s ? s : 86400 - s;
}

int64_t localMidnightOf(int64_t t)
{
    struct tm tm;
    if (!toLocal(t, &tm))
        return 0;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // Setting -1 lets mktime decide whether DST is in force at that midnight, instead of keeping
    // the flag that t had.
    tm.tm_isdst = -1;
    return (int64_t)mktime(&tm);
}

int64_t nextLocalMidnight(int64_t t)
{
    // Half a day past the next midnight lies in the next day, however long
    // this one is.
    return localMidnightOf(localMidnightOf(t) + 36 * 3600);
}

int64_t localMidnight(int64_t *out)
{
    int64_t result = localMidnightOf(uNow());
    if (out)
        *out = result;
    return result;
}

int64_t uCheckFullDateStr(const char *text)
{
    if (!text)
        return -1;
    char s[32];
    bStrcpy(s, text, 31);
    uRTrim(s);
    if (strlen(s) != 19 || s[4] != '/' || s[7] != '/' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':')
        return -1;
    // Each separator becomes a terminator, so uAtoi reads one field at a time from the offsets
    // listed in at.
    s[4] = s[7] = s[10] = s[13] = s[16] = '\0';
    int v[6];
    const int at[6] = {0, 5, 8, 11, 14, 17};
    for (int i = 0; i < 6; ++i)
        if (uAtoi(s + at[i], &v[i]) != 0)
            return -1;
    // mktime would carry 2015/02/30 into March: refuse what is no real date.
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > DaysInMonth(v[0], v[1]) || v[3] < 0 ||
        v[3] > 23 || v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 60)
        return -1;
    struct tm tm = standardTm(v[0], v[1], v[2], v[3], v[4], v[5]);
    time_t t = mktime(&tm);
    return t == (time_t)-1 ? -1 : (int64_t)t;
}
