// korzgw's file server on sockets: in this process with its own clock (the
// connections it closes, the backlog it keeps, the listener that rests when
// descriptors run out), and korzgw itself against a connection that is no
// client.
#include "transport/FileServer.h"
#include "FileMessages.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LoopbackConnect.h"
#include "TestFiles.h"
#include "transport/Listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using korzgw::FileCatalog;
using korzgw::FileFrameReader;
using korzgw::FileSession;
using korztest::Answer;
using korztest::answers;
using korztest::clientMessage;

using korztest::tempDir;

namespace
{

std::vector<Answer> exchange(int fd, const std::string &wire, size_t expected)
{
    EXPECT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(wire.size()));
    std::string in;
    std::vector<Answer> a;
    for (int i = 0; i < 200 && a.size() < expected; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, static_cast<size_t>(n));
        FileFrameReader r;
        r.append(in.data(), in.size());
        std::string m;
        size_t count = 0;
        while (r.next(m))
            ++count;
        if (count >= expected)
            a = answers(in);
    }
    return a;
}

TEST(FileServerTest, ARawConnectionGetsNothingAndNoDeclaredLengthIsWaitedFor)
{
    const std::string dir = tempDir();
    korztest::GatewayProcess gw;
    ASSERT_TRUE(gw.start({"--data", KORZ_SOURCE_DIR "/data", "--store", dir + "/store", "--log",
                          dir + "/korzgw.log"}))
        << gw.error();
    ASSERT_GT(gw.filePort(), 0);
    int fd = loopbackConnect(gw.filePort());
    ASSERT_GE(fd, 0);
    // Whatever terminal it names, no message session is logged on for it.
    EXPECT_EQ(korztest::summary(exchange(fd, clientMessage("0111", "003"), 1)), "0112/0004");
    EXPECT_EQ(korztest::summary(exchange(fd, clientMessage("0101", "U01"), 1)), "0102/0004");
    // A frame that declares two gigabytes is not waited for: the connection
    // is closed at once, and the next one is served.
    const std::string soh = "\x01";
    const std::string huge =
        "8=FIX.4.3" + soh + "9=2000000000" + soh + "35=UF11" + soh + std::string(100 * 1024, 'j');
    const std::string wire = huge + clientMessage("0111", "999");
    ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
    std::string in;
    char buf[4096];
    ssize_t n = 1;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
        in.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(in, "");
    EXPECT_LE(n, 0) << "still open";
    ::close(fd);
    fd = loopbackConnect(gw.filePort());
    EXPECT_EQ(korztest::summary(exchange(fd, clientMessage("0111", "999"), 1)), "0112/0004");
    ::close(fd);
    EXPECT_EQ(gw.stop(), 0);
    const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
    EXPECT_NE(log.find("file channel: KORZT013 refused: no message session logged on for it"),
              std::string::npos);
    EXPECT_NE(log.find("file channel: KORZT013 from 127.0.0.1 sent a frame of more than 4096 "
                       "bytes; closed"),
              std::string::npos)
        << log;
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A file server of this process on a loopback port, with its own clock.
class FileServerRig
{
  public:
    explicit FileServerRig(const korzgw::GatewayLimits &limits)
        : dir_(tempDir()), catalog_(dir_),
          server_(
              catalog_,
              [](const std::string &sender, const std::string &) {
                  FileSession::Access a;
                  a.served = sender == "KORZT013";
                  return a;
              },
              [this](const std::string &line) { log += line + "\n"; }, limits,
              [this] { return now; },
              [this](const std::string &) {
                  korzgw::FileServer::PeerSessions sessions;
                  sessions.loggedOn = messageSession ? 1 : 0;
                  sessions.lastLogin = lastLogin;
                  return sessions;
              })
    {
        std::string error;
        EXPECT_TRUE(server_.start("127.0.0.1", 0, error)) << error;
    }
    ~FileServerRig() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Serves what is ready, a few rounds.
    void pump(int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i) {
            std::vector<pollfd> fds;
            server_.collectPollFds(fds);
            if (::poll(fds.data(), fds.size(), 5) > 0)
                server_.handleReady(fds);
        }
    }

    // Sends a client's messages and serves them until the answers are in.
    std::vector<Answer> exchange(int fd, const std::string &wire, size_t expected)
    {
        ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
        std::string in;
        auto complete = [&in] {
            FileFrameReader r;
            r.append(in.data(), in.size());
            std::string m;
            size_t n = 0;
            while (r.next(m))
                ++n;
            return n;
        };
        for (int i = 0; i < 100 && complete() < expected; ++i) {
            pump(1);
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                in.append(buf, static_cast<size_t>(n));
        }
        return answers(in);
    }

    std::string dir_;
    FileCatalog catalog_;
    int64_t now = 0;
    // A message session is logged on from the connections' address, and
    // when it last sent a login record.
    bool messageSession = false;
    int64_t lastLogin = 0;
    std::string log;
    korzgw::FileServer server_;
};

