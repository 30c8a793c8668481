/*
 * Runs one inquiry-trade confirmation. HandOver fills the quote and the three status lines.
 * BtnOKClick checks the password, builds and sends the trade record, reports it to the owner and
 * starts timer1_ for the wait. The owner passes records on under cmDialogReply to ProcessTcpData,
 * which ends the wait on this dialog's own deal result or a withdrawal; cmInquiryConfirm carries
 * the expiry notice. trading_ is set while a trade is out and while the password box is open, and
 * an expiry that arrives during the password box is shown after it. After a modal box, any further
 * work first checks life_, because the engine can be destroyed while the box runs.
 */
#include "desks/common/engine/InquiryConfirmEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <cstdio>

namespace korz
{

InquiryConfirmEngine::InquiryConfirmEngine(const InquiryProfile &profile, DeskFrame &frame,
                                           Hooks hooks)
    : p_(profile), frame_(frame), hooks_(std::move(hooks))
{
    // The counter shown is only the tick count; giving up is left to the expiry callback.
    timer1_.setOnTick([this](int count) { resultTick(count); });
    timer1_.setOnExpired([this] { resultTimeout(); });
    // Slot 1 holds the quote ticket and is filled only by HandOver.
    status_[0] = big5("狀態:交易確認中");
    status_[2] = big5("交易單號:");
    // The inquiry window hands on the records under its own key.
    commands_.set(cmDialogReply, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmInquiryConfirm, [this](const std::string &text) { InquiryConfirm(text); });
    commands_.set(cmFormClose, [this](const std::string &) { CloseRequest(); });
}

InquiryConfirmEngine::~InquiryConfirmEngine()
{
    timer1_.stop();
}

void InquiryConfirmEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

bool InquiryConfirmEngine::loggedIn() const
{
    return hooks_.loggedIn && hooks_.loggedIn();
}

void InquiryConfirmEngine::closeSelf()
{
    if (!closing_ && hooks_.close)
        hooks_.close();
}

// Each handover resets the status lines, so the dialog starts again in the confirming state.
void InquiryConfirmEngine::HandOver(const InquiryConfirmHandOver &h)
{
    h_ = h;
    frame_.SetOwner(h.owner);
    status_[0] = big5("狀態:交易確認中");
    status_[1] = big5("報價單號:") + h.quoteTicket;
    status_[2] = big5("交易單號:");
    changed();
}

std::string InquiryConfirmEngine::BuildTradeRecord(const std::string &seq,
                                                   const std::string &ticket) const
{
    // Kept as the rate only when neither conversion succeeds; the failure is logged and the record
    // still goes.
    std::string rate = "???.????";
    double value = 0;
    const InquiryProfile::QuoteMethod *method = p_.method(h_.method);
    const std::string text = trimText(h_.rate);
    const int width = p_.fields.tradeRate.width;
    // Whole-number methods need a non-negative integer that fits the field's width; for example,
    // "1234" in a width of 8 becomes "00001234".
    if (method && method->whole) {
        // A premium goes as the dialog shows it, whole yuan, zero-padded.
        long long whole = 0;
        if (parseIntText(text, whole) && whole >= 0 && int(text.size()) <= width)
            rate = std::string(size_t(width) - text.size(), '0') + text;
        else
            appLog(big5("詢確：成交利率轉換錯誤[") + h_.rate + "]", 1);
    } else if (parseDecimalText(text, value) && value >= 0 && value < 1000) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3.4f", value);
        rate = buf;
        while (rate.size() < 8)
            rate = "0" + rate;
    } else {
        appLog(big5("詢確：成交利率轉換錯誤[") + h_.rate + "]", 1);
    }
    const InquiryRecordFields &f = p_.fields;
    RecordWriter w(f.tradeLength);
    w.text({"Header", 1, kHeaderLength}, recordHeader(p_.tradeCode, h_.ownerKey, Clock::hhmmss()));
    w.text(f.tradeFlag, "N");
    w.text(f.tradeSeq, seq);
    w.text(f.tradeTicket, ticket);
    w.text(f.tradeSerial, h_.serial);
    w.text(f.tradeQuote, h_.quoteTicket);
    w.text(f.tradeRate, rate);
    // If any field did not fit, the result is empty and BtnOKClick logs it and sends nothing.
    return w.ok() ? w.record() : std::string();
}

