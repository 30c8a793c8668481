// dealer1 on two data folders of one machine against korzgw: his logins and
// logouts, and the program started again on either folder.
#pragma once

#include "../core/main/MainWinTestSupport.h"
#include "MainWindowLogin.h"
#include "SessionAtGateway.h"
#include "core/profile/ProfileMark.h"

namespace korztest
{

class DealerFolders : public SessionAtGateway
{
  protected:
    std::string users(const ProgramFolder &p) { return p.root() + "Users/dealer1"; }

    void logInDealer()
    {
        log->lines.clear();
        if (!loginWindow())
            main->MenuItem("mnuLogin")->trigger();
        logIn("0001", "dealer1", "pass1111");
        // The login's last word on the profile: korzgw's answer to the
        // default profile's upload, when the login sent one.
        ASSERT_TRUE(waitFor([this] { return !main->State.Profile.DefaultUploading(); }))
            << logText();
    }
    void logOut()
    {
        boxes.answer(korz::mrYes);
        main->MenuItem("mnuLogin")->trigger();
        flushDeletes();
        ASSERT_FALSE(main->LoggedIn) << logText();
    }
    // The program ends and starts again on the folder (nothing of the old
    // one in memory); a folder other than the last one starts the
    // terminal's day afresh at korzgw, as ./run.sh --another-client does.
    void restartOn(const ProgramFolder &p)
    {
        log.reset();
        main->DisconnectFix();
        main.reset();
        flushDeletes();
        if (&p != last_)
            gw().gw.command("reset KORZT011");
        last_ = &p;
        korz::ProfileChanged = false;
        writeGatewayFixIni(p, gw());
        main = std::make_unique<korz::TfrmMain>(p.folders);
        main->LoginSendDelayMs = 0;
        main->Show();
        QCoreApplication::sendPostedEvents();
        log = std::make_unique<LogRecorder>();
    }

    ProgramFolder second;
    const ProgramFolder *last_ = &program;
};

} // namespace korztest
