/*
 * Runs the main window's side of a login. HandleLoginReply acts on the gateway's reply code, and
 * AfterLogin holds incoming records and asks for the user profile, the bulletin and the base data.
 * HandleFileDone then routes each file completion by its file code. A downloaded profile is held
 * in HeldProfileStatus until both BaseDataPending and PersonPending are cleared, by
 * ProcessBaseData and by PersonRead, in either order. TakeHeldProfile then processes it once.
 * ProcessBaseData unpacks the base data, loads the product lists, enables the limited menus and
 * finally releases the held records. All shared state lives in MainLoginState, reached through the
 * session.
 */
#include "core/login/LoginSetup.h"

#include "core/login/LoginPort.h"
#include "core/login/LoginSession.h"
#include "core/login/LoginTable.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/profile/FolderCleanup.h"
#include "core/session/FileRequests.h"
#include "core/session/HostLineOut.h"
#include "core/session/MainDownloads.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/HostRecord.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <unistd.h>

namespace korz
{

namespace
{

std::string sysDir()
{
    // Without plixAP the folder is empty, so the joined paths become bare file names.
    return plixAP ? plixAP->GetSystemDataDir() : std::string();
}

std::string downDir()
{
    return plixAP ? plixAP->GetDownLoadDir() : std::string();
}

bool writeEmptyFile(const std::string &path)
{
    return ClientFiles::writeAtomically(ClientFiles::Written::Bulletin, path, std::string());
}

// The product's quote file (failed or not: a missing file changes nothing),
// then the broadcasts that waited for it.
void loadQuotes(TTradeObj *Product, const std::string &Path)
{
    if (!Product)
        return;
    Product->LoadAllQuotes(Path);
    Product->QuoteBroadcasts.FileDone();
}

// A completion's status: 0 or less is success; -99 when it is no number.
int statusOf(const FileDoneText &done)
{
    long long parsed = 0;
    return parseIntText(trimText(done.Status), parsed) ? int(parsed) : -99;
}

WindowHandle loginWindow()
{
    std::string key;
    WindowHandle h = -1;
    FormRegistry(TagLoginWindow, frFindByTag, key, h);
    return h;
}

} // namespace

LoginSetup::LoginSetup(LoginSession &session) : s_(session) {}

void LoginSetup::HandleLoginReply(const std::string &Rec)
{
    // Characters 19 to 22 of Rec (counted from 1) hold the reply code. Empty or non-digit text
    // gives -1, which goes to the default branch.
    const std::string errorText = midText(Rec, 19, 4);
    const int code =
        !errorText.empty() && IsAllDigits(errorText) ? intOrDefault(errorText, -1) : -1;
    switch (code) {
    case 0:
        // Characters 13 to 18 of Rec are the host's time, combined with today's local date.
        SetClockFromHost(Clock::yyyymmdd(), midText(Rec, 13, 6));
        SendMessage(loginWindow(), WM_DISPATCHDATA, cmTCPData, std::string(Statuses::Ok));
        s_.State.LoginState = 1;
        AfterLogin();
        break;
    // On a version mismatch, Closing is set before CloseMainWindow so the main window closes
    // without asking.
    case 1:
        SendMessage(loginWindow(), WM_DISPATCHDATA, cmTCPData, std::string(Statuses::Ok));
        s_.State.LoginState = 1;
        ShowVersionMismatch(Rec);
        s_.State.Closing = true;
        s_.Port.CloseMainWindow();
        break;
    case 5:
        MessageBox(MsgKind::Information, QString::fromUtf8("相同的使用者登入,您將被切斷連線！"));
        s_.State.ForcedLogout = true;
        // The click on the login item runs the logout while ForcedLogout is set.
        s_.Port.ClickMenu("mnuLogin");
        // The flag is for the logout this click runs (which clears it). A click
        // on the item disabled by a login under way runs none; left set, the
        // flag would turn the user's next own logout into one that neither
        // asks nor uploads his profile.
        s_.State.ForcedLogout = false;
        break;
    // Code 1000 comes back among the records held since AfterLogin and is handled once
    // ProcessBaseData re-enables dispatch. The keep-alive interval is FileChannelInterval, or
    // 60000 ms when plixAP is missing or intOrDefault falls back to its default.
    case 1000:
        if (UserData)
            UserData->LoginKind = midText(Rec, 23, 1);
        RequestLoginTable();
        s_.Table().BuildRateIndexMenus();
        s_.Port.SetKeepAliveTimer(intOrDefault(plixAP ? plixAP->FileChannelInterval : "", 60000));
        break;
    default:
        s_.State.LoggedIn = false;
        // The raw code text goes to the login window, whose own failure boxes cover codes such as
        // 2, 3 and 4. This window adds a box only for codes above 1000.
        SendMessage(loginWindow(), WM_DISPATCHDATA, cmTCPData, errorText);
        if (code > 1000)
            MessageBox(MsgKind::Information,
                       QString::fromUtf8("登入錯誤！\r\n[") +
                           fromBig5(plixAP ? plixAP->GetErrMsg(FunCodes::LoginReply, errorText)
                                           : errorText) +
                           QStringLiteral("]"));
        break;
    }
}

bool LoginSetup::SetClockFromHost(const std::string &Date, const std::string &Time)
{
    // Date is expected as yyyymmdd and Time as hhmmss. For example, date "20xx0102" with time
    // "093005" builds "20xx/01/02 09:30:05". Input that is too short or not numeric gives an
    // invalid QDateTime and returns false.
    const std::string text = midText(Date, 1, 4) + "/" + midText(Date, 5, 2) + "/" +
                             midText(Date, 7, 2) + " " + midText(Time, 1, 2) + ":" +
                             midText(Time, 3, 2) + ":" + midText(Time, 5, 2);
    const QDateTime host = QDateTime::fromString(QString::fromLatin1(text.c_str()),
                                                 QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!host.isValid()) {
        appLog(big5("無法轉換 系統時間字串=") + text, 0);
        return false;
    }
    appLog(big5("系統時間字串=") + text + big5(" 轉換正常"), 0);
    appLog(big5("對時：") + host.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString(), 0);
    // The PC clock stays as it is; the client keeps the host's time as an offset.
    Clock::setHostTimeOfDay(host.time());
    return true;
}

void LoginSetup::ShowVersionMismatch(const std::string &Rec)
{
    // Characters 24 to 28 hold the version. It is shown divided by 1000 with two decimals, so 1500
    // is shown as "1.50".
    const int version = intOrDefault(midText(Rec, 24, 5), 0);
    MessageBox(MsgKind::Error, QString::fromUtf8("版本不符，請使用版本編號->") +
                                   QString::number(version / 1000.0, 'f', 2) +
                                   QString::fromUtf8("\r\n程式即將關閉,請至本中心網站下載更新！"));
}

void LoginSetup::AfterLogin()
{
    // Received records are now held in arrival order until ProcessBaseData switches delivery back
    // on.
    s_.Port.SetDispatch(false);
    s_.State.LoggedIn = true;
    s_.State.BaseDataPending = true;
    s_.State.PersonPending = true;
    // Clears any profile status held from an earlier login, so only this login's download is
    // processed.
    s_.State.HeldProfileStatus.reset();
    s_.State.BulletinFetched = false;
    if (plixAP)
        plixAP->SetUserDir();
    s_.State.Profile.LoggingIn(ProfileTrip::Places());
    RequestUserProfile();
    appLog(big5("要求使用者設定檔"), 0);
    RequestBulletin();
    appLog(big5("要求公告檔"), 0);
    RequestBaseData();
    appLog(big5("要求壓縮檔"), 0);
}

void LoginSetup::DefaultProfileDone(const std::string &Text)
{
    s_.State.Profile.DefaultUploaded(statusOf(FileDoneText::Parse(Text)));
}

void LoginSetup::HandleFileDone(const std::string &Text)
{
    const FileDoneText done = FileDoneText::Parse(Text);
    const int status = statusOf(done);
    const std::string &code = done.FileCode;
    const MainLoginState &st = s_.State;
    const std::string down = downDir();

    // The fixed file codes are tested first. Each per-login quote code is tested only when it is
    // set, so an empty FileCode never matches an unset code.
    if (code == FileCodes::UserProfile) {
        ProcessUserProfile(status);
    } else if (code == FileCodes::Bulletin) {
        ProcessBulletin(status);
    } else if (code == FileCodes::BaseData) {
        ProcessBaseData(status);
    } else if (!st.FraQuoteCode.empty() && code == st.FraQuoteCode) {
        loadQuotes(FraObj, down + code);
        // The menu index follows the product: 0 is FRA, 1 IRS, 2 FOR and 3 OPT.
        s_.Table().EnableProductMenus(0);
    } else if (!st.IrsQuoteCode.empty() && code == st.IrsQuoteCode) {
        loadQuotes(IrsObj, down + code);
        s_.Table().EnableProductMenus(1);
    } else if (!st.ForQuoteCode.empty() && code == st.ForQuoteCode) {
        loadQuotes(ForObj, down + code);
        s_.Table().EnableProductMenus(2);
    } else if (!st.OptQuoteCode.empty() && code == st.OptQuoteCode) {
        loadQuotes(OptObj, down + code);
        s_.Table().EnableProductMenus(3);
    } else if (!st.PublicQuoteCode.empty() && code == st.PublicQuoteCode) {
        if (IrsObj) {
            IrsObj->LoadPublicQuotes(down + code);
            IrsObj->PublicBroadcasts.FileDone();
        }
        s_.Table().EnableProductMenus(1);
    } else if (!st.NoticeCode.empty() && code == st.NoticeCode) {
        if (OptObj) {
            // Bonds are loaded only when the status is 0, but FileDone always runs, so broadcasts
            // waiting for the file are released either way.
            if (status == 0)
                OptObj->LoadTradeBonds(down + code);
            OptObj->TradeBondBroadcasts.FileDone();
        }
    } else if (code == FileCodes::LoginTable) {
        if (status == 0) {
            appLog(big5("處理 登入資料檔 \r\n") + sysDir() + "Login.tbl", 0);
            s_.Table().GrainRcvLoginData(sysDir() + "Login.tbl");
        } else {
            appLog(big5("無法下載登入資料檔，請查明後再重新登入"), 1);
        }
    } else if (code == FileCodes::UserQuota) {
        if (status == 0) {
            appLog(big5("處理 個人額度資料檔 \r\n") + sysDir() + "UserQuota.txt", 0);
            if (UserQuota)
                UserQuota->LoadFromFile(sysDir() + "UserQuota.txt");
        } else {
            appLog(big5("無法下載個人額度資料檔，請查明後再重新登入"), 1);
        }
    } else if (code == FileCodes::KeepAlive) {
        // Only status 1 writes the heartbeat line. Other statuses pass silently.
        if (status == 1) {
            const int ms = intOrDefault(plixAP ? plixAP->FileChannelInterval : "", 60000);
            appLog("File Channel HeartBeating... Time Interval [ " + std::to_string(ms / 1000) +
                       " Sec ]",
                   0);
        }
    }
}

void LoginSetup::ProcessBaseData(int Status)
{
    // ProcessHeldProfile runs first, clearing BaseDataPending, and then the window closes without
    // asking, because Closing is set before CloseMainWindow.
    if (Status > 0) {
        ProcessHeldProfile();
        appLog(big5("無法取得 壓縮基本資料檔案 gzbasic File"), 1);
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("無法取得基本資料！請聯絡系統人員！\r\n"
                                     "可能是貴公司資訊伺服器無法與VQR主機連線！\r\n"
                                     "請先排除故障原因後再次執行登入！\r\n程式即將關閉！"));
        s_.State.Closing = true;
        s_.Port.CloseMainWindow();
        return;
    }
    appLog(big5("準備解壓縮基本資料檔"), 0);
    // On failure, dispatch stays off and the login menu is not switched to logout.
    if (!UnpackBaseData(downDir() + "gzipbasic")) {
        // The records stay held and the menus logged out: the user can only close.
        appLog(big5("無法解壓縮基本資料檔，請連絡系統人員後再登入"), 1);
        ProcessHeldProfile();
        return;
    }
    const std::string sys = sysDir();
    appLog(big5("完成解壓縮基本資料檔"), 0);
    appLog(big5("建立錯誤訊息資料"), 0);
    if (plixAP)
        plixAP->LoadErrMsg(sys + "errmsg");
    appLog(big5("開始建立四種商品的交易標的"), 0);
    if (FraObj)
        FraObj->LoadProductList(sys + "Fra_List");
    if (IrsObj)
        IrsObj->LoadProductList(sys + "Irs_List");
    if (ForObj)
        ForObj->LoadBondList(sys + "BondList", sys + "bf_list");
    if (OptObj)
        OptObj->LoadBondList(sys + "bondlist", sys + "bo_list");
    // The profile waits for the person too: the login table restores it
    // and loads the window groups.
    ProcessHeldProfile();
    appLog(big5("登入Gateway 開放部份功能"), 0);
    s_.Port.SetLoginMenu(true, QString::fromUtf8("系統登出"));
    // Log and session files older than seven days are removed.
    RemoveOldLogsOnLogin();
    s_.Table().EnableLimitedMenus();
    s_.State.LoginState = 2;
    // Releases the held records in arrival order (a held 1000 reply among them).
    s_.Port.SetDispatch(true);
}

