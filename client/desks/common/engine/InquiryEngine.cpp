/*
 * Drives an inquiry window's request cycle. InquiryAction validates the entered inquiry and sends
 * a new-inquiry record, and DeleteAction sends a deletion. Each request sets state_ and runs its
 * own tick timer, which shows the seconds and gives up after kWaitTicks. ProcessTcpData routes
 * each host record by function code, either to the owned InquiryAnswers or to the reply handlers;
 * the reply handlers tell the two requests apart by which timer is running. live_ marks an inquiry
 * the host may still hold, and a re-inquiry first deletes it and then runs again from the delete
 * reply. sent_ and sentTerms_ hold what went out, and the hooks give the answers access to the
 * shown inquiry row.
 */
#include "desks/common/engine/InquiryEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <climits>
#include <cstdio>

namespace korz
{
namespace
{

void errorBoxUtf8(const char *utf8)
{
    MessageBox(MsgKind::Error, QString::fromUtf8(utf8));
}

// Splits a comma-separated list, trims each piece and drops empty ones: "1234, 5678,,9" gives
// three codes, and "" gives none.
std::vector<std::string> splitMembers(const std::string &value)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = value.find(',', start);
        const std::string piece = trimText(
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty())
            out.push_back(piece);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

// A cell of the listing: "-" when empty; left-aligned text padded on the
// right, the others on the left; a longer text cut (at a character boundary).
std::string printCell(const std::string &text, int width, bool left)
{
    std::string t = trimText(text);
    if (t.empty())
        t = "-";
    // The width is assumed to be at least the cut text's length, since the padding is width minus
    // size.
    t = t.substr(0, size_t(big5Prefix(t, width)));
    const std::string pad(size_t(width) - t.size(), ' ');
    return left ? t + pad : pad + t;
}

// The record's forms of the amount and the strike: what was sent is
// compared in these forms, so they are written in one place.
std::string recordAmount(double amount)
{
    char buf[48];
    // "%3.1f" turns both 5 and 5.0 into "5.0".
    std::snprintf(buf, sizeof buf, "%3.1f", amount);
    return buf;
}

std::string recordStrike(double strike)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%3.2f", strike);
    return buf;
}
} // namespace

InquiryEngine::InquiryEngine(const InquiryProfile &profile, DeskFrame &frame, Hooks hooks)
    : p_(profile), frame_(frame), hooks_(std::move(hooks)),
      answers_(profile, frame,
               InquiryAnswers::Hooks{
                   [this] { changed(); }, [this](const std::string &t) { setInfo(t); },
                   [this](int cell) {
                       return size_t(cell) < cells_.size() ? cells_[size_t(cell)] : std::string();
                   },
                   [this] { return dueDate_; }, [this] { return inquiryShown(); },
                   [this] { return inquiryNo_; },
                   [this](const InquiryConfirmHandOver &h) {
                       return hooks_.openDialog ? hooks_.openDialog(h) : WindowHandle(0);
                   },
                   [this](InquiryConfirmHandOver &h) {
                       // The dialog gets the strike and call/put texts as last sent, not as
                       // currently typed.
                       h.strike = sent_.strikeText;
                       h.callPut = sent_.callPutText;
                   },
                   [this] { return sent_.method; }})
{
    // Sizes cells_ to the inquiry columns; inquiryShown reads cells 0 and 1, so the profile needs
    // at least two.
    clearInquiryRow();
    tmrInquiry_.setOnTick([this](int) { inquiryTick(); });
    tmrDel_.setOnTick([this](int) { deleteTick(); });
    info_ = big5("申報訊息");
    DeskFrame::WriteLog(big5("詢價視窗開啟"));
    // The view adds cmPrint.
    commands_.set(cmTCPData, [this](const std::string &rec) {
        if (p_.logReceivedOnEntry)
            DeskFrame::WriteLog(LogMark::ReceivedInquiry + rec);
        ProcessTcpData(rec);
    });
    // Both reply commands free the quote's dialog; only this one always logs.
    commands_.set(cmDialogReply, [this](const std::string &text) {
        DeskFrame::WriteLog(LogMark::ReceivedInquiry + text);
        answers_.ReleaseQuoteDialog(text);
    });
    commands_.set(cmInquiryReply, [this](const std::string &text) {
        if (p_.logReceivedOnEntry)
            DeskFrame::WriteLog(LogMark::ReceivedInquiry + text);
        answers_.ReleaseQuoteDialog(text);
    });
    commands_.set(cmConfirmSend,
                  [this](const std::string &rec) { answers_.ResetTradeTicket(rec); });
    commands_.set(cmInquiryDelete, [this](const std::string &) {
        DeskFrame::WriteLog(LogMark::ReceivedInquiry);
        // A deletion by command shows the "nothing to delete" box when no inquiry is shown.
        DeleteAction(false);
    });
}

void InquiryEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

bool InquiryEngine::loggedIn() const
{
    return hooks_.loggedIn && hooks_.loggedIn();
}

void InquiryEngine::clearInquiryRow()
{
    cells_.assign(p_.inquiryColumns->size(), std::string());
    amount_.clear();
    dueDate_.clear();
    stored_.clear();
}

bool InquiryEngine::inquiryShown() const
{
    // An inquiry counts as shown when both the target cell and the contract cell are non-empty.
    return !cells_[0].empty() && !cells_[1].empty();
}

std::vector<std::string> InquiryEngine::MemberCodes(const std::string &value) const
{
    std::vector<std::string> members = splitMembers(value);
    // Only the single member "A" is expanded, into every broker code in the product's list (the
    // four characters from position 1 of each line) except the user's own four-character broker
    // prefix.
    if (members.size() != 1 || members[0] != "A")
        return members;
    members.clear();
    const TTradeObj *product = p_.product();
    const std::string own = UserData ? UserData->BrokerID.substr(0, 4) : std::string();
    if (product)
        for (const std::string &line : product->Brokers) {
            const std::string code = trimText(midText(line, 1, 4));
            if (!code.empty() && code != own)
                members.push_back(code);
        }
    return members;
}

void InquiryEngine::setInfo(const std::string &text)
{
    info_ = text;
    changed();
}

void InquiryEngine::EnableInquiryInputs(bool on)
{
    inputs_ = on;
    changed();
}

void InquiryEngine::InquiryAction()
{
    const InquiryEntry e = hooks_.entry ? hooks_.entry() : InquiryEntry();
    const std::string target = trimText(e.targetText);
    // The target's first four characters are compared with the user's broker prefix.
    if (UserData && target.substr(0, 4) == UserData->BrokerID.substr(0, 4)) {
        errorBoxUtf8("不可對自己所在交易商詢價！");
        return;
    }
    if (answers_.IsTradeConfirming()) {
        MessageBox(MsgKind::Warning, QString::fromUtf8("交易確認中無法詢價！"), mbOK);
        return;
    }
    if (!e.earlyRefusal.empty()) {
        MessageBox(MsgKind::Warning, QString::fromUtf8(e.earlyRefusal.c_str()), mbOK);
        return;
    }
    // Returns silently while a new or delete request is still waiting.
    if (state_ != RequestState::Idle)
        return;
    // If the host may still hold an inquiry, the user is asked first; on yes the old inquiry is
    // deleted, and the delete reply calls InquiryAction again because reinquire_ is set.
    if (live_) {
        const auto alive = std::weak_ptr<int>(life_);
        const int answer = MessageBox(
            MsgKind::Warning,
            QString::fromUtf8("若重新執行詢價,將會抽回原有詢價單,確定執行詢價嗎？"), mbYes | mbNo);
        if (alive.expired() || answer != mrYes)
            return;
        reinquire_ = true;
        DeleteAction();
        return;
    }
    if (e.targetIndex < 0 || target.empty()) {
        errorBoxUtf8("未選取報價播送對象,請選取播送對象！");
        return;
    }
    // The check !(amount > 0) also rejects NaN; the accepted range is (0, 99.9].
    if (!(e.amount > 0) || e.amount > 99.9) {
        errorBoxUtf8("交易金額需大於0，小於100億！");
        return;
    }
    if (!e.contractValid) {
        errorBoxUtf8(e.contractError.empty() ? p_.contractRefusal.get() : e.contractError.c_str());
        return;
    }
    if (e.targetIndex < 0 || target.empty()) {
        errorBoxUtf8("未選取報價播送對象,請選取播送對象！");
        return;
    }
    // A group larger than the record's room is refused whole, never cut (the
    // whole market counted after its expansion).
    if (int(MemberCodes(e.targetValue).size()) > kMaxCounterparties) {
        errorBoxUtf8("詢價對象超過 51 家交易商，請選取較小的詢價群組！");
        return;
    }
    live_ = false;
    clearInquiryRow();
    // The shown target is the text after its first seven characters, trimmed; a shorter target
    // leaves the cell empty, so inquiryShown is false.
    cells_[0] = target.size() > 7 ? trimText(target.substr(7)) : std::string();
    cells_[1] = e.contractText;
    for (size_t i = 0; i < e.moreCells.size() && i + 2 < cells_.size(); ++i)
        cells_[i + 2] = e.moreCells[i];
    amount_ = e.amountText;
    dueDate_ = e.dueDate;
    stored_ = e.storedCells;
    sent_ = e;
    // Saved so that a failure can restore the terms as they stood before this send.
    termsBeforeSend_ = sentTerms_;
    state_ = RequestState::NewSent;
    waitTicks_ = 0;
    EnableInquiryInputs(false);
    // The row, sent_ and state are set before sending, because the reply handlers and answer hooks
    // read them.
    if (!SendNewInquiry(e)) {
        // Nothing went out: nothing to wait for.
        state_ = RequestState::Idle;
        clearInquiryRow();
        newInquiryFailed();
        EnableInquiryInputs(true);
        return;
    }
    // What went out is no longer typed work.
    sentTerms_ = TermsOf(e);
    // The count is effectively unlimited; inquiryTick or the reply stops the timer.
    tmrInquiry_.start(INT_MAX);
    changed();
}

