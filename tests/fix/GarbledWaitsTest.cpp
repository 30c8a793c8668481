// Every wait of the library against a peer on loopback that sends only
// garbage, as a flood and as a trickle: each ends within its own bound on the
// library's clock, and the log tells of the garbage at most once a second.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FixPeer.h"
#include "dllkorzclir.h"
#include "fix/filechan.h"
#include "fix/fixapi.h"
#include "fix/fixengine.h"
#include "fix/msgcli.h"
#include "ut/log.h"
#include "ut/uclock.h"

namespace
{

const std::string kWaitsProfile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";

// The frames a reader cannot parse, of the kinds a broken peer sends; the
// last looks like a message begun until the bytes behind it break it.
const std::string kGarbled[] = {
    soh("8=FIX.4.3|9=5|49=GW|"),
    soh("8=FIX.4.3|9=12345678901|"),
    std::string("8=FIX") + std::string(7, '\0'),
};

// How a flood runs on the library's clock: a chunk of garbled frames each
// time fewer than kFloodAhead bytes are on their way to the client, so
// garbage keeps coming while it reads, the clock moving kFloodPaceMs a chunk.
const size_t kFloodChunk = 4096;
const int kFloodAhead = 32768;
const int64_t kFloodPaceMs = 10;
// What a wait may take beyond its bound: the peer's steps on the clock.
const int64_t kSlackMs = 500;

enum Feed { kFlood, kTrickle };

// The caller's pause between two polls: the library's clock moves on, and
// the session thread has its turn.
void callerPause()
{
    uSleepMs(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The client's end of the gateway's connection, found among the process's
// descriptors by its ports: during a connect the test has no handle yet.
int clientEndOf(int conn)
{
    sockaddr_in local{}, remote{};
    socklen_t n = sizeof local;
    getsockname(conn, (sockaddr *)&local, &n);
    n = sizeof remote;
    getpeername(conn, (sockaddr *)&remote, &n);
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = atoi(e.path().filename().c_str());
        sockaddr_in a{}, b{};
        socklen_t la = sizeof a, lb = sizeof b;
        if (fd != conn && getsockname(fd, (sockaddr *)&a, &la) == 0 &&
            getpeername(fd, (sockaddr *)&b, &lb) == 0 && a.sin_family == AF_INET &&
            a.sin_port == remote.sin_port && b.sin_port == local.sin_port)
            return fd;
    }
    return -1;
}

// Sends garbage on the gateway's side of one connection from a thread: a
// flood or a trickle of one garbled frame a second of the library's clock,
// until stopped, until the client closes, or until its cap on that clock,
// where it ends the connection (a wait that did not end by then fails its
// bound, and does not hang). What the client sends is kept. Should the
// clock stand still for half a second (a wait that does not count its
// time), it moves it on.
class GarbagePeer
{
  public:
    GarbagePeer(int conn, Feed feed, int64_t capAt)
        : conn_(conn), client_(clientEndOf(conn)), feed_(feed), capAt_(capAt),
          thread_([this] { run(); })
    {
    }
    ~GarbagePeer()
    {
        stop_ = true;
        thread_.join();
    }
    bool heard(const std::string &what)
    {
        std::lock_guard<std::mutex> lock(mu_);
        return heard_.find(what) != std::string::npos;
    }

  private:
    void listen()
    {
        char buf[4096];
        ssize_t n;
        while ((n = recv(conn_, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
            std::lock_guard<std::mutex> lock(mu_);
            heard_.append(buf, (size_t)n);
        }
    }
    bool sendAll(const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size() && !stop_) {
            ssize_t n =
                send(conn_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += (size_t)n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            listen();
            pollfd p = {conn_, POLLOUT, 0};
            poll(&p, 1, 1);
        }
        return true;
    }
    // What the client has not read yet, in its socket and still in this
    // one's (a receive window that closed keeps bytes here).
    bool floodWaits() const
    {
        int unread = 0, unsent = 0;
        return ioctl(client_, FIONREAD, &unread) == 0 && ioctl(conn_, SIOCOUTQ, &unsent) == 0 &&
               unread + unsent >= kFloodAhead;
    }
    void run()
    {
        using std::chrono::steady_clock;
        std::string chunk;
        for (size_t k = 0; chunk.size() < kFloodChunk; ++k)
            chunk += kGarbled[k % 3];
        size_t next = 0;
        int64_t trickleAt = uNowMs(), seen = uNowMs();
        steady_clock::time_point moved = steady_clock::now();
        while (!stop_) {
            listen();
            const int64_t now = uNowMs();
            if (now >= capAt_)
                break;
            if (now != seen) {
                seen = now;
                moved = steady_clock::now();
            } else if (steady_clock::now() - moved > std::chrono::milliseconds(500)) {
                uClockAdvance(250);
                continue;
            }
            bool due = feed_ == kFlood ? !floodWaits() : now >= trickleAt;
            if (!due) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            if (!sendAll(feed_ == kFlood ? chunk : kGarbled[next++ % 3]))
                break;
            if (feed_ == kFlood)
                uClockAdvance(kFloodPaceMs);
            else
                trickleAt = now + 1000;
        }
        shutdown(conn_, SHUT_RDWR);
    }

    int conn_, client_;
    Feed feed_;
    int64_t capAt_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::string heard_;
    std::thread thread_;
};

// One wait's run: the library's clock, a gateway (also the file server) on
// loopback, a folder for the logs, and the garbage peer once the connection
// is there.
struct WaitRun {
    FixPeer p;
    Feed feed;
    int64_t boundMs;
    int64_t started = 0;
    std::unique_ptr<GarbagePeer> peer;

    WaitRun(Feed f, int64_t bound) : feed(f), boundMs(bound) {}
    // Takes the client's connection and, on the message channel, reads its
    // Logon and sends answer (when given); then the garbage, from then on.
    void serve(bool logon, const std::string &answer = std::string())
    {
        if (!p.gw().acceptOne())
            return;
        if (logon)
            p.read();
        if (!answer.empty())
            p.send(answer);
        started = uNowMs();
        peer.reset(new GarbagePeer(p.gw().connection(), feed, started + boundMs + 10000));
    }
    // The library's clock runs on as far as at, while the caller polls.
    void pollUntil(int64_t at, msgCliHdl *h)
    {
        char buf[4096];
        while (uNowMs() < at) {
            ASSERT_EQ(0, msgCliRecv(h, sizeof buf, buf));
            callerPause();
        }
    }
    size_t garbledLines() const
    {
        std::string log = p.logText();
        size_t n = 0;
        for (size_t at = log.find("ignore garbled message"); at != std::string::npos;
             at = log.find("ignore garbled message", at + 1))
            ++n;
        return n;
    }
};

msgCliHdl *loggedOn(WaitRun &r)
{
    std::thread gw([&] { r.serve(true, r.p.logonAnswer("98=0|108=5|")); });
    int err = 0;
    msgCliHdl *h = msgCliFixConn("KORZ01", "GW01", r.p.base().c_str(), "127.0.0.1", r.p.gw().port(),
                                 5, kWaitsProfile.c_str(), &err);
    gw.join();
    EXPECT_EQ(0, err);
    return h;
}

fileCliHdl *fileChannel(WaitRun &r)
{
    dlogSetPath((r.p.base() + "/plog/korzFileSvr.dll").c_str());
    fileCliHdl *h = fileCliFixConn("KORZ01", "korzFileSvr", r.p.base().c_str(), "127.0.0.1",
                                   r.p.gw().port(), 6, kWaitsProfile.c_str());
    EXPECT_NE(nullptr, h);
    r.serve(false);
    return h;
}

// A Heartbeat interval of 5 s: a silent gateway gets its TestRequest after
// 6 s, the Logout 6 s later, and the session ends at the Logout's time limit
// (10 s); whole seconds may add one each, and the session thread's turn
// after each a little.
const int64_t kSilentGatewayEndsMs = 6000 + 6000 + 10000 + 5000;

} // namespace

TEST(GarbledWaits, EveryWaitEndsWithinItsBoundAndTheLogStaysSmall)
{
    struct Row {
        const char *wait;
        int64_t floodMs, trickleMs; // the bound under each feed
        // The wait against the garbage: how long it took on the library's
        // clock.
        std::function<int64_t(WaitRun &)> run;
    } rows[] = {
        {"logon: msgCliFixConn gives up at the open's own time", 10000, 10000,
         [](WaitRun &r) {
             std::thread gw([&] { r.serve(true); });
             int err = 0;
             EXPECT_EQ(nullptr, msgCliFixConn("KORZ01", "GW01", r.p.base().c_str(), "127.0.0.1",
                                              r.p.gw().port(), 5, kWaitsProfile.c_str(), &err));
             int64_t ended = uNowMs();
             gw.join();
             EXPECT_EQ(2, err) << "no Logon answer in time";
             // From the Logon's sending, about when the gateway read it.
             return ended - r.started;
         }},
        {"logon: a stop request ends it at once", 0, 0,
         [](WaitRun &r) {
             fixs_t *s = r.p.s();
             EXPECT_EQ(0, FixInitClient("KORZ01", "GW01", r.p.base().c_str(), 43, nullptr, s));
             std::thread gw([&] { r.serve(true); });
             std::atomic<int64_t> ended{0};
             int rc = 0;
             std::thread open([&] {
                 rc = FixConnect(s, "127.0.0.1", r.p.gw().port(), 5);
                 ended = uNowMs();
             });
             gw.join();
             while (!ended && uNowMs() < r.started + 1000)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             int64_t asked = uNowMs();
             __atomic_store_n(&s->stopReq, 1, __ATOMIC_RELEASE);
             open.join();
             EXPECT_EQ(-2004, rc);
             return ended - asked;
         }},
        {"receive: a gateway that sends only garbage is a silent one", kSilentGatewayEndsMs,
         kSilentGatewayEndsMs,
         [](WaitRun &r) {
             msgCliHdl *h = loggedOn(r);
             if (!h)
                 return INT64_MAX;
             char buf[4096];
             int64_t from = uNowMs();
             int rc = 0;
             while ((rc = msgCliRecv(h, sizeof buf, buf)) == 0 &&
                    uNowMs() < from + kSilentGatewayEndsMs + 20000)
                 callerPause();
             int64_t took = uNowMs() - from;
             EXPECT_EQ(-4, rc) << "the session's end";
             EXPECT_TRUE(r.peer->heard("\x01"
                                       "35=1\x01"))
                 << "garbage is no sign of life: the gateway gets a TestRequest";
             EXPECT_EQ(0, msgCliFixDisconn(h));
             return took;
         }},
        {"disconnect: the Logout's answer waited for at most its time", 10000 + 1000, 10000 + 1000,
         [](WaitRun &r) {
             msgCliHdl *h = loggedOn(r);
             if (!h)
                 return INT64_MAX;
             r.pollUntil(r.started + 1000, h);
             int64_t from = uNowMs();
             EXPECT_EQ(0, msgCliFixDisconn(h));
             return uNowMs() - from;
         }},
        // A flood's frames are skipped at once; a trickle's may each look
        // like a message begun, whose rest a call waits for.
        {"file receive: each call keeps its time, garbage is no message", 0, FILE_TIMEOUT * 1000,
         [](WaitRun &r) {
             fileCliHdl *h = fileChannel(r);
             if (!h)
                 return INT64_MAX;
             char buf[2048];
             int64_t longest = 0;
             while (uNowMs() < r.started + 5000) {
                 int64_t from = uNowMs();
                 EXPECT_EQ(0, fileCliRecv(h, sizeof buf, buf));
                 longest = std::max(longest, uNowMs() - from);
                 uSleepMs(10);
             }
             EXPECT_EQ(0, fileCliFixDisconn(h));
             return longest;
         }},
        {"file disconnect: from another thread while the transfer thread reads", 0, 0,
         [](WaitRun &r) {
             fileCliHdl *h = fileChannel(r);
             if (!h)
                 return INT64_MAX;
             std::thread transfer([h] {
                 char buf[2048];
                 while (fileCliRecv(h, sizeof buf, buf) == 0)
                     uSleepMs(10);
             });
             while (uNowMs() < r.started + 1000)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             int64_t from = uNowMs();
             EXPECT_EQ(0, fileCliFixDisconn(h));
             int64_t took = uNowMs() - from;
             transfer.join();
             return took;
         }},
    };
    for (const Row &row : rows) {
        for (Feed feed : {kFlood, kTrickle}) {
            SCOPED_TRACE(std::string(row.wait) + (feed == kFlood ? ", a flood" : ", a trickle"));
            const int64_t bound = feed == kFlood ? row.floodMs : row.trickleMs;
            WaitRun r(feed, bound);
            int64_t took = row.run(r);
            EXPECT_LE(took, bound + kSlackMs);
            r.peer.reset();
            dlogSetPath(nullptr);
            // A line when the garbage begins, one a second on, one for what
            // was left untold at the connection's end.
            int64_t seconds = (uNowMs() - r.started) / 1000;
            EXPECT_LE((int64_t)r.garbledLines(), 2 + seconds);
            EXPECT_GE(r.garbledLines(), 1u);
        }
    }
}
