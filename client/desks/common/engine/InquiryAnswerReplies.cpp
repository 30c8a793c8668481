#include "desks/common/engine/InquiryAnswerReplies.h"

#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

namespace korz
{
using namespace answer_cells;

// Only a reference to the engine is kept, so the engine must outlive this object.
InquiryAnswerReplies::InquiryAnswerReplies(InquiryAnswerEngine &engine) : e_(engine) {}

void InquiryAnswerReplies::ProcessTcpData(const std::string &rec)
{
    if (rec.size() < size_t(kHeaderLength)) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    const InquiryAnswerProfile &p = e_.profile();
    // The function code is read through the header field definition, not a fixed 4-character
    // prefix.
    const std::string code = midField(rec, HeaderField::FunCode);
    if (code == p.code("102"))
        AddInquiry(rec);
    else if (code == p.code("106"))
        ProcessQuoteAck(rec);
    else if (code == p.code("112"))
        ProcessInquiryDeletion(rec);
    else if (code == p.code("113"))
        ProcessWithdrawAck(rec);
    else if (code == p.code("115")) {
        // The list is handled only until the requests object reports it received.
        if (!e_.requests().listReceived())
            ProcessInquiryList(rec);
    } else if (code == p.code("119"))
        ProcessCountEnd(rec);
    else if (code == p.code("220"))
        ProcessDeal(rec);
    else
        appLog(big5("S->C(IC)不明訊息：") + rec, 0);
}

void InquiryAnswerReplies::ProcessQuoteAck(const std::string &rec)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    // Records too short for the seconds field are dropped before any field is read.
    if (int(rec.size()) < f.ackSeconds.end()) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    // Matched by the quote's own action, not by the last request sent:
    // the dealer may have sent something else since.
    const int seconds = intOrDefault(midField(rec, f.ackSeconds), 0);
    // With `everyAckSetsSeconds` set, every acknowledgement updates the seconds. Otherwise only a
    // new-quote acknowledgement does, just before it is handled.
    if (e_.profile().everyAckSetsSeconds)
        answerSeconds_ = seconds;
    const std::string ticket = midField(rec, f.ackQuote);
    AnswerQuote *quote = e_.findQuote(ticket);
    if (!quote) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    if (quote->State == AnswerState::Sending && quote->Action == AnswerAction::NewSent) {
        answerSeconds_ = seconds;
        ProcessNewQuoteAck(rec, ticket);
    } else if (quote->State == AnswerState::Sending && quote->Action == AnswerAction::ChangeSent)
        ProcessModifyQuoteAck(rec, ticket);
    else if (quote->State == AnswerState::Dealt && quote->Action == AnswerAction::ChangeSent)
        ProcessModifyQuoteAck(rec, ticket);
    else
        bad("報價單不在等候回覆:", rec, 2);
}

void InquiryAnswerReplies::ProcessInquiryList(const std::string &rec)
{
    const InquiryAnswerProfile &p = e_.profile();
    const std::string error = midField(rec, HeaderField::ErrorCode);
    if (error == "0000") {
        // Each item is an inquiry's body.
        const size_t first = size_t(p.fields.listCount.end());
        const size_t item = size_t(p.inquiryLength - kHeaderLength);
        long long n = 0;
        if (rec.size() < first || !parseIntText(midField(rec, p.fields.listCount), n) || n < 0 ||
            rec.size() < first + item * size_t(n)) {
            bad("詢價單資料長度不足", rec, 1);
            return;
        }
        // Marked received before the items are added, so they are not taken as a second list.
        e_.requests().ListArrived();
        // The header after its function code is copied once and joined to each item behind the 102
        // code, giving full records of `inquiryLength` that pass the length check in `AddInquiry`.
        const std::string head = rec.substr(size_t(HeaderField::FormID.pos - 1),
                                            size_t(kHeaderLength - HeaderField::FunCode.width));
        for (long long i = 0; i < n; ++i)
            AddInquiry(p.code("102") + head + rec.substr(first + item * size_t(i), item));
        e_.enableUserInputs(true);
        if (e_.hooks().fitWidth)
            e_.hooks().fitWidth();
        e_.changed();
        return;
    }
    // On error the fallback timer stops, the list stays unreceived and the form closes only if
    // `box` returns true and a `closeForm` hook is set.
    e_.requests().stopTimer(tInizITicket);
    if (!e_.box(MsgKind::Error,
                q("無法取得被詢價資料！Error:") + fromBig5(e_.requests().errorText("115", error))))
        return;
    if (e_.hooks().closeForm)
        e_.hooks().closeForm();
}