bool LoginSetup::UnpackBaseData(const std::string &ArchivePath)
{
    if (!fileExists(ArchivePath)) {
        appLog(big5("檔案不存在 ") + ArchivePath, 2);
        return false;
    }
    appLog("ArchiveFileName=" + ArchivePath, 0);
    std::string error;
    // Gunzip writes into the system folder and returns a file count, negative on error. The
    // unpacked "korz" is then untarred into the same folder.
    const int files = ArchiveFiles::Gunzip(ArchivePath, sysDir(), &error);
    if (files < 0) {
        appLog(big5("解壓縮基本資料檔案錯誤！請查明後重新登入"), 1);
        appLog(error, 0);
        return false;
    }
    appLog(big5("解壓檔案數=") + std::to_string(files), 0);
    if (ArchiveFiles::Untar(sysDir() + "korz", sysDir(), &error) < 0) {
        appLog(big5("untar 基本資料檔案錯誤！請查明後重新登入"), 1);
        appLog(error, 0);
        return false;
    }
    return true;
}

void LoginSetup::ProcessBulletin(int Status)
{
    const std::string path = sysDir() + "Bulletin.dat";
    // A failed fetch keeps the bulletin if this login already fetched it. Otherwise the file is
    // replaced by an empty one. Either the kept copy or a failed empty write is logged.
    if (Status > 0) {
        // A failed fetch leaves the announcements this login fetched whole;
        // a copy from an earlier login is not today's.
        if (s_.State.BulletinFetched || !writeEmptyFile(path))
            appLog(big5("主：無法下載公告檔 Bulletin.dat"), 0);
        return;
    }
    s_.State.BulletinFetched = true;
    std::vector<std::string> lines;
    // A missing or unreadable file is replaced by an empty one and the seen length is reset, so
    // the next fetch is scanned from its start.
    if (!fileExists(path) || !readTextLines(path, lines)) {
        writeEmptyFile(path);
        s_.State.AnnouncementLength = 0;
        return;
    }
    std::string joined;
    for (const std::string &l : lines)
        joined += l + "\r\n";
    // AnnouncementLength counts the bytes of joined text already scanned, and only the tail after
    // that is checked. With 120 bytes seen and 200 now, the last 80 are scanned. If the file
    // shrinks below what was seen, min leaves nothing to scan and the count stays as it is.
    const size_t seen = std::min(s_.State.AnnouncementLength, joined.size());
    const std::string fresh = joined.substr(seen);
    bool attention = false;
    size_t start = 0;
    while (start < fresh.size()) {
        size_t end = fresh.find("\r\n", start);
        if (end == std::string::npos)
            end = fresh.size();
        const std::string line = fresh.substr(start, end - start);
        // A line is marked for attention when its characters 5 to 6 are "01" and 7 to 8 are "99".
        if (midText(line, 5, 2) == "01" && midText(line, 7, 2) == "99")
            attention = true;
        start = end + 2;
    }
    s_.State.AnnouncementLength += fresh.size();

    std::string key;
    WindowHandle board = -1;
    // If the window registered with tag 99 is open, it is notified. If it is not open and a new
    // line asked for attention, the announcement window is opened through its menu item.
    FormRegistry(99, frFindByTag, key, board);
    if (board != -1) {
        if (!IsWindow(board))
            appLog(big5("主：無法通知公告視窗"), 1);
        else
            SendMessage(board, WM_DISPATCHDATA, cmAnnouncement, 0);
    } else if (attention) {
        s_.Port.ClickMenu("mnuAnnouncement0");
    }
}

