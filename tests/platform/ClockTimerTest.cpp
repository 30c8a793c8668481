#include "NoonTimeZone.h"
#include "platform/AppLog.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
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

// The local time of each instant is the zone's at that instant, though the
// zone is asked only once a second: across a change to and from summer
// time, across midnight, before the epoch, and when the zone changes within
// a second (the instants in the order given, each right after the one
// before, in the same second of the PC's clock).
TEST(Clock, LocalTimeIsTheZonesAtEveryInstant)
{
    const char *const cet = "CET-1CEST,M3.5.0,M10.5.0/3";
    struct Case {
        const char *zone; // TZ
        const char *utc;
        const char *local; // yyyy-MM-dd HH:mm:ss.zzz
        int offsetSeconds;
    } cases[] = {
        {cet, "2024-03-31T00:59:59.999Z", "2024-03-31 01:59:59.999", 3600},
        {cet, "2024-03-31T01:00:00.000Z", "2024-03-31 03:00:00.000", 7200},
        {cet, "2024-03-31T01:00:00.500Z", "2024-03-31 03:00:00.500", 7200},
        {cet, "2024-10-27T00:59:59.999Z", "2024-10-27 02:59:59.999", 7200},
        {cet, "2024-10-27T01:00:00.000Z", "2024-10-27 02:00:00.000", 3600},
        {cet, "2024-01-05T22:59:59.999Z", "2024-01-05 23:59:59.999", 3600},
        {cet, "2024-01-05T23:00:00.000Z", "2024-01-06 00:00:00.000", 3600},
        {cet, "1969-12-31T23:59:59.999Z", "1970-01-01 00:59:59.999", 3600},
        // Before the epoch an instant is in the second before, as its zone's
        // change to summer time in 1969 shows: half a second before it, then
        // at it.
        {"America/New_York", "1969-04-27T06:59:59.500Z", "1969-04-27 01:59:59.500", -18000},
        {"America/New_York", "1969-04-27T07:00:00.000Z", "1969-04-27 03:00:00.000", -14400},
        // The same second in another zone, then back.
        {"TPE-8", "2024-01-05T23:00:00.000Z", "2024-01-06 07:00:00.000", 28800},
        {"EST5", "2024-01-05T23:00:00.000Z", "2024-01-05 18:00:00.000", -18000},
        {cet, "2024-01-05T23:00:00.000Z", "2024-01-06 00:00:00.000", 3600},
        {"UTC0", "2024-01-05T23:59:59.999Z", "2024-01-05 23:59:59.999", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        korztest::HeldTimeZone zone(c.zone);
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODateWithMs);
        ASSERT_TRUE(at.isValid());
        const QDateTime local = Clock::localTimeAt(at.toMSecsSinceEpoch());
        EXPECT_EQ(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(), c.local);
        EXPECT_EQ(local.offsetFromUtc(), c.offsetSeconds);
        EXPECT_EQ(local.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());
    }
    // The PC's clock, in the process's zone as in one held.
    for (const char *zone : {static_cast<const char *>(nullptr), cet}) {
        std::unique_ptr<korztest::HeldTimeZone> held;
        if (zone)
            held = std::make_unique<korztest::HeldTimeZone>(zone);
        const QDateTime qt = QDateTime::currentDateTime(), ours = Clock::now();
        EXPECT_LT(std::abs(qt.msecsTo(ours)), 1000) << (zone ? zone : "the process's");
        EXPECT_EQ(qt.offsetFromUtc(), ours.offsetFromUtc()) << (zone ? zone : "the process's");
    }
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
