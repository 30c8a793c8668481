/*
 * Routes each host record by its four-character function code through a table built once in the
 * constructor. Codes with a handler there are acted on by the main window; records addressed
 * elsewhere go to the window that owns the record's key, and broadcasts go to every registered
 * window with the given tags. File notices become download requests only after the code is checked
 * against the codes other files have already taken, and those remembered codes live in the
 * session's login state. Child windows' requests come in through WMChildRequest, and daily-trade
 * records are appended to a log file opened on first use and closed with the dispatcher.
 */
#include "core/main/RecordDispatcher.h"

#include "core/login/LoginSetup.h"
#include "core/login/LoginTable.h"
#include "core/main/MainWindowPort.h"
#include "core/main/TMainSession.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/ProductByDigit.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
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
#include "platform/Big5Text.h"
#include "platform/ClientFiles.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/Form.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace korz
{

namespace
{

// The product's records reach nobody when the user may not trade it.
bool userMayTrade(const TTradeObj *Product)
{
    // A null product or no user data also drops the record.
    return Product && UserData && Product->UserMayTrade(*UserData);
}

std::string dirOf(std::string (TplixAP::*dir)() const)
{
    return plixAP ? (plixAP->*dir)() : std::string();
}

} // namespace

RecordDispatcher::RecordDispatcher(TMainSession &session, MainWindowPort &port)
    : s_(session), port_(port)
{
    buildTable();
}

RecordDispatcher::~RecordDispatcher()
{
    CloseDailyTrades();
}

void RecordDispatcher::FixReceiveData(const std::string &Line)
{
    // Strips the system ID prefix; a line no longer than it becomes an empty record, which the
    // dispatcher drops as short.
    DispatchHostRecord(Line.size() > size_t(HostRecord::SystemIDLen)
                           ? Line.substr(HostRecord::SystemIDLen)
                           : std::string());
}

void RecordDispatcher::FixReceiveError(const std::string &Description)
{
    appLog(Description, 2);
    // Any error on the FIX link forces a logout.
    s_.State.ForcedLogout = true;
    port_.Logout();
}

void RecordDispatcher::buildTable()
{
    // Wraps a handler so that only records whose key field (from 9, four characters) is the main
    // window's reach it; the others go to the window that owns that key.
    auto byKey = [this](void (RecordDispatcher::*own)(const std::string &)) {
        return [this, own](const std::string &rec) {
            if (midText(rec, 9, 4) == HostRecord::MainWindowKey)
                (this->*own)(rec);
            else
                ForwardToForm(rec);
        };
    };
    // The tag list is copied into the handler, so each call sends to every window of each tag, in
    // the order given.
    auto toTags = [this](std::initializer_list<int> tags) {
        std::vector<int> list(tags);
        return [this, list](const std::string &rec) {
            for (int tag : list)
                DispToChild(tag, cmTCPData, rec);
        };
    };

    table_[FunCodes::FileNotice] = byKey(&RecordDispatcher::DownloadNamedFile);
    table_[FunCodes::FileRequestReply] = byKey(&RecordDispatcher::CheckFileRequestReply);
    table_[FunCodes::LoginReply] = [this](const std::string &rec) {
        // The login timer is stopped before the reply is handled, so it cannot expire during the
        // handling.
        port_.StopLoginTimer();
        s_.Login().HandleLoginReply(rec);
    };
    table_[FunCodes::SecondLogin] = [this](const std::string &rec) {
        // The reason is read from the status field; a reason that matches neither code does
        // nothing.
        const std::string why = midText(rec, 19, 4);
        if (why == Statuses::SecondLoginCut)
            ForcedLogoutBox("相同的使用者登入,您將被切斷連線！");
        // Told at once: what he would still do or keep is refused, and a
        // logout of his own would only promise an upload that never comes.
        else if (why == Statuses::RemovedUserCut)
            ForcedLogoutBox("您的使用者帳號已被刪除,您將被切斷連線！");
    };
    table_[FunCodes::HostLink] = [this](const std::string &rec) { HostLinkNotice(rec); };
    table_[FunCodes::NoHostLink] = [](const std::string &rec) {
        if (midText(rec, 19, 4) == FunCodes::Login)
            appLog(big5("主：L99 無法與VQR主機連線，所以指令無法使用"), 1);
    };
    table_[FunCodes::IrsPublicQuoteFile] = byKey(&RecordDispatcher::DownloadPublicQuoteFile);
    table_[FunCodes::IrsPublicBook] = [toTags](const std::string &rec) {
        if (!userMayTrade(IrsObj))
            return;
        IrsObj->PublicBroadcasts.Receive(rec);
        toTags({209})(rec);
    };
    table_[FunCodes::NoticeFile] = [this](const std::string &rec) { DownloadNoticeFile(rec); };
    table_[FunCodes::TradeBonds] = [toTags](const std::string &rec) {
        if (OptObj)
            OptObj->TradeBondBroadcasts.Receive(rec);
        toTags({401, 403, 402})(rec);
    };
    table_[FunCodes::BondMarket] = toTags({82});
    table_[FunCodes::QuoteNotice] = toTags({101, 201, 301, 401});
    table_[FunCodes::DailyTrades] = [this](const std::string &rec) { AppendDailyTrade(rec); };
    table_[FunCodes::DailyTradesFile] = [this](const std::string &rec) { DailyTradesFile(rec); };
    table_[FunCodes::BulletinChanged] = [this](const std::string &) {
        s_.Login().RequestBulletin();
    };
    table_[FunCodes::Ignored] = [](const std::string &) {};
    table_[FunCodes::OfferedFile] = [this](const std::string &rec) {
        downloadCode(rec, dirOf(&TplixAP::GetDownLoadDir), std::string());
    };
    // Product digits 1 to 4 each get their own routes.
    for (int p = 1; p <= 4; ++p)
        addProductRoutes(p);
}

void RecordDispatcher::addProductRoutes(int p)
{
    const std::string d = std::to_string(p);
    const int base = 100 * p;
    // The quote list reply, the quote-book broadcast, the market and the
    // transaction-query broadcasts: 0512, 0513, 0516, 0522 for FRA, and so on
    // by twenties.
    const std::string quoteList = "05" + std::to_string(12 + 20 * (p - 1));
    // Example for p = 2: codes 0532, 0533, 0536 and 0542; book records go to tags 202 and 506,
    // market records to 206 and queries to 205.
    const std::string book = "05" + std::to_string(13 + 20 * (p - 1));
    const std::string market = "05" + std::to_string(16 + 20 * (p - 1));
    const std::string query = "05" + std::to_string(22 + 20 * (p - 1));

    table_[quoteList] = [this, p](const std::string &rec) {
        if (midText(rec, 9, 4) == HostRecord::MainWindowKey)
            DownloadQuoteFile(p, rec);
        else
            ForwardToForm(rec);
    };
    table_[book] = [this, p, base](const std::string &rec) {
        TTradeObj *product = ProductByDigit(p);
        if (!userMayTrade(product))
            return;
        product->QuoteBroadcasts.Receive(rec);
        DispToChild(base + 2, cmTCPData, rec);
        DispToChild(504 + p, cmTCPData, rec);
    };
    table_[market] = [this, base](const std::string &rec) {
        DispToChild(base + 6, cmTCPData, rec);
    };
    table_[query] = [this, base](const std::string &rec) { DispToChild(base + 5, cmTCPData, rec); };
    // Inquiry codes are the product digit followed by the shared code.
    table_[d + FunCodes::NewInquiry] = [this, p](const std::string &rec) { NewInquiry(p, rec); };
    table_[d + FunCodes::InquiryChange] = [this, p](const std::string &rec) {
        InquiryChange(p, rec);
    };
}

std::vector<std::string> RecordDispatcher::OwnCodes() const
{
    std::vector<std::string> codes;
    for (const auto &entry : table_)
        codes.push_back(entry.first);
    return codes;
}

void RecordDispatcher::DispatchHostRecord(const std::string &Rec)
{
    // Converted once: every record logs this line.
    static const std::string kReceived = big5("收到 ");
    const std::string errorCode = midText(Rec, 19, 4);
    // Logged before any check, so even dropped and pre-login records appear in the log, with their
    // passwords masked.
    appLog(kReceived + TplixAP::GetMsgName(Rec) + "==>[" + errorCode + "]" +
               HostRecord::MaskPasswords(Rec),
           0);
    if (Rec.size() < 22) {
        GetFunCode(Rec); // logs the short record
        return;
    }
    const std::string funCode = Rec.substr(0, 4);
    // Before login only the login reply is handled; everything else is dropped without a word.
    if (!s_.State.LoggedIn && funCode != FunCodes::LoginReply)
        return;
    const auto it = table_.find(funCode);
    // Codes without a handler are forwarded to the window FindTargetForm picks for the record.
    if (it == table_.end())
        ForwardToForm(Rec);
    else
        it->second(Rec);
}

void RecordDispatcher::ForwardToForm(const std::string &Rec)
{
    const WindowHandle h = FindTargetForm(Rec);
    // -1 means no window was found; IsWindow catches a handle whose window has closed since.
    if (h == -1 || !IsWindow(h)) {
        appLog(big5("視窗已關閉，無法轉送訊息"), 0);
        return;
    }
    SendMessage(h, WM_DISPATCHDATA, cmTCPData, Rec);
}

void RecordDispatcher::DispToChild(int Tag, int Command, const std::string &Text)
{
    if (!plixAP)
        return;
    // Windows may close and leave the registry while they handle the record,
    // so the list is read again at every step.
    const auto &items = plixAP->FormList.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].Tag != Tag)
            continue;
        // A window that throws is logged, and the loop goes on to the rest.
        try {
            SendMessage(items[i].Handle, WM_DISPATCHDATA, Command, Text);
        } catch (...) {
            appLog(big5("主：DispToChild 通知錯誤[tag=") + std::to_string(Tag) + "]", 1);
        }
    }
}

