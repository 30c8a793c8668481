/*
 * Runs a trade confirm dialog. HandOver stores the quote, and BtnOKClick checks the password and
 * sends the trade record, then resends it with the resend flag set. timer1_ waits for the
 * acknowledgement and timer3_ for the deal result. ProcessTcpData routes each reply by function
 * code to the ack or deal handler. Those handlers update the status lines, may offer to delete the
 * quote and close the dialog, and changed() tells the view after each state change.
 * TradeConfirmProfile finds the desk's four record codes and their field positions from the
 * layouts.
 */
#include "desks/common/engine/TradeConfirmEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace korz
{
namespace
{
void errorBox(const std::string &big5Text)
{
    MessageBox(MsgKind::Error, fromBig5(big5Text));
}
} // namespace

// Each timer and command callback captures this, and the destructor stops both timers. The
// quantity notice is taken only by forms whose quantity can vary.
TradeConfirmEngine::TradeConfirmEngine(const TradeConfirmProfile &profile, DeskFrame &frame,
                                       Hooks hooks)
    : p_(profile), frame_(frame), hooks_(std::move(hooks))
{
    status_[2].clear();
    timer1_.setOnExpired([this] { ackTimeout(); });
    timer3_.setOnExpired([this] { dealTimeout(); });
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmFormClose, [this](const std::string &) { CloseRequest(); });
    // The twins' form has no quantity to set up: their window's notice is not taken.
    if (!p_.form.fixedQuantity)
        commands_.set(cmDialogReply, [this](const std::string &) { QuantitySetup(); });
}

// Product names are used when the desk asks for them and a product exists. Otherwise the name
// comes from plixAP, and without that the code is returned unchanged.
std::string TradeConfirmEngine::brokerName(const std::string &code) const
{
    if (p_.productNames) {
        if (TTradeObj *product = p_.product())
            return product->GetBrokerName(code);
    }
    return plixAP ? plixAP->GetBrokerName(code) : code;
}

TradeConfirmEngine::~TradeConfirmEngine()
{
    timer1_.stop();
    timer3_.stop();
}

bool TradeConfirmEngine::loggedIn() const
{
    return hooks_.loggedIn && hooks_.loggedIn();
}

void TradeConfirmEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

// Once FormClose has set closing_, further close requests are dropped.
void TradeConfirmEngine::closeSelf()
{
    if (closing_)
        return;
    if (hooks_.close)
        hooks_.close();
}

// The status lines are reset for the new quote. The third line stays empty until a send gives a
// ticket.
void TradeConfirmEngine::HandOver(const TradeConfirmHandOver &h)
{
    h_ = h;
    rate_ = h.rate;
    frame_.SetOwner(h.owner);
    status_[0] = big5("交易對象:") + h.dealerName;
    status_[1] = big5("狀態:使用者確認中");
    status_[2].clear();
    changed();
}

// A maxQuantity below 2 fixes the quantity at 1 with its control disabled. A maxQuantity of 5
// enables the control with 5 as its maximum.
void TradeConfirmEngine::QuantitySetup()
{
    if (h_.maxQuantity < 2) {
        qtyEnabled_ = false;
        qtyMax_ = 1;
    } else {
        qtyEnabled_ = true;
        qtyMax_ = h_.maxQuantity;
    }
    changed();
}

void TradeConfirmEngine::BtnOKClick(const std::string &password, int quantity,
                                    bool rememberPassword)
{
    // A dialog of a past login never trades.
    if (!okEnabled_ || closing_ || !loggedIn() || !UserData)
        return;
    // The password is compared trimmed on both sides. Each miss below kMaxWrongPasswords shows a
    // retry box, and the miss at that count closes the dialog. The box is modal, so alive is taken
    // first and checked before touching the engine again.
    if (trimText(password) != trimText(UserData->Password)) {
        const auto alive = life();
        if (wrong_ < kMaxWrongPasswords) {
            ++wrong_;
            MessageBox(MsgKind::Error, QString::fromUtf8("請輸入正確密碼!!"));
        } else {
            ++wrong_;
            MessageBox(MsgKind::Error, QString::fromUtf8("密碼錯誤超過三次!將結束申報交易!"));
            if (!alive.expired())
                closeSelf();
        }
        return;
    }
    UserData->RememberPassword = rememberPassword;
    rememberEnabled_ = false;
    // Press 1 sends the record and presses 2 to kMaxSends resend it. The next press closes the
    // dialog. A send that fails gives its press back: firstSend resets presses_ and resend
    // decrements it.
    ++presses_;
    if (presses_ == 1)
        firstSend(p_.form.fixedQuantity ? 1 : quantity);
    else if (presses_ <= kMaxSends)
        resend();
    else {
        appLog(big5("重復申報交易單超過三次，結束申報"), 2);
        const auto alive = life();
        MessageBox(MsgKind::Error, QString::fromUtf8("重復申報交易單超過三次不成功，結束申報!!"));
        if (!alive.expired())
            closeSelf();
        return;
    }
    changed();
}