void LoginSetup::ProcessUserProfile(int Status)
{
    // While an upload is under way, the completion is the upload's result, so only its status is
    // stored.
    if (s_.State.ProfileUploading) {
        // "Done" only for what the host stored.
        appLog(big5(Status <= 0 ? "使用者設定檔上傳完成[" : "使用者設定檔上傳未完成[") +
                   std::to_string(Status),
               0);
        s_.State.ProfileStatus = Status;
        return;
    }
    // Held until both the base data and the person are done. TakeHeldProfile passes it back here
    // later.
    if (s_.State.BaseDataPending || s_.State.PersonPending) {
        s_.State.HeldProfileStatus = Status;
        return;
    }
    // When the profile's Downloaded answers true, the default profile archive is uploaded under
    // DefaultProfileKey.
    if (s_.State.Profile.Downloaded(Status, UserData ? trimText(UserData->UserNumber) : ""))
        RequestUpload(DefaultProfileKey, FileCodes::UserProfile, downDir() + "UserProfile.tar.gz");
    s_.State.ProfileStatus = Status;
    // The folder as this login leaves it: its window groups, and the window
    // that kept waiting for it.
    if (plixAP && !plixAP->UserDir.empty())
        s_.Port.LoadWindowGroups(plixAP->UserDir + "VQRSETUP.ini");
    s_.Port.EnableMenu("N5", true);
}