void InquiryConfirmEngine::BtnOKClick(const std::string &password, bool rememberPassword)
{
    // The button does nothing once a trade has gone out, while closing, or when not logged in.
    if (!okEnabled_ || closing_ || !UserData || !loggedIn())
        return;
    const auto alive = std::weak_ptr<int>(life_);
    if (trimText(password) != trimText(UserData->Password)) {
        // Marked as trading while the box is open, so an expiry notice that arrives meanwhile is
        // only stored.
        trading_ = true;
        MessageBox(MsgKind::Error, QString::fromUtf8("請輸入正確密碼!!"));
        if (alive.expired())
            return;
        trading_ = false;
        // A time-out that came while the box was open is shown now.
        if (timedOut_)
            showTimeout();
        return;
    }
    UserData->RememberPassword = rememberPassword;
    DeskFrame::WriteLog(big5("詢價確認：送出交易單"));
    TTradeObj *product = p_.product();
    const std::string seq = UserData->NextSeqNo();
    // Without a sequence number or product no ticket is drawn, and the click ends silently with OK
    // still enabled.
    const std::string ticket = (seq.empty() || !product) ? std::string() : product->NewTicketNo();
    if (seq.empty() || ticket.empty())
        return;
    const std::string rec = BuildTradeRecord(seq, ticket);
    if (rec.empty()) {
        appLog(big5("詢確：交易單欄位不符[") + h_.serial + "|" + h_.quoteTicket + "]", 2);
        return;
    }
    if (!frame_.SendChildTCPData(rec)) {
        // Nothing went out: nothing waits, the dealer may try again.
        appLog(big5("詢確：交易單未能送出[") + rec + "]", 1);
        status_[0] = big5("狀態:交易單未能送出");
        changed();
        return;
    }
    // The record and ticket are kept only after a successful send; ticket_ is what
    // ProcessTradeResult matches against.
    record_ = rec;
    ticket_ = ticket;
    // The owner receives the sent record under cmConfirmSend, which the inquiry window uses to
    // reset the quote's trade ticket.
    frame_.ReportToOwner(cmConfirmSend, record_);
    trading_ = true;
    okEnabled_ = false;
    cancelEnabled_ = false;
    counter_ = 0;
    // The timer runs one tick past kLastCount, so the final tick triggers the expiry instead of
    // another count.
    timer1_.start(kLastCount + 1);
    status_[0] = big5("狀態:申報交易中");
    status_[2] = big5("交易單號:") + ticket_;
    changed();
}

void InquiryConfirmEngine::resultTick(int count)
{
    if (count <= kLastCount) {
        counter_ = count;
        changed();
    }
}

// Unlike a deal result, this does not stop the timer itself.
void InquiryConfirmEngine::resultTimeout()
{
    const auto alive = std::weak_ptr<int>(life_);
    trading_ = false;
    changed();
    MessageBox(MsgKind::Error, QString::fromUtf8("等待成交超出時間！"));
    // The dialog closes itself only if it still exists and the user is still logged in.
    if (!alive.expired() && loggedIn())
        closeSelf();
}

void InquiryConfirmEngine::ProcessTcpData(const std::string &rec)
{
    DeskFrame::WriteLog("S->C(CI)" + rec);
    const std::string fun = midField(rec, HeaderField::FunCode);
    if (fun == p_.dealCode) {
        ProcessTradeResult(rec);
    } else if (fun == p_.withdrawCode) {
        DeskFrame::WriteLog(big5("S->C(CI)收到刪除報價單") + rec);
        // A withdrawal that arrives while the trade is out is not acted on; the trade result
        // decides.
        if (!trading_)
            quoteDeleted();
    }
}

