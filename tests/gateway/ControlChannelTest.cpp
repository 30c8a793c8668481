// korzgw's control channel on a loopback port: the answers of a pass wait
// until korzgw's loop has the pass's day on disk (sendHeld()), since an
// answer may tell a deal number; a client that stops reading is closed.
#include "control/ControlChannel.h"
#include "GatewayTestSupport.h"
#include "LoopbackConnect.h"
#include "control/ControlLines.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace korzgw;

namespace
{

TEST(ControlChannelTest, AnswersWaitForThePass)
{
    GatewayData data;
    data.addFirm("0001");
    ExchangeLogic logic(data, korztest::layouts(), &korztest::nineThirty);
    ControlCommands commands(logic, [](const std::vector<Envelope> &) { return true; });
    ControlChannel channel(
        commands, [](const std::string &) {}, ControlChannel::kNoInput);
    std::string error;
    ASSERT_TRUE(channel.listen(0, error)) << error;
    const int client = loopbackConnect(channel.port());
    ASSERT_GE(client, 0);
    const std::string line = "users\n";
    ASSERT_EQ(::send(client, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    for (int i = 0; i < 50 && !channel.holdsAnswers(); ++i) {
        std::vector<pollfd> fds;
        channel.collect(fds);
        if (::poll(fds.data(), fds.size(), 5) > 0)
            channel.handle(fds);
    }
    ASSERT_TRUE(channel.holdsAnswers());
    char buf[256];
    EXPECT_LT(::recv(client, buf, sizeof buf, MSG_DONTWAIT), 0);

    channel.sendHeld();
    EXPECT_FALSE(channel.holdsAnswers());
    pollfd p{client, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    const ssize_t n = ::recv(client, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, size_t(n)), "OK\n");
    ::close(client);
}

// However a client cuts its lines into reads, down to a byte at a time, each
// byte is looked at once for the end of its line, and a line longer than the
// bound is no command.
TEST(ControlLinesTest, EachByteIsLookedAtOnceAndNoLineIsLongerThanTheBound)
{
    const size_t bound = 64;
    const std::string longest(bound, 'u'), tooLong(bound + 1, 'u');
    struct Case {
        const char *what;
        std::string bytes;
        size_t chunk;
        std::vector<std::string> lines;
        bool overLong;
    };
    const Case cases[] = {
        {"lines in one read", "users\nwaiting\n\nstop", 100, {"users", "waiting", ""}, false},
        {"a trickle", "users\r\nwaiting\nst", 1, {"users\r", "waiting"}, false},
        {"the longest line, a byte at a time", longest + "\n", 1, {longest}, false},
        {"the longest line in reads of 7", longest + "\nusers\n", 7, {longest, "users"}, false},
        {"a line past the bound, without its end", tooLong, 1, {}, true},
        {"a line past the bound, with its end",
         "users\n" + tooLong + "\nusers\n",
         100,
         {"users"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ControlLines lines(bound);
        std::vector<std::string> taken;
        for (size_t at = 0; at < c.bytes.size(); at += c.chunk) {
            lines.append(c.bytes.data() + at, std::min(c.chunk, c.bytes.size() - at));
            std::string line;
            while (lines.next(line))
                taken.push_back(line);
            EXPECT_LE(lines.pending(), bound + c.chunk);
        }
        EXPECT_EQ(taken, c.lines);
        EXPECT_EQ(lines.overLong(), c.overLong);
        if (!c.overLong)
            EXPECT_EQ(lines.scanned(), c.bytes.size());
    }
}

// A client that sends commands and never reads their answers: korzgw makes
// answers while fewer than the bound wait, closes it past the bound or once
// its answers waited the stall time without a byte taken, and logs why;
// meanwhile another client is answered in the same pass.
TEST(ControlChannelTest, AClientThatReadsNothingIsClosedAndHoldsNoOther)
{
    GatewayData data;
    data.addFirm("0001");
    ExchangeLogic logic(data, korztest::layouts(), &korztest::nineThirty);
    ControlCommands commands(logic, [](const std::vector<Envelope> &) { return true; });
    std::string log;
    GatewayLimits limits;
    limits.stallTimeoutMs = 1000;
    int64_t now = 0;
    ControlChannel channel(
        commands, [&log](const std::string &line) { log += line + "\n"; }, ControlChannel::kNoInput,
        limits, [&now] { return now; });
    std::string error;
    ASSERT_TRUE(channel.listen(0, error)) << error;
    size_t mostHeld = 0;
    const auto pass = [&channel, &mostHeld] {
        std::vector<pollfd> fds;
        channel.collect(fds);
        if (::poll(fds.data(), fds.size(), 5) > 0)
            channel.handle(fds);
        channel.tick();
        mostHeld = std::max(mostHeld, channel.buffered());
        channel.sendHeld();
    };
    // Each of its commands is answered with the list of commands.
    const std::string unknown = commands.execute("x") + "\n";
    // Sends commands without reading, pass after pass, until korzgw holds
    // something of its own for the client or has closed it.
    const auto flood = [&](int fd, bool untilClosed) {
        const std::string bytes(64 * 1024, 'x');
        std::string lines;
        for (size_t i = 0; i < bytes.size(); i += 2)
            lines += "x\n";
        const size_t open = channel.connections();
        for (int i = 0; i < 5000 && channel.connections() == open; ++i) {
            ::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            pass();
            if (!untilClosed && channel.unsent() > 0)
                return;
        }
    };
    const auto answered = [&](int fd) {
        const std::string line = "users\n";
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        pass();
        pollfd p{fd, POLLIN, 0};
        char buf[64];
        const ssize_t n = ::poll(&p, 1, 1000) > 0 ? ::recv(fd, buf, sizeof buf, 0) : -1;
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    };
    const auto closed = [](int fd) {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN))
                return true;
            if (n < 0)
                return false;
        }
    };

    // Past the bound.
    const int silent = loopbackConnect(channel.port(), 4096);
    const int other = loopbackConnect(channel.port());
    ASSERT_GE(silent, 0);
    ASSERT_GE(other, 0);
    for (int i = 0; i < 100 && channel.connections() < 2; ++i)
        pass();
    flood(silent, true);
    EXPECT_EQ(answered(other), "OK\n");
    EXPECT_LE(mostHeld, limits.controlHeld() + unknown.size());
    EXPECT_TRUE(closed(silent));
    EXPECT_NE(log.find("control: connection from 127.0.0.1 closed: more than 65536 bytes of its "
                       "answers unread"),
              std::string::npos)
        << log;
    EXPECT_EQ(channel.connections(), 1u);
    ::close(silent);

    // Below the bound, for the stall time.
    const int slow = loopbackConnect(channel.port(), 4096);
    ASSERT_GE(slow, 0);
    for (int i = 0; i < 100 && channel.connections() < 2; ++i)
        pass();
    flood(slow, false);
    ASSERT_GT(channel.unsent(), 0u);
    EXPECT_LT(channel.unsent(), limits.maxControlUnsent);
    now = 999;
    channel.tick();
    EXPECT_EQ(log.find("read nothing"), std::string::npos);
    now = 1000;
    channel.tick();
    channel.sendHeld();
    EXPECT_EQ(channel.connections(), 1u);
    EXPECT_TRUE(closed(slow));
    EXPECT_NE(log.find("control: connection from 127.0.0.1 closed: it read nothing of its answers "
                       "for 1 s"),
              std::string::npos)
        << log;
    EXPECT_EQ(answered(other), "OK\n");
    ::close(slow);
    ::close(other);
}

// A control connection that sends no whole line within the idle time, since
// its accept or its last line, is closed and logged; one that sends a line
// starts its time again. An address has at most four connections that have
// sent no line yet: a fifth is closed at its accept.
TEST(ControlChannelTest, AQuietClientIsClosedAndAnAddressHasFewThatSentNothing)
{
    GatewayData data;
    data.addFirm("0001");
    ExchangeLogic logic(data, korztest::layouts(), &korztest::nineThirty);
    ControlCommands commands(logic, [](const std::vector<Envelope> &) { return true; });
    std::string log;
    GatewayLimits limits;
    limits.logonTimeoutMs = 1000;
    int64_t now = 0;
    ControlChannel channel(
        commands, [&log](const std::string &line) { log += line + "\n"; }, ControlChannel::kNoInput,
        limits, [&now] { return now; });
    std::string error;
    ASSERT_TRUE(channel.listen(0, error)) << error;
    const auto pass = [&channel] {
        for (int i = 0; i < 20; ++i) {
            std::vector<pollfd> fds;
            channel.collect(fds);
            if (::poll(fds.data(), fds.size(), 5) <= 0)
                break;
            channel.handle(fds);
        }
        channel.tick();
        channel.sendHeld();
    };
    const auto closed = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        char buf[256];
        return ::poll(&p, 1, 1000) == 1 && ::recv(fd, buf, sizeof buf, 0) <= 0;
    };
    const std::string line = "users\n";
    const int talking = loopbackConnect(channel.port());
    ASSERT_EQ(::send(talking, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    pass();
    std::vector<int> quiet;
    for (int i = 0; i < GatewayLimits::kWaitingBeyondTerminals + 1; ++i)
        quiet.push_back(loopbackConnect(channel.port()));
    pass();
    EXPECT_EQ(channel.connections(), size_t(GatewayLimits::kWaitingBeyondTerminals + 1));
    EXPECT_TRUE(closed(quiet.back()));
    EXPECT_NE(log.find("control: connection from 127.0.0.1 closed: 4 of its connections have "
                       "sent nothing whole yet"),
              std::string::npos)
        << log;
    ::close(quiet.back());
    quiet.pop_back();
    now = 600;
    ASSERT_EQ(::send(talking, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    pass();
    now = 999;
    pass();
    EXPECT_EQ(log.find("no whole line"), std::string::npos) << log;
    EXPECT_EQ(channel.connections(), size_t(GatewayLimits::kWaitingBeyondTerminals + 1));
    now = 1000;
    pass();
    for (int fd : quiet) {
        EXPECT_TRUE(closed(fd));
        ::close(fd);
    }
    EXPECT_NE(log.find("control: connection from 127.0.0.1 closed: no whole line within 1 s"),
              std::string::npos)
        << log;
    EXPECT_EQ(channel.connections(), 1u);
    now = 1600;
    pass();
    EXPECT_EQ(channel.connections(), 0u);
    ::close(talking);
}

} // namespace
