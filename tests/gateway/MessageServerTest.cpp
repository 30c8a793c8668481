// korzgw's message server in this process, on a loopback port, with its own
// clock: connections that never log on and peers that read nothing are not
// kept.
#include "FileMessages.h"
#include "GatewayTestSupport.h"
#include "LoopbackConnect.h"
#include "NoonTimeZone.h"
#include "TestFiles.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "transport/FileFrame.h"
#include "transport/FixMessageServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace korzgw;

namespace
{

// Terminal KORZT011 of a one-firm market behind a message server of this
// process, on the real clock in the noon zone: the server's session day and
// its exchange's day run from local midnight.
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
        ASSERT_TRUE(log.open(dir + "/korzgw.log", error)) << error;
    }
    void TearDown() override
    {
        if (server)
            server->stop();
        server.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // held: as korzgw's loop holds a pass's messages.
    void start(const GatewayLimits &limits, bool held = false)
    {
        holding = held;
        assembly.reset(new korztest::Exchange(data, &ExchangeLogic::systemClock));
        logic = &assembly->logic();
        server.reset(
            new FixMessageServer(*logic, assembly->converter(), log, [this] { return now; }));
        MessageServerSettings settings;
        settings.port = 0;
        settings.storeDir = dir + "/store";
        settings.limits = limits;
        settings.holdMessages = held;
        std::string error;
        ASSERT_TRUE(server->start(settings, error)) << error;
    }

    // Serves what is ready, a few rounds, each a pass that ends (held: with
    // what waited sent, unless the pass is not to end).
    void pump(int rounds = 10, bool endPasses = true)
    {
        for (int i = 0; i < rounds; ++i) {
            std::vector<pollfd> fds;
            server->collectPollFds(fds);
            if (::poll(fds.data(), fds.size(), 5) > 0)
                server->handleReady(fds);
            std::string failure;
            if (holding && endPasses)
                EXPECT_TRUE(server->sendHeld(failure)) << failure;
        }
    }

    // A connection of the terminal that has logged on with this number; -1
    // when no Logon came back.
    int logOn(int seq, int receiveBuffer = 0, const std::string &terminal = "KORZT011")
    {
        int fd = loopbackConnect(server->port(), receiveBuffer);
        const std::string logon = packFileMessage(
            "A", terminal, "korzMsgSvr", seq, korzgw::utcSendingTime(), {{98, "0"}, {108, "30"}});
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

    korztest::NoonTimeZone noon;
    std::string dir;
    int64_t now = 0;
    GatewayData data;
    GatewayLog log;
    std::unique_ptr<korztest::Exchange> assembly;
    ExchangeLogic *logic = nullptr;
    std::unique_ptr<FixMessageServer> server;
    bool holding = false;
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

// Each bound exactly at its edge: a whole message of exactly the largest
// size is taken, one of a byte more closes the connection; bytes between
// whole messages stay counted toward what a peer may hold without a whole
// message, however many messages come between them.
TEST_F(MessageServerTest, EachBoundHoldsExactlyAtItsEdge)
{
    const GatewayLimits limits;
    start(limits);
    // A whole logon of the size given, its text filled up to it.
    const auto logonOf = [](size_t size) {
        for (size_t text = size > 200 ? size - 200 : 0;; ++text) {
            const std::string logon =
                packFileMessage("A", "KORZT011", "korzMsgSvr", 1, korzgw::utcSendingTime(),
                                {{98, "0"}, {108, "30"}, {58, std::string(text, 't')}});
            if (logon.size() >= size)
                return logon;
        }
    };
    // What comes back until a Logon or the connection's end.
    const auto reply = [this](int fd) {
        std::string in;
        for (int i = 0; i < 200 && in.find("\x01"
                                           "35=A\x01") == std::string::npos;
             ++i) {
            pump(1);
            char buf[8192];
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                in.append(buf, size_t(n));
            else if (n == 0 || errno != EAGAIN)
                break;
        }
        return in;
    };
    struct Case {
        size_t size;
        bool taken;
    };
    for (const Case &c : {Case{limits.maxFrame, true}, Case{limits.maxFrame + 1, false}}) {
        SCOPED_TRACE(c.size);
        const std::string logon = logonOf(c.size);
        ASSERT_EQ(logon.size(), c.size);
        const int fd = loopbackConnect(server->port());
        ::send(fd, logon.data(), logon.size(), MSG_NOSIGNAL);
        const std::string in = reply(fd);
        EXPECT_EQ(in.find("\x01"
                          "35=A\x01") != std::string::npos,
                  c.taken)
            << in;
        EXPECT_EQ(logText().find("a FIX message of " + std::to_string(c.size) + " bytes") !=
                      std::string::npos,
                  !c.taken);
        ::close(fd);
        pump(5);
    }

    // Heartbeats with bytes between them, a kilobyte at a time: korzgw keeps
    // the connection while the bytes between stay within the bound, and
    // closes it at the first kilobyte past it.
    const int fd = logOn(2);
    ASSERT_GE(fd, 0);
    const std::string between(1000, 'g');
    const size_t within = 2 * limits.maxFrame / between.size();
    int seq = 3;
    for (size_t i = 0; i <= within; ++i) {
        SCOPED_TRACE(i);
        const std::string wire = between + packFileMessage("0", "KORZT011", "korzMsgSvr", seq++,
                                                           korzgw::utcSendingTime(), {});
        ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL), ssize_t(wire.size()));
        pump(3);
        EXPECT_EQ(server->connections(), i < within ? 1u : 0u);
    }
    EXPECT_NE(logText().find("no FIX message in " + std::to_string((within + 1) * 1000) + " bytes"),
              std::string::npos)
        << logText();
    ::close(fd);
}

