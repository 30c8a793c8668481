// The session engine against an independent engine: a QuickFIX/C++ acceptor
// on loopback logs the client on, exchanges application messages both ways,
// asks for a heartbeat and a resend, and takes a same-day reconnect; a burst
// bigger than the session thread holds for a slow caller reaches the caller
// whole however the session ends.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <quickfix/Application.h>
#include <quickfix/FileStore.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/ThreadedSocketAcceptor.h>
#include <quickfix/fix43/Logout.h>
#include <quickfix/fix43/TestRequest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FreePort.h"
#include "NoonTimeZone.h"
#include "fix/fixaction.h"
#include "fix/fixapi.h"
#include "fix/fixbatch.h"
#include "fix/fixcheck.h"
#include "fix/fixengine.h"
#include "fix/fixthread.h"
#include "ut/uclock.h"

namespace
{

const int64_t kNowMs = 1773106205000LL; // 2026-03-10 09:30:05 in Taipei

std::string field(const std::string &msg, int tag)
{
    std::string key = "\x01" + std::to_string(tag) + "=";
    size_t p = msg.find(key);
    if (p == std::string::npos)
        return "";
    p += key.size();
    return msg.substr(p, msg.find('\x01', p) - p);
}

std::string frame(const std::string &body)
{
    std::string m = "8=FIX.4.3\x01"
                    "9=" +
                    std::to_string(body.size()) + "\x01" + body;
    char cs[8];
    snprintf(cs, sizeof cs, "10=%03d\x01", fixCheckSum(m.data(), (int)m.size()));
    return m + cs;
}

std::string soh(std::string t)
{
    for (char &c : t)
        if (c == '|')
            c = '\x01';
    return t;
}

// What the acceptor saw, as raw texts.
class Peer : public FIX::Application
{
  public:
    void onCreate(const FIX::SessionID &) override {}
    void onLogon(const FIX::SessionID &id) override
    {
        std::lock_guard<std::mutex> g(mu_);
        ++logons_;
        id_ = id;
        cv_.notify_all();
    }
    void onLogout(const FIX::SessionID &) override
    {
        std::lock_guard<std::mutex> g(mu_);
        ++logouts_;
        cv_.notify_all();
    }
    void toAdmin(FIX::Message &m, const FIX::SessionID &) override { keep(sentAdmin_, m); }
    // QuickFIX's interface still carries dynamic exception specifications.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated"
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &m,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
        keep(admin_, m);
    }
    void fromApp(const FIX::Message &m,
                 const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                               FIX::IncorrectTagValue,
                                               FIX::UnsupportedMessageType) override
    {
        keep(app_, m);
    }
#pragma GCC diagnostic pop

    bool waitLogons(int n)
    {
        return waitFor([&] { return logons_ >= n; });
    }
    bool waitLogouts(int n)
    {
        return waitFor([&] { return logouts_ >= n; });
    }
    // The next received message of the kind (app or admin) and type; "" after 5 s.
    std::string nextApp()
    {
        return next(app_, "");
    }
    std::string nextAdmin(const std::string &type)
    {
        return next(admin_, type);
    }
    // Every Logout text the acceptor sent.
    std::string sentLogoutTexts()
    {
        std::lock_guard<std::mutex> g(mu_);
        std::string all;
        for (const std::string &m : sentAdmin_)
            if (field(m, 35) == "5")
                all += field(m, 58) + ";";
        return all;
    }
    // Administrative messages the acceptor sent besides its Logon and
    // Logouts (Heartbeats, TestRequests, Rejects).
    int sentSessionMessages()
    {
        std::lock_guard<std::mutex> g(mu_);
        int n = 0;
        for (const std::string &m : sentAdmin_)
            n += field(m, 35) != "A" && field(m, 35) != "5";
        return n;
    }
    int sentResendRequests()
    {
        std::lock_guard<std::mutex> g(mu_);
        int n = 0;
        for (const std::string &m : sentAdmin_)
            n += field(m, 35) == "2";
        return n;
    }
    FIX::SessionID id()
    {
        std::lock_guard<std::mutex> g(mu_);
        return id_;
    }

  private:
    void keep(std::deque<std::string> &q, const FIX::Message &m)
    {
        std::lock_guard<std::mutex> g(mu_);
        q.push_back(m.toString());
        cv_.notify_all();
    }
    template <class F> bool waitFor(F f)
    {
        std::unique_lock<std::mutex> l(mu_);
        return cv_.wait_for(l, std::chrono::seconds(5), f);
    }
    std::string next(std::deque<std::string> &q, const std::string &type)
    {
        std::unique_lock<std::mutex> l(mu_);
        std::string out;
        cv_.wait_for(l, std::chrono::seconds(5), [&] {
            while (!q.empty()) {
                std::string m = q.front();
                q.pop_front();
                if (type.empty() || field(m, 35) == type) {
                    out = m;
                    return true;
                }
            }
            return false;
        });
        return out;
    }

