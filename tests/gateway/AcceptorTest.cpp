// korzgw's message server against an independent QuickFIX initiator that
// speaks as the client library does: custom MsgTypes, body fields in column
// order, whole-second sending times.
#include "FixedWidth.h"
#include "GatewayProcess.h"
#include "LoopbackConnect.h"
#include "transport/Listener.h"

#include <quickfix/Application.h>
#include <quickfix/FileStore.h>
#include <quickfix/Log.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/SocketInitiator.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{

class OrderedMessage : public FIX::Message
{
  public:
    void append(int tag, const std::string &value) { appendField(FIX::StringField(tag, value)); }
};

// Raw incoming application messages per terminal, SOH shown as "|".
class Inbox
{
  public:
    void add(const std::string &terminal, const std::string &raw)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text = raw;
        for (char &c : text) {
            if (c == '\x01')
                c = '|';
        }
        if (text.find("|35=2|") != std::string::npos)
            ++resendRequests_;
        if (text.find("|35=U") == std::string::npos)
            return;
        messages_[terminal].push_back(text);
        cv_.notify_all();
    }
    // The next application message of the terminal, or empty after 5 s.
    std::string next(const std::string &terminal)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(5), [&] { return !messages_[terminal].empty(); });
        if (messages_[terminal].empty())
            return std::string();
        std::string m = messages_[terminal].front();
        messages_[terminal].pop_front();
        return m;
    }
    bool idle(const std::string &terminal)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_[terminal].empty();
    }
    int resendRequests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return resendRequests_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::string, std::deque<std::string>> messages_;
    int resendRequests_ = 0;
};

class CaptureLog : public FIX::Log
{
  public:
    CaptureLog(Inbox &inbox, const std::string &terminal) : inbox_(inbox), terminal_(terminal) {}
    void clear() override {}
    void backup() override {}
    void onIncoming(const std::string &msg) override { inbox_.add(terminal_, msg); }
    void onOutgoing(const std::string &) override {}
    void onEvent(const std::string &) override {}

  private:
    Inbox &inbox_;
    std::string terminal_;
};

class CaptureLogFactory : public FIX::LogFactory
{
  public:
    explicit CaptureLogFactory(Inbox &inbox) : inbox_(inbox) {}
    FIX::Log *create() override { return new FIX::NullLog; }
    FIX::Log *create(const FIX::SessionID &id) override
    {
        return new CaptureLog(inbox_, id.getSenderCompID().getValue());
    }
    void destroy(FIX::Log *log) override { delete log; }

  private:
    Inbox &inbox_;
};

class Client : public FIX::Application
{
  public:
    void onCreate(const FIX::SessionID &id) override
    {
        // A client that has already sent messages today: its numbers are
        // ahead of what a fresh gateway expects.
        if (id.getSenderCompID().getValue() == "KORZT011")
            FIX::Session::lookupSession(id)->setNextSenderMsgSeqNum(10);
    }
    void onLogon(const FIX::SessionID &) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++logons;
        cv.notify_all();
    }
    void onLogout(const FIX::SessionID &) override {}
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message &,
                 const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                               FIX::IncorrectTagValue,
                                               FIX::UnsupportedMessageType) override
    {
    }
    bool waitLogons(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return logons >= n; });
    }

    std::mutex mutex;
    std::condition_variable cv;
    int logons = 0;
};

using korztest::pad;

// The fields the client library makes of a record of the test profile.
void send(const std::string &terminal, const std::string &msgType,
          const std::vector<std::pair<int, std::string>> &fields)
{
    OrderedMessage m;
    m.getHeader().setField(FIX::MsgType(msgType));
    for (const auto &f : fields)
        m.append(f.first, f.second);
    FIX::Session::sendToTarget(m, FIX::SessionID("FIX.4.3", terminal, "korzMsgSvr"));
}

void sendLogin(const std::string &terminal, const std::string &user, const std::string &pw)
{
    send(terminal, "UL01",
         {{80001, "02"},
          {80002, "0201"},
          {80003, "VQR     "},
          {80004, "093000"},
          {80005, "0000"},
          {80006, pad(user, 8)},
          {80007, pad(pw, 8)},
          {80008, "0001"},
          {80009, "02100"}});
}

std::string body(const std::string &msg)
{
    size_t from = msg.find("|80001=");
    size_t to = msg.find("|10=");
    return from == std::string::npos || to == std::string::npos ? msg
                                                                : msg.substr(from + 1, to - from);
}

std::string sendingTime(const std::string &msg)
{
    size_t p = msg.find("|52=");
    return p == std::string::npos ? std::string() : msg.substr(p + 4, msg.find('|', p + 1) - p - 4);
}

