// Every wait of the library against a peer on loopback that sends only
// garbage, as a flood and as a trickle: each ends at its own bound on the
// library's clock, neither later nor earlier, and the log tells of the
// garbage at most once a second and of every garbled frame received, the
// last count at the connection's end too.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FixPeer.h"
#include "dllkorzclir.h"
#include "fix/filechan.h"
#include "fix/fixapi.h"
#include "fix/fixengine.h"
#include "fix/fixio.h"
#include "fix/fixreader.h"
#include "fix/msgcli.h"
#include "ut/log.h"
#include "ut/uclock.h"

namespace
{

const std::string kWaitsProfile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";

// The frames a reader cannot parse, of the kinds a broken peer sends; the
// last looks like a message begun until the bytes behind it break it (the
// first breaks it: the peer ends its garbage with one).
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
// A timer counted in whole seconds of the clock (the Heartbeat's, the
// Logout's) may end up to a second before its time counted in milliseconds.
const int64_t kWholeSecondMs = 1000;

enum Feed { kFlood, kTrickle };

// The caller's pause between two polls: the library's clock goes straight
// to the next moment something is due, the peer's next step (due) or the
// next whole second (the library counts its timers in whole seconds),
// whichever comes first; there the session thread has its turn, which it
// ends by moving the clock on itself as it waits again (a session that has
// ended does not: then the pause ends after a few real milliseconds).
void callerPause(int64_t due)
{
    const int64_t now = uNowMs();
    const int64_t second = (now / 1000 + 1) * 1000;
    const int64_t to = std::max(now + 1, std::min(second, due));
    uClockAdvance(to - now);
    // A session thread that waits for a CPU gets its turn before the clock
    // moves again: the clock never runs ahead of it by more than one step.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (uNowMs() <= to && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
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
// from its start to its end on that clock, the last frame one that breaks
// the frame before it, so that every frame sent is a garbled one once read;
// then nothing until stopped, until the client closes, or until its cap on
// that clock, where it ends the connection (a wait that did not end by then
// fails its bound, and does not hang). What the client sends is kept. Should
// the clock stand still for half a second (a wait that does not count its
// time), it moves it on.
class GarbagePeer
{
  public:
    GarbagePeer(int conn, Feed feed, int64_t startAt, int64_t endAt, int64_t capAt)
        : conn_(conn), client_(clientEndOf(conn)), feed_(feed), startAt_(startAt), endAt_(endAt),
          capAt_(capAt), thread_([this] { run(); })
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
    // The garbled frames sent whole.
    int64_t sent() const { return sent_; }
    // When on the library's clock the peer does something next: a
    // trickle's next frame, a flood's next chunk, the garbage's end, its cap.
    int64_t nextDueMs() const
    {
        if (ended_)
            return capAt_;
        const int64_t now = uNowMs();
        if (now < startAt_)
            return startAt_;
        return std::min(endAt_, feed_ == kFlood ? now + kFloodPaceMs : trickleAt_.load());
    }
    // The garbage has ended and the client has read all of it (from its
    // socket; the reader may hold some not yet looked at).
    bool allRead() const { return ended_ && unread() == 0; }
    // Real time until allRead(), at most seconds.
    bool waitAllRead(int seconds = 10) const
    {
        for (int i = 0; i < seconds * 1000 && !allRead(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return allRead();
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
    // one's (a receive window that closed keeps bytes here); -1 unknown.
    int unread() const
    {
        int unread = 0, unsent = 0;
        return ioctl(client_, FIONREAD, &unread) == 0 && ioctl(conn_, SIOCOUTQ, &unsent) == 0
                   ? unread + unsent
                   : -1;
    }
    bool floodWaits() const { return unread() >= kFloodAhead; }
    void run()
    {
        using std::chrono::steady_clock;
        std::string chunk;
        int chunkFrames = 0;
        for (; chunk.size() < kFloodChunk; ++chunkFrames)
            chunk += kGarbled[chunkFrames % 3];
        size_t next = 0;
        int64_t seen = uNowMs();
        trickleAt_ = startAt_;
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
            if (now >= endAt_ && !ended_) {
                if (!sendAll(kGarbled[0]))
                    break;
                ++sent_;
                ended_ = true;
                continue;
            }
            bool due =
                !ended_ && now >= startAt_ && (feed_ == kFlood ? !floodWaits() : now >= trickleAt_);
            if (!due) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            if (!sendAll(feed_ == kFlood ? chunk : kGarbled[next++ % 3]))
                break;
            sent_ += feed_ == kFlood ? chunkFrames : 1;
            if (feed_ == kFlood)
                uClockAdvance(kFloodPaceMs);
            else
                trickleAt_ = now + 1000;
        }
        shutdown(conn_, SHUT_RDWR);
    }

    int conn_, client_;
    Feed feed_;
    int64_t startAt_, endAt_, capAt_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> sent_{0};
    std::atomic<bool> ended_{false};
    std::atomic<int64_t> trickleAt_{0};
    std::mutex mu_;
    std::string heard_;
    std::thread thread_;
};

// When the garbage comes, from the serving of the connection on (ms of the
// library's clock): it ends before the wait does, so that the client reads
// every frame sent.
struct Garbage {
    int64_t fromMs, untilMs;
};

// One wait's run: the library's clock, a gateway (also the file server) on
// loopback, a folder for the logs, and the garbage peer once the connection
// is there.
struct WaitRun {
    FixPeer p;
    Feed feed;
    Garbage garbage;
    int64_t boundMs;
    int64_t started = 0;
    std::unique_ptr<GarbagePeer> peer;

    WaitRun(Feed f, Garbage g, int64_t bound) : feed(f), garbage(g), boundMs(bound) {}
    // Takes the client's connection and, on the message channel, reads its
    // Logon and sends answer (when given); then the garbage in its time.
    void serve(bool logon, const std::string &answer = std::string())
    {
        if (!p.gw().acceptOne())
            return;
        if (logon)
            p.read();
        if (!answer.empty())
            p.send(answer);
        started = uNowMs();
        peer.reset(new GarbagePeer(p.gw().connection(), feed, started + garbage.fromMs,
                                   started + garbage.untilMs, started + boundMs + 10000));
    }
    // The library's clock runs on as far as at, while the caller polls.
    void pollUntil(int64_t at, msgCliHdl *h)
    {
        char buf[4096];
        while (uNowMs() < at) {
            ASSERT_EQ(0, msgCliRecv(h, sizeof buf, buf));
            callerPause(peer ? std::min(at, peer->nextDueMs()) : at);
        }
    }
    // The log's lines of garbled frames, and the sum of their counts.
    void garbledLines(int64_t *lines, int64_t *frames) const
    {
        const std::string log = p.logText(), said = "ignore garbled message... ";
        *lines = *frames = 0;
        for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1)) {
            ++*lines;
            *frames += atoll(log.c_str() + at + said.size());
        }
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
// (10 s), each counted in whole seconds.
const int64_t kSilentGatewayEndsMs = 6000 + 6000 + 10000;
// The file channel gives up a message begun after this.
const int64_t kFileBoundMs = 5000;
// What the transfer thread's wait for the rest of a garbled frame begun
// (the trickle's third) takes: until the next frame breaks it.
const int64_t kTrickleGapMs = 1000;

} // namespace

TEST(GarbledWaits, EveryWaitEndsAtItsBoundAndTheLogCountsEveryGarbledFrame)
{
    // How long a wait takes on the library's clock, at least and at most.
    struct Took {
        int64_t atLeastMs, atMostMs;
    };
    const Took atOnce = {0, kSlackMs};
    struct Row {
        const char *wait;
        Garbage garbage;
        Took flood, trickle;
        // The wait against the garbage: how long it took on the library's
        // clock.
        std::function<int64_t(WaitRun &)> run;
    } rows[] = {
        {"logon: msgCliFixConn gives up at the open's own time",
         {0, 9000},
         {10000 - kSlackMs, 10000 + kSlackMs},
         {10000 - kSlackMs, 10000 + kSlackMs},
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
        {"logon: a stop request ends it at once",
         {0, 500},
         atOnce,
         atOnce,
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
             // The garbage came and went while it waited.
             EXPECT_TRUE(r.peer && r.peer->waitAllRead());
             EXPECT_EQ(0, ended.load());
             int64_t asked = uNowMs();
             __atomic_store_n(&s->stopReq, 1, __ATOMIC_RELEASE);
             open.join();
             EXPECT_EQ(-2004, rc);
             return ended - asked;
         }},
        {"receive: a gateway that sends only garbage is a silent one",
         {0, kSilentGatewayEndsMs - 2000},
         {kSilentGatewayEndsMs - kWholeSecondMs, kSilentGatewayEndsMs + kSlackMs},
         {kSilentGatewayEndsMs - kWholeSecondMs, kSilentGatewayEndsMs + kSlackMs},
         [](WaitRun &r) {
             msgCliHdl *h = loggedOn(r);
             if (!h)
                 return INT64_MAX;
             char buf[4096];
             int64_t from = uNowMs();
             int rc = 0;
             while ((rc = msgCliRecv(h, sizeof buf, buf)) == 0 &&
                    uNowMs() < from + kSilentGatewayEndsMs + 20000)
                 callerPause(r.peer->nextDueMs());
             int64_t took = uNowMs() - from;
             EXPECT_EQ(-4, rc) << "the session's end";
             EXPECT_TRUE(r.peer->heard("\x01"
                                       "35=1\x01"))
                 << "garbage is no sign of life: the gateway gets a TestRequest";
             EXPECT_EQ(0, msgCliFixDisconn(h));
             return took;
         }},
        {"disconnect: the Logout's answer waited for at most its time",
         {0, 9000},
         {10000 - kWholeSecondMs, 10000 + kSlackMs},
         {10000 - kWholeSecondMs, 10000 + kSlackMs},
         [](WaitRun &r) {
             msgCliHdl *h = loggedOn(r);
             if (!h)
                 return INT64_MAX;
             r.pollUntil(r.started + 1000, h);
             int64_t from = uNowMs();
             EXPECT_EQ(0, msgCliFixDisconn(h));
             return uNowMs() - from;
         }},
        // A message begun is given up at the channel's bound; then garbage,
        // which each call skips and answers 0 for: a flood's frames at once,
        // a trickle's third until the next frame breaks it.
        {"file receive: a message begun is given up at its time, garbage is no message",
         {kFileBoundMs + 1000, kFileBoundMs + 4000},
         {kFileBoundMs, kFileBoundMs + kSlackMs},
         {kFileBoundMs, kFileBoundMs + kSlackMs},
         [](WaitRun &r) {
             fileCliHdl *h = fileChannel(r);
             if (!h)
                 return INT64_MAX;
             char buf[2048];
             r.p.send(soh("8=FIX.4.3|9=1500|35=UF12|49=korzFileSvr|56=KORZ01|"));
             // Polled as the transfer thread does, from the message's first
             // byte on.
             int64_t from = uNowMs();
             int rc = 0;
             while ((rc = fileCliRecv(h, sizeof buf, buf)) == 0 &&
                    uNowMs() < from + kFileBoundMs + 10000)
                 uSleepMs(10);
             EXPECT_EQ(-4, rc) << "the rest never came";
             const int64_t halfMessage = uNowMs() - from;
             int64_t longest = 0;
             while (uNowMs() < r.started + kFileBoundMs + 5000) {
                 from = uNowMs();
                 EXPECT_EQ(0, fileCliRecv(h, sizeof buf, buf));
                 longest = std::max(longest, uNowMs() - from);
                 uSleepMs(10);
             }
             EXPECT_LE(longest, (r.feed == kFlood ? 0 : kTrickleGapMs) + kSlackMs);
             EXPECT_EQ(0, fileCliFixDisconn(h));
             return halfMessage;
         }},
        {"file disconnect: from another thread while the transfer thread reads",
         {0, 500},
         atOnce,
         atOnce,
         [](WaitRun &r) {
             fileCliHdl *h = fileChannel(r);
             if (!h)
                 return INT64_MAX;
             std::thread transfer([h] {
                 char buf[2048];
                 while (fileCliRecv(h, sizeof buf, buf) == 0)
                     uSleepMs(10);
             });
             EXPECT_TRUE(r.peer->waitAllRead());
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
            const Took bound = feed == kFlood ? row.flood : row.trickle;
            WaitRun r(feed, row.garbage, bound.atMostMs);
            int64_t took = row.run(r);
            EXPECT_GE(took, bound.atLeastMs);
            EXPECT_LE(took, bound.atMostMs);
            const int64_t sent = r.peer ? r.peer->sent() : -1;
            r.peer.reset();
            dlogSetPath(nullptr);
            // A line when the garbage begins, one a second on, one for what
            // was left untold at the connection's end; together they count
            // every garbled frame the peer sent (all read before the end).
            int64_t lines = 0, frames = 0;
            r.garbledLines(&lines, &frames);
            int64_t seconds = (uNowMs() - r.started) / 1000;
            EXPECT_LE(lines, 2 + seconds);
            EXPECT_GE(lines, 1);
            EXPECT_EQ(frames, sent) << "garbled frames told in the log against those received";
        }
    }
}

// A connection that ends while garbled frames it received wait in the reader,
// read but not yet looked at (a run of them gives the caller its turn back
// after FIX_RD_GARBLED_TURN), drops them: the log still counts every one,
// those behind a whole message in hand too.
// Each way the reader is emptied, on a socket pair whose frames come in one
// read.
TEST(GarbledWaits, FramesInHandWhenTheConnectionEndsAreCounted)
{
    struct Row {
        const char *end;
        // Reads once (the frames in hand) and ends the connection.
        std::function<void(int sock)> run;
    } rows[] = {
        {"the file channel's disconnect",
         [](int sock) {
             fileCliHdl h{};
             h.sock = sock;
             snprintf(h.host, sizeof h.host, "127.0.0.1");
             char out[FILE_MAX_MSG];
             EXPECT_EQ(0, fileReadMsg(&h, out, sizeof out));
             EXPECT_EQ(1, filePending(&h));
             fileBufReset(&h);
         }},
        {"the gateway connection's end",
         [](int sock) {
             std::unique_ptr<fixs_t> s(new fixs_t());
             fixTestSession(s.get());
             s->sock = sock;
             char out[FIX_MAX_MSG + 1];
             EXPECT_EQ(0, fixTryReadMsg(s.get(), out, sizeof out));
             EXPECT_EQ(1, s->rbuf.pending);
             fixReadEnd(s.get());
         }},
        {"a wait's stop request",
         [](int sock) {
             std::unique_ptr<fixs_t> s(new fixs_t());
             fixTestSession(s.get());
             s->sock = sock;
             s->stopReq = 1;
             char out[FIX_MAX_MSG + 1];
             EXPECT_EQ(-2004, fixReadMsg(s.get(), out, sizeof out, uNowMs() + 10000));
         }},
    };
    TaipeiTime tz;
    ManualClock clock;
    const int kFrames = 4 * FIX_RD_GARBLED_TURN;
    std::string garbage;
    for (int k = 0; k < kFrames; ++k)
        garbage += kGarbled[k % 2];
    // A whole message amid the garbage, past the frames the first read looks
    // at: still in hand at the end, the frames behind it are counted too.
    const std::string whole = fixFrame(soh("35=0|49=GW01|56=KORZ01|34=2|"));
    const size_t half = garbage.size() / 2;
    for (const Row &row : rows)
        for (const bool amid : {false, true}) {
            SCOPED_TRACE(std::string(row.end) + (amid ? ", a whole message amid the garbage" : ""));
            uttest::TempDir dir;
            dlogSetPath((dir / "plog/korzFileSvr.dll").c_str());
            int fds[2];
            ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
            const std::string bytes =
                amid ? garbage.substr(0, half) + whole + garbage.substr(half) : garbage;
            ASSERT_EQ((ssize_t)bytes.size(), write(fds[1], bytes.data(), bytes.size()));
            row.run(fds[0]);
            close(fds[0]);
            close(fds[1]);
            dlogSetPath(nullptr);
            std::string log;
            for (const auto &e : std::filesystem::recursive_directory_iterator(dir / "plog")) {
                std::ifstream in(e.path().string(), std::ios::binary);
                if (e.is_regular_file())
                    log.append(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
            }
            const std::string said = "ignore garbled message... ";
            int64_t frames = 0;
            for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1))
                frames += atoll(log.c_str() + at + said.size());
            EXPECT_EQ(kFrames, frames) << log;
        }
}
