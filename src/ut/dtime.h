#pragma once
// Date and time exports and the library's internal date helpers. Time values
// are 64-bit seconds since 1970-01-01 00:00 UTC; "now" always comes from the
// library's clock (ut/uclock.h), local conversions use the process's TZ.
// Dates of the "dc" family are eight characters "YYYYMMDD".
// Static results (DateStr, DateStr2, TimeStr, TimeStr2, dtStr, dcRocDate)
// live in per-thread buffers that the next call of the same thread overwrites.
#include "ut/uclock.h"
#include "ut/utdef.h"

FIXAPI int64_t Now(void);
// Local time of the fields read as standard time; -1 when not representable.
FIXAPI int64_t SetTime(int year, int month, int day, int hour, int minute, int second);
FIXAPI char *DateStr(int64_t t);              // "%m-%d-%Y"
FIXAPI char *DateStr2(int64_t t);             // "%m-%d-%y"
FIXAPI char *DateStr2Y(int64_t t, char *buf); // "%y%m%d", buf of 16 bytes
FIXAPI char *DateStr4Y(int64_t t, char *buf); // "%Y%m%d", buf of 16 bytes
FIXAPI char *TimeStr(int64_t t);              // "%H:%M:%S"
FIXAPI char *TimeStr2(int64_t t);             // "%I:%M:%S AM" / "PM"
FIXAPI char *TimeStr3(int64_t t, char *buf);  // "%H%M%S", buf of 16 bytes
FIXAPI char *dtStr(int64_t t);                // "%m-%d-%Y %H:%M:%S"
// Days of month 1-12 in that year (Gregorian leap rule); 0 for another month.
FIXAPI int DaysInMonth(int year, int month);
// Local time minus UTC in seconds, for the current moment.
FIXAPI int64_t localTZ(void);
// 00:00 UTC of the first Sunday of April / last Sunday of October of the
// current UTC year.
FIXAPI int64_t DSTBegin(void);
FIXAPI int64_t DSTEnd(void);
// 1 for a weekend day (weekday 0 or 6) or a pair (a, b) listed in
// "Holiday.txt" of the current folder, else 0.
FIXAPI int uUSHoliday(int a, int b, int weekday);
// date shifted by days into buf (at least 9 bytes); buf stays empty for a
// date whose month is not 1-12.
FIXAPI char *dcShiftDay(const char *date, int days, char *buf);
// Days from b to a (positive when a is later); 0 when a month is not 1-12.
FIXAPI int dcDiffDay(const char *a, const char *b);
FIXAPI int dcIsLegalDate(const char *date);
// 0 Sunday to 6 Saturday; -1 before 1800 or for a month not 1-12.
FIXAPI int dcDate2Weekday(const char *date);
// "%02d%02d%02d" of year - 1911, month, day (20150416 -> "1040416").
FIXAPI char *dcRocDate(const char *date);

// "%Y/%m/%d %H:%M:%S" of t (local) into buf of 20 bytes.
char *uDateTimeStr(int64_t t, char *buf);
// Today's local date "%Y/%m/%d" into buf of 11 bytes.
char *uTodayStr(char *buf);
// The local clock "%02d:%02d:%02d.%03d" into buf of 13 bytes (log lines).
char *uTimeMsStr(char *buf);
// Seconds since local midnight, 0 to 86399.
int uSecsSinceMidnight(void);
// The smaller of the seconds since and until local midnight (0 to 43200); the
// engine's midnight rules compare it with 600, 300 and 180.
int uMidnightDistance(void);
// Today's local 00:00:00, also stored through out when it is not null.
int64_t localMidnight(int64_t *out);
// The local 00:00:00 of the day that holds t, and of the day after it (days
// of 23 or 25 hours included).
int64_t localMidnightOf(int64_t t);
int64_t nextLocalMidnight(int64_t t);
// Time value of a local "YYYY/MM/DD hh:mm:ss" (trailing blanks allowed) read
// as standard time, or -1 when the text or the date/time is not valid.
int64_t uCheckFullDateStr(const char *text);
// Forgets the holiday list, so the next uUSHoliday reads the file again.
void uHolidayReset(void);