std::string acceptorDir()
{
    char tmpl[] = "/tmp/korzgw-test-XXXXXX";
    return ::mkdtemp(tmpl);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AcceptorTest, LoginPushFailureAndSecondLoginOverQuickFix)
{
    const std::string dir = acceptorDir();
    korztest::GatewayProcess gw;
    ASSERT_TRUE(
        gw.start({"--data", KORZ_SOURCE_DIR "/data", "--profile", KORZ_TEST_DATA_DIR "/profile.ini",
                  "--port", "0", "--store", dir + "/store", "--log", dir + "/korzgw.log"}))
        << gw.error();
    // Asked for any port, korzgw names the ports it listens on.
    const int port = gw.port();
    ASSERT_GT(port, 0) << gw.readyLine();
    EXPECT_EQ(gw.readyLine().find("korzgw ready port=" + std::to_string(port) + " "), 0u)
        << gw.readyLine();
    EXPECT_GT(gw.filePort(), 0);

    std::istringstream cfg("[DEFAULT]\nConnectionType=initiator\nBeginString=FIX.4.3\n"
                           "TargetCompID=korzMsgSvr\nSocketConnectHost=127.0.0.1\n"
                           "SocketConnectPort=" +
                           std::to_string(port) +
                           "\nHeartBtInt=30\nReconnectInterval=1\nStartTime=00:00:00\n"
                           "EndTime=00:00:00\nUseDataDictionary=N\nFileStorePath=" +
                           dir +
                           "/client\n[SESSION]\nSenderCompID=KORZT011\n"
                           "[SESSION]\nSenderCompID=KORZT021\n");
    FIX::SessionSettings settings(cfg);
    Client app;
    Inbox inbox;
    FIX::FileStoreFactory store(settings);
    CaptureLogFactory logs(inbox);
    FIX::SocketInitiator initiator(app, store, settings, logs);
    initiator.start();
    ASSERT_TRUE(app.waitLogons(2));
    // korzgw asks the terminal that is ahead of it for the numbers it missed.
    for (int i = 0; i < 500 && inbox.resendRequests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(inbox.resendRequests(), 1);

    // Login: two answers, body fields in column order, whole-second time.
    sendLogin("KORZT011", "dealer1", "pass1111");
    std::string first = inbox.next("KORZT011");
    EXPECT_NE(first.find("|35=UL02|"), std::string::npos) << first;
    EXPECT_EQ(sendingTime(first).size(), 17u) << first;
    EXPECT_EQ(body(first).substr(0, 41), "80001=02|80002=0202|80003=VQR     |80004=");
    EXPECT_NE(body(first).find("|80005=0000|80010= |80009=02100|"), std::string::npos);
    EXPECT_NE(inbox.next("KORZT011").find("|80005=1000|80010=N|"), std::string::npos);

    sendLogin("KORZT021", "dealer2", "wrong");
    EXPECT_NE(inbox.next("KORZT021").find("|80005=0003|"), std::string::npos);

    // Pushed records and notices reach the logged-in user only.
    EXPECT_EQ(gw.command("push dealer1 0597000000000930000000"), "OK");
    EXPECT_NE(inbox.next("KORZT011").find("|35=UC97|"), std::string::npos);
    EXPECT_EQ(gw.command("push dealer2 0597000000000930000000"), "ERR dealer2 is not logged in");
    EXPECT_EQ(gw.command("notice 0298 0000"), "OK 1");
    std::string notice = inbox.next("KORZT011");
    EXPECT_NE(notice.find("|35=UL98|"), std::string::npos);
    EXPECT_NE(notice.find("|80005=0000|"), std::string::npos);

    // An injected failure answers the next logout with its code.
    EXPECT_EQ(gw.command("fail 0203 0009"), "OK");
    send("KORZT011", "UL03",
         {{80001, "02"}, {80002, "0203"}, {80003, "00000000"}, {80004, "093010"}, {80005, "0000"}});
    EXPECT_NE(inbox.next("KORZT011").find("|35=UL04|"), std::string::npos);

    // The same user from the second terminal cuts the first one off.
    sendLogin("KORZT021", "dealer1", "pass1111");
    std::string cut = inbox.next("KORZT011");
    EXPECT_NE(cut.find("|35=UL04|"), std::string::npos) << cut;
    EXPECT_NE(cut.find("|80005=0001|"), std::string::npos) << cut;
    EXPECT_NE(inbox.next("KORZT021").find("|80005=0000|"), std::string::npos);
    EXPECT_NE(inbox.next("KORZT021").find("|80005=1000|"), std::string::npos);
    EXPECT_EQ(gw.command("users"), "OK dealer1=KORZT021");
    EXPECT_TRUE(inbox.idle("KORZT011"));

    initiator.stop();
    EXPECT_EQ(gw.stop(), 0);
    const std::string log = readFile(dir + "/korzgw.log");
    EXPECT_NE(log.find("KORZT011 recv 020201VQR     0930000000dealer1 ********000102100"),
              std::string::npos);
    EXPECT_EQ(log.find("pass1111"), std::string::npos);
    EXPECT_NE(log.find("korzgw stopped"), std::string::npos);
    if (!HasFailure())
        std::system(("rm -rf " + dir).c_str());
}

// Sends the bytes on a fresh loopback connection and tells whether korzgw
// closed it within seconds.
bool closedAfter(int port, const std::string &bytes)
{
    const int fd = loopbackConnect(port);
    if (fd < 0)
        return false;
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    bool closed = false;
    char buf[512];
    while (::poll(&p, 1, 3000) > 0) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
    }
    ::close(fd);
    return closed;
}