void InquiryAnswerReplies::AddInquiry(const std::string &rec)
{
    const InquiryAnswerProfile &p = e_.profile();
    const InquiryAnswerFields &f = p.fields;
    if (rec.size() < size_t(p.inquiryLength)) {
        bad("詢價單長度不足", rec, 1);
        return;
    }
    TTradeObj *product = e_.product();
    const std::string firm = midField(rec, f.party);
    if (product && product->NoInquiryOn && product->IsGroupMember(firm)) {
        SendRejectInquiry(rec);
        return;
    }
    // An inquiry that asks to be quoted in a way the desk does not know
    // could only be answered in a wrong form.
    const std::string methodText =
        p.methodField.width > 0 ? midField(rec, p.methodField) : std::string();
    const char method = methodText.empty() ? '\0' : methodText[0];
    if (!p.knowsMethod(method)) {
        bad("詢價單報價方式不明", rec, 1);
        return;
    }
    const std::string serial = midField(rec, f.serial), ticket = midField(rec, f.inquiryNo);
    AnswerInquiry *inq = e_.findInquiry(ticket, serial);
    const bool fresh = !inq;
    AnswerInquiry item;
    AnswerInquiry &i = fresh ? item : *inq;
    const std::string time = midField(rec, f.time);
    i.Time = midText(time, 1, 2) + ":" + midText(time, 3, 2) + ":" + midText(time, 5, 2);
    i.BrokerID = firm;
    i.BrokerName = product ? product->GetBrokerName(firm) : firm;
    i.Serial = serial;
    i.Trader = midField(rec, f.trader);
    i.Form = p.productText.get()(rec);
    i.Item = midField(rec, p.itemField.get());
    i.Method = method;
    // Cleared first, so an update of an existing inquiry does not append a second set of extra
    // columns.
    i.Extra.clear();
    for (const InquiryAnswerProfile::ExtraColumn &x : p.extraColumns)
        i.Extra.push_back(x.text(rec));
    double amount = 0;
    const std::string amountText = midField(rec, f.amount);
    i.Amount = isBlankText(amountText)          ? std::string()
               : cellNumber(amountText, amount) ? floatText(amount)
                                                : trimText(amountText);
    // A new inquiry is appended with row equal to the new list size. A repeated one loses its
    // quotes and both slots are reset.
    if (fresh) {
        i.Ticket = ticket;
        std::vector<AnswerInquiry> &inquiries = e_.inquiryList();
        inquiries.push_back(i);
        AnswerInquiry &added = inquiries.back();
        added.Row = int(inquiries.size());
        e_.model().newRow(added);
        e_.model().paintBoth(added);
    } else {
        e_.removeQuotesOf(i);
        i.BuySlot = i.SellSlot = kNotQuoted;
        i.buttonsEnabled = true;
        e_.model().repaintAll();
    }
    // Looked up again because a fresh inquiry was copied into the list and `i` is only the local
    // copy.
    const AnswerInquiry &shown = *e_.findInquiry(ticket, serial);
    e_.setInfo(big5("收到詢價單：") + ticket + big5(" [ 交易商：") + shown.BrokerName +
               big5("   交易員：") + shown.Trader + " ]");
    e_.changed();
}

void InquiryAnswerReplies::SendRejectInquiry(const std::string &rec)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    const std::string ticket = midField(rec, f.inquiryNo);
    // Remembered so a later deletion of this ticket is only logged.
    rejected_.push_back(ticket);
    e_.requests().SendRefusal(ticket, midField(rec, f.serial));
}