void TradeConfirmEngine::firstSend(int quantity)
{
    const std::string &tpl = h_.tradeRecord;
    // The template must be exactly one record long, and the quantity must lie in 1..qtyMax_.
    if (int(tpl.size()) != p_.recordLength || quantity < 1 || quantity > qtyMax_) {
        appLog(big5("交易確認視窗：交易單內容有誤[") + tpl + "] qty=" + std::to_string(quantity),
               2);
        presses_ = 0;
        return;
    }
    TTradeObj *product = p_.product();
    const std::string seq = UserData->NextSeqNo();
    // A ticket is drawn only after a sequence number was given, so an exhausted counter uses up no
    // ticket.
    const std::string ticket = (seq.empty() || !product) ? std::string() : product->NewTicketNo();
    if (seq.empty() || ticket.empty()) {
        // The counter gave its last number of the day (its box said so).
        presses_ = 0;
        return;
    }
    const TradeConfirmFields &f = p_.fields;
    // The whole template is copied first, then the time, sequence, ticket and quantity overwrite
    // their fields. Any refused field stops the send.
    RecordWriter w(p_.recordLength);
    w.text({"template", 1, p_.recordLength}, tpl);
    w.text(HeaderField::MsgTime, Clock::hhmmss());
    w.text(f.tradeSeq, seq);
    w.text(f.tradeTicket, ticket);
    w.digits(f.tradeQuantity, quantity);
    if (!w.ok()) {
        appLog(big5("交易確認視窗：交易單欄位不符[") + w.refused() + "]", 2);
        presses_ = 0;
        return;
    }
    const std::string rec = w.record();
    if (!sent(rec)) {
        presses_ = 0;
        return;
    }
    // The state changes only after a successful send. record_ keeps the sent record so resend()
    // can repeat it.
    record_ = rec;
    status_[1] = big5("狀態:申報交易中");
    status_[2] = ticket;
    awaiting_ = true;
    okEnabled_ = false;
    ticket_ = ticket;
    // The owner gets the quote ticket padded to 5, then the new ticket and the sequence number.
    frame_.ReportToOwner(cmConfirmSend, PadRight5(h_.quoteTicket) + ticket + seq);
    if (p_.form.firstSendLog)
        DeskFrame::WriteLog(big5(p_.form.firstSendLog.get()));
    timer1_.start(kWaitTicks);
    cancelEnabled_ = false;
}

bool TradeConfirmEngine::sent(const std::string &rec)
{
    if (frame_.SendChildTCPData(rec))
        return true;
    // Nothing left: nothing waits, and the dealer may press again.
    appLog(big5("交易單未能送出[") + midText(rec, 1, p_.fields.tradeTicket.end()) + "]", 1);
    return false;
}

// Cuts or pads to exactly 5 bytes: "AB" becomes "AB   " and "ABCDEFG" becomes "ABCDE".
std::string TradeConfirmEngine::PadRight5(const std::string &s)
{
    std::string r = s.substr(0, 5);
    r.resize(5, ' ');
    return r;
}

void TradeConfirmEngine::resend()
{
    std::string again = record_;
    // The flag's position counts from 1, so pos 1 replaces byte 0 with "Y".
    again.replace(size_t(p_.fields.tradeFlag.pos - 1), 1, "Y");
    if (!sent(again)) {
        --presses_;
        return;
    }
    record_ = again;
    status_[1] = big5("狀態:再申報交易中");
    awaiting_ = true;
    okEnabled_ = false;
    for (const char *line : p_.form.resendLogs.get())
        DeskFrame::WriteLog(big5(line));
    timer1_.start(kWaitTicks);
}

