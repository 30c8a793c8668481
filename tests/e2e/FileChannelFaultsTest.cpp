// Faults of the file channel met by the real main window at korzgw, with a
// proxy in front of korzgw's file port that spoils what korzgw answers: a
// profile download that fails leaves the user's profile alone on both sides,
// and a download that fails half-way hands none of its answers to the next.
#include "../core/main/MainWinTestSupport.h"
#include "FileChannelProxy.h"
#include "MainWindowLogin.h"
#include "core/main/TfrmMain.h"
#include "core/profile/ProfileMark.h"
#include "platform/IniFile.h"

#include <QAction>
#include <mutex>

using namespace korz;
using namespace korztest;

namespace
{

using Proxy = FileChannelProxy;

class ThroughProxy : public MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        MainWindowAtGateway::SetUp();
        proxy = std::make_unique<Proxy>(gw().filePort(),
                                        [this](Proxy::Message &m, std::vector<std::string> &b) {
                                            std::lock_guard<std::mutex> g(hookLock);
                                            return hook ? hook(m, b) : Proxy::Verdict::Pass;
                                        });
        ASSERT_NE(proxy->port(), 0);
        IniFile(program.ini()).writeString("FIX", "FilePort", std::to_string(proxy->port()));
        main->ReadFixSettings();
    }
    void TearDown() override
    {
        MainWindowAtGateway::TearDown();
        proxy.reset();
    }
    void setHook(Proxy::Hook h)
    {
        std::lock_guard<std::mutex> g(hookLock);
        hook = std::move(h);
    }
    void logOut()
    {
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        flushDeletes();
        ASSERT_FALSE(main->LoggedIn);
    }
    // korzgw's log lines that hold part.
    size_t gatewayLines(const std::string &part)
    {
        const std::string all = readFileBytes(gw().root() + "korzgw.log");
        size_t n = 0;
        for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
            ++n;
        return n;
    }

    std::mutex hookLock;
    Proxy::Hook hook;
    std::unique_ptr<Proxy> proxy;
};

} // namespace

TEST_F(ThroughProxy, AFailedProfileDownloadLeavesTheProfileAloneOnBothSides)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([this] { return log->contains("FormID=0000UPLD"); })) << logText();
    // A setting of the user's own, which the logout leaves with korzgw.
    writeFileBytes(plixAP->UserDir + "notes.ini", "[mine]\r\n");
    MarkProfileChanged();
    logOut();
    const std::string stored = readFileBytes(storedProfile("dealer1"));
    ASSERT_EQ(archiveFiles(storedProfile("dealer1"))["notes.ini"], "[mine]\r\n");
    const size_t uploads = gatewayLines("upload U01");

    // On another machine, whose copy of the profile korzgw fails to send.
    const std::string user = plixAP->UserDir;
    QDir(QString::fromStdString(user)).removeRecursively();
    setHook([](Proxy::Message &m, std::vector<std::string> &) {
        if (m.file != "U01")
            return Proxy::Verdict::Pass;
        if (m.type == "UF13")
            return Proxy::Verdict::Drop;
        *m.field(80005) = "0009";
        return Proxy::Verdict::Changed;
    });
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    settle();
    EXPECT_TRUE(log->has(big5("無法下載使用者設定檔[129]，保留本機設定檔，不上傳"), 1))
        << logText();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user + "VQRSETUP.ini")))
        << "no default profile over the user's";
    logOut();
    EXPECT_EQ(gatewayLines("upload U01"), uploads) << "nothing went up";
    EXPECT_TRUE(readFileBytes(storedProfile("dealer1")) == stored);

    // Once korzgw sends it, the setting is back.
    setHook(nullptr);
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    EXPECT_EQ(readFileBytes(user + "notes.ini"), "[mine]\r\n");
}

TEST_F(ThroughProxy, TheRestOfAFailedDownloadNeverBecomesTheNextFile)
{
    // Ahead of the announcements' F12, a message the library cannot read:
    // their transfer fails with all of its answers still to come, and the base
    // data is asked for next.
    setHook([](Proxy::Message &m, std::vector<std::string> &before) {
        if (m.file == "003" && m.type == "UF12") {
            Proxy::Message unreadable = m;
            unreadable.type = "UF99";
            before.push_back(unreadable.pack());
        }
        return Proxy::Verdict::Pass;
    });
    logIn("0001", "dealer1", "pass1111");
    EXPECT_TRUE(log->contains(" Code=003 Status=1014")) << logText();
    EXPECT_TRUE(log->contains(" Code=001 Status=0000")) << logText();
    EXPECT_EQ(readFileBytes(plixAP->GetSystemDataDir() + "Bulletin.dat"), "");
    EXPECT_GE(proxy->connections(), 2) << "the failed transfer's connection was renewed";
}
