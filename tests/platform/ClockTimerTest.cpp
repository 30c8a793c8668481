#include "platform/AppLog.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace korz;

namespace
{
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}
} // namespace

TEST(Clock, HostTimeOfDayGivesOffsetWithinTwelveHours)
{
    struct Case {
        const char *pc;
        const char *host;
        std::int64_t offsetMs;
        const char *clientNow;
    } cases[] = {
        {"2024-01-05T10:00:00", "12:00:00", 2 * 3600 * 1000, "2024-01-05T12:00:00"},
        {"2024-01-05T10:00:00", "09:59:30", -30 * 1000, "2024-01-05T09:59:30"},
        // Around midnight the host is seconds away, never a day.
        {"2024-01-05T23:59:50", "00:00:05", 15 * 1000, "2024-01-06T00:00:05"},
        {"2024-01-06T00:00:05", "23:59:50", -15 * 1000, "2024-01-05T23:59:50"},
        {"2024-01-05T01:00:00", "14:00:00", -11LL * 3600 * 1000, "2024-01-04T14:00:00"},
    };
    for (const Case &c : cases) {
        ScopedClock pc(at(c.pc));
        Clock::setHostTimeOfDay(QTime::fromString(QString::fromLatin1(c.host), "HH:mm:ss"));
        EXPECT_EQ(Clock::offsetMs(), c.offsetMs) << c.pc << " " << c.host;
        EXPECT_EQ(Clock::now(), at(c.clientNow)) << c.pc << " " << c.host;
        // The offset stays while the PC clock runs on.
        pc.advanceMs(61 * 1000);
        EXPECT_EQ(Clock::now(), at(c.clientNow).addSecs(61));
    }
    EXPECT_EQ(Clock::offsetMs(), 0); // restored by the scope
}

TEST(Clock, StampsUseTheOffset)
{
    ScopedClock pc(at("2024-01-05T23:59:58"));
    EXPECT_EQ(Clock::hhmmss(), "235958");
    EXPECT_EQ(Clock::yyyymmdd(), "20240105");
    Clock::setOffsetMs(3000);
    EXPECT_EQ(Clock::hhmmss(), "000001");
    EXPECT_EQ(Clock::yyyymmdd(), "20240106");
}

TEST(Timer, RunsOnlyWhenEnabledWithPositiveIntervalAndHandler)
{
    struct Case {
        int interval;
        bool enabled;
        bool handler;
        bool runs;
    } cases[] = {
        {1000, true, true, true}, {1, true, true, true},      {0, true, true, false},
        {-5, true, true, false},  {1000, false, true, false}, {1000, true, false, false},
    };
    for (const Case &c : cases) {
        Timer t;
        int ticks = 0;
        t.setEnabled(c.enabled);
        t.setInterval(c.interval);
        if (c.handler)
            t.setOnTimer([&] { ++ticks; });
        EXPECT_EQ(t.isRunning(), c.runs) << c.interval << c.enabled << c.handler;
        EXPECT_EQ(t.trigger(), c.runs);
        EXPECT_EQ(ticks, c.runs ? 1 : 0);
    }
}

TEST(Timer, IntervalChangeStartsOrStopsIt)
{
    Timer t;
    int ticks = 0;
    t.setOnTimer([&] { ++ticks; });
    EXPECT_TRUE(t.isRunning()); // enabled with 1000 ms by default
    t.setInterval(0);
    EXPECT_FALSE(t.isRunning());
    t.setInterval(180000);
    EXPECT_TRUE(t.isRunning());
    t.setEnabled(false);
    EXPECT_FALSE(t.trigger());
    EXPECT_EQ(ticks, 0);
}

TEST(Timer, HandlerFailureIsLoggedAndHandlerMayStopTheTimer)
{
    std::vector<std::pair<std::string, int>> lines;
    auto prev = setLogSink([&](const std::string &t, int l) { lines.emplace_back(t, l); });
    Timer t;
    t.setOnTimer([&] {
        t.setEnabled(false);
        throw std::runtime_error("tick failed");
    });
    EXPECT_NO_THROW(t.trigger());
    EXPECT_FALSE(t.isRunning());
    setLogSink(prev);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, 1);
}