// OK is enabled again so the dealer can resend. Cancel comes back only for forms that close after
// a timeout.
void TradeConfirmEngine::ackTimeout()
{
    timer1_.stop();
    okEnabled_ = true;
    appLog(big5("送出交易單30秒未獲回應[") + ticket_ + "]", 1);
    status_[1] = big5("狀態:申報未回應");
    awaiting_ = false;
    if (p_.form.closeAfterTimeout)
        cancelEnabled_ = true;
    changed();
    MessageBox(MsgKind::Error,
               QString::fromUtf8("申報超過30秒沒有回應!!\r\n您可重新點選「確定交易」"));
}

void TradeConfirmEngine::dealTimeout()
{
    timer3_.stop();
    // The wait is over: the dialog's own close asks nothing more.
    awaiting_ = false;
    const auto alive = life();
    MessageBox(MsgKind::Error,
               QString::fromUtf8("超過 30 秒成交結果未回覆\r\n請用成交查詢確認交易結果"));
    if (!alive.expired())
        closeSelf();
}

void TradeConfirmEngine::ProcessTcpData(const std::string &rec)
{
    // The function code is read before the length check, but a record is routed only when it is at
    // least a header long.
    const std::string fun = midField(rec, HeaderField::FunCode);
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("交易確認視窗收到不明訊息[") + rec + "]", 1);
        return;
    }
    if (fun == p_.ackCode)
        ProcessConfirmAck(rec);
    else if (fun == p_.dealCode)
        ProcessDealResult(rec);
    else
        appLog(big5("交易確認視窗收到不明訊息[") + rec + "]", 1);
}

void TradeConfirmEngine::ProcessConfirmAck(const std::string &rec)
{
    timer1_.stop();
    const std::string code = midField(rec, HeaderField::ErrorCode);
    const std::string text = replyErrorText(rec);
    // "0000" means the trade record arrived, and the deal wait on timer3_ starts. Any other code
    // ends the wait.
    if (code == "0000") {
        status_[1] = big5("狀態:交易單已送達");
        timer3_.start(kWaitTicks);
        changed();
        return;
    }
    const auto alive = life();
    awaiting_ = false;
    changed();
    // "0021" offers to delete the quote named by the ack. Other codes show the reply's error text.
    if (code == "0021") {
        if (offerDeletion(text, midField(rec, p_.fields.ackBook),
                          midField(rec, p_.fields.ackQuote)))
            DeskFrame::WriteLog(big5(p_.ackDeleteYes.get()));
        else if (!alive.expired())
            DeskFrame::WriteLog(big5(p_.ackDeleteNo.get()));
    } else {
        MessageBox(MsgKind::Error, QString::fromUtf8("送出交易單錯誤\r\n[") + fromBig5(text) + "]");
        if (!alive.expired() && p_.form.ackOtherLog)
            DeskFrame::WriteLog(big5(p_.form.ackOtherLog.get()) + text);
    }
    // The dialog closes after a rejection only while the user is still logged in.
    if (!alive.expired() && loggedIn())
        closeSelf();
}

// Returns true only when the user answered Yes, is still logged in, both fields are non-blank, the
// writer accepted them and the send succeeded. The delete record is the frame's header followed by
// the book and quote fields.
bool TradeConfirmEngine::offerDeletion(const std::string &text, const std::string &a,
                                       const std::string &b)
{
    const auto alive = life();
    const int answer = MessageBox(MsgKind::Warning,
                                  QString::fromUtf8("送出交易單錯誤\r\n[") + fromBig5(text) +
                                      QString::fromUtf8("]\r\n是否刪除此筆報價"),
                                  mbYes | mbNo);
    // A logout meanwhile closed the dialog: nothing is sent for a past login.
    if (alive.expired() || answer != mrYes || !loggedIn())
        return false;
    if (trimText(a).empty() || trimText(b).empty()) {
        appLog(big5("交易確認視窗：刪除報價欄位不全[") + a + "|" + b + "]", 1);
        return false;
    }
    RecordWriter w(p_.fields.deleteLength);
    const std::string header = frame_.Header(p_.deleteCode);
    w.text(RecordField{"header", 1, kHeaderLength}, header);
    w.text(p_.fields.delBook, a);
    w.text(p_.fields.delQuote, b);
    if (!w.ok())
        return false;
    return sent(w.record());
}

void TradeConfirmEngine::ProcessDealResult(const std::string &rec)
{
    awaiting_ = false;
    long long code = -1;
    // The error code is parsed as an integer, so "0000" and "0" both mean a deal, and text that
    // does not parse counts as a failure.
    if (parseIntText(midField(rec, HeaderField::ErrorCode), code) && code == 0)
        ProcessDeal(rec);
    else
        ProcessDealFailure(rec);
}

