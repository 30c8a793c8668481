#include "CoreTestSupport.h"
#include "LoopbackConnect.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "Watchdog.h"
#include "core/login/TfrmLogin.h"
#include "core/session/FixChannels.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "core/windows/TSystemLog.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"
#include "platform/Timer.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace korz;

namespace
{

// A gateway that takes connections on a loopback port and never says a word.
class SilentGateway
{
  public:
    // On a free port, or on the port given.
    explicit SilentGateway(int onPort = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(onPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) == 0 &&
            ::pipe2(hungUp_, O_CLOEXEC) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentGateway()
    {
        hangUp();
        if (hungUp_[0] >= 0)
            ::close(hungUp_[0]);
    }
    // Connections it holds are reset, and whoever waits on it is told,
    // also one whose connect lands after this (on the port taken again).
    void hangUp()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (hungUp_[1] >= 0)
            ::close(hungUp_[1]);
        hungUp_[1] = -1;
    }
    int port = 0;
    // Readable (at its end) once hung up.
    int hungUpSignal() const { return hungUp_[0]; }

  private:
    int fd_ = -1;
    int hungUp_[2] = {-1, -1};
};

// Opens a socket to the gateway's port and waits, as the library does for
// the logon answer, until the peer answers or the gateway hangs up; true
// when it answered. The wait is on the two states, never on a time.
bool waitForLogonAnswer(const SilentGateway &gateway)
{
    const int fd = loopbackConnect(gateway.port);
    char c = 0;
    bool answered = false;
    if (fd >= 0) {
        pollfd p[2] = {{gateway.hungUpSignal(), POLLIN, 0}, {fd, POLLIN, 0}};
        while (::poll(p, 2, -1) < 0 && errno == EINTR) {
        }
        if (!p[0].revents && p[1].revents)
            answered = ::recv(fd, &c, 1, 0) > 0;
        ::close(fd);
    }
    return answered;
}

class MainLogin : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        korztest::writeFileBytes(program.ini(), "[FIX]\r\nmsgSenderID=KORZT011\r\n"
                                                "fileSenderID=KORZT013\r\nmsgHost=127.0.0.1\r\n"
                                                "FileHost=10.9.9.9\r\nHeartBeat=x\r\n");
        main = std::make_unique<TfrmMain>(program.folders);
        main->LoginSendDelayMs = 0;
        main->FixMsg->Connector = [this](const MsgConnectSettings &s, int &code) {
            msgSettings.push_back(s);
            code = 0;
            msgConn = std::make_shared<korztest::QuietMsgConnection>();
            return msgConn;
        };
        main->FixFile->Connector =
            [this](const FileConnectSettings &s) -> std::shared_ptr<FileConnection> {
            fileSettings.push_back(s);
            if (fileRefuses)
                return nullptr;
            return std::make_shared<korztest::QuietFileConnection>();
        };
        main->Show();
        QCoreApplication::sendPostedEvents(); // the log window, then the login menu
        login = loginWindow();
        log = std::make_unique<korztest::LogRecorder>(); // after the message log took the lines
    }
    void TearDown() override
    {
        log.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmLogin *loginWindow() const
    {
        for (Form *f : Form::mdiChildren())
            if (auto *l = qobject_cast<TfrmLogin *>(f))
                return l;
        return nullptr;
    }
    void logIn(int server, const char *user = "dealer1", const char *password = "pass1111")
    {
        login->cboServer->setCurrentIndex(server);
        login->cboBrokerID->setEditText(QStringLiteral("0001"));
        login->txtUserID->setText(QString::fromLatin1(user));
        login->txtPassword->setText(QString::fromLatin1(password));
        login->cmdLoginClick();
        connected();
        QCoreApplication::processEvents(); // the record goes out after the pause
    }
    // Handles events until the connect, which runs off this thread, has ended.
    // Waits for the connect's end, however long a loaded machine takes: on
    // the state, never against a time; the watchdog ends a wait that would
    // never end.
    void connected()
    {
        const korztest::Watchdog dog("MainLogin: the connect's end");
        while (main->Connecting())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<std::pair<std::string, std::string>> waitForSent(size_t n)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            if (msgConn && msgConn->sentLines().size() >= n)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return msgConn ? msgConn->sentLines() : decltype(msgConn->sent){};
    }

    korztest::ProgramFolder program;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<korztest::LogRecorder> log;
    korztest::TerminateCounter ends;
    std::unique_ptr<TfrmMain> main;
    TfrmLogin *login = nullptr;
    std::vector<MsgConnectSettings> msgSettings;
    std::vector<FileConnectSettings> fileSettings;
    std::shared_ptr<korztest::QuietMsgConnection> msgConn;
    bool fileRefuses = false;
};

} // namespace