TEST(AcceptorTest, ClosesConnectionsOfStrangersAndGarbage)
{
    const std::string dir = acceptorDir();
    korztest::GatewayProcess gw;
    ASSERT_TRUE(
        gw.start({"--data", KORZ_SOURCE_DIR "/data", "--profile", KORZ_TEST_DATA_DIR "/profile.ini",
                  "--store", dir + "/store", "--log", dir + "/korzgw.log"}))
        << gw.error();
    const int port = gw.port();
    FIX::Message logon;
    logon.getHeader().setField(FIX::BeginString("FIX.4.3"));
    logon.getHeader().setField(FIX::MsgType("A"));
    logon.getHeader().setField(FIX::SenderCompID("NOBODY01"));
    logon.getHeader().setField(FIX::TargetCompID("korzMsgSvr"));
    logon.getHeader().setField(FIX::MsgSeqNum(1));
    logon.getHeader().setField(FIX::SendingTime());
    logon.setField(FIX::EncryptMethod(0));
    logon.setField(FIX::HeartBtInt(30));
    EXPECT_TRUE(closedAfter(port, logon.toString()));
    EXPECT_TRUE(closedAfter(port, std::string(70000, 'x')));
    EXPECT_EQ(gw.command("users"), "OK");
    EXPECT_EQ(gw.command("stop"), "OK");
    if (!HasFailure())
        std::system(("rm -rf " + dir).c_str());
}

// The first bytes korzgw answers to these on a fresh connection (empty when
// none come within seconds).
std::string answerTo(int port, const std::string &bytes)
{
    const int fd = loopbackConnect(port);
    std::string in;
    if (fd >= 0) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        char buf[512];
        ssize_t n;
        if (::poll(&p, 1, 5000) > 0 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            in.assign(buf, static_cast<size_t>(n));
        ::close(fd);
    }
    return in;
}

FIX::Message logonOf(const std::string &sender)
{
    FIX::Message logon;
    logon.getHeader().setField(FIX::BeginString("FIX.4.3"));
    logon.getHeader().setField(FIX::MsgType("A"));
    logon.getHeader().setField(FIX::SenderCompID(sender));
    logon.getHeader().setField(FIX::TargetCompID("korzMsgSvr"));
    logon.getHeader().setField(FIX::MsgSeqNum(1));
    logon.getHeader().setField(FIX::SendingTime());
    logon.setField(FIX::EncryptMethod(0));
    logon.setField(FIX::HeartBtInt(30));
    return logon;
}

// Reads from the connection until the text has come, within the wait.
bool awaitOn(int fd, const std::string &text, std::string &in)
{
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (in.find(text) == std::string::npos && ::poll(&p, 1, 5000) > 0) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, static_cast<size_t>(n));
    }
    return in.find(text) != std::string::npos;
}