void RecordDispatcher::FileTransferAck(const std::string &FormID, const std::string &FileCode,
                                       const std::string &Status, const std::string &Description)
{
    // The keep-alive file's routine report is not logged.
    if (!(FileCode == FileCodes::KeepAlive && Status == TransferStatus::Reported))
        appLog(" Code=" + FileCode + " Status=" + Status + " Des=" + Description +
                   " FormID=" + FormID,
               0);
    const std::string text = FileDoneText::Make(Status, FileCode);
    // The form ID's key (from 5, four characters) picks the receiver: the default profile setup,
    // the main window or a child window.
    if (midText(FormID, 5, 4) == LoginSetup::DefaultProfileKey) {
        s_.Login().DefaultProfileDone(text);
        return;
    }
    if (midText(FormID, 5, 4) == HostRecord::MainWindowKey) {
        s_.Downloads().Ended(FileCode);
        WMChildRequest(cmFileDone, text);
        return;
    }
    // Four spaces move the form ID's key from 5 to 9, where records carry their key for
    // ForwardToForm.
    const WindowHandle h = FindTargetForm("    " + FormID);
    if (h != -1)
        SendMessage(h, WM_DISPATCHDATA, cmFileDone, text);
}

bool RecordDispatcher::WMChildRequest(int Code, const std::string &Text)
{
    switch (Code) {
    case cmRelogin:
        // The forced logout runs first; the login menu request is then posted to the main window
        // rather than handled here.
        s_.State.ForcedLogout = true;
        port_.Logout();
        PostMessage(port_.MainHandle(), WM_CHILDREQUEST, cmLoginMenu, 0);
        return true;
    case cmOpenUserMaintain:
        port_.ClickMenu("mnuUserMaintain");
        return true;
    case cmTCPData:
        s_.LineOut().SendHostRecord(Text);
        return true;
    case cmFileDone:
        s_.Login().HandleFileDone(Text);
        return true;
    case cmPrint:
        port_.PrintPrintList();
        return true;
    case cmLoginMenu:
        port_.ClickMenu("mnuLogin");
        return true;
    case cmDealNotice:
        ShowDealNotice(Text);
        port_.PlayDealSound();
        return true;
    case cmLogin:
    case cmLoginCancel:
    case cmShowSystemLog:
        // These codes return false: they are not handled here.
        return false;
    default:
        return true; // activation, deactivation, close notices: nothing to do
    }
}