void InquiryEngine::newInquiryFailed()
{
    // What the host holds is what it held before: the terms that went are
    // typed work again, which a logout or a close asks about.
    sentTerms_ = termsBeforeSend_;
    setInfo(big5("新增詢價失敗！"));
}

InquiryEngine::Terms InquiryEngine::TermsOf(const InquiryEntry &e) const
{
    Terms t;
    t.target = trimText(e.targetText);
    // The record's forms: "5" and "5.0" ask for the same amount.
    t.amount = recordAmount(e.amount);
    // An invalid contract is stored as "?" followed by the typed texts joined with 0x1F, so it
    // never matches a valid contract's codes.
    if (!e.contractValid) {
        t.contract = "?" + e.contractText;
        for (const std::string &c : e.moreCells)
            t.contract += '\x1f' + c;
        t.contract += '\x1f' + e.strikeText;
    } else {
        t.contract = e.contractCode;
        for (const std::string &c : e.moreCodes)
            t.contract += '\x1f' + c;
        if (p_.hasOptionTerms())
            t.contract += '\x1f' + recordStrike(e.strike) + '\x1f' + e.callPut + '\x1f' + e.method;
    }
    return t;
}

bool InquiryEngine::SendNewInquiry(const InquiryEntry &e)
{
    std::string index;
    if (p_.hasRateIndex()) {
        index = GetRateIndexCode(e.indexName);
        // The index code must have exactly two characters and must not be either failure code.
        if (index == "-999" || index == "-9999" || index.size() != 2) {
            appLog(big5("找不到利率指標對應編號，指標名稱: ") + e.indexName +
                       big5(p_.indexMissingTail.get()),
                   1);
            return false;
        }
    }
    const std::vector<RecordField> &contractFields = p_.contractFields;
    // contractFields needs one field for the contract code plus one for each extra code.
    if (contractFields.size() != e.moreCodes.size() + 1) {
        appLog(big5("詢價：契約欄位數不符"), 2);
        return false;
    }
    TTradeObj *product = p_.product();
    if (!product || !UserData)
        return false;
    const std::vector<std::string> members = MemberCodes(e.targetValue);
    std::string codes;
    for (const std::string &m : members) {
        // Any member code of the wrong width stops the whole send.
        if (int(m.size()) != p_.fields.party.width) {
            appLog(big5("詢價：詢價對象代號錯誤[") + m + "]", 1);
            return false;
        }
        codes += m;
    }
    const std::string no = product->NewInquiryNo();
    if (no.empty())
        return false;
    const std::string seq = UserData->NextSeqNo();
    if (seq.empty())
        return false;
    // Set before sending, so that the reply's inquiry number can be compared with it.
    inquiryNo_ = no;
    std::string amount = recordAmount(e.amount);
    // The amount is padded to four characters: 5 gives "5.0", then "05.0"; 12.5 stays "12.5".
    while (amount.size() < 4)
        amount = "0" + amount;
    std::string strike;
    if (p_.hasOptionTerms()) {
        strike = recordStrike(e.strike);
        while (int(strike.size()) < p_.fields.newStrike.width)
            strike = "0" + strike;
    }
    const InquiryRecordFields &f = p_.fields;
    RecordWriter w(f.newLength);
    w.text({"Header", 1, kHeaderLength}, frame_.Header(p_.newCode));
    w.text(f.newFlag, "N");
    w.text(f.newSeq, seq);
    w.text(f.newInquiryNo, no);
    w.text(contractFields[0], e.contractCode);
    for (size_t i = 0; i < e.moreCodes.size(); ++i)
        w.text(contractFields[i + 1], e.moreCodes[i]);
    w.text(f.newAmount, amount);
    if (p_.hasRateIndex())
        w.text(f.newIndex, index);
    if (p_.hasOptionTerms()) {
        w.text(f.newStrike, strike);
        w.text(f.newMethod, e.method);
        w.text(f.newCallPut, e.callPut);
    }
    // The member count goes in as digits, followed by the codes joined without separators.
    w.digits(f.newCount, long(members.size()));
    w.append(codes);
    if (!w.ok()) {
        appLog(big5("詢價：詢價單欄位不符[") + w.refused() + "]", 1);
        return false;
    }
    if (!frame_.SendChildTCPData(w.record())) {
        appLog(big5("詢價：新增詢價單未能送出[") + w.record() + "]", 1);
        return false;
    }
    DeskFrame::WriteLog(big5("C->S(I)送出新增詢價單") + w.record());
    return true;
}

