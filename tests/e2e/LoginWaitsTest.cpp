// No wait of a login without an end. The exit from every state of a login,
// under a watchdog: each ends the program within a second, whatever the login
// waits for (a TCP connect that is never answered, a gateway that accepts and
// says nothing, the session lock held by another client of the folder, a
// transfer that stalls, a gateway that stopped after the login). The exit used
// to join the thread that waited: the gateway that never answered held it for
// the Logon wait's 10 s, the lock for as long as the other client stayed
// logged in. Each peer here gives up after seconds of its own, so that a slow
// exit fails its row instead of hanging the run. The session lock another
// client holds ends the login with a box that names it; a terminal another
// folder used today is told with the way out.
#include "MainWindowLogin.h"
#include "Watchdog.h"
#include "dllkorzclir.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace korz;
using korztest::waitFor;

namespace exitwaits
{

// What the exit may take, from the click on 是 to the main window's end
// (thrice that in a sanitized build, whose every step takes longer).
#ifdef KORZ_SANITIZED
constexpr qint64 kExitBoundMs = 3000;
#else
constexpr qint64 kExitBoundMs = 1000;
#endif
// How long a peer holds the login before it lets go by itself.
constexpr int kPeerGivesUpMs = 6000;

// A loopback listener. Silent: it accepts and never says a word. HalfWay: it
// answers what it hears with the beginning of a message and never its rest.
// Full: its queue is full, so that a further connect waits for an answer
// that never comes. Each lets go of everything after kPeerGivesUpMs.
class StalledPeer
{
  public:
    enum Kind { Silent, HalfWay, Full };
    explicit StalledPeer(Kind kind) : kind_(kind)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, (sockaddr *)&a, sizeof a) != 0 ||
            ::listen(listener_, kind == Full ? 0 : 8) != 0 ||
            ::getsockname(listener_, (sockaddr *)&a, &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        if (kind == Full)
            fill();
        thread_ = std::thread([this] { run(); });
    }
    ~StalledPeer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        letGo();
    }
    StalledPeer(const StalledPeer &) = delete;
    StalledPeer &operator=(const StalledPeer &) = delete;

    int port() const { return port_; }
    // Bytes a client sent (a Silent peer).
    bool heard() const { return heard_.load(); }
    // A connect to it waits for its answer (SYN sent, none came back).
    bool connectWaits() const
    {
        char want[16];
        std::snprintf(want, sizeof want, ":%04X 02", port_);
        const std::string table = korztest::readFileBytes("/proc/net/tcp");
        size_t at = 0;
        // Columns: sl, local address, remote address, state.
        while ((at = table.find('\n', at)) != std::string::npos) {
            ++at;
            const size_t end = table.find('\n', at);
            const std::string line = table.substr(at, end - at);
            const size_t remote = line.find(':', line.find(':', line.find(':') + 1) + 1);
            if (remote != std::string::npos && line.compare(remote, 8, want) == 0)
                return true;
        }
        return false;
    }

  private:
    // Connects until one connect is left waiting: the queue is full.
    void fill()
    {
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(port_));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, (sockaddr *)&a, sizeof a);
            fds_.push_back(fd);
            pollfd p = {fd, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0)
                return;
        }
    }
    void run()
    {
        QElapsedTimer t;
        t.start();
        while (!stop_ && t.elapsed() < kPeerGivesUpMs) {
            pollfd p = {listener_, POLLIN, 0};
            if (kind_ != Full && ::poll(&p, 1, 10) == 1) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    accepted_.push_back(fd);
            }
            for (int fd : accepted_) {
                char b[512];
                if (::recv(fd, b, sizeof b, MSG_DONTWAIT) <= 0)
                    continue;
                if (kind_ == HalfWay && !heard_) {
                    const char begun[] = "8=FIX.4.3\x01"
                                         "9=200\x01"
                                         "35=UF12\x01";
                    ::send(fd, begun, sizeof begun - 1, MSG_NOSIGNAL);
                }
                heard_ = true;
            }
            if (kind_ == Full)
                ::poll(nullptr, 0, 10);
        }
        letGo();
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : fds_)
            ::close(fd);
        for (int fd : accepted_)
            ::close(fd);
        fds_.clear();
        accepted_.clear();
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
    }

    Kind kind_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fds_, accepted_;
    std::atomic<bool> heard_{false}, stop_{false};
    std::mutex mutex_;
    std::thread thread_;
};