// One pass over a flood of small messages, all of it waiting at korzgw,
// takes what waits up to four reads of 16 KB, each read's messages taken
// before the next: no more, so that one flooding terminal does not starve
// the others, and no fewer, so that a flood is not served a read a pass.
// Counted, not timed: the session's stored next incoming number after the
// pass.
TEST_F(MessageServerTest, APassTakesAFloodUpToFourReads)
{
    start(GatewayLimits());
    const int fd = logOn(1);
    ASSERT_GE(fd, 0);
    // korzgw's figure, written out rather than read from GatewayLimits so
    // that a change of it is seen here.
    const size_t aPass = 4 * 16384;
    const std::string seqnums = dir + "/store/FIX.4.3-korzMsgSvr-KORZT011.seqnums";
    const auto nextIncoming = [&seqnums] {
        int sent = 0, next = 0;
        std::sscanf(korztest::readFileBytes(seqnums).c_str(), "%d : %d", &sent, &next);
        return next;
    };
    int seq = 2;
    struct Case {
        const char *what;
        size_t flood;
    };
    for (const Case &c :
         {Case{"over three reads", 3 * 16384 + 500}, Case{"over four reads", aPass + 8192}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(nextIncoming(), seq);
        std::string wire;
        // The next incoming number once the heartbeats within a pass are in.
        int afterPass = seq;
        while (wire.size() < c.flood) {
            wire +=
                packFileMessage("0", "KORZT011", "korzMsgSvr", seq++, korzgw::utcSendingTime(), {});
            if (wire.size() <= aPass)
                afterPass = seq;
        }
        ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL), ssize_t(wire.size()));
        // Every byte acknowledged, so waiting in korzgw's socket.
        int unacked = -1;
        for (int i = 0; i < 1000 && unacked != 0; ++i) {
            ::poll(nullptr, 0, 1);
            ASSERT_EQ(::ioctl(fd, SIOCOUTQ, &unacked), 0);
        }
        ASSERT_EQ(unacked, 0) << "bytes of the flood korzgw's socket has not taken";

        std::vector<pollfd> fds;
        server->collectPollFds(fds);
        ASSERT_EQ(::poll(fds.data(), fds.size(), 1000), 1);
        server->handleReady(fds);
        EXPECT_EQ(nextIncoming(), afterPass);
        // The rest in the passes after it, the connection kept.
        for (int i = 0; i < 100 && nextIncoming() < seq; ++i)
            pump(1);
        EXPECT_EQ(nextIncoming(), seq);
        ASSERT_EQ(server->connections(), 1u);
    }
    ::close(fd);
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