void InquiryEngine::DeleteAction(bool byClose)
{
    // Deletion waits behind any pending request; byClose suppresses the box when nothing is shown.
    if (state_ != RequestState::Idle)
        return;
    if (!inquiryShown()) {
        if (!byClose)
            errorBoxUtf8("沒有詢價單可刪除！刪除錯誤！");
        return;
    }
    if (answers_.IsTradeConfirming()) {
        MessageBox(MsgKind::Warning, QString::fromUtf8("交易確認中無法刪除詢價！"), mbOK);
        return;
    }
    EnableInquiryInputs(false);
    waitTicks_ = 0;
    if (!SendDeleteInquiry()) {
        // Nothing went out: the host still holds the inquiry, nothing waits.
        live_ = true;
        setInfo(big5("刪除詢價失敗！"));
        EnableInquiryInputs(true);
        return;
    }
    live_ = false;
    state_ = RequestState::DeleteSent;
    tmrDel_.start(INT_MAX);
    changed();
}

bool InquiryEngine::SendDeleteInquiry()
{
    // A missing sequence number is logged and refused in the same way as a field that does not
    // fit.
    const std::string seq = UserData ? UserData->NextSeqNo() : std::string();
    const InquiryRecordFields &f = p_.fields;
    RecordWriter w(f.deleteLength);
    w.text({"Header", 1, kHeaderLength}, frame_.Header(p_.deleteCode));
    w.text(f.delFlag, "N");
    w.text(f.delSeq, seq);
    w.text(f.delInquiryNo, inquiryNo_);
    if (seq.empty() || !w.ok()) {
        appLog(big5("詢價：刪除詢價單欄位不符[") + inquiryNo_ + "]", 1);
        return false;
    }
    if (!frame_.SendChildTCPData(w.record())) {
        appLog(big5("詢價：刪除詢價單未能送出[") + w.record() + "]", 1);
        return false;
    }
    DeskFrame::WriteLog(big5("C->S(I)送出刪除詢價單") + w.record());
    appLog(big5("詢價：送出刪除詢價單") + w.record(), 0);
    return true;
}

void InquiryEngine::inquiryTick()
{
    // Shows the seconds 0 to kWaitTicks-1; the tick after that gives up.
    if (waitTicks_ < kWaitTicks) {
        setInfo(big5("新增詢價單： ") + std::to_string(waitTicks_) + big5("秒..."));
        ++waitTicks_;
        return;
    }
    // The host may hold the inquiry: the next inquiry offers to delete it.
    live_ = true;
    tmrInquiry_.stop();
    accepted_ = false;
    waitTicks_ = 0;
    // No request stays waiting: the window takes the next action.
    state_ = RequestState::Idle;
    newInquiryFailed();
    EnableInquiryInputs(true);
    MessageBox(MsgKind::Information, QString::fromUtf8("新增詢價單超出時間！"));
}