// Whether the peer closed the socket (EOF or reset), reading what is there.
bool fileChannelClosed(int fd)
{
    char buf[65536];
    for (int i = 0; i < 1000; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            return false;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

TEST(FileServerTest, ConnectionsNeverServedOrThatStopReadingAreClosed)
{
    korzgw::GatewayLimits limits;
    limits.logonTimeoutMs = 1000;
    limits.stallTimeoutMs = 1000;
    limits.highWater = 8192;
    FileServerRig rig(limits);
    const std::string file(300 * 1024, 'f');
    rig.catalog_.put("X01", file);

    const int idle = loopbackConnect(rig.server_.port());
    const int reader = loopbackConnect(rig.server_.port(), 4096);
    ASSERT_GE(idle, 0);
    ASSERT_GE(reader, 0);
    // Fifty downloads asked for at once, and nothing read.
    std::string wire;
    for (int i = 0; i < 50; ++i)
        wire += clientMessage("0111", "X01");
    ASSERT_EQ(::send(reader, wire.data(), wire.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(wire.size()));
    rig.pump(100);
    ASSERT_EQ(rig.server_.connections(), 2u);
    // The answers wait in the socket, not in korzgw: at most one file's worth
    // beyond the high-water mark.
    EXPECT_GT(rig.server_.unsent(), 0u);
    EXPECT_LE(rig.server_.unsent(), limits.highWater + file.size() + 4096);

    rig.now = 999;
    rig.server_.tick();
    EXPECT_EQ(rig.server_.connections(), 2u);
    // A logged-on message session from the same address keeps neither.
    rig.messageSession = true;
    rig.now = 1000;
    rig.server_.tick();
    EXPECT_EQ(rig.server_.connections(), 0u);
    EXPECT_TRUE(fileChannelClosed(reader));
    EXPECT_TRUE(fileChannelClosed(idle));
    EXPECT_NE(rig.log.find("connection closed: nothing served within 1 s"), std::string::npos)
        << rig.log;
    EXPECT_NE(rig.log.find("connection closed: its peer reads nothing"), std::string::npos)
        << rig.log;
    ::close(idle);
    ::close(reader);
}

// Held as korzgw's loop holds them, the answers of a pass leave once the
// pass's day is on disk (sendHeld()): a file may show what the pass changed.
TEST(FileServerTest, HeldAnswersWaitForThePass)
{
    FileServerRig rig{korzgw::GatewayLimits()};
    rig.server_.holdAnswers();
    rig.catalog_.put("003", "news");
    rig.messageSession = true;
    const int client = loopbackConnect(rig.server_.port());
    ASSERT_GE(client, 0);
    const std::string wire = clientMessage("0111", "003");
    ASSERT_EQ(::send(client, wire.data(), wire.size(), MSG_NOSIGNAL), ssize_t(wire.size()));
    rig.pump(20);
    EXPECT_TRUE(rig.server_.holdsAnswers());
    char buf[4096];
    EXPECT_LT(::recv(client, buf, sizeof buf, MSG_DONTWAIT), 0);

    rig.server_.sendHeld();
    EXPECT_FALSE(rig.server_.holdsAnswers());
    EXPECT_EQ(korztest::summary(exchange(client, std::string(), 3)),
              "0112/0000 0113/0000 0113/0000");
    ::close(client);
}

// File connections that have not started a transfer wait at most the idle
// time, and no more of them at once than the logged-on terminals of their
// address plus four; one that transfers stays.
TEST(FileServerTest, ConnectionsWaitingForAFirstTransferAreFewAndShortLived)
{
    korzgw::GatewayLimits limits;
    limits.logonTimeoutMs = 1000;
    FileServerRig rig(limits);
    rig.catalog_.put("003", "news");
    rig.messageSession = true;
    const int client = loopbackConnect(rig.server_.port());
    ASSERT_EQ(korztest::summary(rig.exchange(client, clientMessage("0111", "003"), 3)),
              "0112/0000 0113/0000 0113/0000");
    std::vector<int> waiting;
    for (int i = 0; i < 10; ++i)
        waiting.push_back(loopbackConnect(rig.server_.port()));
    rig.pump(50);
    EXPECT_EQ(rig.server_.connections(), 1u + 1u + 4u);
    rig.now = 1000;
    rig.server_.tick();
    EXPECT_EQ(rig.server_.connections(), 1u);
    for (int fd : waiting) {
        EXPECT_TRUE(fileChannelClosed(fd));
        ::close(fd);
    }
    rig.now = 60000;
    rig.server_.tick();
    EXPECT_EQ(rig.server_.connections(), 1u);
    // A login record from the address starts the idle time again: the
    // client's channel waits while its user tries once more.
    const int retrying = loopbackConnect(rig.server_.port());
    rig.pump(20);
    rig.lastLogin = 60900;
    rig.now = 61800;
    rig.server_.tick();
    EXPECT_EQ(rig.server_.connections(), 2u);
    rig.now = 61900;
    rig.server_.tick();
    EXPECT_EQ(rig.server_.connections(), 1u);
    EXPECT_TRUE(fileChannelClosed(retrying));
    ::close(retrying);
    EXPECT_EQ(korztest::summary(rig.exchange(client, clientMessage("0111", "003"), 3)),
              "0112/0000 0113/0000 0113/0000");
    ::close(client);
}

// Out of descriptors, what waits is accepted on the listener's spare
// descriptor and closed at once (the peer hears so, nothing spins, nothing
// waits in the queue), said at most once a second; out of memory the
// listener rests instead.
TEST(ListenerTest, OutOfDescriptorsWhatWaitsIsClosedAtOnceAndSaidOnceASecond)
{
    std::vector<std::string> log;
    korzgw::Listener listener(250, [&](const std::string &line) { log.push_back(line); });
    std::string error;
    ASSERT_TRUE(listener.listen("127.0.0.1", 0, error)) << error;
    // What accept4() answers, call by call: -1 with errno, or a socket.
    std::vector<int> script;
    size_t calls = 0;
    listener.setAcceptFn([&](int, std::string &peer) {
        const int r = calls < script.size() ? script[calls] : -EAGAIN;
        ++calls;
        peer = "127.0.0.1";
        if (r < 0) {
            errno = -r;
            return -1;
        }
        return r;
    });
    std::vector<int> taken;
    auto polled = [&](int64_t now) {
        std::vector<pollfd> fds;
        listener.collect(fds, now);
        return fds.size();
    };
    auto accept = [&](int64_t now) {
        listener.acceptReady(now, [&](int fd, const std::string &) { taken.push_back(fd); });
    };
    // A waiting peer: korzgw gets one end, the test keeps the other.
    std::vector<int> peers;
    auto waiting = [&peers] {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        peers.push_back(pair[1]);
        return pair[0];
    };

    const std::string shed = "out of descriptors: ";
    script = {-EMFILE, waiting(), -EMFILE, -EAGAIN};
    accept(0);
    EXPECT_EQ(calls, 4u);
    EXPECT_TRUE(taken.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], shed + "1 connection closed at once (the last from 127.0.0.1)");
    // Not resting: what comes next is seen at once.
    EXPECT_EQ(polled(1), 1u);
    // Within the second: closed, not said.
    script.insert(script.end(), {-ENFILE, waiting(), -EMFILE, waiting(), -EMFILE, -EAGAIN});
    accept(500);
    EXPECT_EQ(calls, 10u);
    EXPECT_EQ(log.size(), 1u);
    script.insert(script.end(), {-EMFILE, waiting(), -EMFILE, -EAGAIN});
    accept(1000);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], shed + "3 connections closed at once (the last from 127.0.0.1)");
    for (int fd : peers) {
        char c;
        EXPECT_EQ(::recv(fd, &c, 1, MSG_DONTWAIT), 0);
        ::close(fd);
    }
    // Out of memory: the listener rests, left out of poll() and not asked.
    script.push_back(-ENOBUFS);
    accept(2000);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "cannot accept a connection (No buffer space available); accepting rests "
                      "250 ms at a time");
    const size_t asked = calls;
    EXPECT_EQ(polled(2249), 0u);
    accept(2249);
    EXPECT_EQ(calls, asked);
    // Descriptors again: waiting connections are taken until none is left.
    script.push_back(::dup(0));
    script.push_back(::dup(0));
    EXPECT_EQ(polled(2250), 1u);
    accept(2250);
    EXPECT_EQ(taken.size(), 2u);
    for (int fd : taken)
        ::close(fd);
}