void InquiryConfirmEngine::ProcessTradeResult(const std::string &rec)
{
    // Once the quote has been withdrawn, later deal results are dropped.
    if (quoteDeleted_)
        return;
    const InquiryRecordFields &f = p_.fields;
    // The length is checked against the end of the last field read, so every midField below lies
    // inside the record.
    if (int(rec.size()) < f.dealQuantity.end()) {
        appLog(big5("詢確：收到不完整的成交訊息[") + rec + "]", 1);
        return;
    }
    // Only the result of this dialog's own trade ends its wait.
    const std::string ticket = midField(rec, f.dealTrade);
    if (ticket_.empty() || trimText(ticket) != trimText(ticket_)) {
        appLog(big5("詢確：收到其他交易單的結果[") + rec + "]", 1);
        return;
    }
    trading_ = false;
    timer1_.stop();
    TTradeObj *product = p_.product();
    const std::string party = midField(rec, f.dealParty);
    const std::string name = product ? product->GetBrokerName(party) : party;
    std::string code = midField(rec, HeaderField::ErrorCode);
    const auto alive = std::weak_ptr<int>(life_);
    if (code != "0000") {
        // Error code "0003" is looked up as "0006".
        if (code == "0003")
            code = "0006";
        const std::string fun = midField(rec, HeaderField::FunCode);
        const std::string text = plixAP ? plixAP->GetErrMsg(fun, code) : fun + code;
        // A buy quote is confirmed as a sale, and a sell quote as a purchase.
        const std::string sideText = h_.buyQuote ? big5("確定賣出") : big5("確定買進");
        const std::string crlf = "\r\n";
        // Without a tail the name goes without its trailing blanks.
        const std::string tail = p_.confirm.partyTail.get();
        const std::string dealer = tail.empty() ? trimText(name) : name + tail;
        status_[0] = big5("狀態:成交失敗");
        changed();
        MessageBox(MsgKind::Error,
                   fromBig5(big5("契約形式：") + h_.contract + crlf + big5("殖利率：") + h_.rate +
                            crlf + big5("買賣別：") + sideText + crlf + big5("交易券商：") +
                            dealer + crlf + big5("報價單號：") + midField(rec, f.dealQuote) + crlf +
                            big5("交易單號：") + ticket + crlf + text));
        // After a failure the dialog closes only while logged in; after a deal, below, only the
        // life_ check is needed.
        if (!alive.expired() && loggedIn())
            closeSelf();
        return;
    }
    DeskFrame::WriteLog(big5("S->C(CI)收到成交訊息T1") + rec);
    status_[0] = big5("狀態:成交");
    status_[1] = big5("報價單號:") + midField(rec, f.dealQuote);
    status_[2] = big5("交易單號:") + ticket;
    changed();
    MessageBox(MsgKind::Information,
               fromBig5(big5("報價單號: ") + midField(rec, f.dealQuote) + "\n\r" +
                        (p_.confirm.dealNamesParty ? big5("交易對手: ") + trimText(name) + "\n\r"
                                                   : std::string()) +
                        big5("交易數量: ") + midField(rec, f.dealQuantity) + "\n\r" +
                        big5("狀態:成交")));
    if (!alive.expired())
        closeSelf();
}

void InquiryConfirmEngine::quoteDeleted()
{
    quoteDeleted_ = true;
    // After an expiry the flag is still set, but the expiry's own box handles the close.
    if (timedOut_)
        return;
    const auto alive = std::weak_ptr<int>(life_);
    MessageBox(MsgKind::Information, QString::fromUtf8("此筆報價單已被刪除！"));
    if (alive.expired())
        return;
    trading_ = false;
    if (loggedIn())
        closeSelf();
}

void InquiryConfirmEngine::InquiryConfirm(const std::string &text)
{
    // Only notices that begin with "TimeOut" count; the trader is read at position 8 (ten
    // characters) and the quote ticket at position 18 (five characters).
    if (text.compare(0, 7, "TimeOut") != 0)
        return;
    timedOut_ = true;
    // The inquiry window's notice: "TimeOut", the trader and the quote ticket.
    timeoutText_ = big5("報價單號:") + midText(text, 18, 5) + "\n\r" + big5("交易對手:") +
                   trimText(midText(text, 8, 10)) + "\n\r" + big5("狀態:報價單逾時！");
    // Held while a box is open or the trade is out.
    if (trading_)
        return;
    showTimeout();
}

void InquiryConfirmEngine::showTimeout()
{
    // The text is taken and cleared, so a second call shows nothing; timedOut_ turns true if there
    // was text and otherwise keeps its value.
    const std::string text = timeoutText_;
    timeoutText_.clear();
    timedOut_ = !text.empty() || timedOut_;
    if (text.empty())
        return;
    const auto alive = std::weak_ptr<int>(life_);
    MessageBox(MsgKind::Information, fromBig5(text));
    if (!alive.expired() && loggedIn())
        closeSelf();
}

void InquiryConfirmEngine::CloseRequest()
{
    if (!loggedIn())
        return;
    // The dialog may close only while OK is still enabled, that is, before a trade has been sent.
    if (okEnabled_) {
        closeSelf();
        return;
    }
    MessageBox(MsgKind::Error, QString::fromUtf8("交易確認中,無法關閉視窗！"));
}

bool InquiryConfirmEngine::CloseQuery()
{
    // Closing is refused only while a trade is out and the user is logged in; after a logout the
    // dialog may always close.
    if (trading_ && loggedIn()) {
        MessageBox(MsgKind::Warning, QString::fromUtf8("交易中無法關閉視窗！"), mbOK);
        return false;
    }
    return true;
}

void InquiryConfirmEngine::FormClose()
{
    timer1_.stop();
    // The owner is told once, with the serial and quote ticket each fitted to five, so it can free
    // the quote's dialog; closing_ then also stops closeSelf from calling close again.
    if (!closing_)
        frame_.ReportToOwner(cmDialogReply, fitBig5(h_.serial, 5) + fitBig5(h_.quoteTicket, 5));
    closing_ = true;
}

} // namespace korz