// Precondition: the quote must exist on entry, since its rate is read directly. The result is Gone
// when `box` returns false or the quote has vanished, Resend only for 0048 answered Yes, and
// Failed otherwise.
InquiryAnswerReplies::Refusal InquiryAnswerReplies::refusedAck(const std::string &ticket,
                                                               const std::string &error,
                                                               const std::string &errText)
{
    if (error == "0048") {
        const std::string rate = e_.findQuote(ticket)->Rate;
        int answer = mrNo;
        if (!e_.box(MsgKind::Warning,
                    q("殖利率超過報價漲跌限制\r\n確定以利率 ") + fromBig5(rate) + q(" 報價？"),
                    mbYes | mbNo, &answer))
            return Refusal::Gone;
        // The box is modal: the quote may have changed or gone meanwhile.
        if (!e_.findQuote(ticket))
            return Refusal::Gone;
        // `answer` starts as `mrNo`, so a box that closes without a Yes yields Failed.
        return answer == mrYes ? Refusal::Resend : Refusal::Failed;
    }
    if (!e_.box(MsgKind::Error, q("錯誤:") + fromBig5(errText)))
        return Refusal::Gone;
    e_.setInfo(big5("錯誤:") + errText);
    return e_.findQuote(ticket) ? Refusal::Failed : Refusal::Gone;
}

void InquiryAnswerReplies::ProcessNewQuoteAck(const std::string &rec, const std::string &ticket)
{
    AnswerQuote *quote = e_.findQuote(ticket);
    AnswerInquiry *inq = quote ? e_.inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    // Success moves the quote to Quoted/Answered with Counter 1 and starts the count timer.
    if (error == "0000") {
        quote->Counter = 1;
        quote->State = AnswerState::Quoted;
        quote->Action = AnswerAction::Answered;
        e_.model().paintSide(*inq, quote->Side);
        e_.requests().startTimer(tOverTime);
        e_.setInfo(big5("[ 交易商：") + e_.cell(e_.grid().col(AnswerCol::cBroker), inq->Row) +
                   big5("  交易員：") + e_.cell(e_.grid().col(AnswerCol::cTrader), inq->Row) +
                   " ]" + big5(" 收到新增報價：") + ticket);
        e_.changed();
        return;
    }
    const std::string errText = e_.requests().errorText("106", error);
    e_.setInfo(big5("新增報價單失敗！ ") + ticket + "Err:" + errText);
    switch (refusedAck(ticket, error, errText)) {
    case Refusal::Gone:
        return;
    case Refusal::Resend:
        e_.requests().resendNewQuote(ticket);
        return;
    case Refusal::Failed:
        break;
    }
    // Failed is returned only when `refusedAck` has just found the quote, so looking it up again
    // here succeeds.
    e_.requests().failQuote(*e_.findQuote(ticket), AnswerState::AddFailed, AnswerAction::NewSent);
    e_.changed();
}