// Small answers leave at once, not after the peer's delayed acknowledgement:
// each accepted connection has TCP_NODELAY, read back from the socket as the
// library's test reads its own.
TEST_F(MessageServerTest, AcceptedConnectionsSendWithoutDelay)
{
    start(GatewayLimits());
    const int idle = loopbackConnect(server->port());
    const int terminal = logOn(1);
    ASSERT_GE(terminal, 0);
    std::vector<pollfd> fds;
    server->collectPollFds(fds);
    int accepted = 0;
    for (const pollfd &p : fds) {
        int listening = 0, on = -1;
        socklen_t len = sizeof listening;
        if (::getsockopt(p.fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || listening)
            continue;
        len = sizeof on;
        ASSERT_EQ(::getsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
        EXPECT_EQ(on, 1) << "descriptor " << p.fd;
        ++accepted;
    }
    EXPECT_EQ(accepted, 2);
    ::close(idle);
    ::close(terminal);
}

// The window keys (FormID, 80003) of the application messages a connection
// receives, in their order, until it has count of them; and their sequence
// numbers.
struct Received {
    std::vector<std::string> keys;
    std::vector<int> seqs;
    // Messages sent again (PossDupFlag Y).
    int resent = 0;
};

Received readApp(int fd, size_t count, int idleRounds = 200)
{
    Received r;
    std::string in;
    size_t pos = 0;
    for (int idle = 0; r.keys.size() < count && idle < idleRounds;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) {
            ++idle;
            continue;
        }
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        idle = 0;
        in.append(buf, static_cast<size_t>(n));
        // Whole messages end with their checksum field.
        for (size_t end; (end = in.find("\x01"
                                        "10=",
                                        pos)) != std::string::npos &&
                         in.size() >= end + 8;
             pos = end + 8) {
            const std::string msg = in.substr(pos, end - pos);
            if (msg.find("\x01"
                         "35=U") == std::string::npos)
                continue;
            const size_t k = msg.find("\x01"
                                      "80003=");
            const size_t q = msg.find("\x01"
                                      "34=");
            r.keys.push_back(k == std::string::npos ? "?" : msg.substr(k + 7, 8));
            r.seqs.push_back(q == std::string::npos ? 0 : std::atoi(msg.c_str() + q + 4));
            r.resent += msg.find("\x01"
                                 "43=Y\x01") != std::string::npos;
        }
    }
    return r;
}

// A notice record with this window key.
std::string notice(int key)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0597%08d1015000000", key);
    return buf;
}

std::string keyText(int key)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08d", key);
    return buf;
}

// A record for many terminals at once is converted once, and every terminal
// gets its records in the order they were made, with its own numbers.
TEST_F(MessageServerTest, ABroadcastIsConvertedOnceAndReachesEveryTerminalInOrder)
{
    data.addTerminal({"KORZT021", "KORZT023"});
    start(GatewayLimits());
    const int a = logOn(1, 0, "KORZT011"), b = logOn(1, 0, "KORZT021");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const size_t before = server->conversions();
    std::vector<Envelope> out;
    for (int key = 1; key <= 3; ++key)
        for (const char *t : {"KORZT011", "KORZT021"})
            out.push_back({t, notice(key)});
    // One record for one of them only, between the broadcasts.
    out.insert(out.begin() + 2, Envelope{"KORZT021", notice(9)});
    EXPECT_TRUE(server->deliver(out));
    EXPECT_EQ(server->conversions() - before, 4u);

    const Received toA = readApp(a, 3), toB = readApp(b, 4);
    EXPECT_EQ(toA.keys, (std::vector<std::string>{keyText(1), keyText(2), keyText(3)}));
    EXPECT_EQ(toB.keys, (std::vector<std::string>{keyText(1), keyText(9), keyText(2), keyText(3)}));
    // Each session numbers its own messages, one after the other.
    for (const Received *r : {&toA, &toB})
        for (size_t i = 1; i < r->seqs.size(); ++i)
            EXPECT_EQ(r->seqs[i], r->seqs[i - 1] + 1);
    ::close(a);
    ::close(b);
}