void TradeConfirmEngine::ProcessDeal(const std::string &rec)
{
    const TradeConfirmFields &f = p_.fields;
    // A deal for another trade ticket is ignored, and its timers keep running.
    if (trimText(midField(rec, f.dealTrade)) != trimText(ticket_))
        return;
    timer1_.stop();
    timer3_.stop();
    status_[1] = big5("狀態:成交");
    const std::string rateField = midField(rec, f.dealRate);
    std::string rate = rateField;
    double value = 0;
    // The rate is reformatted with four decimals: "1.5" becomes "1.5000". Text that does not parse
    // is logged and shown as received.
    if (parseDecimalText(rateField, value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3.4f", value);
        rate = buf;
    } else {
        appLog(big5("交易：利率計算錯誤[") + rateField + "]", 1);
    }
    rate_ = rate;
    const std::string t = midField(rec, f.dealTime);
    const std::string name = brokerName(midField(rec, f.dealParty));
    const std::string label = h_.sideLabel;
    // Only the last four bytes of the side label go into the notice. A shorter label is used
    // whole.
    const std::string sideText = label.size() >= 4 ? label.substr(label.size() - 4) : label;
    // The deal time's bytes hhmmss are shown as hh:mm:ss.
    frame_.NotifyMain(cmDealNotice, midText(t, 1, 2) + ":" + midText(t, 3, 2) + ":" +
                                        midText(t, 5, 2) + " " + sideText + " " + h_.contract +
                                        " " + rate + " " + name);
    changed();
    const std::string sep = p_.form.dealJoin.get();
    std::string box = big5("報價單號:") + midField(rec, f.dealQuote) + sep + big5("交易對手:") +
                      name + " " + sep + big5("交易數量:") +
                      trimText(midField(rec, f.dealQuantity));
    if (p_.form.dealRateLine)
        box += sep + big5("成交利率:") + rate;
    box += p_.form.dealLastJoin.get() + big5("狀態:成交");
    const auto alive = life();
    MessageBox(MsgKind::Information, fromBig5(box));
    if (!alive.expired() && (loggedIn() || p_.form.dealClosesLoggedOut))
        closeSelf();
}

void TradeConfirmEngine::ProcessDealFailure(const std::string &rec)
{
    timer1_.stop();
    timer3_.stop();
    const TradeConfirmFields &f = p_.fields;
    const std::string code = midField(rec, HeaderField::ErrorCode);
    const std::string text = replyErrorText(rec);
    const auto alive = life();
    std::string message;
    // For "0010" and "0045" the user is offered deletion of the quote, and the message is the
    // reply text alone. Other codes build a detail block, placed before or after the text
    // depending on failureTextFirst.
    if (code == "0010" || code == "0045") {
        if (offerDeletion(text, midField(rec, f.dealBook), midField(rec, f.dealQuote)))
            DeskFrame::WriteLog(big5(p_.dealDelete.get()));
        if (alive.expired())
            return;
        message = text;
    } else {
        // Bytes 59-68 are no field of the deal's layout: a deal never carries them.
        const std::string parts = big5("交易對象：") + brokerName(midField(rec, f.dealParty)) +
                                  " " + trimText(midText(rec, f.dealTime.end() + 1, 10)) + "\n\r" +
                                  big5("報價單號：") + midField(rec, f.dealQuote) + "\n\r" +
                                  big5("交易單號：") + midField(rec, f.dealTrade) + "\n\r";
        message = p_.form.failureTextFirst ? text + "\n\r" + parts : parts + text;
    }
    status_[1] = big5("狀態:成交失敗");
    awaiting_ = false;
    changed();
    errorBox(message);
    if (!alive.expired())
        closeSelf();
}

void TradeConfirmEngine::CloseRequest()
{
    closeSelf();
}

// Closing is questioned only when the form asks, a reply is awaited and the user is logged in.
// Otherwise it is allowed.
bool TradeConfirmEngine::CloseQuery()
{
    if (!p_.form.closeQuestion || !awaiting_ || !loggedIn())
        return true;
    return MessageBox(MsgKind::Warning, QString::fromUtf8("交易待確認中！是否強迫關閉視窗"),
                      mbYes | mbNo) == mrYes;
}

void TradeConfirmEngine::FormClose()
{
    timer1_.stop();
    timer3_.stop();
    // The owner gets the contract padded to 7, the quote ticket padded to 5 and the side padded to
    // at least 2.
    if (!h_.owner.empty())
        frame_.ReportToOwner(cmDialogReply,
                             PadRightTo(h_.contract, 7) + PadRight5(h_.quoteTicket) +
                                 PadRightTo(h_.side, std::max<size_t>(2, h_.side.size())));
    closing_ = true;
}

// Cuts or pads s to exactly n bytes.
std::string TradeConfirmEngine::PadRightTo(const std::string &s, size_t n)
{
    std::string r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}

namespace
{
// Each of the four records' codes comes from the desk digit, and every field position comes from
// that record's layout.
TradeConfirmFields confirmFields(const DeskDigit &desk)
{
    using layout::field;
    const std::string trade = desk.code("201"), ack = desk.code("202"), deal = desk.code("220"),
                      del = desk.code("221");
    TradeConfirmFields f;
    f.tradeFlag = field(trade, "ResendFlag");
    f.tradeSeq = field(trade, "SeqNo");
    f.tradeTicket = field(trade, "TradeTicket");
    f.tradeQuote = field(trade, "QuoteID");
    f.tradeRate = field(trade, "Rate");
    f.tradeQuantity = field(trade, "Quantity");
    f.ackSeq = field(ack, "SeqNo");
    f.ackBook = field(ack, "BookTicket");
    f.ackQuote = field(ack, "QuoteID");
    f.delBook = field(del, "BookTicket");
    f.delQuote = field(del, "QuoteID");
    f.deleteLength = layout::length(del);
    f.dealTrade = field(deal, "TradeTicket");
    f.dealBook = field(deal, "BookTicket");
    f.dealQuote = field(deal, "QuoteID");
    f.dealParty = field(deal, "ContraBroker");
    f.dealQuantity = field(deal, "Quantity");
    f.dealRate = field(deal, "Rate");
    f.dealTime = field(deal, "DealTime");
    return f;
}
} // namespace

TradeConfirmProfile::TradeConfirmProfile(int digit)
    : desk(digit), tradeCode(desk.code("201")), ackCode(desk.code("202")),
      dealCode(desk.code("220")), deleteCode(desk.code("221")),
      recordLength(layout::length(tradeCode)), fields(confirmFields(desk))
{
}

// rows must hold each row value up to Amount exactly once. The kind row must appear exactly when
// kindCaption is given.
void TradeConfirmProfile::check() const
{
    const Form &f = form;
    requireGiven("TradeConfirmProfile", tag, ackDeleteYes, ackDeleteNo, dealDelete, productNames,
                 f.fixedQuantity, f.closeQuestion, f.closeAfterTimeout, f.dealClosesLoggedOut,
                 f.dealRateLine, f.dealJoin, f.dealLastJoin, f.failureTextFirst, f.firstSendLog,
                 f.resendLogs, f.ackOtherLog, f.caption, f.keyCaption, f.amountCaption, f.okText,
                 f.cancelText, f.width, f.height);
    // The view builds every row once.
    for (int r = 0; r <= int(Form::Row::Amount); ++r)
        if (std::count(f.rows.begin(), f.rows.end(), Form::Row(r)) != 1)
            throw std::logic_error("TradeConfirmProfile: form.rows must hold every row once");
    if (std::count(f.rows.begin(), f.rows.end(), Form::Row::Kind) != (f.kindCaption ? 1 : 0))
        throw std::logic_error("TradeConfirmProfile: the kind row needs its caption, once");
}

// Rows are chained per record, and the trade and delete records also state their lengths.
LayoutRows TradeConfirmProfile::layoutRows() const
{
    const TradeConfirmFields &f = fields;
    LayoutRows rows;
    rows.fields(tradeCode, {f.tradeFlag, f.tradeSeq, f.tradeTicket, f.tradeQuote, f.tradeRate,
                            f.tradeQuantity})
        .length(tradeCode, recordLength)
        .fields(ackCode, {f.ackSeq, f.ackBook, f.ackQuote})
        .fields(deleteCode, {f.delBook, f.delQuote})
        .length(deleteCode, f.deleteLength)
        .fields(dealCode, {f.dealTrade, f.dealBook, f.dealQuote, f.dealParty, f.dealQuantity,
                           f.dealRate, f.dealTime});
    return rows;
}

} // namespace korz
