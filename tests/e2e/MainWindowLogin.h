#pragma once
// What the main-window login tests share beyond driving the window: a
// fixture with the real main window of a korzgw terminal, and readers of
// what it leaves behind.
#include "GatewayFixture.h"
#include "KeptProfiles.h"
#include "LogRecorder.h"
#include "MainWindowDriving.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/TfrmQuota.h"
#include "core/login/TfrmLogin.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/session/TFIXMSG.h"
#include "core/windows/TVQRDiaBox.h"
#include "core/windows/VQRIniModel.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace korztest
{

// Lets late records and files arrive for 300 ms, handling each as it comes
// and asleep between them.
inline void settle()
{
    waitFor([] { return false; }, 300);
}

// The files of a tar archive, by name; empty when it cannot be read.
inline std::map<std::string, std::string> archiveFiles(const std::string &archive)
{
    QTemporaryDir out;
    std::map<std::string, std::string> files;
    if (korz::ArchiveFiles::Untar(archive, out.path().toStdString()) < 0)
        return files;
    for (const QString &name : QDir(out.path()).entryList(QDir::Files))
        files[name.toStdString()] =
            readFileBytes(out.path().toStdString() + "/" + name.toStdString());
    return files;
}

// The desk menus a login may open or leave shut, with the aux and report menus.
const char *const kMenus[] = {"mnuFra", "mnuFraQuote", "mnuFraTransactionQuery",
                              "mnuIRS", "mnuIRSQuote", "mnuIRSTransactionQuery",
                              "mnuFor", "mnuForQuote", "mnuForTransactionQuery",
                              "mnuOpt", "mnuOptQuote", "mnuOptTransactionQuery",
                              "mnuAux", "mnuReport"};

// The main window of terminal KORZT011 of a korzgw (started per test with its
// own copy of the sample data) in a fresh program folder, as just installed,
// every box answered by script, the log recorded.
class MainWindowAtGateway : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gateway = std::make_unique<Gateway>(
            [this](const std::string &dataDir) { prepareGatewayData(dataDir); },
            program.root() + "korzgw/store");
        ASSERT_TRUE(gateway->ok()) << gateway->error();
        writeGatewayFixIni(program, *gateway);
        main = std::make_unique<korz::TfrmMain>(program.folders);
        main->LoginSendDelayMs = 0;
        main->Show();
        QCoreApplication::sendPostedEvents();
        // After the main window, whose system log takes the sink at its start.
        log = std::make_unique<LogRecorder>();
    }
    void TearDown() override
    {
        if (main)
            main->DisconnectFix();
        log.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ends.count, expectedEnds);
    }

    // Changes korzgw's copy of the sample data before korzgw reads it.
    virtual void prepareGatewayData(const std::string & /*dataDir*/) {}
    // Puts a desk's windows in the main window's table before a menu item
    // opens one of them.
    virtual void registerDeskWindows() {}

    Gateway &gw() { return *gateway; }
    // A copy of the profile korzgw keeps for the user, in a file of the
    // test's (none when korzgw holds none).
    std::string storedProfile(const std::string &user)
    {
        const std::string copy = gw().root() + "stored-" + user + ".tar.gz";
        bool there = false;
        std::string why;
        const std::string bytes = korztest::storedProfileOf(gw().store(), user, there, why);
        EXPECT_EQ(why, "");
        if (there)
            korztest::writeFileBytes(copy, bytes);
        else
            std::remove(copy.c_str());
        return copy;
    }
    // Stores the bytes as the user's profile, as his upload would (none:
    // takes it away).
    void storeProfile(const std::string &user, const std::string *bytes)
    {
        std::string why;
        EXPECT_TRUE(korztest::storeProfileOf(gw().store(), user, bytes, why)) << why;
    }

    // Fills in the login window and asks for the login.
    void submitLogin(const char *firm, const char *user, const char *password)
    {
        korz::TfrmLogin *login = loginWindow();
        ASSERT_NE(login, nullptr);
        login->cboBrokerID->setEditText(QString::fromLatin1(firm));
        login->txtUserID->setText(QString::fromLatin1(user));
        login->txtPassword->setText(QString::fromLatin1(password));
        login->cmdLoginClick();
        // The connect runs off this thread; its outcome comes through the events.
        ASSERT_TRUE(waitFor([this] { return !main->Connecting(); }));
    }

    // The end of a test whose login failed: nothing after it can be run on
    // a main window that may have closed and freed its session objects.
    struct LoginFailed : std::runtime_error {
        LoginFailed() : std::runtime_error("the login failed; the test ends there") {}
    };

    // Logs in and waits for the login table's end of the login (state 3). A
    // failed login fails its test and ends it (GoogleTest reports the
    // exception as that test's failure), never the tests after it.
    void logIn(const char *firm, const char *user, const char *password)
    {
        tryLogIn(firm, user, password);
        if (HasFatalFailure())
            throw LoginFailed();
    }

    void tryLogIn(const char *firm, const char *user, const char *password)
    {
        ASSERT_NO_FATAL_FAILURE(submitLogin(firm, user, password));
        ASSERT_TRUE(main->FixMsg && main->FixMsg->Connected()) << boxes.lastText().toStdString();
        ASSERT_TRUE(waitFor([this] { return main->LoginState == 3; }))
            << "login state " << main->LoginState << "; last box " << boxes.lastText().toStdString()
            << "; log:\n"
            << logText() << readFileBytes(gw().root() + "korzgw.log");
    }

    // Whether the download of the file with this code has ended (the log
    // line the main window writes for it); a window opened before its login
    // file lands would show the book from before a later deal.
    bool fileDownloaded(const char *code) const
    {
        return logText().find(std::string(" Code=") + code + " ") != std::string::npos;
    }

    std::string shownText() const
    {
        std::string out;
        for (const auto &b : boxes.shown())
            out += b.request.text.toStdString() + "\n";
        return out;
    }

    std::string logText() const
    {
        std::string out;
        for (const auto &l : log->lines)
            out += korz::fromBig5(l.first).toStdString() + "\n";
        return out;
    }

    // Triggers the menu item once the login has enabled it and waits for the
    // window it opens; null when the item stayed shut or no window came.
    template <class Window> Window *openFromMenu(const char *item)
    {
        registerDeskWindows();
        QAction *a = nullptr;
        if (!waitFor([&] {
                a = main->Menu().item(item);
                return a && a->isEnabled();
            }))
            return nullptr;
        a->trigger();
        Window *w = nullptr;
        waitFor([&] {
            for (korz::Form *f : korz::Form::mdiChildren())
                if (auto *x = qobject_cast<Window *>(f); x && x->registered()) {
                    w = x;
                    return true;
                }
            return false;
        });
        return w;
    }

    // The quota window from its menu once both of its files are shown;
    // null when it did not come or did not finish.
    korz::TfrmQuota *quotaShown()
    {
        korz::TfrmQuota *w = openFromMenu<korz::TfrmQuota>("mnuQuota");
        if (w && !waitFor([w] {
                return !w->engine().busy() && !w->engine().inFlight() &&
                       w->engine().queue().empty() && w->sbExport->isEnabled();
            }))
            return nullptr;
        return w;
    }

    // Saves the open windows as a window group through "存入視窗組合".
    void saveGroup(const std::string &name)
    {
        auto old = korz::TVQRDiaBox::setRunner([&](korz::VQRIniModel &m) {
            m.Activate();
            m.EdFN = name;
            m.BtSSClick();
        });
        main->MenuItem("mnuWinGrp")->trigger();
        korz::TVQRDiaBox::setRunner(old);
    }

    template <class Names> std::string enabledMenus(const Names &names = kMenus) const
    {
        std::string out;
        for (const char *name : names)
            if (main->Menu().isEnabled(name))
                out += std::string(out.empty() ? "" : " ") + name;
        return out;
    }

    NoonTimeZone noon;
    std::unique_ptr<Gateway> gateway;
    ProgramFolder program;
    korz::ScriptedMessageBoxes boxes;
    std::unique_ptr<LogRecorder> log;
    TerminateCounter ends;
    int expectedEnds = 0;
    std::unique_ptr<korz::TfrmMain> main;
};

} // namespace korztest