void RecordDispatcher::WMQuotationReady()
{
    port_.EnableMenu("mnuScreen", true);
    appLog("Quotation Data Ready!", 0);
}

void RecordDispatcher::ShowDealNotice(const std::string &Text)
{
    // Newest at index 0; the oldest of the three is dropped.
    auto &p = s_.State.DealPanels;
    p[2] = p[1];
    p[1] = p[0];
    p[0] = Text;
    port_.ShowDealPanels(p);
}

void RecordDispatcher::SendInquiryRefusal(int Product, const std::string &Rec)
{
    // Layout: product digit, refusal code, main form ID, time, OK status, "1", then the inquiry's
    // fields from 42 and from 23, each padded with spaces to 5.
    s_.LineOut().SendHostRecord(std::to_string(Product) + FunCodes::InquiryRefusal +
                                HostRecord::MainFormID + NowHHMMSS() + Statuses::Ok + "1" +
                                PadRight(midText(Rec, 42, 5), 5, ' ') +
                                PadRight(midText(Rec, 23, 5), 5, ' '));
}

void RecordDispatcher::NewInquiry(int p, const std::string &Rec)
{
    TTradeObj *product = ProductByDigit(p);
    if (!userMayTrade(product))
        return;
    // When auto-refuse is on, an inquiry from a member of the product's group is refused at once,
    // and no window is touched.
    if (product->AutoRefuse && product->IsGroupMember(midText(Rec, 28, 4))) {
        SendInquiryRefusal(p, Rec);
        appLog(big5("主：送出拒收詢價"), 0);
        return;
    }
    // The answer window's tag is 100 * p + 4, for example 204 for p = 2.
    Form *answer = port_.FindChildByTag(100 * p + 4);
    if (!answer) {
        appLog(big5("主：啟動被詢價視窗"), 0);
        try {
            // The new window asks for the open inquiries itself.
            port_.ClickMenu(product->InquiryAnswerMenu());
        } catch (...) {
            appLog(big5("主：啟動被詢價視窗失敗"), 1);
        }
        return;
    }
    // Restored and shown before the record is sent, so a minimised answer window comes up with the
    // new inquiry.
    restoreAnswerWindow(*answer);
    SendMessage(answer->Handle(), WM_DISPATCHDATA, cmTCPData, Rec);
}

