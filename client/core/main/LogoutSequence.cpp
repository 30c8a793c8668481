#include "core/main/LogoutSequence.h"

#include "core/main/LogoutHost.h"
#include "core/objects/TUserData.h"
#include "core/products/ProductByDigit.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/profile/ProfileTrip.h"
#include "core/session/LibraryWaitsStopped.h"
#include "core/text/CoreCodes.h"
#include "core/text/HostRecord.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <exception>

namespace korz
{
namespace
{

void log(const char *utf8, int level = 0)
{
    appLog(big5(utf8), level);
}

// The upload wait on screen for as long as it lasts, whichever way it ends.
class UploadWaitShown
{
  public:
    UploadWaitShown(LogoutHost &host, std::int64_t limitMs) : host_(host)
    {
        host_.BeginUploadWait(limitMs);
    }
    ~UploadWaitShown() { host_.EndUploadWait(); }
    UploadWaitShown(const UploadWaitShown &) = delete;
    UploadWaitShown &operator=(const UploadWaitShown &) = delete;

  private:
    LogoutHost &host_;
};

} // namespace

std::string LogoutSequence::LogoutRecord(const std::string &hhmmss)
{
    return FunCodes::Logout + std::string(HostRecord::MainFormID) + hhmmss + Statuses::Ok;
}

void LogoutSequence::WipeText(std::string &s)
{
    volatile char *p = s.empty() ? nullptr : &s[0];
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = '\0';
    s.clear();
    s.shrink_to_fit();
}

bool LogoutSequence::UploadProfileAndWait()
{
    log("準備上傳使用者設定檔");
    ProfileStatus = -1;
    ProfileTrip &profile = host_.Profile();
    const ProfileTrip::Upload sent = profile.Pack();
    UploadMarker = true;
    const unsigned logoutsBefore = logouts_;
    bool timedOut = false;
    if (!sent.archive.empty()) {
        host_.RequestProfileUpload(sent.archive);
        // Bounded by the Time Out setting: a stalled transfer must not hold
        // the window for ever.
        const std::int64_t limit = std::max<std::int64_t>(host_.UploadTimeOutMs(), 0);
        const std::int64_t start = host_.NowMs();
        const UploadWaitShown shown(host_, limit);
        while (ProfileStatus < 0) {
            if (logouts_ != logoutsBefore || host_.Terminating())
                return false;
            if (host_.NowMs() - start >= limit) {
                timedOut = true;
                break;
            }
            host_.WaitTurn();
        }
        if (logouts_ != logoutsBefore || host_.Terminating())
            return false;
    }
    // After a time-out the marker stays: a late completion then only ends
    // the upload and is never taken for a profile to restore.
    if (!timedOut)
        UploadMarker = false;
    profile.UploadEnded(sent, !sent.archive.empty() && !timedOut, ProfileStatus);
    return true;
}

void LogoutSequence::Logout()
{
    if (UserData)
        UserData->RememberPassword = false;
    const bool forced = ForcedLogout;
    // What the windows hold is given up only by the user's word, asked while
    // it can still be declared. Records go on while a question is open: a
    // logout forced meanwhile has done it all, and is neither asked about
    // again nor run twice.
    if (!forced) {
        const unsigned before = logouts_;
        const bool agreed = host_.ChildrenMayClose([&] {
            return logouts_ == before &&
                   MessageBox(MsgKind::Warning, QString::fromUtf8("確定登出系統？"),
                              mbYes | mbNo) == mrYes;
        });
        if (logouts_ != before)
            return;
        if (!agreed) {
            host_.SetLoginMenu(QString::fromUtf8("系統登出"), true);
            return;
        }
    }
    ++logouts_;
    const unsigned mine = logouts_;
    if (!forced && host_.MessageChannelConnected()) {
        if (host_.Profile().UploadAtLogout()) {
            // The windows close after the profile left: what they store at
            // closing goes with it.
            host_.StoreWindowSettings();
            if (!UploadProfileAndWait())
                return;
            if (logouts_ != mine)
                return;
        }
    }
    host_.StopTimers();
    if (!forced)
        host_.SendHostRecord(LogoutRecord(NowHHMMSS()));

    log("FIX 連線中斷中..");
    // The logout record goes out before the channel closes.
    if (!forced)
        host_.FlushMessageChannel(FlushMs);
    host_.DisconnectFix();
    log("FIX 連線中斷完成");
    host_.ClearLoggedIn();

    log("開始關閉各視窗");
    try {
        if (forced)
            for (const QString &work : host_.ChildrenUnsavedWork())
                appLog(big5("登出放棄 ") + toBig5(work), 1);
        // The login's dialogs first, as a cancel: a window whose trade is
        // being confirmed refuses to close while its dialog is open.
        host_.CloseLoginWindows();
        host_.CloseChildForms(false);
    } catch (...) {
        log("Close Child Form error", 1);
    }
    log("完成關閉各視窗");

    if (IrsObj) {
        IrsObj->ClearQuoteNodes();
        IrsObj->ClearPublicQuoteNodes();
        IrsObj->PublicBroadcasts.Forget();
    }
    if (FraObj)
        FraObj->ClearQuoteNodes();
    if (ForObj)
        ForObj->ClearQuoteNodes();
    if (OptObj) {
        OptObj->ClearQuoteNodes();
        OptObj->TradeBondBroadcasts.Forget();
    }
    // What waited for this login's files is stale for the next one's.
    for (int p = 1; p <= 4; ++p)
        if (TTradeObj *product = ProductByDigit(p))
            product->QuoteBroadcasts.Forget();

    host_.SetLoginMenu(QString::fromUtf8("系統登入"), true);
    host_.SetMainCaption(QString::fromUtf8("霽嵐交易中心[嶧川交易系統]  "));
    host_.ResetLoginState();
    ForcedLogout = false;
    UploadMarker = false;
    if (UserData)
        WipeText(UserData->Password);
    host_.EnableMenusByState();
    host_.ClearStatusPanels();
    host_.DeleteRateIndexMenus();
}

void LogoutSequence::FormClose(Form::CloseAction &action, Form &mainForm)
{
    if (ClosingWithoutAsking) {
        host_.FreeSharedObjects();
        action = Form::CloseAction::Free;
        return;
    }
    const QString question = QString::fromUtf8("確定離開") + QString::fromUtf8(" 嶧川交易系統 ") +
                             QString::fromUtf8("？");
    if (!host_.ChildrenMayClose(
            [&] { return MessageBox(MsgKind::Warning, question, mbYes | mbNo) == mrYes; })) {
        action = Form::CloseAction::None;
        mainForm.setModalResult(mrCancel);
        return;
    }
    log("Prepare to stop Fix Timer");
    bool upload = false;
    if (host_.MessageChannelConnected()) {
        // The windows close after the profile left: what they store at
        // closing goes with it, and is a change of the profile when it
        // changed the folder. A folder the login could not fill keeps it
        // marked and sends it only with the dealer's own changes before.
        const bool marked = ProfileChanged;
        const bool stored = host_.StoreWindowSettings();
        upload = host_.Profile().UploadAtClose(marked, stored);
    }
    if (upload) {
        if (!UploadProfileAndWait()) {
            action = Form::CloseAction::Free;
            return;
        }
    }
    // From here on the end waits for no gateway: the forced logout does not
    // wait for its Logout answer, nor the end for a connect under way.
    const LibraryWaitsStopped ending;
    ForcedLogout = true;
    if (host_.LoggedIn())
        Logout();
    log("Prepare to Free Memory ");
    host_.FreeSharedObjects();
    log("Prepare to Close VQRMainForm");
    host_.ReleaseMessageLog();
    action = Form::CloseAction::Free;
}

} // namespace korz