void InquiryAnswerReplies::ProcessModifyQuoteAck(const std::string &rec, const std::string &ticket)
{
    AnswerQuote *quote = e_.findQuote(ticket);
    AnswerInquiry *inq = quote ? e_.inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    // A deal may already have marked the quote Dealt. Success then only clears the counter and
    // action, with no repaint.
    if (error == "0000" && quote->State == AnswerState::Dealt) {
        // The deal came first: the quote stays dealt.
        quote->Counter = 0;
        quote->Action = AnswerAction::Answered;
        e_.changed();
        return;
    }
    if (error == "0000") {
        quote->Counter = 1;
        quote->State = AnswerState::Quoted;
        quote->Action = AnswerAction::Answered;
        e_.model().paintSide(*inq, quote->Side);
        e_.requests().startTimer(tOverTime);
        e_.setInfo(big5("[ 交易商：") + e_.cell(e_.grid().col(AnswerCol::cBroker), inq->Row) +
                   big5("  交易員：") + e_.cell(e_.grid().col(AnswerCol::cTrader), inq->Row) +
                   " ]" + big5(" 收到修改報價：") + ticket);
        e_.changed();
        return;
    }
    e_.setInfo(big5("修改報價單失敗！") + ticket);
    // A failed change on a dealt quote keeps Dealt and repaints, without any box.
    if (quote->State == AnswerState::Dealt) {
        quote->Counter = 0;
        quote->Action = AnswerAction::Answered;
        if ((inq = e_.inquiryOfQuote(*quote)))
            e_.model().paintSide(*inq, quote->Side);
        e_.changed();
        return;
    }
    switch (refusedAck(ticket, error, e_.requests().errorText("106", error))) {
    case Refusal::Gone:
        return;
    case Refusal::Resend:
        e_.requests().resendChange(ticket);
        return;
    case Refusal::Failed:
        break;
    }
    // Other refusals, and No on 0048, leave ChangeFailed with the change action kept.
    e_.requests().failQuote(*e_.findQuote(ticket), AnswerState::ChangeFailed,
                            AnswerAction::ChangeSent);
    e_.changed();
}

void InquiryAnswerReplies::ProcessWithdrawAck(const std::string &rec)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    // Records too short for the withdrawn quote field are dropped.
    if (int(rec.size()) < f.withdrawnQuote.end()) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    const std::string ticket = midField(rec, f.withdrawnQuote);
    AnswerQuote *quote = e_.findQuote(ticket);
    AnswerInquiry *inq = quote ? e_.inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    if (error != "0000") {
        e_.setInfo(big5("報價單追回失敗！") + ticket);
        if (quote->State != AnswerState::Dealt) {
            // Marked failed and repainted before the modal box, so the grid shows the failure
            // while it is open. A dealt quote is left alone.
            e_.requests().failQuote(*quote, AnswerState::WithdrawFailed,
                                    AnswerAction::WithdrawalSent);
            e_.changed();
            const std::string errText = e_.requests().errorText("113", error);
            if (!e_.box(MsgKind::Error, fromBig5(errText)))
                return;
            e_.setInfo(big5("錯誤:") + errText);
        }
        e_.changed();
        return;
    }
    // Success is ignored for a side already shown as dealt or a quote in Dealt, so a late
    // acknowledgement cannot undo a deal.
    if (e_.shownSideState(*inq, quote->Side) == big5("成交") || quote->State == AnswerState::Dealt)
        return;
    e_.setInfo(big5(" 已追回報價：") + ticket);
    quote->State = AnswerState::NotQuoted;
    inq->slot(quote->Side) = kWithdrawn;
    e_.model().paintSide(*inq, quote->Side);
    e_.model().repaintAll();
}

void InquiryAnswerReplies::ProcessInquiryDeletion(const std::string &rec)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    if (int(rec.size()) < f.deletedInquiryNo.end()) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    const std::string ticket = midField(rec, f.deletedInquiryNo);
    const std::string serial = midField(rec, f.deletedSerial);
    // A deletion of a refused ticket is only logged: the refused inquiry was never stored.
    for (const std::string &t : rejected_)
        if (t == ticket) {
            appLog((e_.hooks().caption ? e_.hooks().caption() : std::string()) +
                       big5("***拒收詢價單:") + ticket,
                   0);
            return;
        }
    AnswerInquiry *inq = e_.findInquiry(ticket, serial);
    if (!inq)
        return;
    e_.setInfo(big5("詢價單刪除！") + ticket);
    // The index comes from the pointer's offset into the list's contiguous storage.
    e_.removeInquiry(size_t(inq - e_.inquiryList().data()));
}

void InquiryAnswerReplies::ProcessCountEnd(const std::string &rec)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    if (int(rec.size()) < f.endQuote.end()) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    AnswerQuote *quote = e_.findQuote(midField(rec, f.endQuote));
    // Only a quote being counted is affected. Its counter jumps to `answerSeconds_ + 1`, so the
    // count timer ends it early once that reaches the limit.
    if (quote && quote->State == AnswerState::Quoted && quote->Action == AnswerAction::Answered)
        quote->Counter = answerSeconds_ + 1;
}

