/*
 * Exercises the date and time helpers in a fixed local zone, with the library's clock driven by
 * hand or replaced by injected functions. Dates are eight-digit YYYYMMDD texts and time values are
 * seconds, while taipeiMs and the manual clock work in milliseconds. The holiday tests change into
 * a temporary folder, because the holiday list is read from Holiday.txt in the current folder, and
 * they reset the cached list both before and after each test.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

#include <string>

#include "UtTestSupport.h"
#include "ut/dtime.h"

using namespace uttest;

namespace
{

class DateTimeTest : public ::testing::Test
{
  protected:
    // The zone is set before t is computed, so t and every formatted text use the same local time.
    void SetUp() override { useTaipeiTime(); }
    // 2015-04-16 09:05:03 local, a Thursday.
    const int64_t t = taipeiMs(2015, 4, 16, 9, 5, 3) / 1000;
};

TEST_F(DateTimeTest, ShiftDay)
{
    // A day added to the end of February 1900 gives 1 March, because 1900 is divisible by 100 but
    // not by 400 and has no leap day. A bad month or a short text gives an empty result.
    struct Case {
        const char *date;
        int days;
        const char *want;
    } cases[] = {
        {"20151231", 1, "20160101"},
        {"20160301", -1, "20160229"},
        {"20150101", -366, "20131231"},
        {"20150416", 0, "20150416"},
        {"20000228", 1, "20000229"},
        {"19000228", 1, "19000301"},
        {"20150101", 3650, "20241229"},
        {"20000229", -800, "19971221"},
        {"20151301", 1, ""},
        {"2015", 1, ""},
    };
    for (const Case &c : cases) {
        // buf starts out non-empty, so an empty result shows that dcShiftDay wrote the empty text
        // itself.
        char buf[16] = "junk";
        EXPECT_STREQ(dcShiftDay(c.date, c.days, buf), c.want) << c.date << " " << c.days;
    }
    char buf[16];
    EXPECT_STREQ(dcShiftDay(nullptr, 1, buf), "");
}

TEST_F(DateTimeTest, DiffDayLegalWeekdayRoc)
{
    // The result is the first date minus the second, in days: across the leap day at the end of
    // February this is 2.
    EXPECT_EQ(dcDiffDay("20160301", "20160228"), 2);
    EXPECT_EQ(dcDiffDay("20150101", "20151231"), -364);
    // Ten years that hold three leap days give 3650 + 3 = 3653 days.
    EXPECT_EQ(dcDiffDay("20250101", "20150101"), 3653);
    EXPECT_EQ(dcDiffDay("20150101", "20250101"), -3653);

    struct Legal {
        const char *date;
        int want;
    } legal[] = {{"20000229", 1}, {"19000229", 0}, {"17991231", 0},
                 {"2015041", 0},  {"20150431", 0}, {"20151200", 0},
                 {"20151301", 0}, {"18000101", 1}, {"201504160", 0}};
    // A legal date has exactly eight digits and a real day in its month, and its year is not
    // earlier than 1800. The last day of 1799 and the leap day of 1900 both give 0.
    for (const Legal &c : legal)
        EXPECT_EQ(dcIsLegalDate(c.date), c.want) << c.date;
    EXPECT_EQ(dcIsLegalDate(nullptr), 0);

    // Weekdays count from 0 for Sunday, so a Thursday gives 4; a date that is not legal gives -1.
    EXPECT_EQ(dcDate2Weekday("20150416"), 4);
    EXPECT_EQ(dcDate2Weekday("18000101"), 3);
    EXPECT_EQ(dcDate2Weekday("20261214"), 1);
    EXPECT_EQ(dcDate2Weekday("20000229"), 2);
    EXPECT_EQ(dcDate2Weekday("17991231"), -1);

    // The ROC year is the year minus 1911 with no padding: 2015 gives 104 and 1999 gives 88.
    EXPECT_STREQ(dcRocDate("20150416"), "1040416");
    EXPECT_STREQ(dcRocDate("19990101"), "880101");
}

TEST_F(DateTimeTest, DaysInMonth)
{
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DaysInMonth(2016, 2), 29);
    EXPECT_EQ(DaysInMonth(2015, 4), 30);
    EXPECT_EQ(DaysInMonth(2015, 12), 31);
    // A month outside 1 to 12 gives 0.
    EXPECT_EQ(DaysInMonth(2015, 13), 0);
    EXPECT_EQ(DaysInMonth(2015, 0), 0);
}

TEST_F(DateTimeTest, TextsOfATimeValue)
{
    char buf[16];
    EXPECT_STREQ(DateStr(t), "04-16-2015");
    EXPECT_STREQ(DateStr2(t), "04-16-15");
    EXPECT_STREQ(DateStr2Y(t, buf), "150416");
    EXPECT_STREQ(DateStr4Y(t, buf), "20150416");
    EXPECT_STREQ(TimeStr(t), "09:05:03");
    // On the 12-hour clock, hour 0 shows as 12 AM and hour 12 as 12 PM.
    EXPECT_STREQ(TimeStr2(t), "09:05:03 AM");
    EXPECT_STREQ(TimeStr2(t + 12 * 3600), "09:05:03 PM");
    EXPECT_STREQ(TimeStr2(t - 9 * 3600), "12:05:03 AM");
    EXPECT_STREQ(TimeStr2(t + 3 * 3600), "12:05:03 PM");
    EXPECT_STREQ(TimeStr3(t, buf), "090503");
    EXPECT_STREQ(dtStr(t), "04-16-2015 09:05:03");
    char full[20];
    EXPECT_STREQ(uDateTimeStr(t, full), "2015/04/16 09:05:03");
    // SetTime turns the local fields back into the same value t.
    EXPECT_EQ(SetTime(2015, 4, 16, 9, 5, 3), t);

    // Past 2038: 64-bit all the way.
    int64_t late = SetTime(2040, 1, 1, 0, 0, 0);
    EXPECT_GT(late, (int64_t)INT32_MAX);
    EXPECT_STREQ(DateStr(late), "01-01-2040");
    // uCheckFullDateStr reads the same layout that uDateTimeStr writes.
    EXPECT_EQ(uCheckFullDateStr("2040/01/01 00:00:00"), late);
}

TEST_F(DateTimeTest, CheckFullDateStr)
{
    // Trailing spaces are accepted. Each bad text has a wrong separator, missing seconds, a day
    // that does not exist, hour 24, month 13, a non-digit or nothing at all.
    EXPECT_EQ(uCheckFullDateStr("2015/04/16 09:30:00   "), SetTime(2015, 4, 16, 9, 30, 0));
    for (const char *bad :
         {"2015-04-16 09:30:00", "2015/04/16 09:30", "2015/02/30 09:30:00", "2015/04/16 24:00:00",
          "2015/13/01 00:00:00", "2015/04/16T09:30:00", "20a5/04/16 09:30:00", ""})
        EXPECT_EQ(uCheckFullDateStr(bad), -1) << bad;
    EXPECT_EQ(uCheckFullDateStr(nullptr), -1);
}

TEST_F(DateTimeTest, ClockDrivenHelpers)
{
    // The clock starts 45 ms past the stated second, and Now drops those milliseconds.
    ManualClock clock(taipeiMs(2026, 3, 10, 23, 58, 0, 45));
    EXPECT_EQ(Now(), taipeiMs(2026, 3, 10, 23, 58, 0) / 1000);
    char buf[16];
    EXPECT_STREQ(uTimeMsStr(buf), "23:58:00.045");
    EXPECT_STREQ(uTodayStr(buf), "2026/03/10");
    // 23*3600 + 58*60 = 86280 seconds since midnight, which leaves 86400 - 86280 = 120 seconds to
    // the next midnight.
    EXPECT_EQ(uSecsSinceMidnight(), 86280);
    EXPECT_EQ(uMidnightDistance(), 120);
    int64_t out = 0;
    EXPECT_EQ(localMidnight(&out), taipeiMs(2026, 3, 10, 0, 0, 0) / 1000);
    EXPECT_EQ(out, taipeiMs(2026, 3, 10, 0, 0, 0) / 1000);

    uSleepMs(3 * 60 * 1000); // no real wait: the clock moves on
    EXPECT_STREQ(uTodayStr(buf), "2026/03/11");
    // The distance is to the nearest midnight: three minutes later the clock shows 00:01:00, which
    // is 60 seconds past the previous one.
    EXPECT_EQ(uMidnightDistance(), 60);
    EXPECT_EQ(localMidnight(nullptr), taipeiMs(2026, 3, 11, 0, 0, 0) / 1000);
    // This lands exactly at noon, which gives the greatest distance of 43200 seconds.
    uClockAdvance(12 * 3600 * 1000 - 60 * 1000);
    EXPECT_EQ(uMidnightDistance(), 43200);

    // The zone offset is given in seconds east of UTC.
    EXPECT_EQ(localTZ(), 8 * 3600);
    // First Sunday of April and last Sunday of October, 00:00 UTC.
    EXPECT_EQ(DSTBegin(), taipeiMs(2026, 4, 5, 8, 0, 0) / 1000);
    EXPECT_EQ(DSTEnd(), taipeiMs(2026, 10, 25, 8, 0, 0) / 1000);
    // A clock in another year moves both DST bounds to the matching Sundays of that year.
    uClockSetManual(taipeiMs(2021, 6, 1, 12, 0, 0));
    EXPECT_EQ(DSTBegin(), taipeiMs(2021, 4, 4, 8, 0, 0) / 1000);
    EXPECT_EQ(DSTEnd(), taipeiMs(2021, 10, 31, 8, 0, 0) / 1000);
}

int64_t fixedClock(void *arg)
{
    return *(int64_t *)arg;
}
void countingSleep(void *arg, int64_t ms)
{
    *(int64_t *)arg += ms;
}

TEST(Clock, InjectedFunctionsAndBack)
{
    // -1500 ms lies 1.5 s before the epoch, and uNow rounds toward minus infinity, so it gives -2
    // and not -1.
    int64_t now = -1500; // before 1970: seconds round down
    int64_t slept = 0;
    uClockSet(fixedClock, &now);
    // countingSleep adds each requested wait to slept and never waits.
    uSleepSet(countingSleep, &slept);
    EXPECT_EQ(uNowMs(), -1500);
    EXPECT_EQ(uNow(), -2);
    uSleepMs(250);
    EXPECT_EQ(slept, 250);
    // Putting the real clock back keeps the fixed value from reaching later tests.
    uClockSetSystem();
    EXPECT_NEAR((double)uNow(), (double)time(nullptr), 2.0);
}

class Holiday : public DateTimeTest
{
  protected:
    void SetUp() override
    {
        DateTimeTest::SetUp();
        // The old folder is saved so TearDown can return to it, and the reset drops any list
        // cached from another folder.
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        uHolidayReset();
    }
    void TearDown() override
    {
        uHolidayReset();
        ASSERT_EQ(chdir(old), 0);
    }
    TempDir dir;
    char old[PATH_MAX];
};

TEST_F(Holiday, WeekendsAndListedPairs)
{
    // Weekdays 6 and 0 count as holidays whatever the list holds.
    EXPECT_EQ(uUSHoliday(1, 1, 6), 1); // no file needed
    EXPECT_EQ(uUSHoliday(1, 1, 0), 1);
    EXPECT_EQ(uUSHoliday(1, 1, 3), 0); // missing file: empty list, tried again later

    // The lines use CR LF, comma, semicolon and tab separators, and include a blank line and
    // trailing text. The first two numbers on a line make a month and day pair.
    std::ofstream(dir / "Holiday.txt") << "1 1\r\n5,1\n\n7\n12;25 extra\n\t7\t4\n-1 0\n3 3\n";
    EXPECT_EQ(uUSHoliday(1, 1, 3), 1);
    EXPECT_EQ(uUSHoliday(5, 1, 2), 1);
    EXPECT_EQ(uUSHoliday(12, 25, 5), 1);
    EXPECT_EQ(uUSHoliday(7, 4, 5), 1);
    EXPECT_EQ(uUSHoliday(7, 12, 1), 0); // the one-token line gives no pair
    EXPECT_EQ(uUSHoliday(3, 3, 1), 0);  // after the -1 end mark
    EXPECT_EQ(uUSHoliday(1, 5, 1), 0);
}

} // namespace