TEST_F(MainLogin, TestHostConnectsBothChannelsAtTheMessageHost)
{
    ASSERT_NE(login, nullptr);
    logIn(1);
    ASSERT_EQ(msgSettings.size(), 1u);
    ASSERT_EQ(fileSettings.size(), 1u);
    const std::string folder = program.root() + "Log/FIX_KORZT011_1";
    EXPECT_EQ(msgSettings[0].Port, 22188);
    EXPECT_EQ(msgSettings[0].Host, "127.0.0.1");
    EXPECT_EQ(msgSettings[0].TargetID, "korzMsgSvr");
    EXPECT_EQ(msgSettings[0].SenderID, "KORZT011");
    EXPECT_EQ(msgSettings[0].BasePath, folder);
    EXPECT_EQ(msgSettings[0].heartbeat, 10); // "x" is no whole number
    EXPECT_EQ(msgSettings[0].Profile, program.bin() + "Ziravor.ini.ini");
    EXPECT_EQ(fileSettings[0].Port, 22288);
    EXPECT_EQ(fileSettings[0].Host, "127.0.0.1");
    EXPECT_EQ(fileSettings[0].TargetID, "korzFileSvr");
    EXPECT_EQ(fileSettings[0].SenderID, "KORZT013");
    EXPECT_EQ(fileSettings[0].BasePath, folder);
    EXPECT_EQ(korztest::readFileBytes(folder + "/korzMsgSvr.ini"),
              "[CLIENT]\r\nLogSendAPMsg = N\r\nLogBody = N\r\nLogHBT = 2\r\n");
    EXPECT_EQ(IniFile(program.ini()).value("FIX", "BasePath").value_or(""),
              program.root() + "Log/FIX");
    EXPECT_EQ(main->PanelText(3), QString::fromUtf8("終端機：KORZT01"));
    EXPECT_FALSE(main->Menu().isEnabled("mnuFIX"));

    // The record goes out with the password kept out of the log.
    const auto sent = waitForSent(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "L01");
    EXPECT_EQ(sent[0].second.substr(0, 6), "020201");
    EXPECT_EQ(sent[0].second.substr(32, 8), "pass1111");
    for (const auto &l : log->lines)
        EXPECT_EQ(l.first.find("pass1111"), std::string::npos) << l.first;
    EXPECT_TRUE(main->tmrLogin->Enabled());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainLogin, FileChannelFailureClosesTheMessageChannelToo)
{
    fileRefuses = true;
    logIn(0);
    ASSERT_EQ(msgSettings.size(), 1u);
    ASSERT_NE(msgConn, nullptr);
    EXPECT_EQ(msgConn->disconnects, 1);
    EXPECT_FALSE(main->FixMsg->Connected());
    EXPECT_EQ(boxes.lastText().toStdString(),
              "無法與 Gateway 連線[正式主機]\r\nFIX FILE 無法連線：");
    EXPECT_TRUE(log->has(toBig5(QString::fromUtf8("FIX FILE 無法連線：")), 1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_TRUE(main->Menu().isEnabled("mnuLogin"));
    EXPECT_TRUE(main->Menu().isEnabled("mnuFIX"));

    // The next attempt starts from nothing and connects both.
    fileRefuses = false;
    main->MenuItem("mnuLogin")->trigger();
    login = loginWindow();
    ASSERT_NE(login, nullptr);
    logIn(0);
    EXPECT_EQ(msgSettings.size(), 2u);
    EXPECT_EQ(fileSettings.size(), 2u);
    EXPECT_TRUE(main->FixMsg->Connected());
}

TEST_F(MainLogin, AConnectionFolderLongerThanTheLibraryTakesIsRefusedWithItsName)
{
    // The connection folder ends in the terminal's identifier: a long one
    // makes BasePath longer than the library's 100 bytes.
    const std::string sender = "KORZT011" + std::string(100 - program.root().size(), 'X');
    IniFile(program.ini()).writeString("FIX", "msgSenderID", sender);
    main->ReadFixSettings();
    const std::string folder = program.root() + "Log/FIX_" + sender + "_0";
    ASSERT_GT(folder.size(), 100u);
    logIn(0);
    EXPECT_TRUE(msgSettings.empty()) << "nothing cut reaches the library";
    EXPECT_FALSE(main->FixMsg->Connected());
    EXPECT_EQ(main->FixMsg->ErrorCode(), TFIXMSG::kSettingTooLong);
    EXPECT_TRUE(log->contains(big5("設定 BasePath 長 ") + std::to_string(folder.size()) +
                              big5(" 位元組，超過 100 位元組的上限：") + folder))
        << main->FixMsg->Description();
    EXPECT_EQ(log->count(1), 1);
    EXPECT_EQ(boxes.lastText().toStdString(),
              "無法與 Gateway 連線[正式主機]\r\nFIX 無法連線：設定 BasePath 長 " +
                  std::to_string(folder.size()) + " 位元組，超過 100 位元組的上限：" + folder);
}

TEST_F(MainLogin, ExistingSessionIniIsLeftAlone)
{
    const std::string folder = program.root() + "Log/FIX_KORZT011_0";
    QDir().mkpath(QString::fromStdString(folder));
    korztest::writeFileBytes(folder + "/korzMsgSvr.ini", "[CLIENT]\r\nLogHBT=0\r\n");
    logIn(0);
    EXPECT_EQ(korztest::readFileBytes(folder + "/korzMsgSvr.ini"), "[CLIENT]\r\nLogHBT=0\r\n");
}

TEST_F(MainLogin, NoReplyByThe31stTickClosesTheProgram)
{
    logIn(0);
    waitForSent(1);
    ASSERT_TRUE(main->tmrLogin->Enabled());
    for (int i = 0; i < 30; ++i)
        main->tmrLogin->trigger();
    EXPECT_EQ(ends.count, 0);
    EXPECT_EQ(boxes.count(), 0);
    main->tmrLogin->trigger();
    EXPECT_FALSE(main->tmrLogin->Enabled());
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("登入未獲回應！\r\n請檢查系統後重新登入\r\n本程式即將關閉！"));
    EXPECT_TRUE(main->Closing);
    EXPECT_EQ(ends.count, 1);
}

TEST_F(MainLogin, ReplyOnThe30thTickStopsTheWait)
{
    logIn(0);
    waitForSent(1);
    for (int i = 0; i < 30; ++i)
        main->tmrLogin->trigger();
    main->FixReceiveData("02"
                         "0202VQR     0930150000");
    EXPECT_FALSE(main->tmrLogin->Enabled());
    EXPECT_FALSE(main->tmrLogin->trigger());
    EXPECT_EQ(ends.count, 0);
}

TEST_F(MainLogin, MissingSettingsOpenTheSettingsDialog)
{
    log.reset();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    korztest::writeFileBytes(program.ini(), "[FIX]\r\nmsgSenderID=KORZT011\r\n");
    boxes.clear();
    main = std::make_unique<TfrmMain>(program.folders);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請先設定 FIX 連線參數！"));
    EXPECT_EQ(loginWindow(), nullptr);
    Form *setup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && f->Tag() == 1000 && IsWindow(f->Handle()))
            setup = f;
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->Visible());
    setup->Close();
}

