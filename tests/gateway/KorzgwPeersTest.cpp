// Every port of korzgw against a peer that breaks its bounds: a line or
// frame past the bound, a peer that never reads its answers, a trickle. The
// table walks the ports korzgw names in the answer of "buffered"; for each
// fault another peer of the same port is answered at once and what korzgw
// holds for the port's peers stays within the port's bound; past a bound the
// peer is closed and korzgw logs why.
#include "FileMessages.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LoopbackConnect.h"
#include "TestFiles.h"
#include "control/ControlClient.h"
#include "transport/FileFrame.h"
#include "transport/GatewayLimits.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using korzgw::GatewayLimits;

// A namespace of its own: the area's tests are built as one unit.
namespace korzgw_peers
{

// The test's normal wait for an answer: a bound on a wait that ends as soon
// as the answer is there, long enough for a machine busy with other tests.
const int kAnswerWaitMs = 15000;

std::string fix(const std::string &type, const std::string &terminal, int seq,
                const std::vector<korzgw::FixField> &body)
{
    return korzgw::packFileMessage(type, terminal, "korzMsgSvr", seq, korzgw::utcSendingTime(),
                                   body);
}

std::string logon(const std::string &terminal, int seq, const std::string &text = std::string())
{
    std::vector<korzgw::FixField> body = {{98, "0"}, {108, "30"}};
    if (!text.empty())
        body.push_back({58, text});
    return fix("A", terminal, seq, body);
}

// Sends what the socket takes now; false once korzgw has closed it.
bool sendSome(int fd, const std::string &bytes, size_t &sent)
{
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}

// A byte a write, each on its way before the next.
void trickle(int fd, const std::string &bytes)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (char c : bytes)
        ASSERT_EQ(::send(fd, &c, 1, MSG_NOSIGNAL), 1);
}

// Reads until the bytes hold what is awaited, korzgw closes or the wait ends.
bool awaitIn(int fd, const std::function<bool(const std::string &)> &arrived)
{
    std::string in;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (!arrived(in) && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, size_t(n));
    }
    return arrived(in);
}

bool awaitText(int fd, const std::string &text)
{
    return awaitIn(fd,
                   [&text](const std::string &in) { return in.find(text) != std::string::npos; });
}

// Whether korzgw closed the connection (end or reset), whatever it sent first.
bool closedByKorzgw(int fd)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[65536];
        if (::recv(fd, buf, sizeof buf, 0) <= 0)
            return true;
    }
    return false;
}

std::string longestCommand()
{
    std::string line = "announce 0099 99 - 20260101";
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "\u516c"; // 公, two bytes in Big5
    for (int i = 0; i < 99; ++i)
        line += " " + text;
    return line;
}

// The room's terminals: more of them than may wait on one address, for each
// port of korzgw (a terminal logs on once a test).
const int kRoomTerminals = 3 * (GatewayLimits::kWaitingBeyondTerminals + 1);

std::string roomTerminal(int i, char channel)
{
    char id[16];
    std::snprintf(id, sizeof id, "KP%05d%c", i, channel);
    return id;
}