void RecordDispatcher::restoreAnswerWindow(Form &Answer)
{
    try {
        Answer.setWindowState(Form::State::Normal);
        Answer.Show();
    } catch (...) {
        appLog(big5("主：無法回復被詢價視窗"), 1);
    }
}

void RecordDispatcher::InquiryChange(int p, const std::string &Rec)
{
    appLog(big5("主：收到刪除詢價"), 0);
    Form *answer = port_.FindChildByTag(100 * p + 4);
    if (!answer) {
        appLog(big5("找不到 iTag"), 0);
        return;
    }
    restoreAnswerWindow(*answer);
    // Sent to every window with that tag, not only the one found.
    DispToChild(100 * p + 4, cmTCPData, Rec);
}

bool RecordDispatcher::anotherFilesCode(const std::string &Rec, const std::string *Own) const
{
    const std::string code = midText(Rec, 23, 3);
    // True when the code is one of the fixed file codes, or, when Own is given, equals the
    // remembered code of another file; Own's own slot and empty slots never match. Without Own,
    // only the fixed codes are checked.
    bool another = false;
    for (const char *own : {FileCodes::BaseData, FileCodes::Bulletin, FileCodes::LoginTable,
                            FileCodes::UserQuota, FileCodes::KeepAlive, FileCodes::UserProfile})
        another = another || code == own;
    const MainLoginState &st = s_.State;
    if (Own)
        for (const std::string *slot : {&st.FraQuoteCode, &st.IrsQuoteCode, &st.ForQuoteCode,
                                        &st.OptQuoteCode, &st.PublicQuoteCode, &st.NoticeCode})
            another = another || (slot != Own && !slot->empty() && *slot == code);
    if (another)
        appLog(big5("主：檔案代碼屬於其他檔案，不予下載[") + code + "] " + GetFunCode(Rec), 1);
    return another;
}