// Another client of the same folder and terminal, logged in on korzgw: it
// holds the library's session lock until it lets go after holdMs.
class LockHolder
{
  public:
    LockHolder(const std::string &folder, int port, int holdMs = kPeerGivesUpMs)
    {
        QDir().mkpath(QString::fromStdString(folder));
        int code = 0;
        hdl_ = msgCliFixConn("KORZT011", "korzMsgSvr", folder.c_str(), "127.0.0.1", port, 6,
                             (std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini").c_str(), &code);
        if (hdl_)
            thread_ = std::thread([this, holdMs] {
                QElapsedTimer t;
                t.start();
                while (!stop_ && t.elapsed() < holdMs)
                    ::poll(nullptr, 0, 10);
                msgCliFixDisconn(hdl_);
            });
    }
    ~LockHolder()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool holds() const { return hdl_ != nullptr; }

  private:
    msgCliHdl *hdl_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The lines the library's engine logs of the connection folder hold.
std::string engineLog(const std::string &folder)
{
    std::string all;
    QDirIterator it(QString::fromStdString(folder + "/plog"), {"*.log.*"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all += korztest::readFileBytes(it.next().toStdString());
    return all;
}

enum class State {
    MsgConnect,
    LogonWait,
    SessionLock,
    FileConnect,
    Transfer,
    TransferHalfWay,
    GatewayStopped
};

struct Row {
    const char *name;
    State state;
};
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

const Row kRows[] = {
    {"TheMessageChannelsTcpConnect", State::MsgConnect},
    {"TheLogonWait", State::LogonWait},
    {"TheSessionLockOfAnotherClient", State::SessionLock},
    {"TheFileChannelsTcpConnect", State::FileConnect},
    {"ALoginDownloadThatStalls", State::Transfer},
    {"ALoginDownloadWhoseAnswerStopsHalfWay", State::TransferHalfWay},
    {"AGatewayStoppedAfterTheLogin", State::GatewayStopped},
};

class ExitDuringALogin : public korztest::MainWindowAtGateway,
                         public ::testing::WithParamInterface<Row>
{
  protected:
    void TearDown() override
    {
        if (stopped_)
            ::kill(gw().gw.pid(), SIGCONT);
        korztest::MainWindowAtGateway::TearDown();
    }
    // The FIX settings of korzgw with these ports instead of its own.
    void usePorts(int msgPort, int filePort)
    {
        korztest::writeFileBytes(program.ini(),
                                 "[FIX]\r\nmsgSenderID=KORZT011\r\nfileSenderID=KORZT013\r\n"
                                 "msgHost=127.0.0.1\r\nmsgPort=" +
                                     std::to_string(msgPort) +
                                     "\r\nFilePort=" + std::to_string(filePort) + "\r\n");
        ASSERT_TRUE(main->ReadFixSettings());
    }
    std::string connectionFolder() const { return plixAP->GetLogDir() + "FIX_KORZT011_0"; }
    // Fills in the login window and asks for the login; the connect goes on.
    void startLogin()
    {
        TfrmLogin *login = korztest::loginWindow();
        ASSERT_NE(login, nullptr);
        login->cboBrokerID->setEditText(QStringLiteral("0001"));
        login->txtUserID->setText(QStringLiteral("dealer1"));
        login->txtPassword->setText(QStringLiteral("pass1111"));
        login->cmdLoginClick();
    }
    // 檔案 > 結束, 是: the time until the main window has ended.
    qint64 exitMs()
    {
        expectedEnds = 1;
        korztest::Watchdog watchdog(std::string("the exit from ") + GetParam().name, 60);
        QElapsedTimer t;
        t.start();
        boxes.answer(mrYes);
        main->MenuItem("mnuExit")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        return t.elapsed();
    }
    bool stopped_ = false;
};

TEST_P(ExitDuringALogin, EndsTheProgramWithinASecond)
{
    std::unique_ptr<StalledPeer> msgPeer, filePeer;
    std::unique_ptr<LockHolder> holder;
    std::function<bool()> reached;
    switch (GetParam().state) {
    case State::MsgConnect:
        msgPeer = std::make_unique<StalledPeer>(StalledPeer::Full);
        ASSERT_NO_FATAL_FAILURE(usePorts(msgPeer->port(), gw().filePort()));
        reached = [&] { return msgPeer->connectWaits(); };
        break;
    case State::LogonWait:
        msgPeer = std::make_unique<StalledPeer>(StalledPeer::Silent);
        ASSERT_NO_FATAL_FAILURE(usePorts(msgPeer->port(), gw().filePort()));
        reached = [&] { return msgPeer->heard(); };
        break;
    case State::SessionLock:
        holder = std::make_unique<LockHolder>(connectionFolder(), gw().msgPort());
        ASSERT_TRUE(holder->holds());
        reached = [&] {
            return engineLog(connectionFolder()).find("This client tries to lock the session") !=
                   std::string::npos;
        };
        break;
    case State::FileConnect:
        filePeer = std::make_unique<StalledPeer>(StalledPeer::Full);
        ASSERT_NO_FATAL_FAILURE(usePorts(gw().msgPort(), filePeer->port()));
        reached = [&] { return filePeer->connectWaits(); };
        break;
    case State::Transfer:
    case State::TransferHalfWay:
        filePeer = std::make_unique<StalledPeer>(
            GetParam().state == State::Transfer ? StalledPeer::Silent : StalledPeer::HalfWay);
        ASSERT_NO_FATAL_FAILURE(usePorts(gw().msgPort(), filePeer->port()));
        reached = [&] { return main->LoggedIn && filePeer->heard(); };
        break;
    case State::GatewayStopped:
        reached = [&] { return main->LoginState == 3; };
        break;
    }
    ASSERT_NO_FATAL_FAILURE(startLogin());
    ASSERT_TRUE(waitFor(reached)) << logText() << engineLog(connectionFolder());
    if (GetParam().state == State::GatewayStopped) {
        ASSERT_EQ(::kill(gw().gw.pid(), SIGSTOP), 0);
        stopped_ = true;
    }
    const qint64 ms = exitMs();
    EXPECT_LE(ms, kExitBoundMs) << "the exit took " << ms << " ms";
}

// The lock another client of the folder holds is waited for two seconds:
// the login then ends with a box that names the lock and who may hold it,
// where it used to wait for as long as that client stayed logged in.
using LoginWaits = korztest::MainWindowAtGateway;
TEST_F(LoginWaits, AHeldSessionLockEndsTheLoginNamingItAndItsHolder)
{
    const std::string folder = plixAP->GetLogDir() + "FIX_KORZT011_0";
    LockHolder holder(folder, gw().msgPort(), 60000);
    ASSERT_TRUE(holder.holds());
    korztest::Watchdog watchdog("a login while another client holds the session lock", 30);
    submitLogin("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return korztest::loginWindow() == nullptr; })) << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    const std::string box = boxes.shown()[0].request.text.toStdString();
    const std::string head = "無法與 Gateway 連線[正式主機]\r\nFIX 無法連線：工作階段鎖定 ";
    const std::string tail = " 由另一個程式（程序 " + std::to_string(::getpid()) +
                             "）持有：可能是以同一資料夾及終端機執行的另一個 KORZClient";
    EXPECT_EQ(box.substr(0, head.size()), head) << box;
    ASSERT_GE(box.size(), tail.size());
    EXPECT_EQ(box.substr(box.size() - tail.size()), tail) << box;
    EXPECT_NE(box.find("KORZT011.korzMsgSvr.semaSess_S"), std::string::npos) << box;
    EXPECT_NE(logText().find(box.substr(box.find("FIX 無法連線"))), std::string::npos) << logText();
    EXPECT_NE(engineLog(folder).find("is held by process " + std::to_string(::getpid())),
              std::string::npos);
    EXPECT_FALSE(main->FixMsg->Connected());
}

// Another data folder logged in on the terminal today: korzgw answers this
// folder's Logon (numbered from 1) with a Logout, and the box, which said
// only "FIX 無法連線: -2015", says why and the way out; after korzgw's reset of
// the terminal the login goes on.
TEST_F(LoginWaits, ATerminalAnotherFolderUsedTodayIsToldWithTheWayOut)
{
    QTemporaryDir other;
    {
        LockHolder before(other.path().toStdString() + "/FIX_KORZT011_0", gw().msgPort(), 0);
    }
    submitLogin("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return korztest::loginWindow() == nullptr; })) << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.shown()[0].request.text.toStdString(),
              "無法與 Gateway 連線[正式主機]\r\nFIX 無法連線: -2015：Gateway 以登出回覆登入，"
              "多半是今天的序號不符：另一個資料夾今天已用此終端機登入過。請重設 Gateway "
              "上此終端機今天的序號（korzgw：korzgw-ctl 控制埠 reset 終端機代號）後再登入。");

    EXPECT_EQ(gw().gw.command("reset KORZT011"), "OK 1");
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
}

INSTANTIATE_TEST_SUITE_P(States, ExitDuringALogin, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return std::string(info.param.name);
                         });

} // namespace exitwaits
