// The library's files at a real login against korzgw: the message channel's
// settings file, which the client writes, is made a plain file whatever stood
// there; the file channel's, which only the library reads, ends the login
// with a box and a log line naming it when it is no plain file, and the exit
// after it waits for nothing.
#include "MainWindowLogin.h"
#include "Watchdog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace korz;
using korztest::waitFor;

namespace
{

using LibraryFilesAtLogin = korztest::MainWindowAtGateway;

// The connection folder of terminal KORZT011 at server 0.
std::string connectionFolder()
{
    return plixAP->GetLogDir() + "FIX_KORZT011_0/";
}

mode_t typeAt(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

} // namespace

TEST_F(LibraryFilesAtLogin, AFifoAtTheMessageChannelsSettingsIsReplacedAndTheLoginGoesOn)
{
    const std::string ini = connectionFolder() + "korzMsgSvr.ini";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(connectionFolder())));
    ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
    {
        korztest::Watchdog watchdog("a login with a FIFO at korzMsgSvr.ini", 20);
        logIn("0001", "dealer1", "pass1111");
    }
    EXPECT_EQ(typeAt(ini), mode_t(S_IFREG));
    EXPECT_EQ(korztest::readFileBytes(ini),
              "[CLIENT]\r\nLogSendAPMsg = N\r\nLogBody = N\r\nLogHBT = 2\r\n");
}

TEST_F(LibraryFilesAtLogin, AFifoAtTheFileChannelsSettingsEndsTheLoginNamingItAndTheExitWaitsNot)
{
    const std::string ini = connectionFolder() + "korzFileSvr.ini";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(connectionFolder())));
    ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
    expectedEnds = 1;
    korztest::Watchdog watchdog("a login with a FIFO at korzFileSvr.ini, and the exit", 20);
    submitLogin("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return korztest::loginWindow() == nullptr; })) << shownText();
    const std::string said = "FIX FILE 無法連線：無法開啟 " + ini + "：不是一般檔案";
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.shown()[0].request.text.toStdString(),
              "無法與 Gateway 連線[正式主機]\r\n" + said);
    EXPECT_NE(logText().find(said), std::string::npos) << logText();
    EXPECT_FALSE(main->LoggedIn);
    EXPECT_FALSE(main->FixMsg->Connected());
    EXPECT_EQ(typeAt(ini), mode_t(S_IFIFO));

    boxes.answer(mrYes);
    main->MenuItem("mnuExit")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
}