    std::mutex mu_;
    std::condition_variable cv_;
    int logons_ = 0, logouts_ = 0;
    FIX::SessionID id_;
    std::deque<std::string> app_, admin_, sentAdmin_;
};

class QuickFixInterop : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("TZ", "Asia/Taipei", 1);
        tzset();
        uClockSetManual(kNowMs);
        char tmpl[] = "/tmp/korzqf-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // The library runs on its manual clock; the acceptor on the real
        // one, its session day turning half a day away.
        const std::string turn = korztest::utcHalfADayAway();
        s_.reset(new fixs_t());
        // A port picked free may be taken by another process before the
        // acceptor binds it: another is tried.
        std::string error;
        ASSERT_TRUE(startOnAFreePort(
            [&](int port) {
                std::stringstream cfg;
                cfg << "[DEFAULT]\nConnectionType=acceptor\nSocketAcceptPort=" << port
                    << "\nSocketReuseAddress=Y\nStartTime=" << turn << "\nEndTime=" << turn
                    << "\nFileStorePath=" << dir_
                    << "/qf\nUseDataDictionary=N\nTimestampPrecision=0\n"
                    << "CheckLatency=N\nResetOnLogon=N\nResetOnLogout=N\nResetOnDisconnect=N\n"
                    << "[SESSION]\nBeginString=FIX.4.3\nSenderCompID=GW01\nTargetCompID=KORZ01\n";
                // A failed attempt's acceptor goes before what it was made of.
                acceptor_.reset();
                settings_.reset(new FIX::SessionSettings(cfg));
                store_.reset(new FIX::FileStoreFactory(*settings_));
                acceptor_.reset(new FIX::ThreadedSocketAcceptor(peer_, *store_, *settings_));
                acceptor_->start();
            },
            port_, error))
            << error;
    }
    void TearDown() override
    {
        FixDisconnect(s_.get());
        if (acceptor_)
            acceptor_->stop(true);
        uClockSetSystem();
        std::string rm = "rm -rf " + dir_;
        if (system(rm.c_str()) != 0)
            ADD_FAILURE() << rm;
    }

    int connect()
    {
        int rc = FixInitClient("KORZ01", "GW01", dir_.c_str(), 43, nullptr, s_.get());
        return rc ? rc : FixConnect(s_.get(), "127.0.0.1", port_, 30);
    }
    int send(const std::string &type, const std::string &body)
    {
        std::string m =
            frame(soh("35=" + type + "|49=KORZ01|56=GW01|34=0|52=20260310-01:30:05|" + body));
        return FixSend(s_.get(), (int)m.size(), m.data());
    }
    std::string recv()
    {
        char buf[FIX_MAX_MSG + 1];
        for (int i = 0; i < 50; ++i) {
            int rc = FixRecv(s_.get(), buf, sizeof buf);
            if (rc != 0)
                return rc > 0 ? std::string(buf, (size_t)rc) : "rc=" + std::to_string(rc);
        }
        return "";
    }
    FIX::Session *session() { return FIX::Session::lookupSession(peer_.id()); }

    Peer peer_;
    std::string dir_;
    int port_ = 0;
    std::unique_ptr<FIX::SessionSettings> settings_;
    std::unique_ptr<FIX::FileStoreFactory> store_;
    std::unique_ptr<FIX::ThreadedSocketAcceptor> acceptor_;
    std::unique_ptr<fixs_t> s_;
};

} // namespace

TEST_F(QuickFixInterop, MessagesBothWaysHeartbeatAndResend)
{
    ASSERT_EQ(0, connect());
    ASSERT_TRUE(peer_.waitLogons(1));

    ASSERT_LT(0, send("U01", "80001=ABC|80123=x y|"));
    std::string got = peer_.nextApp();
    EXPECT_EQ("U01", field(got, 35));
    EXPECT_EQ("ABC", field(got, 80001));
    EXPECT_EQ("2", field(got, 34));

    FIX::Message out;
    out.getHeader().setField(FIX::MsgType("U02"));
    out.setField(80002, "DEF");
    ASSERT_TRUE(FIX::Session::sendToTarget(out, peer_.id()));
    got = recv();
    EXPECT_EQ("U02", field(got, 35));
    EXPECT_EQ("DEF", field(got, 80002));

    FIX43::TestRequest tr(FIX::TestReqID("QF1"));
    ASSERT_TRUE(FIX::Session::sendToTarget(tr, peer_.id()));
    EXPECT_EQ("QF1", field(peer_.nextAdmin("0"), 112));

    // The acceptor takes 3 and 4 as lost: it asks for them again and gets
    // them from the slide file.
    ASSERT_LT(0, send("U01", "80001=M3|"));
    ASSERT_LT(0, send("U01", "80001=M4|"));
    EXPECT_EQ("M3", field(peer_.nextApp(), 80001));
    EXPECT_EQ("M4", field(peer_.nextApp(), 80001));
    session()->setNextTargetMsgSeqNum(3);
    ASSERT_LT(0, send("U01", "80001=M5|"));
    for (const char *v : {"M3", "M4", "M5"}) {
        got = peer_.nextApp();
        EXPECT_EQ(v, field(got, 80001));
    }
    EXPECT_EQ(1, peer_.sentResendRequests());
    ASSERT_LT(0, send("U01", "80001=M6|"));
    EXPECT_EQ("M6", field(peer_.nextApp(), 80001));
    EXPECT_TRUE(session()->isLoggedOn());
    EXPECT_EQ("", peer_.sentLogoutTexts());

    EXPECT_EQ(0, FixDisconnect(s_.get()));
    EXPECT_TRUE(peer_.waitLogouts(1));
}

