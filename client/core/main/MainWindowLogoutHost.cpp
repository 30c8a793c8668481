#include "core/main/MainWindowLogoutHost.h"

#include "core/main/ChildWindowTable.h"
#include "core/main/MdiChildWindows.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/session/FileRequests.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CoreText.h"
#include "core/windows/TSystemLog.h"
#include "platform/AppLog.h"
#include "platform/Application.h"
#include "platform/Big5Text.h"
#include "platform/Timer.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QThread>
#include <algorithm>

namespace korz
{
namespace
{

// The windows a window group's section may name, and how each is made.
struct GroupWindow {
    int firstTag, lastTag;
    const char *className;
    unsigned setup;
    const char *textBefore, *textAfter;
    bool reuse; // the open window with that tag serves
};

const GroupWindow kGroupWindows[] = {
    {84, 84, "TfrmBpRange", csNone, "", "", false},
    {91, 91, "TfrmOptCalculator", csNone, "", "", false},
    {92, 92, "TfrmOpenDateQuery", csNone, "", "", false},
    {93, 93, "TFrmBrokerQuery", csNone, "", "", false},
    {94, 94, "TFrmBondQuery", csNone, "", "", false},
    {95, 95, "TfrmBrokerGRP", csNone, "", "", false},
    {96, 96, "TfrmQuota", csNone, "", "", false},
    {97, 97, "TfrmUserMaintain", csNone, "", "", false},
    {98, 98, "TfrmReports", csNone, "", "", false},
    {99, 99, "TfrmBroadcast", csNone, "", "", false},
    {102, 102, "TfrmFraTrade", csCaption | csColours, "遠期利率交易(", ")", false},
    {103, 103, "TfrmFraInquiry", csCaption | csColours, "遠期利率契約(", ") - 線上詢價", false},
    {104, 104, "TfrmFraInquiryC", csNone, "", "", false},
    {105, 105, "TfrmFraTransactionQuery", csNone, "", "", false},
    {106, 106, "TfrmFraMarket", csNone, "", "", false},
    {202, 202, "TfrmIrsTrade", csCaption | csColours, "利率交換交易(", ")", false},
    {203, 203, "TfrmIrsInquiry", csCaption | csColours, "利率交換(", ") - 線上詢價", false},
    {204, 204, "TfrmIrsInquiryC", csNone, "", "", false},
    {205, 205, "TfrmIrsTransactionQuery", csNone, "", "", false},
    {206, 206, "TfrmIrsMarket", csNone, "", "", false},
    {209, 209, "TIrsPublicMarketOuoteFrm", csCaption | csColours, "利率交換(", ") - 公開行情",
     false},
    {301, 301, "TfrmForQuote", csNone, "", "", true},
    {302, 302, "TfrmForTrade", csNone, "", "", false},
    {303, 303, "TfrmForInquiry", csNone, "", "", false},
    {304, 304, "TfrmForInquiryC", csNone, "", "", false},
    {305, 305, "TfrmForTransactionQuery", csNone, "", "", false},
    {306, 306, "TfrmForMarket", csNone, "", "", false},
    {401, 401, "TfrmOptQuote", csNone, "", "", true},
    {402, 402, "TfrmOptTrade", csNone, "", "", false},
    {403, 403, "TfrmOptInquiry", csNone, "", "", false},
    {404, 404, "TfrmOptInquiryC", csNone, "", "", false},
    {405, 405, "TfrmOptTransactionQuery", csNone, "", "", false},
    {406, 406, "TfrmOptMarket", csNone, "", "", false},
    {1010, 1017, "TfrmFraQuote", csCaption | csHint | csColours, "遠期利率(", ") - 報價輸入", true},
    {2010, 2017, "TfrmIrsQuote", csCaption | csHint | csColours, "利率交換(", ") - 報價輸入", true},
};

} // namespace

MainWindowLogoutHost::MainWindowLogoutHost(TfrmMain &main) : main_(main)
{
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
    return main_.FixMsg && main_.FixMsg->Connected();
}

bool MainWindowLogoutHost::ProfileNotRestored()
{
    return main_.State.ProfileNotRestored;
}

std::string MainWindowLogoutHost::MakeUserProfile()
{
    if (!plixAP || !PackUserProfile)
        return {};
    const std::string path = plixAP->GetUpLoadDir() + "UserProfile.tar.gz";
    return PackUserProfile(path) ? path : std::string();
}

void MainWindowLogoutHost::RequestProfileUpload(const std::string &path)
{
    RequestUpload("0000", "U01", path);
}

std::int64_t MainWindowLogoutHost::UploadTimeOutMs()
{
    const int seconds = intOrDefault(plixAP ? plixAP->TimeOut : std::string(), 30);
    return std::int64_t(seconds > 0 ? seconds : 30) * 1000;
}

void MainWindowLogoutHost::WaitTurn()
{
    if (uploadWaitShown_)
        showUploadWait();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(50);
}

void MainWindowLogoutHost::BeginUploadWait(std::int64_t limitMs)
{
    uploadWaitEnd_ = NowMs() + limitMs;
    uploadWaitShown_ = true;
    if (!note_)
        note_ = new WaitNote(main_.MDIArea());
    showUploadWait();
}

void MainWindowLogoutHost::showUploadWait()
{
    if (!note_)
        return;
    const std::int64_t left = std::max<std::int64_t>(uploadWaitEnd_ - NowMs(), 0);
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
    if (!parseIntText(trimText(tagText), tag))
        return nullptr;
    for (const GroupWindow &g : kGroupWindows) {
        if (tag < g.firstTag || tag > g.lastTag)
            continue;
        if (g.reuse)
            for (Form *f : Form::mdiChildren())
                if (f->Tag() == tag)
                    return f;
        const ChildWindowClass *cls = childWindowClass(g.className);
        if (!cls || !cls->create) {
            appLog(big5("視窗尚未提供：") + g.className, 1);
            return nullptr;
        }
        Form *f = cls->create();
        if (!f)
            return nullptr;
        if (g.lastTag > g.firstTag)
            f->setTag(int(tag)); // the quote windows per rate index
        ChildWindowEntry e{"",
                           "",
                           g.className,
                           int(tag),
                           !g.reuse,
                           ChildInstances::One,
                           (g.setup & csColours) != 0,
                           false,
                           g.setup,
                           g.textBefore,
                           g.textAfter};
        main_.SetUpChildWindow(*f, e, fromBig5(rateName));
        f->Show();
        return f;
    }
    return nullptr;
}

} // namespace korz