void InquiryAnswerReplies::ProcessDeal(const std::string &rec)
{
    const InquiryAnswerProfile &p = e_.profile();
    const InquiryAnswerFields &f = p.fields;
    // `dealTime` is taken as the field that ends furthest in; shorter records are dropped.
    if (int(rec.size()) < f.dealTime.end()) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    // Matched by the quote ticket alone: the last request may since be a
    // decline or a list request, and the deal must not be lost.
    const std::string ticket = midField(rec, f.dealQuote);
    AnswerQuote *quote = e_.findQuote(ticket);
    AnswerInquiry *inq = quote ? e_.inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到報價單對應資料！", rec, 2);
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    const std::string rate = midField(rec, f.dealRate);
    const std::string side = sideWord(quote->Side);
    const int row = inq->Row;
    if (error == "0000") {
        e_.setInfo(big5("報價單交易成功！") + ticket);
        quote->State = AnswerState::Dealt;
        quote->Counter = 0;
        // The deal rate replaces the quoted rate, and the row's counter cell is zeroed.
        quote->Rate = rate;
        e_.model().paintSide(*inq, quote->Side);
        e_.setCell(e_.grid().col(AnswerCol::cCounter), row, "0");
        e_.changed();
        if (p.dealNotice) {
            const std::string t = midField(rec, f.dealTime);
            e_.frame().NotifyMain(cmDealNotice,
                                  midText(t, 1, 2) + ":" + midText(t, 3, 2) + ":" +
                                      midText(t, 5, 2) + " " + side + " " +
                                      e_.cell(e_.grid().col(AnswerCol::cForm), row) + " " + rate +
                                      " " + e_.cell(e_.grid().col(AnswerCol::cBroker), row));
        }
        return;
    }
    long long n = -1;
    parseIntText(error, n);
    // Only codes 7, 10, 11 and 45 mark the deal failed and show a box. Others, including text that
    // does not parse and leaves n at -1, are dropped silently.
    if (n != 7 && n != 10 && n != 11 && n != 45)
        return;
    quote->State = AnswerState::DealFailed;
    quote->Action = AnswerAction::Answered;
    quote->Counter = 0;
    e_.model().paintSide(*inq, quote->Side);
    e_.setCell(e_.grid().col(AnswerCol::cCounter), row, "0");
    e_.changed();
    using Line = InquiryAnswerProfile::DealLine;
    std::string text;
    // The profile gives the lines and their order. Each line is its label followed by one value,
    // and lines are joined with CRLF with no leading break.
    for (const InquiryAnswerProfile::DealFailureLine &l : p.dealFailureLines.get()) {
        if (!text.empty())
            text += "\r\n";
        text += big5(l.label);
        switch (l.value) {
        case Line::Product:
            text += e_.cell(e_.grid().col(AnswerCol::cForm), row);
            break;
        case Line::Item:
            text += e_.cell(e_.grid().col(AnswerCol::cIndex), row);
            break;
        case Line::Rate:
            text += rate;
            break;
        case Line::Side:
            text += side;
            break;
        case Line::Party:
            text +=
                midField(rec, f.dealParty) + "  " + e_.cell(e_.grid().col(AnswerCol::cBroker), row);
            break;
        case Line::InquiryTicket:
            text += e_.cell(e_.grid().col(AnswerCol::cTicket), row);
            break;
        case Line::QuoteTicket:
            text += ticket;
            break;
        case Line::TradeTicket:
            text += midField(rec, f.dealTrade);
            break;
        case Line::Failure:
            text += e_.requests().errorText("220", error);
            break;
        }
    }
    MessageBox(MsgKind::Error, fromBig5(text), mbOK);
}

void InquiryAnswerReplies::bad(const std::string &what, const std::string &rec, int level)
{
    appLog(std::string(LogMark::ReceivedAnswer) + big5(what.c_str()) + "[" + rec + "]", level);
}

} // namespace korz