// Out of descriptors korzgw closes each connection that waits at once and
// serves on: the terminal logged on is answered, "users" too, and a login
// is taken as soon as a descriptor is free. Its log says so at most once a
// second. The connections come from many addresses, so that no address has
// more than the few that may wait for their logon.
TEST(AcceptorTest, OutOfDescriptorsKorzgwClosesWhatWaitsAndServesOn)
{
    const std::string dir = acceptorDir();
    korztest::GatewayProcess gw;
    // Some twenty descriptors of its own; connections take all but a few of
    // the rest.
    gw.setFileLimit(48);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(gw.start({"--data", KORZ_SOURCE_DIR "/data", "--store", dir + "/store", "--log",
                          dir + "/korzgw.log"}))
        << gw.error();
    const int port = gw.port();
    const int terminal = loopbackConnect(port);
    const std::string logon = logonOf("KORZT011").toString();
    ::send(terminal, logon.data(), logon.size(), MSG_NOSIGNAL);
    std::string in;
    ASSERT_TRUE(awaitOn(terminal,
                        "\x01"
                        "35=A\x01",
                        in));
    std::vector<int> hogs;
    // More than it can take, each from an address of its own.
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{}, to{};
        from.sin_family = to.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 100 + uint32_t(i));
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        hogs.push_back(fd);
    }
    // Those korzgw had no descriptor for end at once: counted, not timed.
    size_t ended = 0;
    std::vector<bool> open(hogs.size(), true);
    for (int round = 0; round < 50 && ended == 0; ++round) {
        for (size_t i = 0; i < hogs.size(); ++i) {
            pollfd p{hogs[i], POLLIN, 0};
            char c;
            if (open[i] && ::poll(&p, 1, round == 0 ? 0 : 10) > 0 &&
                ::recv(hogs[i], &c, 1, MSG_DONTWAIT) <= 0) {
                open[i] = false;
                ++ended;
            }
        }
    }
    EXPECT_GT(ended, 0u);
    const std::string shortage = "out of descriptors: ";
    const std::string log = readFile(dir + "/korzgw.log");
    EXPECT_NE(log.find(shortage), std::string::npos) << log;
    // It goes on serving what it has.
    EXPECT_EQ(gw.command("users"), "OK");
    FIX::Message request;
    request.getHeader().setField(FIX::BeginString("FIX.4.3"));
    request.getHeader().setField(FIX::MsgType("1"));
    request.getHeader().setField(FIX::SenderCompID("KORZT011"));
    request.getHeader().setField(FIX::TargetCompID("korzMsgSvr"));
    request.getHeader().setField(FIX::MsgSeqNum(2));
    request.getHeader().setField(FIX::SendingTime());
    request.setField(FIX::TestReqID("still-there"));
    const std::string wire = request.toString();
    ::send(terminal, wire.data(), wire.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(awaitOn(terminal, "112=still-there", in)) << in;
    // A login as soon as descriptors are free: korzgw keeps four for its
    // own files, the login takes the fifth. The command's answer comes
    // after korzgw saw the hogs end.
    int freed = 0;
    for (size_t i = 0; i < hogs.size() && freed < korzgw::Listener::kSpareDescriptors + 1; ++i) {
        if (!open[i])
            continue;
        ::close(hogs[i]);
        hogs[i] = -1;
        ++freed;
    }
    EXPECT_EQ(gw.command("users"), "OK");
    const std::string answer = answerTo(port, logonOf("KORZT021").toString());
    EXPECT_NE(answer.find("\x01"
                          "35=A\x01"),
              std::string::npos)
        << answer;
    // Said at most once a second.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    const std::string all = readFile(dir + "/korzgw.log");
    size_t lines = 0;
    for (size_t at = all.find(shortage); at != std::string::npos; at = all.find(shortage, at + 1))
        ++lines;
    EXPECT_LE(lines, size_t(seconds) + 1) << all;
    for (int fd : hogs)
        if (fd >= 0)
            ::close(fd);
    ::close(terminal);
    EXPECT_EQ(gw.stop(), 0);
    if (!HasFailure())
        std::system(("rm -rf " + dir).c_str());
}

// korzgw takes as many descriptors as the system lets it have: a soft limit
// below the hard one is raised to it at the start, and the log says how many.
TEST(AcceptorTest, KorzgwRaisesItsLimitOfDescriptorsToTheHardOne)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < 512)
        GTEST_SKIP() << "this process may not open 512 files";
    const std::string dir = acceptorDir();
    korztest::GatewayProcess gw;
    gw.setFileLimit(256, 512);
    ASSERT_TRUE(gw.start({"--data", KORZ_SOURCE_DIR "/data", "--store", dir + "/store", "--log",
                          dir + "/korzgw.log"}))
        << gw.error();
    std::ifstream limits("/proc/" + std::to_string(gw.pid()) + "/limits");
    std::string line, soft, hard;
    while (std::getline(limits, line))
        if (line.compare(0, 14, "Max open files") == 0)
            std::istringstream(line.substr(14)) >> soft >> hard;
    EXPECT_EQ(soft, "512");
    EXPECT_EQ(hard, "512");
    EXPECT_NE(readFile(dir + "/korzgw.log").find(" descriptors=512"), std::string::npos);
    EXPECT_EQ(gw.stop(), 0);
    if (!HasFailure())
        std::system(("rm -rf " + dir).c_str());
}

TEST(AcceptorTest, RefusesToStartWithoutItsData)
{
    // Its store named too: the default one lies in the current folder.
    const std::string dir = acceptorDir();
    korztest::GatewayProcess gw;
    EXPECT_FALSE(gw.start({"--data", "/nonexistent", "--store", dir + "/store"}));
}

} // namespace