void LoginSetup::ProcessHeldProfile()
{
    s_.State.BaseDataPending = false;
    TakeHeldProfile();
}

void LoginSetup::PersonRead()
{
    s_.State.PersonPending = false;
    TakeHeldProfile();
}

void LoginSetup::TakeHeldProfile()
{
    // Runs only once both pending flags are clear and a status is held. The status is reset before
    // processing so it is taken only once.
    if (s_.State.BaseDataPending || s_.State.PersonPending || !s_.State.HeldProfileStatus)
        return;
    const int status = *s_.State.HeldProfileStatus;
    s_.State.HeldProfileStatus.reset();
    ProcessUserProfile(status);
}

void LoginSetup::RemoveOldLogsOnLogin()
{
    FolderCleanup::CleanOldLogs(7, plixAP ? plixAP->GetLogDir() : std::string(),
                                s_.Port.SessionFolder());
}

// The old copy stays until the new one takes its place whole: a reader
// never finds the file emptied or gone, and a failed fetch leaves it.
void LoginSetup::RequestUserProfile()
{
    s_.Downloads().Fetch(FileCodes::UserProfile, downDir() + "UserProfile.tar.gz");
}

void LoginSetup::RequestBulletin()
{
    s_.Downloads().Fetch(FileCodes::Bulletin, sysDir() + "Bulletin.dat");
}