void InquiryEngine::deleteTick()
{
    if (waitTicks_ < kWaitTicks) {
        setInfo(big5("刪除詢價") + std::to_string(waitTicks_) + "...");
        ++waitTicks_;
        return;
    }
    tmrDel_.stop();
    waitTicks_ = 0;
    // The host may still hold it: the next inquiry offers the deletion again.
    state_ = RequestState::Idle;
    live_ = true;
    setInfo(big5("刪除詢價失敗！"));
    EnableInquiryInputs(true);
    MessageBox(MsgKind::Information, QString::fromUtf8("刪除詢價單超出時間！刪除失敗！"));
}

void InquiryEngine::ProcessTcpData(const std::string &rec)
{
    const std::string fun = midField(rec, HeaderField::FunCode);
    long long code = 0;
    // The function code must be four characters that parse as an integer; a shorter record is
    // refused before any field past the header is read.
    if (!parseIntText(fun, code) || fun.size() != 4) {
        appLog(big5("詢價：收到不明FunCode=") + fun, 1);
        return;
    }
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("詢價：收到不完整的訊息[") + rec + "]", 1);
        return;
    }
    if (fun == p_.rejectCode) {
        answers_.ProcessRejectNotice(rec);
        DeskFrame::WriteLog(big5("對方不報價/拒收詢價後 之異動"));
    } else if (fun == p_.quoteCode) {
        if (hooks_.bringToFront)
            hooks_.bringToFront();
        answers_.ProcessNewQuote(rec);
    } else if (fun == p_.withdrawCode) {
        answers_.ProcessQuoteWithdrawn(rec);
        DeskFrame::WriteLog(big5("報價後追回"));
    } else if (fun == p_.replyCode) {
        ProcessInquiryReply(rec);
    } else if (fun == p_.ackCode) {
        answers_.ProcessTradeAck(rec);
    } else if (fun == p_.dealCode) {
        answers_.ProcessDeal(rec);
    } else if (hooks_.deskRecord && hooks_.deskRecord(rec)) {
        return;
    } else if (p_.logEveryUnknownCode) {
        appLog(big5("詢價：收到不明FunCode=") + fun, 1);
    }
}

void InquiryEngine::ProcessInquiryReply(const std::string &rec)
{
    // A reply with neither timer running has no waiting request and is dropped.
    if (tmrInquiry_.running())
        ProcessNewInquiryReply(rec);
    else if (tmrDel_.running())
        ProcessDeleteInquiryReply(rec);
}

void InquiryEngine::ProcessNewInquiryReply(const std::string &rec)
{
    tmrInquiry_.stop();
    const std::string code = midField(rec, HeaderField::ErrorCode);
    // On a refusal the shown row is cleared and the terms restored before the modal box runs.
    if (code != "0000") {
        DeskFrame::WriteLog(big5("S->C(I)收到新增詢價單失敗回應") + rec);
        appLog(big5("詢價：收到新增詢價單失敗回應") + rec, 0);
        state_ = RequestState::Idle;
        accepted_ = false;
        clearInquiryRow();
        waitTicks_ = 0;
        newInquiryFailed();
        EnableInquiryInputs(true);
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("新增詢價單錯誤！\r\n") + fromBig5(replyErrorText(rec)));
        return;
    }
    DeskFrame::WriteLog(big5("S->C(I)收到新增詢價單成功回應") + rec);
    state_ = RequestState::Idle;
    waitTicks_ = 0;
    const std::string no = midField(rec, p_.fields.replyInquiryNo);
    // A success for some other inquiry number is treated as a failure: the row is cleared and
    // live_ is not set.
    if (no != inquiryNo_) {
        appLog(big5("詢價：新增詢價回應但詢價單號不符[") + inquiryNo_ + "/" + no + "]", 2);
        accepted_ = false;
        clearInquiryRow();
        newInquiryFailed();
    } else {
        live_ = true;
        accepted_ = true;
        reinquire_ = false;
        setInfo(big5("新增詢價單：") + inquiryNo_ + big5(" 成功！"));
    }
    EnableInquiryInputs(true);
}

