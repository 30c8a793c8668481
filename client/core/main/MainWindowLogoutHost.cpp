/*
 * Implements LogoutHost for the real main window by forwarding each request to TfrmMain, the MDI
 * child helpers, the FIX message object or shared globals. It also shows the upload wait:
 * BeginUploadWait sets the deadline and the note, each WaitTurn refreshes the seconds left, and
 * EndUploadWait clears it. CreateWindowByTag builds or reuses a child window from a numeric group
 * tag.
 */
#include "core/main/MainWindowLogoutHost.h"

#include "core/main/ChildWindowTable.h"
#include "core/main/MdiChildWindows.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/session/FileRequests.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/windows/TSystemLog.h"
#include "platform/AppLog.h"
#include "platform/Application.h"
#include "platform/Big5Text.h"
#include "platform/ModalWait.h"
#include "platform/Timer.h"

#include <QAction>
#include <QMdiArea>
#include <algorithm>

namespace korz
{

MainWindowLogoutHost::MainWindowLogoutHost(TfrmMain &main) : main_(main)
{
    // Starts the steady clock that NowMs reads when no Clock function is set.
    clock_.start();
}

bool MainWindowLogoutHost::LoggedIn()
{
    return main_.LoggedIn;
}

void MainWindowLogoutHost::ClearLoggedIn()
{
    main_.LoggedIn = false;
}

bool MainWindowLogoutHost::MessageChannelConnected()
{
    // False when there is no FIX message object at all, not only when it is disconnected.
    return main_.FixMsg && main_.FixMsg->Connected();
}

ProfileTrip &MainWindowLogoutHost::Profile()
{
    return main_.State.Profile;
}

bool MainWindowLogoutHost::StoreWindowSettings()
{
    return MdiChildWindows::StoreWindowSettings();
}

void MainWindowLogoutHost::RequestProfileUpload(const std::string &path)
{
    RequestUpload(HostRecord::MainWindowKey, FileCodes::UserProfile, path);
}

std::int64_t MainWindowLogoutHost::UploadTimeOutMs()
{
    // Without plixAP, an empty text goes to intOrDefault with 30 as the default. Any result not
    // above zero also becomes 30, so "-5" gives 30000 ms and "45" gives 45000 ms.
    const int seconds = intOrDefault(plixAP ? plixAP->TimeOut : std::string(), 30);
    return std::int64_t(seconds > 0 ? seconds : 30) * 1000;
}

void MainWindowLogoutHost::WaitTurn()
{
    if (uploadWaitShown_)
        showUploadWait();
    // Ends at the upload's completion, posted from the transfer thread, or
    // after 50 ms, whichever comes first.
    ModalWait::turn(50);
}

void MainWindowLogoutHost::BeginUploadWait(std::int64_t limitMs)
{
    uploadWaitEnd_ = NowMs() + limitMs;
    uploadWaitShown_ = true;
    // The note is created once on the MDI area and reused by later waits.
    if (!note_)
        note_ = new WaitNote(main_.MDIArea());
    showUploadWait();
}

void MainWindowLogoutHost::showUploadWait()
{
    if (!note_)
        return;
    const std::int64_t left = std::max<std::int64_t>(uploadWaitEnd_ - NowMs(), 0);
    // Rounds the time left up to whole seconds: 1 ms left shows 1, 2001 ms shows 3, and past the
    // deadline it shows 0.
    note_->ShowText(QString::fromUtf8("上傳使用者設定檔中，請稍候…（最多再等 %1 秒）")
                        .arg((left + 999) / 1000));
}

void MainWindowLogoutHost::EndUploadWait()
{
    uploadWaitShown_ = false;
    if (note_)
        note_->Clear();
}

std::int64_t MainWindowLogoutHost::NowMs()
{
    // Clock, when set, replaces the elapsed timer as the time source.
    return Clock ? Clock() : clock_.elapsed();
}

bool MainWindowLogoutHost::Terminating()
{
    return Application::Terminated();
}

void MainWindowLogoutHost::StopTimers()
{
    main_.tmrDailyTrade->setEnabled(false);
    main_.Timer999->setEnabled(false);
}

void MainWindowLogoutHost::SendHostRecord(const std::string &rec)
{
    main_.SendHostRecord(rec);
}

void MainWindowLogoutHost::FlushMessageChannel(int ms)
{
    if (main_.FixMsg)
        main_.FixMsg->WaitSent(ms);
}

void MainWindowLogoutHost::DisconnectFix()
{
    main_.DisconnectFix();
}

bool MainWindowLogoutHost::ChildrenMayClose(const std::function<bool()> &thenAsk)
{
    return MdiChildWindows::MayCloseAll(thenAsk);
}

QStringList MainWindowLogoutHost::ChildrenUnsavedWork()
{
    return MdiChildWindows::UnsavedWork();
}

void MainWindowLogoutHost::CloseChildForms(bool keepQuotes)
{
    MdiChildWindows::CloseChildForms(keepQuotes);
}

void MainWindowLogoutHost::CloseLoginWindows()
{
    MdiChildWindows::CloseLoginWindows();
}

void MainWindowLogoutHost::SetLoginMenu(const QString &caption, bool enabled)
{
    if (QAction *login = main_.MenuItem("mnuLogin"))
        login->setText(caption);
    main_.SetMenuEnabled("mnuLogin", enabled);
}

void MainWindowLogoutHost::SetMainCaption(const QString &caption)
{
    main_.setCaption(caption);
}

void MainWindowLogoutHost::ResetLoginState()
{
    main_.ResetLoginState();
}

void MainWindowLogoutHost::EnableMenusByState()
{
    main_.EnableMenusByState();
}

void MainWindowLogoutHost::ClearStatusPanels()
{
    for (int i = 0; i < 4; ++i)
        main_.SetPanelText(i, QString());
    for (std::string &t : main_.State.DealPanels)
        t.clear();
}

void MainWindowLogoutHost::DeleteRateIndexMenus()
{
    main_.Menu().clearRateIndexItems();
    if (RateIndexList)
        RateIndexList->Clear();
    main_.ColorTable.clear();
}

void MainWindowLogoutHost::FreeSharedObjects()
{
    main_.FreeSharedObjects();
}

void MainWindowLogoutHost::ReleaseMessageLog()
{
    // FormClose calls this after freeing the shared objects, as its last step before the form is
    // freed.
    delete SystemLog;
}

QList<Form *> MainWindowLogoutHost::ChildForms()
{
    return Form::mdiChildren();
}

Form *MainWindowLogoutHost::CreateWindowByTag(const std::string &tagText,
                                              const std::string &rateName)
{
    long long tag = 0;
    // A tag text that does not parse as an integer after trimming yields no window.
    if (!parseIntText(trimText(tagText), tag))
        return nullptr;
    const ChildWindowEntry *g = childWindowEntryForGroupTag(int(tag));
    if (!g)
        return nullptr;
    // For a reusable group, the existing child whose Tag equals this tag is returned instead of a
    // second one being created.
    if (g->group.reuse)
        for (Form *f : Form::mdiChildren())
            if (f->Tag() == tag)
                return f;
    const ChildWindowClass *cls = childWindowClass(g->className);
    if (!cls || !cls->create) {
        appLog(big5("視窗尚未提供：") + g->className, 1);
        return nullptr;
    }
    Form *f = cls->create();
    if (!f)
        return nullptr;
    // Only per-rate-index windows take the tag as their own, and that is what the reuse search
    // above matches on.
    if (g->instances == ChildInstances::PerRateIndex)
        f->setTag(int(tag));
    // A copy of the table entry carries this call's tag, the group's setup and, when the group has
    // one, its textAfter into SetUpChildWindow; the rate name arrives as Big5 and is converted.
    ChildWindowEntry e = *g;
    e.tag = int(tag);
    e.setup = g->group.setup;
    if (g->group.textAfter)
        e.textAfter = g->group.textAfter;
    main_.SetUpChildWindow(*f, e, fromBig5(rateName));
    f->Show();
    return f;
    return nullptr;
}

} // namespace korz
