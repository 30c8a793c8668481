/*
 * Keeps the user maintenance window's state, form and lists. Query sends the 0594 request; a good
 * answer names the user file, which is downloaded into the download folder as "UXX", and FileDone
 * for that code fills lines_, firms_, users_ and the form. Adding, modifying and deleting send
 * update records marked 'I', 'M' and 'D'; a good 0402 answer either ends a first login with a
 * relogin or sets waitingUpdate_ and starts the view's wait before a re-query. One timer covers
 * each wait, and expired moves back to a state that fits the action that timed out.
 */
#include "admin/engine/UserMaintainEngine.h"

#include "admin/engine/QueryTexts.h"
#include "core/objects/TUserTable.h"
#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowHandles.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstring>

namespace korz
{
namespace
{

// The local name of the downloaded user file in the download folder.
const char *const kUserFileName = "UXX";

std::string errorText(const std::string &funCode, const std::string &errorCode)
{
    return plixAP ? plixAP->GetErrMsg(funCode, errorCode) : funCode + errorCode;
}

// The text of the information line up to its first ".".
std::string beforeDot(const std::string &s)
{
    // "查詢中...... 3 秒" gives "查詢中"; text without a dot comes back whole.
    const size_t dot = s.find('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

} // namespace

UserMaintainEngine::UserMaintainEngine(DeskFrame &frame, UserMaintainHooks hooks,
                                       UserMaintainSelf self, int timeOutSeconds)
    : frame_(frame), hooks_(std::move(hooks)), self_(std::move(self)), timeOut_(timeOutSeconds)
{
    timer_.setInterval(1050);
    timer_.setOnTick([this](int count) {
        // The line shows the seconds counted before this tick.
        infoText_ = beforeDot(infoText_) + "...... " + std::to_string(count - 1) + " 秒";
        if (hooks_.info)
            hooks_.info(infoText_);
    });
    timer_.setOnExpired([this] { expired(); });
    // The view adds the two clicks it posts to itself (cmClickCancel, cmClickDelete).
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
}

bool UserMaintainEngine::listsEnabled() const
{
    // During a first login the lists stay off, so the user cannot leave his own record.
    return state_ == UserState::Browsing && !self_.firstLogin;
}

bool UserMaintainEngine::buttonEnabled(const char *name) const
{
    const std::string b = name;
    switch (state_) {
    case UserState::Idle:
        return b == "btnUserQuery";
    case UserState::Browsing: {
        // The list is the host's as it was read: asked again, it shows what
        // changed since (korzgw's next day among it).
        if (b == "btnUserQuery")
            return true;
        if (b == "btnUserAddNew" || b == "btnUserDel")
            return self_.maintains();
        if (b == "btnUserModify")
            return self_.maintains() || trimText(form.id) == trimText(self_.id);
        return false;
    }
    case UserState::Adding:
    case UserState::Modifying:
        return b == "btnSendVQR" || b == "btnCancel";
    default:
        return false;
    }
}

bool UserMaintainEngine::buttonDown(const char *name) const
{
    const std::string b = name;
    return (state_ == UserState::Adding && b == "btnUserAddNew") ||
           (state_ == UserState::Modifying && b == "btnUserModify");
}

bool UserMaintainEngine::sendPanelShown() const
{
    // The send panel stays up from the edit until the answer.
    return state_ == UserState::Adding || state_ == UserState::Modifying ||
           state_ == UserState::AddSent || state_ == UserState::ModifySent;
}

bool UserMaintainEngine::statusEditable() const
{
    if (!editable() || !self_.maintains() || targetIsManager())
        return false;
    // Never while adding, although AddNew sets 'A'; while modifying only when today's status is
    // not blank.
    return state_ == UserState::Adding ? false : form.statusToday != ' ';
}

bool UserMaintainEngine::nextRightEditable(std::uint32_t bit) const
{
    // The manager right is never set here; a manager's record may not have its rights changed.
    if (!editable() || !self_.maintains() || bit == UserRight::Manager)
        return false;
    if (state_ == UserState::Modifying && targetIsManager())
        return false;
    const std::uint32_t products[4] = {UserRight::Fra, UserRight::Irs, UserRight::For,
                                       UserRight::Opt};
    // The four product bits follow self_.firmProducts in the order Fra, Irs, For, Opt; any bit not
    // named in this method is off.
    for (int p = 0; p < 4; ++p)
        if (bit == products[p])
            return self_.firmProducts[p];
    return bit == UserRight::AccountAdmin || bit == UserRight::Risk ||
           bit == UserRight::DealReceiver || bit == UserRight::BackOffice;
}

void UserMaintainEngine::setState(UserState s)
{
    // LoadUserFile and Cancel assign state_ directly partway through so intermediate steps see
    // Browsing, and call setState at the end for the view.
    state_ = s;
    if (hooks_.changed)
        hooks_.changed();
}

void UserMaintainEngine::clearFields()
{
    form = UserForm();
    rightsToday = rightsNext = 0;
    statusNext = ' ';
    // An empty number is what makes Delete do nothing.
    number.clear();
}

bool UserMaintainEngine::sendRecord(const std::string &rec)
{
    return frame_.SendChildTCPData(rec);
}

void UserMaintainEngine::Query()
{
    // Clearing waitingUpdate_ lets 0402 answers be handled again.
    waitingUpdate_ = false;
    setState(UserState::Querying);
    infoText_ = "查詢使用者資料中...";
    if (hooks_.info)
        hooks_.info(infoText_);
    sendRecord(UserQueryRecord(frame_.Key(), Clock::hhmmss()));
    timer_.start(timeOut_ + 1);
}

void UserMaintainEngine::ProcessRecord(const std::string &rec)
{
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("User：收到長度不足的記錄[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const std::string fn = midField(rec, HeaderField::FunCode);
    const std::string error = midField(rec, HeaderField::ErrorCode);
    // A failing 0594 shows the host's text and goes back to Idle; a passing one must name a file
    // code that SafeFileCode accepts, or it fails as "0003".
    if (fn == "0594") {
        timer_.stop();
        if (error != "0000") {
            MessageBox(MsgKind::Warning,
                       QString::fromUtf8("查詢使用者資料錯誤\r\n[") +
                           fromBig5(errorText("0594", error)) + QString::fromUtf8("]"),
                       mbOK);
            infoText_.clear();
            if (hooks_.info)
                hooks_.info(infoText_);
            setState(UserState::Idle);
            return;
        }
        std::string code;
        if (!RecordReader(rec).text(kUserFileCode, code) || !SafeFileCode(code)) {
            appLog(big5("User：使用者檔案代碼不正確[") + rec + "]", 1);
            downloadFailed("0003");
            return;
        }
        infoText_ = "查詢使用者資料 Gateway 已回應 下載檔案中...";
        if (hooks_.info)
            hooks_.info(infoText_);
        // Set before the request so FileDone matches only this download.
        awaitedFile_ = code;
        const std::string path =
            (plixAP ? plixAP->GetDownLoadDir() : std::string()) + kUserFileName;
        if (!RequestDownload(frame_.Key(), code, path, " "))
            downloadFailed("0003");
        return;
    }
    // A repeated answer during the pause before the re-query changes nothing.
    if (fn != "0402" || waitingUpdate_)
        return;
    timer_.stop();
    if (error != "0000") {
        MessageBox(MsgKind::Warning,
                   QString::fromUtf8("異動使用者資料錯誤\r\n[") +
                       fromBig5(errorText("0402", error)) + QString::fromUtf8("]"),
                   mbOK);
        infoText_.clear();
        if (hooks_.info)
            hooks_.info(infoText_);
        // On an error the user goes back to the form to resend: AddSent to Adding, ModifySent to
        // Modifying, anything else (such as DeleteSent) to Browsing.
        setState(state_ == UserState::AddSent      ? UserState::Adding
                 : state_ == UserState::ModifySent ? UserState::Modifying
                                                   : UserState::Browsing);
        return;
    }
    infoText_ = "異動資料已上傳至中心，等候更新";
    if (hooks_.info)
        hooks_.info(infoText_);
    // Remembered so LoadUserFile reselects the changed user after the re-query.
    changedId_ = trimText(form.id);
    changedFirm_ = midText(form.firm, 1, 4);
    // In a first login the only change is the new password, so the window closes and the user logs
    // in again.
    if (firstLogin_) {
        MessageBox(MsgKind::Information,
                   QString::fromUtf8("密碼已設定成功\r\n請重新使用新設密碼登入！"));
        // Posted: the main window's logout closes this window.
        PostMessage(DeskFrame::mainWindow(), WM_CHILDREQUEST, cmRelogin, 0);
        if (hooks_.close)
            hooks_.close();
        return;
    }
    // The sent state stays until the re-query: nothing is enabled meanwhile,
    // so nothing the user starts is thrown away by the new user file.
    waitingUpdate_ = true;
    if (hooks_.changed)
        hooks_.changed();
    if (hooks_.startWaitUpdate)
        hooks_.startWaitUpdate();
}

void UserMaintainEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    if (!done.Complete()) {
        appLog(big5("User：下載結果長度不足[") + text + "]", 1);
        return;
    }
    // A transfer of any other file, or a second notice after this one was taken, is ignored.
    if (awaitedFile_.empty() || done.FileCode != awaitedFile_)
        return;
    // Cleared before the timer stops, so a repeated notice cannot load the file twice.
    awaitedFile_.clear();
    timer_.stop();
    if (!done.Ok()) {
        downloadFailed(done.Status);
        return;
    }
    LoadUserFile((plixAP ? plixAP->GetDownLoadDir() : std::string()) + kUserFileName);
}

void UserMaintainEngine::downloadFailed(const std::string &status)
{
    awaitedFile_.clear();
    timer_.stop();
    appLog(big5("User：下載檔案錯誤[") + status + "]", 1);
    infoText_ = "無法查詢使用者資料 請檢查 Gateway ";
    if (hooks_.info)
        hooks_.info(infoText_);
    setState(UserState::Idle);
}

void UserMaintainEngine::LoadUserFile(const std::string &path)
{
    std::vector<std::string> read;
    readTextLines(path, read);
    lines_.clear();
    // Lines ReadUserLine rejects are left out of lines_, which every later list is built from.
    for (const std::string &l : read) {
        UserInfo u;
        if (ReadUserLine(l, u))
            lines_.push_back(l);
    }
    if (UserTable)
        UserTable->LoadFromFile(path);
    infoText_ = "完成";
    if (hooks_.info)
        hooks_.info(infoText_);

    // firms_ holds each dealer once, in first-seen order, as "code name".
    firms_.clear();
    for (const std::string &l : lines_) {
        const std::string code = l.substr(0, 4);
        const bool known = std::any_of(firms_.begin(), firms_.end(), [&](const std::string &f) {
            return f.compare(0, 4, code) == 0;
        });
        if (!known)
            firms_.push_back(code + " " + (plixAP ? plixAP->GetBrokerName(code) : std::string()));
    }
    // After a change the changed user is reselected; otherwise the logged-in user, e.g. after
    // modifying user "B7" of firm "A001" the list reopens on A001 and B7.
    const bool afterChange = !changedFirm_.empty() || !changedId_.empty();
    const std::string firm = afterChange ? changedFirm_ : self_.firm;
    const std::string id = afterChange ? changedId_ : self_.id;
    changedFirm_.clear();
    changedId_.clear();
    state_ = UserState::Browsing;
    firmIndex_ = -1;
    for (size_t i = 0; i < firms_.size(); ++i)
        if (firms_[i].compare(0, 4, firm) == 0)
            firmIndex_ = int(i);
    fillUsers();
    userIndex_ = -1;
    clearFields();
    // users_ entries end in the number padded to five, which is how the matching row is found;
    // with no match the fields stay cleared and userIndex_ stays -1.
    for (size_t i = 0; i < lines_.size() && firmIndex_ >= 0; ++i) {
        UserInfo u;
        ReadUserLine(lines_[i], u);
        if (u.dealer != firm || u.id != trimText(id))
            continue;
        for (size_t k = 0; k < users_.size(); ++k)
            if (RightStr(users_[k], 5) == PadRight(u.number, 5, ' '))
                userIndex_ = int(k);
        show(lines_[i]);
    }
    // A first login only begins when the own record was found, and not after a change; postModify
    // then opens the edit of it.
    if (!afterChange && self_.firstLogin && userIndex_ >= 0) {
        firstLogin_ = true;
        if (hooks_.postModify)
            hooks_.postModify();
    }
    setState(UserState::Browsing);
}

void UserMaintainEngine::fillUsers()
{
    users_.clear();
    if (firmIndex_ < 0)
        return;
    const std::string code = firms_[size_t(firmIndex_)].substr(0, 4);
    for (const std::string &l : lines_) {
        UserInfo u;
        if (ReadUserLine(l, u) && u.dealer == code)
            users_.push_back(fitBig5(u.name, 30) + PadRight(u.number, 5, ' '));
    }
}

void UserMaintainEngine::show(const std::string &line)
{
    UserInfo u;
    if (!ReadUserLine(line, u))
        return;
    clearFields();
    number = u.number;
    form.firm = firmIndex_ >= 0 ? firms_[size_t(firmIndex_)] : u.dealer;
    form.id = u.id;
    form.password = placeholder();
    form.confirm.clear();
    form.name = u.name;
    form.area = u.area;
    form.tel = u.tel;
    form.ext = u.ext;
    form.eLastName = u.eLastName;
    form.eFirstName = u.eFirstName;
    // Today's rights count only when today's status is set. A status outside the allowed letters
    // becomes ' '; the second test is needed because strchr also finds '\0' as the string's end.
    rightsToday = u.statusToday == ' ' ? 0 : u.rightsToday;
    rightsNext = u.rightsNext;
    form.statusToday = std::strchr("ASF", u.statusToday) && u.statusToday ? u.statusToday : ' ';
    statusNext = std::strchr("ASDF", u.statusNext) && u.statusNext ? u.statusNext : ' ';
}

void UserMaintainEngine::ChooseFirm(int index)
{
    if (index < 0 || index >= int(firms_.size()))
        return;
    firmIndex_ = index;
    fillUsers();
    // Opens on the firm's first user, or none when it has none.
    ChooseUser(users_.empty() ? -1 : 0);
}

void UserMaintainEngine::ChooseUser(int index)
{
    userIndex_ = index;
    clearFields();
    if (index >= 0 && index < int(users_.size())) {
        const std::string num = trimText(RightStr(users_[size_t(index)], 5));
        // firmIndex_ is valid here: fillUsers fills users_ only when a firm is chosen.
        const std::string code = firms_[size_t(firmIndex_)].substr(0, 4);
        for (const std::string &l : lines_) {
            UserInfo u;
            if (ReadUserLine(l, u) && u.dealer == code && u.number == num) {
                show(l);
                break;
            }
        }
    }
    if (hooks_.changed)
        hooks_.changed();
}

void UserMaintainEngine::FindFirm(const std::string &text)
{
    const int i = FirmItemOfTyped(firms_, text);
    // An unknown firm keeps the current choice.
    if (i < 0) {
        MessageBox(MsgKind::Error, QString::fromUtf8("請輸入正確交易商代號！"));
        return;
    }
    firmIndex_ = i;
    fillUsers();
    userIndex_ = -1;
    clearFields();
    if (hooks_.changed)
        hooks_.changed();
}

bool UserMaintainEngine::AddNew()
{
    if (!self_.maintains()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("本功能限 主管/系統管理人員 使用！"));
        return false;
    }
    userIndex_ = -1;
    clearFields();
    form.statusToday = 'A';
    statusNext = 'A';
    infoText_ = "新增使用者資料中...";
    if (hooks_.info)
        hooks_.info(infoText_);
    setState(UserState::Adding);
    return true;
}

bool UserMaintainEngine::Modify()
{
    if (targetIsManager() && !self_.manager) {
        MessageBox(MsgKind::Error, QString::fromUtf8("主管帳號僅限有「主管權限」者修改"));
        return false;
    }
    // The confirm field starts equal to the shown password, so an untouched password passes the
    // form check.
    form.confirm = form.password;
    // Remembers whether the next day was already a deletion, which decides below whether choosing
    // 'D' needs the delete path.
    nextWasDeleted_ = statusNext == 'D';
    infoText_ = "修改使用者資料中...";
    if (hooks_.info)
        hooks_.info(infoText_);
    setState(UserState::Modifying);
    return true;
}

UserInfo UserMaintainEngine::formUser() const
{
    UserInfo u;
    // A new user carries kNewUserNumber; a modified one keeps his number.
    u.number = state_ == UserState::Adding ? std::string(kNewUserNumber) : number;
    u.id = trimText(form.id);
    u.dealer = midText(trimText(form.firm), 1, 4);
    u.name = trimText(form.name);
    u.eLastName = trimText(form.eLastName);
    u.eFirstName = trimText(form.eFirstName);
    u.area = form.area;
    u.tel = form.tel;
    u.ext = form.ext;
    u.rightsNext = rightsNext;
    u.statusToday = form.statusToday;
    return u;
}

void UserMaintainEngine::Send()
{
    if (state_ != UserState::Adding && state_ != UserState::Modifying)
        return;
    const UserFormCheck check = CheckUserForm(form, self_.firstLogin, passwordUnchanged());
    // A failing check shows its message and moves the focus to the field it names; nothing is
    // sent.
    if (!check.message.empty()) {
        MessageBox(MsgKind::Error, QString::fromUtf8(check.message.c_str()));
        if (hooks_.focus)
            hooks_.focus(check.focus);
        return;
    }
    UserInfo u = formUser();
    // An unchanged password is sent empty.
    const std::string password = passwordUnchanged() ? std::string() : trimText(form.password);
    if (state_ == UserState::Adding) {
        for (const std::string &l : lines_) {
            UserInfo other;
            // A user deleted from the next day may be gone by now, the list
            // being read before: the host, which knows its day, judges his ID.
            if (ReadUserLine(l, other) && other.dealer == u.dealer && other.id == u.id &&
                other.statusNext != 'D') {
                MessageBox(MsgKind::Error, QString::fromUtf8("使用者 ID 重覆!請修正"));
                return;
            }
        }
        // A new user's next-day status is the same as today's.
        u.statusNext = u.statusToday;
        timer_.start(timeOut_ + 1);
        sendRecord(UserUpdateRecord(frame_.Key(), Clock::hhmmss(), u, password, 'I'));
        infoText_ = "申報新增使用者資料中....";
        if (hooks_.info)
            hooks_.info(infoText_);
        setState(UserState::AddSent);
        return;
    }
    // Choosing 'D' for the next day during an edit sends no 'M': the view is asked to cancel and
    // then run the delete with its confirmation.
    if (statusNext == 'D' && !nextWasDeleted_) {
        if (hooks_.postCancelThenDelete)
            hooks_.postCancelThenDelete();
        return;
    }
    // 'D', or any next status when today's is blank, is sent as chosen; otherwise the next day
    // follows today, e.g. today 'S' with next 'A' sends 'S', today ' ' with next 'A' sends 'A'.
    u.statusNext = (statusNext == 'D' || u.statusToday == ' ') ? statusNext : u.statusToday;
    timer_.start(timeOut_ + 1);
    sendRecord(UserUpdateRecord(frame_.Key(), Clock::hhmmss(), u, password, 'M'));
    infoText_ = "申報異動資料中....";
    if (hooks_.info)
        hooks_.info(infoText_);
    setState(UserState::ModifySent);
}

void UserMaintainEngine::Delete()
{
    // Only a shown user can be deleted, and only after a Yes.
    if (number.empty())
        return;
    if (MessageBox(MsgKind::Warning, QString::fromUtf8("確定刪除使用者資料？"),
                   MsgButtons(mbYes | mbNo)) != mrYes)
        return;
    UserInfo u = formUser();
    u.number = number;
    u.statusNext = statusNext;
    timer_.start(timeOut_ + 1);
    setState(UserState::DeleteSent);
    sendRecord(UserUpdateRecord(frame_.Key(), Clock::hhmmss(), u, std::string(), 'D'));
    infoText_ = "申報異動資料至 Gateway 中....";
    if (hooks_.info)
        hooks_.info(infoText_);
}

void UserMaintainEngine::Cancel()
{
    const bool adding = state_ == UserState::Adding;
    // Cancelling an add with no earlier choice falls on the firm's first user.
    if (adding && userIndex_ < 0 && !users_.empty())
        userIndex_ = 0;
    // Browsing is set first so ChooseUser's change notice already shows the list state.
    state_ = UserState::Browsing;
    ChooseUser(userIndex_);
    infoText_ = "取消成功...";
    if (hooks_.info)
        hooks_.info(infoText_);
    setState(UserState::Browsing);
}

void UserMaintainEngine::WaitUpdateDone()
{
    // The end of the view's wait after a good 0402: the query it posts clears waitingUpdate_.
    if (hooks_.postQuery)
        hooks_.postQuery();
}

void UserMaintainEngine::StopTimers()
{
    timer_.stop();
}

void UserMaintainEngine::expired()
{
    // A query runs out to Idle, an add or modify back to its form to resend, a delete to Idle; any
    // other state is left as it is and shows nothing.
    switch (state_) {
    case UserState::Querying:
    case UserState::Browsing:
        infoText_ = "Server未在時內回應,請重新查詢....";
        setState(UserState::Idle);
        break;
    case UserState::AddSent:
        infoText_ = "Server未在時內回應,請重新申報....";
        setState(UserState::Adding);
        break;
    case UserState::ModifySent:
        infoText_ = "Server未在時內回應,請重新申報....";
        setState(UserState::Modifying);
        break;
    case UserState::DeleteSent:
        infoText_ = "Server未在時內回應,請重新申報....";
        setState(UserState::Idle);
        break;
    default:
        return;
    }
    if (hooks_.info)
        hooks_.info(infoText_);
}

} // namespace korz