// What a broadcast stored for a session is what it sent: a resend request
// gets the same records again, in order, under their own numbers.
TEST_F(MessageServerTest, BroadcastsAreSentAgainFromTheStoreInOrder)
{
    data.addTerminal({"KORZT021", "KORZT023"});
    start(GatewayLimits());
    const int a = logOn(1, 0, "KORZT011"), b = logOn(1, 0, "KORZT021");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::vector<Envelope> out;
    for (int key = 1; key <= 3; ++key)
        for (const char *t : {"KORZT021", "KORZT011"})
            out.push_back({t, notice(key)});
    ASSERT_TRUE(server->deliver(out));
    const Received first = readApp(a, 3);
    ASSERT_EQ(first.seqs.size(), 3u);
    EXPECT_EQ(readApp(b, 3).keys.size(), 3u);

    const std::string resend =
        packFileMessage("2", "KORZT011", "korzMsgSvr", 2, korzgw::utcSendingTime(),
                        {{7, std::to_string(first.seqs[0])}, {16, "0"}});
    ::send(a, resend.data(), resend.size(), MSG_NOSIGNAL);
    pump(5);
    const Received again = readApp(a, 3);
    EXPECT_EQ(again.keys, first.keys);
    EXPECT_EQ(again.seqs, first.seqs);
    EXPECT_EQ(again.resent, 3);
    ::close(a);
    ::close(b);
}

// Held as korzgw's loop holds them, a pass's messages and what they change
// in the session's files wait for sendHeld(), which comes once the pass's
// day is on disk: a kill before then leaves the files as they were, so a
// restarted korzgw neither resends nor counts what it never kept.
TEST_F(MessageServerTest, HeldMessagesAndTheirSessionFilesWaitForThePass)
{
    start(GatewayLimits(), true);
    const int fd = logOn(1);
    ASSERT_GE(fd, 0);
    const std::string files = dir + "/store/FIX.4.3-korzMsgSvr-KORZT011.";
    auto kept = [&files] {
        return korztest::readFileBytes(files + "seqnums") + korztest::readFileBytes(files + "body");
    };
    const std::string before = kept();
    ASSERT_TRUE(server->deliver({{"KORZT011", notice(1)}, {"KORZT011", notice(2)}}));
    pump(5, false);
    EXPECT_TRUE(server->holdsMessages());
    EXPECT_EQ(kept(), before);
    EXPECT_TRUE(readApp(fd, 1, 5).keys.empty());

    std::string failure;
    EXPECT_TRUE(server->sendHeld(failure)) << failure;
    EXPECT_FALSE(server->holdsMessages());
    EXPECT_EQ(readApp(fd, 2).keys, (std::vector<std::string>{keyText(1), keyText(2)}));
    EXPECT_NE(kept(), before);
    ::close(fd);
}