TEST_F(QuickFixInterop, SameDayReconnectAndLogoutFromTheAcceptor)
{
    ASSERT_EQ(0, connect());
    ASSERT_TRUE(peer_.waitLogons(1));
    ASSERT_LT(0, send("U01", "80001=A|"));
    peer_.nextApp();
    EXPECT_EQ(0, FixDisconnect(s_.get()));
    ASSERT_TRUE(peer_.waitLogouts(1));

    ASSERT_EQ(0, connect());
    ASSERT_TRUE(peer_.waitLogons(2));
    ASSERT_LT(0, send("U01", "80001=B|"));
    EXPECT_EQ("B", field(peer_.nextApp(), 80001));
    EXPECT_EQ(0, peer_.sentResendRequests());
    EXPECT_EQ(std::string::npos, peer_.sentLogoutTexts().find("too low"));

    session()->logout("bye");
    EXPECT_EQ("rc=-2006", recv());
    EXPECT_TRUE(peer_.waitLogouts(2));
    // The answer to our first Logout carried no text.
    EXPECT_EQ(";bye;", peer_.sentLogoutTexts());
}

namespace
{

// How a burst ends: the gateway logs out right behind it; the caller takes
// nothing for three heartbeat intervals, the session stays up, and the
// gateway logs out after them; the caller disconnects without reading it;
// the caller leaves more untaken than the session holds for it, which ends
// the session.
enum class BurstEnd { GatewayLogsOut, CallerPauses, CallerLeaves, HeldBoundReached };

struct BurstCase {
    const char *logBody;
    BurstEnd end;
};

class QuickFixBurst : public QuickFixInterop, public ::testing::WithParamInterface<BurstCase>
{
  protected:
    // Bytes that wait for the caller beyond what its channel took.
    size_t backlog()
    {
        fixSendLock lock(s_.get());
        return fixBatchCallerBacklog(s_.get());
    }
    // Waits until done() holds. The session reads megabytes, with the body
    // logged, on a machine that may be busy: the bound is generous, and no
    // wait here is a count of sleeps.
    template <class F> static bool eventually(F done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }
    bool waitBacklog(size_t atLeast)
    {
        return eventually([&] { return backlog() >= atLeast; });
    }
    char state() { return __atomic_load_n(&s_->state, __ATOMIC_ACQUIRE); }
    // Three heartbeat intervals pass while the caller reads nothing: each
    // time the gateway has been silent for the library's clock, the
    // library's TestRequest is answered by the acceptor, and the session
    // stays logged on. The clock moves only once the session has read the
    // whole burst (Logon answer and burst counted): a jump while a frame is
    // half read would run out the time its rest has.
    bool pauseThreeIntervals(int burst)
    {
        if (!eventually([&] { return __atomic_load_n(&s_->RSeq, __ATOMIC_ACQUIRE) > burst + 1; }))
            return false;
        for (int interval = 0; interval < 3; ++interval) {
            uClockAdvance(34000);
            const int64_t now = uNow();
            if (!eventually([&] {
                    return __atomic_load_n(&s_->remoteHBDeadline, __ATOMIC_ACQUIRE) > now &&
                           state() == FIX_ST_LOGON;
                }))
                return false;
        }
        return true;
    }
    bool waitUnconnected()
    {
        return eventually([&] { return state() == FIX_ST_UNCONNECTED; });
    }
    // The numbers of what the caller gets, taken slowly, up to the end of
    // the stream (every case that takes them ends its session).
    std::vector<int> takeSlowly()
    {
        std::vector<int> got;
        char buf[FIX_MAX_MSG + 1];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until) {
            int rc = FixRecv(s_.get(), buf, sizeof buf);
            if (rc < 0)
                break;
            if (rc == 0)
                continue;
            got.push_back(std::stoi(field(std::string(buf, (size_t)rc), 80002)));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return got;
    }
    std::string logText() { return readTree(dir_ + "/plog"); }
    // Every file below path, one after the other (no std::filesystem here).
    static std::string readTree(const std::string &path)
    {
        DIR *d = opendir(path.c_str());
        if (!d) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
        std::string all;
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                all += readTree(path + "/" + e->d_name);
        closedir(d);
        return all;
    }
};

} // namespace