class KorzgwPeers : public ::testing::Test
{
  public:
    void SetUp() override
    {
        dir = korztest::tempDir();
        // The sample data with the room's terminals.
        ASSERT_EQ(std::system(("cp -r '" KORZ_SOURCE_DIR "/data' '" + dir + "/data'").c_str()), 0);
        std::string terminals = korztest::readFileBytes(dir + "/data/gateway/terminals.csv");
        for (int i = 0; i < kRoomTerminals; ++i)
            terminals += roomTerminal(i, '1') + "," + roomTerminal(i, '3') + "\n";
        korztest::writeFileBytes(dir + "/data/gateway/terminals.csv", terminals);
        ASSERT_TRUE(gw.start(korzgwArgs())) << gw.error();
        std::string error;
        ASSERT_TRUE(control.connect("127.0.0.1", gw.controlPort(), error)) << error;
    }
    std::vector<std::string> korzgwArgs() const
    {
        return {"--data", dir + "/data",       "--store",        dir + "/store",
                "--log",  dir + "/korzgw.log", "--control-port", "0"};
    }
    void TearDown() override
    {
        EXPECT_EQ(gw.stop(), 0);
        if (!HasFailure())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    std::string command(const std::string &line)
    {
        std::string answer, error;
        return control.command(line, answer, error, kAnswerWaitMs) ? answer : "no answer: " + error;
    }
    // What korzgw holds for each port's peers.
    std::map<std::string, size_t> buffered()
    {
        std::map<std::string, size_t> ports;
        std::istringstream in(command("buffered"));
        std::string word;
        in >> word;
        EXPECT_EQ(word, "OK");
        while (in >> word) {
            const size_t eq = word.find('=');
            ports[word.substr(0, eq)] = std::stoul(word.substr(eq + 1));
        }
        return ports;
    }
    // Whether korzgw's log has the line, within the wait.
    bool logged(const std::string &text)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
        do {
            if (korztest::readFileBytes(dir + "/korzgw.log").find(text) != std::string::npos)
                return true;
            ::poll(nullptr, 0, 20);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Another terminal logs on and off again.
    bool otherTerminal()
    {
        const int fd = loopbackConnect(gw.port());
        ::send(fd, logon("KORZT021", otherSeq).data(), logon("KORZT021", otherSeq).size(),
               MSG_NOSIGNAL);
        const bool on = awaitText(fd, "\x01"
                                      "35=A\x01");
        const std::string logout = fix("5", "KORZT021", otherSeq + 1, {});
        ::send(fd, logout.data(), logout.size(), MSG_NOSIGNAL);
        const bool off = awaitText(fd, "\x01"
                                       "35=5\x01");
        otherSeq += 2;
        ::close(fd);
        return on && off;
    }
    // Another file connection asks for a file (and is refused: no terminal
    // of its is logged on).
    bool otherFileRequest()
    {
        const int fd = loopbackConnect(gw.filePort());
        const std::string request = korztest::clientMessage("0111", "003");
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        const bool answered = awaitIn(fd, [](const std::string &in) {
            return korztest::summary(korztest::answers(in)) == "0112/0004";
        });
        ::close(fd);
        return answered;
    }

    // Test requests of terminal KORZT011, numbered on, as many as its socket
    // takes within a moment; false when it took nothing.
    bool sendTestRequests(int fd)
    {
        if (testRequestBytes.empty())
            for (int i = 0; i < 1000; ++i) {
                ++testRequests;
                testRequestBytes +=
                    fix("1", "KORZT011", testRequests, {{112, std::to_string(testRequests)}});
            }
        size_t sent = 0;
        sendSome(fd, testRequestBytes, sent);
        pollfd p{fd, POLLOUT, 0};
        if (sent == 0 && ::poll(&p, 1, 20) > 0)
            sendSome(fd, testRequestBytes, sent);
        testRequestBytes.erase(0, sent);
        return sent > 0;
    }
    // A good peer of the port is answered within the normal wait.
    bool answersAGoodPeer(const std::string &port)
    {
        if (port == "message")
            return otherTerminal();
        if (port == "file")
            return otherFileRequest();
        if (port == "control")
            return command("users").compare(0, 2, "OK") == 0;
        ADD_FAILURE() << "no good peer for korzgw's port " << port;
        return false;
    }
    // The port's number, by the name "buffered" gives it.
    int portNumber(const std::string &port) const
    {
        return port == "message"   ? gw.port()
               : port == "file"    ? gw.filePort()
               : port == "control" ? gw.controlPort()
                                   : 0;
    }
    // The most korzgw may hold for one connection of the port.
    static size_t heldBound(const std::string &port)
    {
        const GatewayLimits limits;
        return port == "message" ? limits.messageHeld()
               : port == "file"  ? limits.fileHeld()
                                 : limits.controlHeld();
    }
    // Starts korzgw again (as SetUp did) with at most this many descriptors.
    void restartWithDescriptors(int files)
    {
        ASSERT_EQ(gw.stop(), 0);
        gw.setFileLimit(files);
        ASSERT_TRUE(gw.start(korzgwArgs())) << gw.error();
        std::string error;
        ASSERT_TRUE(control.connect("127.0.0.1", gw.controlPort(), error)) << error;
    }

    // Whether korzgw's log has the line now.
    bool inLog(const std::string &text)
    {
        return korztest::readFileBytes(dir + "/korzgw.log").find(text) != std::string::npos;
    }

    std::string dir;
    korztest::GatewayProcess gw;
    korzgw::ControlClient control;
    int otherSeq = 1;
    int testRequests = 1;
    std::string testRequestBytes;
};

// A connection to the loopback port from another loopback address, or -1.
int connectFrom(const std::string &from, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// How many of the connections korzgw has closed, once at least `closed` of
// them are or the normal wait has passed: connections counted, not time.
size_t closedOnceCounted(const std::vector<int> &fds, size_t closed)
{
    std::vector<bool> ended(fds.size(), false);
    size_t count = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (count < closed && std::chrono::steady_clock::now() < end) {
        std::vector<pollfd> open;
        for (size_t i = 0; i < fds.size(); ++i)
            if (!ended[i])
                open.push_back({fds[i], POLLIN, 0});
        if (::poll(open.data(), open.size(), 100) <= 0)
            continue;
        for (size_t i = 0, k = 0; i < fds.size(); ++i) {
            if (ended[i])
                continue;
            const pollfd &p = open[k++];
            char buf[256];
            if (p.revents && ::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT) <= 0 &&
                errno != EAGAIN) {
                ended[i] = true;
                ++count;
            }
        }
    }
    return count;
}

// Every port against peers that use up its connections: a few idle ones, a
// flood from one address that never logs on, the flood from an address with
// more terminals logged on than may wait (the terminals are no waiting
// connections: not one of them is closed, and each lets one more wait on
// the ports that serve terminals), and the flood again with korzgw under a
// small limit of descriptors (more connections than it has). The table walks
// the ports "buffered" names; in every row a good peer of every port is
// answered within the normal wait, an address keeps no more connections that
// sent nothing than the rule lets it, and what korzgw holds stays within
// each port's bound.
TEST_F(KorzgwPeers, EveryPortEndsItsConnectionsAndNoPeerStarvesAnother)
{
    const int waitingAllowed = GatewayLimits::kWaitingBeyondTerminals;
    // More connections than korzgw has descriptors in the last rows.
    const int descriptors = 256, flood = 300;
    struct Row {
        const char *what;
        int connections;
        bool underLimit;
        // Terminals logged on from the address first.
        int terminals;
    };
    const Row rows[] = {
        {"idle connections", waitingAllowed, false, 0},
        {"a flood from one address that never logs on", flood, false, 0},
        {"a flood from an address with more terminals logged on than may wait", flood, false,
         waitingAllowed + 1},
        {"a flood with korzgw under a limit of 256 descriptors", flood, true, 0},
    };
    const std::map<std::string, size_t> ports = buffered();
    ASSERT_FALSE(ports.empty());
    int address = 20, terminal = 0;
    for (const Row &row : rows) {
        if (row.underLimit) {
            restartWithDescriptors(descriptors);
            if (HasFatalFailure())
                return;
        }
        for (const auto &port : ports) {
            SCOPED_TRACE(port.first + " port, " + row.what);
            // Each row's peers from an address of their own.
            const std::string from = "127.0.0." + std::to_string(address++);
            std::vector<int> terminals;
            for (int i = 0; i < row.terminals; ++i, ++terminal) {
                ASSERT_LT(terminal, kRoomTerminals);
                const int fd = connectFrom(from, gw.port());
                ASSERT_GE(fd, 0);
                terminals.push_back(fd);
                const std::string on = logon(roomTerminal(terminal, '1'), 1);
                ::send(fd, on.data(), on.size(), MSG_NOSIGNAL);
                EXPECT_TRUE(awaitText(fd, "\x01"
                                          "35=A\x01"))
                    << "terminal " << i + 1 << " of " << from;
            }
            // The control port serves no terminal.
            const int allowed = waitingAllowed + (port.first == "control" ? 0 : row.terminals);
            std::vector<int> peers;
            for (int i = 0; i < row.connections; ++i) {
                const int fd = connectFrom(from, portNumber(port.first));
                ASSERT_GE(fd, 0) << "connection " << i;
                peers.push_back(fd);
            }
            const size_t kept = peers.size() - closedOnceCounted(peers, peers.size() - allowed);
            EXPECT_LE(kept, size_t(allowed));
            if (row.connections > allowed)
                EXPECT_TRUE(logged("connection from " + from +
                                   " closed: " + std::to_string(allowed) +
                                   " of its connections have sent nothing whole yet"));
            for (const auto &other : ports) {
                EXPECT_TRUE(answersAGoodPeer(other.first)) << other.first;
                EXPECT_LE(buffered()[other.first], heldBound(other.first)) << other.first;
            }
            // The terminals are served still.
            for (size_t i = 0; i < terminals.size(); ++i) {
                const std::string request =
                    fix("1", roomTerminal(terminal - int(terminals.size()) + int(i), '1'), 2,
                        {{112, "still-there"}});
                ::send(terminals[i], request.data(), request.size(), MSG_NOSIGNAL);
                EXPECT_TRUE(awaitText(terminals[i], "112=still-there")) << "terminal " << i + 1;
            }
            for (int fd : peers)
                ::close(fd);
            for (int fd : terminals)
                ::close(fd);
        }
    }
}

// A hostile peer: what it does before another peer is served, and after.
struct Fault {
    std::function<int(KorzgwPeers &)> start;
    std::function<void(KorzgwPeers &, int fd)> finish;
};
struct PortFaults {
    std::function<bool(KorzgwPeers &)> other;
    size_t bound;
    Fault overLong, neverReads, trickle;
};

TEST_F(KorzgwPeers, EveryPortBoundsWhatAPeerMakesItHold)
{
    const GatewayLimits limits;
    // Beyond its bound a port may hold one answer or frame in the making.
    const size_t oneMore = limits.maxControlLine;
    const std::string soh = "\x01";
    std::map<std::string, PortFaults> ports;

    ports["message"] = {
        [](KorzgwPeers &t) { return t.otherTerminal(); },
        limits.messageHeld() + oneMore,
        {// A whole logon longer than any message of the client.
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.port());
             const std::string big = logon("KORZT011", 1, std::string(6000, 'x'));
             ::send(fd, big.data(), big.size(), MSG_NOSIGNAL);
             return fd;
         },
         [](KorzgwPeers &t, int fd) {
             EXPECT_TRUE(closedByKorzgw(fd));
             EXPECT_TRUE(t.logged("connection from 127.0.0.1: a FIX message of 6"));
         }},
        {// Logged on, then test requests whose heartbeats it never reads:
         // korzgw holds half the bound of them, then closes it past the bound
         // (which the peer, reading nothing, cannot see).
         [&limits](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.port(), 4096);
             const std::string on = logon("KORZT011", 1);
             ::send(fd, on.data(), on.size(), MSG_NOSIGNAL);
             EXPECT_TRUE(awaitText(fd, "\x01"
                                       "35=A\x01"));
             t.testRequests = 1;
             for (int i = 0; i < 2000 && t.buffered()["message"] < limits.maxUnsent / 2; ++i)
                 t.sendTestRequests(fd);
             EXPECT_GE(t.buffered()["message"], limits.maxUnsent / 2);
             return fd;
         },
         [](KorzgwPeers &t, int fd) {
             const std::string closed =
                 "KORZT011: more than 4194304 bytes unread; connection closed";
             for (int i = 0; i < 2000 && !t.inLog(closed); ++i)
                 t.sendTestRequests(fd);
             EXPECT_TRUE(t.logged(closed));
         }},
        {// A logon a byte at a time.
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.port());
             const std::string on = logon("KORZT031", 1);
             trickle(fd, on.substr(0, on.size() / 2));
             return fd;
         },
         [](KorzgwPeers &, int fd) {
             const std::string on = logon("KORZT031", 1);
             trickle(fd, on.substr(on.size() / 2));
             EXPECT_TRUE(awaitText(fd, "\x01"
                                       "35=A\x01"));
         }},
    };

    ports["file"] = {
        [](KorzgwPeers &t) { return t.otherFileRequest(); },
        limits.fileHeld() + oneMore,
        {// A frame that declares two gigabytes.
         [soh](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.filePort());
             const std::string huge = "8=FIX.4.3" + soh + "9=2000000000" + soh + "35=UF11" + soh +
                                      std::string(1024 * 1024, 'j');
             size_t sent = 0;
             sendSome(fd, huge, sent);
             return fd;
         },
         [](KorzgwPeers &t, int fd) {
             EXPECT_TRUE(closedByKorzgw(fd));
             EXPECT_TRUE(t.logged("file channel: a connection from 127.0.0.1 sent a frame of more "
                                  "than 4096 bytes; closed"));
         }},
        {// Requests whose refusals it never reads, as many as korzgw takes.
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.filePort(), 4096);
             std::string requests;
             for (int i = 0; i < 20000; ++i)
                 requests += korztest::clientMessage("0111", "003");
             size_t sent = 0;
             size_t last = 1;
             for (int i = 0; i < 1000 && sent < requests.size() && sent != last; ++i) {
                 last = sent;
                 sendSome(fd, requests, sent);
                 ::poll(nullptr, 0, 5);
             }
             EXPECT_GT(sent, 0u);
             return fd;
         },
         [](KorzgwPeers &, int) {}},
        {// A request a byte at a time.
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.filePort());
             const std::string request = korztest::clientMessage("0111", "003");
             trickle(fd, request.substr(0, request.size() / 2));
             return fd;
         },
         [](KorzgwPeers &, int fd) {
             const std::string request = korztest::clientMessage("0111", "003");
             trickle(fd, request.substr(request.size() / 2));
             EXPECT_TRUE(awaitIn(fd, [](const std::string &in) {
                 return korztest::summary(korztest::answers(in)) == "0112/0004";
             }));
         }},
    };

    ports["control"] = {
        [](KorzgwPeers &t) { return t.command("users").compare(0, 2, "OK") == 0; },
        limits.controlHeld() + oneMore,
        {// A megabyte without a line's end.
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.controlPort());
             size_t sent = 0;
             sendSome(fd, std::string(1024 * 1024, 'x'), sent);
             return fd;
         },
         [](KorzgwPeers &t, int fd) {
             EXPECT_TRUE(closedByKorzgw(fd));
             EXPECT_TRUE(t.logged(
                 "control: connection from 127.0.0.1 closed: a line of more than 16384 bytes"));
         }},
        {// 20,000 commands, each answered with the list of commands, none read.
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.controlPort(), 4096);
             std::string lines;
             for (int i = 0; i < 20000; ++i)
                 lines += "x\n";
             size_t sent = 0;
             sendSome(fd, lines, sent);
             return fd;
         },
         [](KorzgwPeers &t, int fd) {
             EXPECT_TRUE(t.logged("control: connection from 127.0.0.1 closed: more than 65536 "
                                  "bytes of its answers unread"));
             EXPECT_TRUE(closedByKorzgw(fd));
         }},
        {// The longest command korzgw takes, a byte at a time: an
         // announcement of 99 lines of 60 Big5 bytes each (30 full-width
         // characters, 90 bytes in UTF-8).
         [](KorzgwPeers &t) {
             const int fd = loopbackConnect(t.gw.controlPort());
             const std::string line = longestCommand();
             trickle(fd, line.substr(0, line.size() / 2));
             return fd;
         },
         [&limits](KorzgwPeers &, int fd) {
             const std::string line = longestCommand();
             EXPECT_GT(line.size(), limits.maxControlLine / 2);
             EXPECT_LE(line.size(), limits.maxControlLine);
             trickle(fd, line.substr(line.size() / 2) + "\n");
             EXPECT_TRUE(awaitIn(fd, [](const std::string &in) {
                 return in.compare(0, 3, "OK ") == 0 && in.back() == '\n';
             }));
         }},
    };

    const std::map<std::string, size_t> held = buffered();
    ASSERT_FALSE(held.empty());
    for (const auto &port : held) {
        const auto faults = ports.find(port.first);
        ASSERT_NE(faults, ports.end()) << "no faults for korzgw's port " << port.first;
        const PortFaults &p = faults->second;
        const std::pair<const char *, const Fault *> rows[] = {
            {"a line or frame past the bound", &p.overLong},
            {"a peer that never reads its answers", &p.neverReads},
            {"a trickle", &p.trickle},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(port.first + " port, " + row.first);
            const int fd = row.second->start(*this);
            ASSERT_GE(fd, 0);
            EXPECT_TRUE(p.other(*this));
            EXPECT_LE(buffered()[port.first], p.bound);
            row.second->finish(*this, fd);
            ::close(fd);
        }
    }
}

} // namespace korzgw_peers
