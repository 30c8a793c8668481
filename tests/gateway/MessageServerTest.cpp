// korzgw's message server in this process, on a loopback port, with its own
// clock: connections that never log on and peers that read nothing are not
// kept.
#include "FileFrame.h"
#include "LoopbackConnect.h"
#include "FixMessageServer.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace korzgw;

namespace
{

std::string utcNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H:%M:%S", &tm);
    return buf;
}

// Terminal KORZT011 of a one-firm market behind a message server of this
// process.
class MessageServerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzgw-msgserver-XXXXXX";
        dir = ::mkdtemp(tmpl);
        data.addFirm("0001");
        data.addTerminal({"KORZT011", "KORZT013"});
        data.addUser({"dealer1", "pw", "0001", false, 'N'});
        std::string error;
        ASSERT_TRUE(layouts.loadFile(std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini", error))
            << error;
        ASSERT_TRUE(log.open(dir + "/korzgw.log", error)) << error;
    }
    void TearDown() override
    {
        if (server)
            server->stop();
        server.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    void start(const GatewayLimits &limits)
    {
        logic.reset(new ExchangeLogic(data));
        converter.reset(new RecordConverter(layouts));
        server.reset(new FixMessageServer(*logic, *converter, log, [this] { return now; }));
        MessageServerSettings settings;
        settings.port = 0;
        settings.storeDir = dir + "/store";
        settings.limits = limits;
        std::string error;
        ASSERT_TRUE(server->start(settings, error)) << error;
    }

    // Serves what is ready, a few rounds.
    void pump(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i) {
            std::vector<pollfd> fds;
            server->collectPollFds(fds);
            if (::poll(fds.data(), fds.size(), 5) > 0)
                server->handleReady(fds);
        }
    }

    // A connection of KORZT011 that has logged on with this number; -1 when
    // no Logon came back.
    int logOn(int seq, int receiveBuffer = 0)
    {
        int fd = loopbackConnect(server->port(), receiveBuffer);
        const std::string logon =
            packFileMessage("A", "KORZT011", "korzMsgSvr", seq, utcNow(), {{98, "0"}, {108, "30"}});
        ::send(fd, logon.data(), logon.size(), MSG_NOSIGNAL);
        std::string in;
        for (int i = 0; i < 200 && in.find("\x01"
                                           "35=A\x01") == std::string::npos;
             ++i) {
            pump(1);
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                in.append(buf, static_cast<size_t>(n));
        }
        if (in.find("\x01"
                    "35=A\x01") == std::string::npos) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    std::string logText() { return korztest::readFileBytes(dir + "/korzgw.log"); }

    std::string dir;
    int64_t now = 0;
    GatewayData data;
    RecordLayouts layouts;
    GatewayLog log;
    std::unique_ptr<ExchangeLogic> logic;
    std::unique_ptr<RecordConverter> converter;
    std::unique_ptr<FixMessageServer> server;
};

// Whether the peer closed the socket (EOF or reset), reading what is there.
bool closedByPeer(int fd)
{
    char buf[65536];
    for (int i = 0; i < 1000; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            return false;
        if (::recv(fd, buf, sizeof buf, 0) <= 0)
            return true;
    }
    return false;
}

TEST_F(MessageServerTest, ConnectionsThatDoNotLogOnInTimeAreClosed)
{
    GatewayLimits limits;
    limits.logonTimeoutMs = 1000;
    start(limits);
    const int idle = loopbackConnect(server->port());
    const int terminal = logOn(1);
    ASSERT_GE(terminal, 0);
    std::string peer;
    ASSERT_TRUE(server->loggedOnFrom("KORZT011", peer));
    EXPECT_EQ(peer, "127.0.0.1");

    now = 999;
    server->tick();
    EXPECT_EQ(server->connections(), 2u);
    now = 1000;
    server->tick();
    EXPECT_EQ(server->connections(), 1u);
    EXPECT_TRUE(closedByPeer(idle));
    EXPECT_NE(logText().find("connection from 127.0.0.1: no logon within 1 s; connection closed"),
              std::string::npos);
    // The logged-on terminal stays.
    EXPECT_TRUE(server->loggedOnFrom("KORZT011", peer));
    ::close(idle);
    ::close(terminal);
}

TEST_F(MessageServerTest, APeerThatReadsNothingIsDroppedAndItsSessionFreed)
{
    GatewayLimits limits;
    limits.maxUnsent = 64 * 1024;
    start(limits);
    const int terminal = logOn(1, 4096);
    ASSERT_GE(terminal, 0);
    // Notices for the terminal, none of them read.
    const Envelope notice{"KORZT011", "0597000000001015000000"};
    int sent = 0;
    while (server->connections() > 0 && sent < 100000) {
        server->deliver({notice});
        if (++sent % 100 == 0)
            server->tick();
    }
    EXPECT_EQ(server->connections(), 0u) << sent << " notices sent";
    EXPECT_NE(logText().find("KORZT011: more than 65536 bytes unread; connection closed"),
              std::string::npos);
    std::string peer;
    EXPECT_FALSE(server->loggedOnFrom("KORZT011", peer));
    ::close(terminal);

    // The terminal may log on again at once, with its next number.
    const int again = logOn(2);
    EXPECT_GE(again, 0);
    ::close(again);
}

} // namespace