bool RecordDispatcher::downloadCode(const std::string &Rec, const std::string &Dir,
                                    const std::string &Name, std::string *Code,
                                    const std::string *Own)
{
    const std::string code = midText(Rec, 23, 3);
    // Filled even when the download is refused; callers store it only on success.
    if (Code)
        *Code = code;
    if (anotherFilesCode(Rec, Own))
        return false;
    return requestCode(Rec, Dir, Name);
}

bool RecordDispatcher::requestCode(const std::string &Rec, const std::string &Dir,
                                   const std::string &Name)
{
    const std::string code = midText(Rec, 23, 3);
    // A code that SafeFileCode rejects is logged and never used in a path.
    if (!SafeFileCode(code)) {
        appLog(big5("主：檔案代碼不正確，不予下載[") + code + "] " + GetFunCode(Rec), 1);
        return false;
    }
    // An empty Name saves the file under its code.
    return s_.Downloads().Fetch(code, Dir + (Name.empty() ? code : Name));
}

void RecordDispatcher::DownloadNamedFile(const std::string &Rec)
{
    const std::string code = midText(Rec, 23, 3);
    // Only a code made of digits is parsed; anything else gives -1 and is only logged.
    const int n = IsAllDigits(code) && !code.empty() ? intOrDefault(code, -1) : -1;
    const std::string dir = dirOf(&TplixAP::GetSystemDataDir);
    if (n == 4)
        requestCode(Rec, dir, "Login.tbl");
    else if (n == 22)
        requestCode(Rec, dir, "UserQuota.txt");
    else // no file of ours has that code; a download without a name is pointless
        appLog(big5("主：不明的檔案通知[") + code + "]", 0);
}

void RecordDispatcher::CheckFileRequestReply(const std::string &Rec)
{
    const std::string err = midText(Rec, 19, 4);
    if (err != Statuses::Ok)
        appLog(big5("主：收到 F22 不正確回應[") + err + "]", 1);
}

void RecordDispatcher::DownloadQuoteFile(int p, const std::string &Rec)
{
    // Indexed by product digit; slot 0 is unused, so p indexes it directly.
    std::string *remembered[5] = {nullptr, &s_.State.FraQuoteCode, &s_.State.IrsQuoteCode,
                                  &s_.State.ForQuoteCode, &s_.State.OptQuoteCode};
    std::string code;
    if (!downloadCode(Rec, dirOf(&TplixAP::GetDownLoadDir), std::string(), &code, remembered[p])) {
        // No file will come: the broadcasts that waited for it go on.
        if (TTradeObj *product = ProductByDigit(p))
            product->QuoteBroadcasts.FileDone();
        return;
    }
    *remembered[p] = code;
}

void RecordDispatcher::DownloadPublicQuoteFile(const std::string &Rec)
{
    std::string code;
    if (downloadCode(Rec, dirOf(&TplixAP::GetDownLoadDir), std::string(), &code,
                     &s_.State.PublicQuoteCode))
        s_.State.PublicQuoteCode = code;
    else if (IrsObj)
        IrsObj->PublicBroadcasts.FileDone();
}