void InquiryEngine::ProcessDeleteInquiryReply(const std::string &rec)
{
    tmrDel_.stop();
    state_ = RequestState::Idle;
    waitTicks_ = 0;
    const std::string code = midField(rec, HeaderField::ErrorCode);
    if (code != "0000") {
        DeskFrame::WriteLog(big5("S->C(I)收到刪除詢價單失敗回應") + rec);
        appLog(big5("S->C(I)收到刪除詢價單失敗回應[") + code + "]", 2);
        setInfo(big5("刪除詢價失敗！"));
        EnableInquiryInputs(true);
        const auto alive = std::weak_ptr<int>(life_);
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("刪除詢價單錯誤！\r\n") + fromBig5(replyErrorText(rec)));
        if (alive.expired())
            return;
    } else {
        DeskFrame::WriteLog(big5("S->C(I)收到刪除詢價單成功回應") + rec);
        setInfo(big5("刪除詢價單成功！"));
        inquiryNo_.clear();
        clearInquiryRow();
        answers_.Clear();
        EnableInquiryInputs(true);
    }
    // Runs after the deletion whether it succeeded or failed; the failure path returns early only
    // if the engine was destroyed during its box.
    if (reinquire_)
        InquiryAction();
}

bool InquiryEngine::CloseQuery()
{
    if (answers_.IsTradeConfirming()) {
        MessageBox(MsgKind::Warning, QString::fromUtf8("交易確認中無法關閉！"), mbOK);
        return false;
    }
    // The user is asked only when a target is shown, they are logged in and the host accepted the
    // inquiry.
    if (!cells_[0].empty() && loggedIn() && accepted_) {
        const auto alive = std::weak_ptr<int>(life_);
        const int answer = MessageBox(
            MsgKind::Warning, QString::fromUtf8("關閉此視窗將會刪除此詢價單,確定關閉視窗？"),
            mbYes | mbNo);
        // A logout meanwhile closed the window and its inquiry with it.
        if (alive.expired() || !loggedIn())
            return true;
        if (answer != mrYes)
            return false;
        // The deletion is sent, but the close goes ahead without waiting for its reply.
        DeleteAction(true);
    }
    tmrInquiry_.stop();
    tmrDel_.stop();
    answers_.countdown().stop();
    return true;
}

std::vector<std::string> InquiryEngine::PrintLines() const
{
    std::vector<std::string> lines;
    lines.push_back(std::string(41, ' ') + big5("電腦議價詢價資訊"));
    lines.push_back(std::string(105, ' '));
    lines.push_back(std::string(76, ' ') + big5("列表日期:") +
                    Clock::now().date().toString("yyyy/MM/dd").toStdString());
    lines.push_back(std::string(105, ' '));
    lines.push_back(std::string(105, '='));
    std::string dealer =
        big5(p_.printDealer.get()) + (UserData ? trimText(UserData->BrokerName) : "");
    dealer = fitBig5(dealer, 31);
    lines.push_back(dealer + " " + big5("交易員 :") + (UserData ? UserData->UserName : ""));
    lines.push_back(std::string(105, '-'));
    const std::vector<InquiryProfile::AnswerColumn> &columns = p_.answerColumns;
    std::string t = big5(" 詢 價 對 象") + " " + big5(p_.printTitle.get());
    for (const InquiryProfile::AnswerColumn &c : columns)
        t += " " + big5(c.printTitle);
    lines.push_back(t);
    lines.push_back(std::string(105, '-'));
    const bool left = p_.printPadsRight;
    // One line is printed per answer row: the target cell (12 wide) and the profile's chosen
    // inquiry cell (8 wide), then each answer column at its print width. printPadsRight selects
    // left alignment.
    for (const InquiryAnswers::Row &row : answers_.cells()) {
        std::string line = printCell(cells_[0], 12, left) + " " +
                           printCell(cells_[size_t(p_.printCell.get())], 8, left);
        for (size_t c = 0; c < columns.size() && c < row.size(); ++c)
            line += " " + printCell(row[c], columns[c].printWidth, left);
        lines.push_back(line);
    }
    lines.push_back(std::string(105, '='));
    return lines;
}

} // namespace korz