// The descriptors this process can still open (closed again at once).
int freeDescriptors()
{
    std::vector<int> fds;
    for (int fd; (fd = ::dup(0)) >= 0;)
        fds.push_back(fd);
    for (int fd : fds)
        ::close(fd);
    return static_cast<int>(fds.size());
}

// Whether the listener opened its socket itself or adopted one bound before
// it (as korzgw binds its ports before it touches its store), connections
// leave it its spare descriptors, and what waits once they are taken is
// closed at once.
TEST(ListenerTest, ConnectionsLeaveSpareDescriptorsForKorzgwsOwnFiles)
{
    for (const bool adopted : {false, true}) {
        SCOPED_TRACE(adopted ? "an adopted listener" : "a listener of its own");
        std::vector<std::string> log;
        korzgw::Listener bound,
            listener(250, [&](const std::string &line) { log.push_back(line); });
        std::string error;
        ASSERT_TRUE((adopted ? bound : listener).listen("127.0.0.1", 0, error)) << error;
        if (adopted)
            listener.adopt(bound);
        std::vector<int> clients;
        for (int i = 0; i < 10; ++i)
            clients.push_back(loopbackConnect(listener.port()));
        ASSERT_EQ(std::count(clients.begin(), clients.end(), -1), 0);

        // Eight descriptors left to this process, fewer than the connections.
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowest = ::dup(0);
        ::close(lowest);
        rlimit low = saved;
        low.rlim_cur = static_cast<rlim_t>(lowest + 8);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const int before = freeDescriptors();
        std::vector<int> taken;
        auto accept = [&](int64_t now) {
            listener.acceptReady(now, [&](int fd, const std::string &) { taken.push_back(fd); });
        };
        accept(0);
        const int after = freeDescriptors();
        ::setrlimit(RLIMIT_NOFILE, &saved);

        const int spare = korzgw::Listener::kSpareDescriptors;
        ASSERT_GT(before, spare);
        EXPECT_EQ(taken.size(), static_cast<size_t>(before - spare));
        EXPECT_EQ(after, spare);
        // The others were closed at once, not left waiting.
        EXPECT_FALSE(listener.resting(1));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].compare(0, 20, "out of descriptors: "), 0) << log[0];
        for (size_t i = taken.size(); i < clients.size(); ++i) {
            char c;
            pollfd p{clients[i], POLLIN, 0};
            EXPECT_EQ(::poll(&p, 1, 1000), 1);
            EXPECT_EQ(::recv(clients[i], &c, 1, MSG_DONTWAIT), 0) << i;
        }
        // With descriptors again the next one is taken at once.
        clients.push_back(loopbackConnect(listener.port()));
        const size_t had = taken.size();
        accept(2);
        EXPECT_EQ(taken.size(), had + 1);
        for (int fd : taken)
            ::close(fd);
        for (int fd : clients)
            ::close(fd);
    }
}

} // namespace