// A pass whose messages the session's files cannot take (here a file that
// may grow no more, `ulimit -f`) sends none of them, and says which file
// failed and why: a restart would not know what the dealer was told.
TEST_F(MessageServerTest, HeldMessagesTheSessionFilesCannotTakeDoNotLeave)
{
    start(GatewayLimits(), true);
    const int fd = logOn(1);
    ASSERT_GE(fd, 0);
    const std::string body = dir + "/store/FIX.4.3-korzMsgSvr-KORZT011.body";
    ASSERT_TRUE(server->deliver({{"KORZT011", notice(1)}}));
    pump(5, false);
    ASSERT_TRUE(server->holdsMessages());

    ::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit full = was;
    full.rlim_cur = rlim_t(korztest::readFileBytes(body).size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    std::string failure;
    const bool sent = server->sendHeld(failure);
    ::setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_FALSE(sent);
    EXPECT_NE(failure.find(body), std::string::npos) << failure;
    EXPECT_NE(failure.find("File too large"), std::string::npos) << failure;
    EXPECT_TRUE(readApp(fd, 1, 5).keys.empty());
    ::close(fd);
}

// A terminal that reads nothing holds back neither the exchange nor another
// terminal; it gets all of its records, in order, once it reads again.
TEST_F(MessageServerTest, ATerminalThatReadsNothingHoldsBackNoOther)
{
    data.addTerminal({"KORZT021", "KORZT023"});
    start(GatewayLimits());
    const int slow = logOn(1, 4096, "KORZT011"), reader = logOn(1, 0, "KORZT021");
    ASSERT_GE(slow, 0);
    ASSERT_GE(reader, 0);
    // Far more than the slow terminal's socket takes.
    const int records = 5000;
    std::vector<std::string> keys;
    for (int key = 1; key <= records; ++key) {
        ASSERT_TRUE(server->deliver({{"KORZT011", notice(key)}, {"KORZT021", notice(key)}})) << key;
        keys.push_back(keyText(key));
    }
    EXPECT_EQ(readApp(reader, keys.size()).keys, keys);
    std::string peer;
    EXPECT_TRUE(server->loggedOnFrom("KORZT011", peer));
    EXPECT_EQ(readApp(slow, keys.size()).keys, keys);
    ::close(slow);
    ::close(reader);
}

// Application messages of a logged-on connection, and what came back.
class MessageServerRecordsTest : public MessageServerTest
{
  protected:
    void SetUp() override
    {
        MessageServerTest::SetUp();
        data.addUser({"spy", "Zx9Qw7Lm", "0001", false, 'N', "15"});
        start(GatewayLimits());
        fra = &assembly->market(kFraDesk);
        fd = logOn(1);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
        MessageServerTest::TearDown();
    }
    // Sends an application message and gathers what comes back until a
    // message of one of the types arrives; every message, SOH shown as "|".
    std::string exchange(const std::string &msgType, const std::vector<FixField> &body,
                         const std::vector<std::string> &until)
    {
        const std::string m = packFileMessage(msgType, "KORZT011", "korzMsgSvr", ++seq,
                                              korzgw::utcSendingTime(), body);
        ::send(fd, m.data(), m.size(), MSG_NOSIGNAL);
        std::string in;
        auto arrived = [&] {
            for (const std::string &t : until)
                if (in.find("\x01"
                            "35=" +
                            t + "\x01") != std::string::npos)
                    return true;
            return false;
        };
        for (int i = 0; i < 200 && !arrived(); ++i) {
            pump(1);
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                in.append(buf, static_cast<size_t>(n));
        }
        for (char &c : in)
            if (c == '\x01')
                c = '|';
        return in;
    }
    static std::vector<FixField> header(const std::string &funCode)
    {
        return {{80001, "02"},
                {80002, funCode},
                {80003, "00000001"},
                {80004, "093000"},
                {80005, "0000"}};
    }

    QuoteMarket *fra = nullptr;
    int fd = -1;
    int seq = 1;
};

// A record korzgw cannot convert still gets the reply the request waits for,
// with a refusal code; where no reply record can be made, a FIX reject.
TEST_F(MessageServerRecordsTest, ARecordThatCannotBeConvertedIsAnswered)
{
    std::vector<FixField> login = header("0201");
    login.insert(login.end(),
                 {{80006, "dealer1"}, {80007, "pw"}, {80008, "0001"}, {80009, "02100"}});
    ASSERT_NE(exchange("UL01", login, {"UL02"}).find("|80005=0000|"), std::string::npos);

    // Two counterparties announced, one sent.
    std::vector<FixField> quote = header("1001");
    quote.insert(quote.end(), {{80030, "N"},
                               {80031, "00007"},
                               {117, "Q0001"},
                               {80021, "0306"},
                               {80022, "B"},
                               {80107, "005"},
                               {223, "001.6500"},
                               {80032, "Y"},
                               {80033, "000"},
                               {80023, "01"},
                               {382, "002"},
                               {375, "0002"}});
    const std::string reply = exchange("UFQ01", quote, {"UFQ20", "3"});
    EXPECT_NE(reply.find("|35=UFQ20|"), std::string::npos) << reply;
    EXPECT_NE(reply.find("|80005=0002|80035=00007|"), std::string::npos) << reply;
    EXPECT_NE(logText().find("fewer counterparties than the count says"), std::string::npos);

    // A message type korzgw has no layout for.
    const std::string rejected = exchange("UZZ99", header("9999"), {"3"});
    EXPECT_NE(rejected.find("|35=3|"), std::string::npos) << rejected;
    EXPECT_NE(rejected.find("|45=" + std::to_string(seq) + "|"), std::string::npos) << rejected;
}

// A record is read only under the layout of its own message type, and no log
// line shows a password however the record was laid out.
TEST_F(MessageServerRecordsTest, ALoginUnderAnotherMessagesLayoutIsRefusedAndMasked)
{
    // The trade layout's columns carry a login of user spy: user ID at 24-31,
    // password at 32-39, firm and version after them.
    std::vector<FixField> disguised = header("0201");
    disguised.insert(disguised.end(), {{80030, "s"},
                                       {80031, "py   "},
                                       {80036, "  Zx9"},
                                       {117, "Qw7Lm"},
                                       {223, "00010210"},
                                       {80107, "0"}});
    const std::string answer = exchange("UFT01", disguised, {"UL02", "3"});
    EXPECT_NE(answer.find("|35=3|"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("|35=UL02|"), std::string::npos) << answer;
    EXPECT_EQ(logic->userOn("KORZT011"), "");
    const std::string logged = logText();
    EXPECT_EQ(logged.find("Zx9"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Qw7Lm"), std::string::npos) << logged;

    // Under its own layout the same login is served, its password starred out.
    std::vector<FixField> login = header("0201");
    login.insert(login.end(),
                 {{80006, "spy"}, {80007, "Zx9Qw7Lm"}, {80008, "0001"}, {80009, "02100"}});
    EXPECT_NE(exchange("UL01", login, {"UL02"}).find("|35=UL02|"), std::string::npos);
    EXPECT_EQ(logic->userOn("KORZT011"), "spy");
    EXPECT_EQ(logText().find("Zx9"), std::string::npos);
}

// No log line shows a password, whatever carries it and whatever korzgw made
// of the message: a login under a MsgType korzgw has no layout for, a value
// spilling past its column into the password's, FIX's own Password field, a
// field glued to the one before it without a separator, a value no column
// holds (also in the reason a refusal names).
TEST_F(MessageServerRecordsTest, NoPasswordReachesTheLogHoweverItIsSent)
{
    auto login = [](const std::vector<FixField> &body) {
        std::vector<FixField> fields = header("0201");
        fields.insert(fields.end(), body.begin(), body.end());
        return fields;
    };
    struct Case {
        const char *what, *msgType;
        std::vector<FixField> body;
        const char *password;
    };
    const std::vector<Case> cases = {
        {"a MsgType without layout", "UZZ99", login({{80006, "spy"}, {80030, "Pw1Unkno"}}),
         "Pw1Unkno"},
        {"no record's MsgType", "ZZ", login({{80006, "spy"}, {80031, "Pw2Other"}}), "Pw2Other"},
        {"spilling past its column", "UL01",
         login({{80006, "spy     Pw3Spill"}, {80008, "0001"}, {80009, "02100"}}), "Pw3Spill"},
        {"FIX's Password", "UL01",
         login({{80006, "spy"}, {554, "Pw4Fix55"}, {80008, "0001"}, {80009, "02100"}}), "Pw4Fix55"},
        {"glued to the field before", "UL01",
         login({{80006, "spy"}, {80008, "000180007=Pw5Glued"}, {80009, "02100"}}), "Pw5Glued"},
        {"a counterparty too long", "UFQ01",
         [] {
             std::vector<FixField> quote = header("1001");
             quote.insert(quote.end(), {{382, "001"}, {375, "0002Pw6Contr"}});
             return quote;
         }(),
         "Pw6Contr"},
    };
    for (const Case &c : cases) {
        exchange(c.msgType, c.body, {"3", "UL02", "UFQ20"});
        const std::string logged = logText();
        EXPECT_NE(logged.find(std::string("35=") + c.msgType + "|"), std::string::npos) << c.what;
        EXPECT_EQ(logged.find(c.password), std::string::npos) << c.what << "\n" << logged;
    }
    EXPECT_EQ(logic->userOn("KORZT011"), "");
}

} // namespace