TEST_P(QuickFixBurst, EveryAcceptedMessageReachesTheCallerOnceAndInOrder)
{
    const BurstCase &c = GetParam();
    struct HeldBound {
        explicit HeldBound(size_t bytes) { fixSetCallerHeldMax(bytes); }
        ~HeldBound() { fixSetCallerHeldMax(0); }
    } bound(c.end == BurstEnd::HeldBoundReached ? 2 << 20 : 0);
    std::ofstream(dir_ + "/GW01.ini")
        << "[CLIENT]\nLogBody=" << c.logBody << "\nApLogoutTimeout=1\n";
    ASSERT_EQ(0, connect());
    ASSERT_TRUE(peer_.waitLogons(1));

    // Well over a megabyte in big messages, so that little of it fits in the
    // channel and the rest waits in the session thread.
    const int kBurst = 3000;
    const std::string pad(1500, 'p');
    std::atomic<bool> paused{false};
    std::thread gateway([&] {
        for (int i = 1; i <= kBurst; ++i) {
            FIX::Message m;
            m.getHeader().setField(FIX::MsgType("U02"));
            m.setField(80002, std::to_string(i));
            m.setField(80003, pad);
            if (!FIX::Session::sendToTarget(m, peer_.id()))
                return;
        }
        // Right behind the burst, not at the acceptor's next timer.
        FIX43::Logout bye;
        bye.set(FIX::Text("burst done"));
        if (c.end == BurstEnd::CallerPauses)
            while (!paused)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (c.end == BurstEnd::GatewayLogsOut || c.end == BurstEnd::CallerPauses)
            FIX::Session::sendToTarget(bye, peer_.id());
    });
    // The caller takes nothing until the backlog is full.
    bool full = waitBacklog(1 << 20);
    bool ended = full;
    if (full && c.end == BurstEnd::CallerPauses)
        ended = pauseThreeIntervals(kBurst);
    paused = true;
    if (full && c.end == BurstEnd::HeldBoundReached)
        ended = waitUnconnected();
    std::vector<int> got;
    if (full && c.end != BurstEnd::CallerLeaves)
        got = takeSlowly();
    FixDisconnect(s_.get());
    gateway.join();
    ASSERT_TRUE(full);
    ASSERT_TRUE(ended);

    if (c.end == BurstEnd::CallerLeaves) {
        // The end does not wait for a caller that left; the log says what
        // it left.
        std::string log = logText();
        EXPECT_NE(std::string::npos, log.find("Session graceful stopped"));
        EXPECT_NE(std::string::npos, log.find("messages for the caller dropped, the caller left"));
        return;
    }
    ASSERT_FALSE(got.empty());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ((int)i + 1, got[i]) << "at " << i;
    }
    const bool gatewayLoggedOut =
        c.end == BurstEnd::GatewayLogsOut || c.end == BurstEnd::CallerPauses;
    if (gatewayLoggedOut) {
        EXPECT_EQ(kBurst, (int)got.size());
    }
    if (c.end == BurstEnd::HeldBoundReached) {
        // The Logout says why; the log says how much waited.
        EXPECT_EQ("AP too slow", field(peer_.nextAdmin("5"), 58));
        EXPECT_NE(std::string::npos, logText().find("more than the 2097152 held for it"));
        EXPECT_LT((int)got.size(), kBurst);
    }
    // Counted as received is exactly what the caller got: the Logon answer
    // took number 1, the acceptor's Heartbeats one each, and
    // the gateway's Logout one behind the burst.
    int counted = s_->RSeq - 2 - (gatewayLoggedOut ? 1 : 0) - peer_.sentSessionMessages();
    EXPECT_EQ((int)got.size(), counted);
}

INSTANTIATE_TEST_SUITE_P(LogBodyAndEnd, QuickFixBurst,
                         ::testing::Values(BurstCase{"Y", BurstEnd::GatewayLogsOut},
                                           BurstCase{"N", BurstEnd::GatewayLogsOut},
                                           BurstCase{"Y", BurstEnd::CallerPauses},
                                           BurstCase{"N", BurstEnd::CallerLeaves},
                                           BurstCase{"N", BurstEnd::HeldBoundReached}));