// A burst of connects is queued whole while korzgw is busy elsewhere: the
// listen backlog is the system's largest, not a few connections that leave
// the rest to retry their SYN a second later.
TEST(ListenerTest, ABurstOfConnectsIsQueuedWhole)
{
    korzgw::Listener listener;
    std::string error;
    ASSERT_TRUE(listener.listen("127.0.0.1", 0, error)) << error;
    int burst = 200;
    std::FILE *f = std::fopen("/proc/sys/net/core/somaxconn", "r");
    if (f) {
        int most = 0;
        if (std::fscanf(f, "%d", &most) == 1 && most > 0)
            burst = std::min(burst, most);
        std::fclose(f);
    }
    std::vector<pollfd> connects;
    for (int i = 0; i < burst; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(listener.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ASSERT_TRUE(rc == 0 || errno == EINPROGRESS);
        connects.push_back({fd, POLLOUT, 0});
    }
    // Nothing is accepted meanwhile; each handshake ends at once, or not
    // before the SYN's retry a second later.
    int connected = 0;
    const int64_t deadline = korzgw::monotonicMs() + 500;
    while (!connects.empty() && korzgw::monotonicMs() < deadline) {
        if (::poll(connects.data(), connects.size(), 50) <= 0)
            continue;
        for (size_t i = connects.size(); i-- > 0;) {
            if (!connects[i].revents)
                continue;
            int soError = -1;
            socklen_t len = sizeof soError;
            ::getsockopt(connects[i].fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            connected += soError == 0;
            ::close(connects[i].fd);
            connects.erase(connects.begin() + static_cast<long>(i));
        }
    }
    for (const pollfd &p : connects)
        ::close(p.fd);
    EXPECT_EQ(connected, burst);
}