void LoginSetup::RequestBaseData()
{
    s_.Downloads().Fetch(FileCodes::BaseData, downDir() + "gzipbasic");
}

void LoginSetup::RequestKeepAliveFile()
{
    s_.Downloads().Fetch(FileCodes::KeepAlive, downDir() + FileCodes::KeepAlive + ".txt");
}

void LoginSetup::RequestLoginTable()
{
    // A file request record: the function code, the main form ID, the time, the OK status, the
    // file code and 100 spaces.
    s_.LineOut().SendHostRecord(FunCodes::FileRequest + std::string(HostRecord::MainFormID) +
                                NowHHMMSS() + Statuses::Ok + FileCodes::LoginTable +
                                std::string(100, ' '));
}

void LoginSetup::RequestUserQuota()
{
    s_.LineOut().SendHostRecord(FunCodes::FileRequest + std::string(HostRecord::MainFormID) +
                                NowHHMMSS() + Statuses::Ok + FileCodes::UserQuota +
                                std::string(100, ' '));
}

void LoginSetup::RequestDailyTrades()
{
    const std::string now = NowHHMMSS();
    // One request per product, each key padded to four characters and followed by its number, 1 to
    // 4.
    const char *keys[4] = {"FRA ", "IRS ", "FOR ", "OPT "};
    for (int i = 0; i < 4; ++i)
        s_.LineOut().SendHostRecord(FunCodes::DailyTrades + std::string(HostRecord::MainWindowKey) +
                                    keys[i] + now + Statuses::Ok + std::to_string(i + 1));
}

void LoginSetup::Timer999Timer()
{
    // Both timers send nothing while logged out.
    if (s_.State.LoggedIn)
        RequestKeepAliveFile();
}

void LoginSetup::tmrDailyTradeTimer()
{
    if (s_.State.LoggedIn)
        RequestDailyTrades();
}

} // namespace korz