TEST_F(MainLogin, LoginWindowStartsAtTheUserFieldAndAnswersEnterAndEsc)
{
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->focusWidget(), login->txtUserID); // no user stored yet

    // Each key goes to the field that has the focus; a login sends one more
    // record over the channels, a cancel closes the window.
    struct Case {
        const char *field;
        Qt::Key key;
        bool logsIn;
    };
    const Case cases[] = {
        {"txtPassword", Qt::Key_Return, true}, {"txtUserID", Qt::Key_Escape, false},
        {"cboBrokerID", Qt::Key_Enter, true},  {"cboBrokerID", Qt::Key_Escape, false},
        {"txtUserID", Qt::Key_Return, true},   {"cmdCancel", Qt::Key_Return, false},
        {"cboServer", Qt::Key_Return, true},   {"txtPassword", Qt::Key_Escape, false},
    };
    size_t sent = 0;
    for (const Case &c : cases) {
        const std::string what = std::string(c.field) + " " + std::to_string(c.key);
        if (!login) {
            main->MenuItem("mnuLogin")->trigger();
            login = loginWindow();
            ASSERT_NE(login, nullptr) << what;
            // The user of the last login is filled in: the password is next.
            EXPECT_EQ(login->focusWidget(), login->txtPassword) << what;
        }
        login->cboBrokerID->setEditText(QStringLiteral("0001"));
        login->txtUserID->setText(QStringLiteral("dealer1"));
        login->txtPassword->setText(QStringLiteral("pass1111"));
        auto *field = login->findChild<QWidget *>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr) << what;
        QTest::keyClick(field, c.key);
        if (c.logsIn) {
            ++sent;
            EXPECT_EQ(waitForSent(sent).size(), sent) << what;
            EXPECT_EQ(login->cboBrokerID->count(), 0) << what; // nothing typed was added
            login->cmdCancelClick();
        } else {
            EXPECT_EQ(waitForSent(sent).size(), sent) << what;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        login = loginWindow();
        EXPECT_EQ(login, nullptr) << what;
        EXPECT_TRUE(main->Menu().isEnabled("mnuLogin")) << what;
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The connect to a gateway that never answers waits on its own thread, and
// the window stays alive; the gateway's hang-up ends it. The connect may
// land before the hang-up, or after it on the port another program took
// again meanwhile (a machine running many tests): either way the hang-up
// ends the wait.
TEST_F(MainLogin, ConnectToAGatewayThatNeverAnswersLeavesTheWindowAlive)
{
    for (const bool connectsAfterHangUp : {false, true}) {
        SCOPED_TRACE(connectsAfterHangUp ? "connects after the hang-up" : "connects before it");
        SilentGateway gateway;
        ASSERT_NE(gateway.port, 0);
        std::atomic<bool> connectorRan{false};
        std::promise<void> hungUp;
        std::shared_future<void> whenHungUp = hungUp.get_future().share();
        main->FixMsg->Connector = [&, whenHungUp](const MsgConnectSettings &, int &code) {
            connectorRan = true;
            if (connectsAfterHangUp)
                whenHungUp.wait();
            code = waitForLogonAnswer(gateway) ? 0 : 1;
            return std::shared_ptr<MsgConnection>();
        };
        if (!login) {
            main->MenuItem("mnuLogin")->trigger();
            login = loginWindow();
            ASSERT_NE(login, nullptr);
        }
        login->cboBrokerID->setEditText(QStringLiteral("0001"));
        login->txtUserID->setText(QStringLiteral("dealer1"));
        login->txtPassword->setText(QStringLiteral("pass1111"));
        login->cmdLoginClick();

        // The connect waits on its own thread; this one goes on handling
        // events and the login window says what it waits for.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        QElapsedTimer t;
        t.start();
        while ((!ticked || !connectorRan) && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(ticked);
        EXPECT_TRUE(main->Connecting());
        EXPECT_EQ(login->lblStatus->text(), QString::fromUtf8("正在連線 Gateway，請稍候…"));
        EXPECT_FALSE(login->cmdLogin->isEnabled());
        EXPECT_EQ(boxes.count(), 0);

        // The gateway hangs up: the failure is handled as before, here.
        gateway.hangUp();
        SilentGateway portTakenAgain(gateway.port);
        hungUp.set_value();
        connected();
        EXPECT_EQ(boxes.lastText().toStdString(),
                  "無法與 Gateway 連線[正式主機]\r\nFIX 無法連線：Gateway ip/port 錯誤或 Gateway "
                  "未啟動");
        EXPECT_TRUE(log->has(connectCodeText(1), 1)); // "FIX 無法連線" once
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(loginWindow(), nullptr);
        EXPECT_FALSE(main->FixMsg->Connected());
        EXPECT_TRUE(main->Menu().isEnabled("mnuLogin"));
        login = nullptr;
        boxes.clear();
        log->lines.clear();
    }
}

TEST_F(MainLogin, LoginCancelledWhileConnectingSendsNothingAndTheNextOneUsesTheChannels)
{
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    const MsgConnector quiet = main->FixMsg->Connector;
    main->FixMsg->Connector = [&, answered](const MsgConnectSettings &s, int &code) {
        answered.wait();
        return quiet(s, code);
    };
    login->cboBrokerID->setEditText(QStringLiteral("0001"));
    login->txtUserID->setText(QStringLiteral("dealer1"));
    login->txtPassword->setText(QStringLiteral("pass1111"));
    login->cmdLoginClick();
    ASSERT_TRUE(main->Connecting());
    login->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_TRUE(main->Menu().isEnabled("mnuLogin"));

    answer.set_value();
    connected();
    EXPECT_TRUE(main->FixMsg->Connected()); // kept, as after any cancelled login
    EXPECT_FALSE(main->Menu().isEnabled("mnuFIX"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->tmrLogin->Enabled()); // no record queued
    EXPECT_TRUE(msgConn->sentLines().empty());

    main->MenuItem("mnuLogin")->trigger();
    login = loginWindow();
    ASSERT_NE(login, nullptr);
    logIn(0);
    EXPECT_EQ(msgSettings.size(), 1u); // connected once
    const auto sent = waitForSent(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second.substr(2, 4), "0201");
    EXPECT_EQ(login->lblStatus->text(), QString::fromUtf8("已連線，等待登入回應…"));
    EXPECT_TRUE(main->tmrLogin->Enabled());
    EXPECT_EQ(boxes.count(), 0);
}