void RecordDispatcher::DownloadNoticeFile(const std::string &Rec)
{
    const std::string err = midText(Rec, 19, 4);
    const std::string code = midText(Rec, 23, 3);
    // A code taken by another file ends the wait for notices without a download.
    if (anotherFilesCode(Rec, &s_.State.NoticeCode)) {
        if (OptObj)
            OptObj->TradeBondBroadcasts.FileDone();
        return;
    }
    if (err != Statuses::Ok) {
        if (plixAP)
            appLog(plixAP->GetErrMsg(FunCodes::NoticeFile, err), 0);
        if (OptObj)
            OptObj->TradeBondBroadcasts.FileDone();
    } else if (!requestCode(Rec, dirOf(&TplixAP::GetDownLoadDir), std::string())) {
        if (OptObj)
            OptObj->TradeBondBroadcasts.FileDone();
        return;
    }
    s_.State.NoticeCode = code;
}

void RecordDispatcher::DailyTradesFile(const std::string &Rec)
{
    if (midText(Rec, 19, 4) != Statuses::Ok)
        return;
    // The key field (from 9, four characters) names the product; other keys download nothing.
    static const std::map<std::string, std::string> names = {{"FRA ", "FraDailyTrades.dat"},
                                                             {"IRS ", "IrsDailyTrades.dat"},
                                                             {"FOR ", "ForDailyTrades.dat"},
                                                             {"OPT ", "OptDailyTrades.dat"}};
    const auto it = names.find(midText(Rec, 9, 4));
    if (it != names.end())
        downloadCode(Rec, dirOf(&TplixAP::GetSystemDataDir), it->second);
}

void RecordDispatcher::HostLinkNotice(const std::string &Rec)
{
    const std::string err = midText(Rec, 19, 4);
    if (err == Statuses::HostLinkLost) {
        MessageBox(MsgKind::Information,
                   QString::fromUtf8("資訊伺服器與VQR主機失去連線\r\n您將僅能使用部份功能！"));
        // Login state 1; then every child window closes without keeping quotes, and only the
        // limited menus are enabled.
        s_.State.LoginState = 1;
        bool closed = false;
        try {
            // A throw from closing counts as a failure and is only logged.
            closed = port_.CloseChildForms(false);
        } catch (...) {
        }
        if (closed)
            appLog(big5("完成關閉各視窗"), 0);
        else
            appLog("Close Child Forms error", 1);
        s_.Table().EnableLimitedMenus();
    } else if (err == Statuses::HostLinkBack) {
        ForcedLogoutBox("系統已恢復連線，請重新登入！");
    } else if (err == Statuses::HostLinkBackLater) {
        ForcedLogoutBox("系統已恢復連線，請於三分鐘後重新登入！");
    }
}

void RecordDispatcher::ForcedLogoutBox(const char *Text)
{
    const bool loggedIn = s_.State.LoggedIn;
    MessageBox(MsgKind::Information, QString::fromUtf8(Text));
    // A logout forced while the box was open (the link failed) is not run twice.
    if (loggedIn && !s_.State.LoggedIn)
        return;
    s_.State.ForcedLogout = true;
    port_.Logout();
}

void RecordDispatcher::AppendDailyTrade(const std::string &Rec)
{
    if (!daily_ || !daily_->ok()) {
        // The path is fixed by the date of the first record and kept for the dispatcher's
        // lifetime, so a reopen after a failure writes to the same file.
        if (dailyPath_.empty())
            dailyPath_ = dirOf(&TplixAP::GetLogDir) + "AllDailyTrades" +
                         Clock::now().toString(QStringLiteral("-yyyy-MM-dd")).toStdString() +
                         ".dat";
        daily_ = std::make_unique<ClientFiles::AppendFile>(ClientFiles::Written::DailyTrades,
                                                           dailyPath_);
    }
    if (!daily_->append(Rec + "\r\n")) {
        // errno is read at once, before logging can change it.
        const int failure = errno;
        appLog(ClientFiles::cannot(ClientFiles::Act::Write, dailyPath_,
                                   daily_->ok() ? std::strerror(failure) : daily_->why()),
               1);
    }
}

void RecordDispatcher::CloseDailyTrades()
{
    // Also run by the destructor; the next record reopens the file.
    daily_.reset();
}

} // namespace korz
