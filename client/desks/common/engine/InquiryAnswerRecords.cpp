// The inquiry answer engine's records: out (refusal, decline, new quote,
// change, withdrawal), in (the list, inquiries, the acknowledgements,
// deletions, the count's end, deals), and the five timers that wait for them.
#include "desks/common/engine/InquiryAnswerEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

namespace korz
{
using namespace answer_cells;

// ---------------------------------------------------------------- records out

std::string InquiryAnswerEngine::header(const char *lastThree) const
{
    return frame_.Header(profile_.code(lastThree));
}

// `lastRequest_` is set before the send, so it names the attempted request even when sending
// fails. On failure the whole record is logged at level 1 and nothing else is changed here;
// callers decide the quote's state.
bool InquiryAnswerEngine::send(const std::string &rec, const char *lastThree)
{
    lastRequest_ = profile_.code(lastThree);
    if (frame_.SendChildTCPData(rec))
        return true;
    appLog(std::string(LogMark::SentAnswer) + big5("未能送出[") + rec + "]", 1);
    return false;
}

// Moving the quote off state 0 takes it out of `replyWaitTick`, which only scans quotes at state
// 0. The counter is reset so the side's row shows no running count.
void InquiryAnswerEngine::notSent(AnswerQuote &quote, int failState)
{
    // As a request that was never answered: nothing waits for a reply.
    quote.State = failState;
    quote.Counter = 0;
    setInfo(big5("報價單未能送出！") + quote.QuoteTicket);
    if (AnswerInquiry *inq = inquiryOfQuote(quote))
        paintSide(*inq, quote.Side);
    changed();
}

void InquiryAnswerEngine::SendRejectInquiry(const std::string &rec)
{
    // The ticket is read at position 42 (width 5) and the serial at position 23 (width 5), the
    // same positions `AddInquiry` reads, so the refusal names the inquiry exactly as it was
    // received.
    const std::string ticket = midText(rec, 42, 5), serial = midText(rec, 23, 5);
    // Remembered so that `ProcessInquiryDeletion` only logs a later deletion of this ticket: a
    // refused inquiry never enters `inquiries_`.
    rejected_.push_back(ticket);
    // The refusal shares code 103 with `SendNoQuote` but carries flag "1", not "0". Its send
    // result is ignored and no timer waits for a reply.
    send(header("103") + "1" + PadRight(ticket, 5, ' ') + PadRight(serial, 5, ' '), "103");
}

// Declines an inquiry with flag "0". No quote is created and no timer is started, so the only
// result is whether the record left.
bool InquiryAnswerEngine::SendNoQuote(const AnswerInquiry &inq)
{
    return send(header("103") + "0" + PadRight(inq.Ticket, 5, ' ') + PadRight(inq.Serial, 5, ' '),
                "103");
}

// Lays out: header, "N", sequence number, quote ticket, the inquiry ticket and serial each padded
// to 5, "B" for side 0 and "S" for any other side, the rate via `FormatDecimal(..., 3, 4)` and the
// amount via `FormatDecimal(..., 2, 1)`.
bool InquiryAnswerEngine::buildNewQuote(const AnswerQuote &q, const AnswerInquiry &inq,
                                        const std::string &rate, std::string &rec) const
{
    rec = header("105") + "N" + q.SeqNo + q.QuoteTicket + PadRight(q.InquiryTicket, 5, ' ') +
          PadRight(inq.Serial, 5, ' ') + (q.Side == 0 ? "B" : "S") +
          FormatDecimal(trimText(rate), 3, 4) + FormatDecimal(trimText(q.Amount), 2, 1);
    // Any field that comes out too wide or too narrow changes the total length, so a record that
    // is not exactly 56 characters is refused rather than sent misaligned.
    return rec.size() == 56;
}

// Order matters here. The record is built before the quote is stored, so a malformed record leaves
// no trace. The quote is stored and linked to its slot before sending, so a failed send still
// shows as a failed quote in its row.
bool InquiryAnswerEngine::SendNewQuote(int side, AnswerInquiry &inq)
{
    TTradeObj *p = product();
    if (!p || !UserData)
        return false;
    // An empty ticket from the product aborts with nothing stored or painted.
    const std::string ticket = p->NewQuoteNo();
    if (ticket.empty())
        return false;
    AnswerQuote quote;
    quote.InquiryTicket = inq.Ticket;
    quote.Row = inq.Row;
    quote.QuoteTicket = ticket;
    quote.SeqNo = UserData->NextSeqNo();
    quote.Side = side;
    quote.State = 0;
    quote.Action = 0;
    // The stored rate keeps at most 8 characters and the amount at most 4, while the record on the
    // next lines is built from the full cell text.
    quote.Rate = cell(rateCol(side), inq.Row).substr(0, 8);
    quote.Amount = cell(amountCol(side), inq.Row).substr(0, 4);
    // Counting starts at 1. `replyWaitTick` adds one per tick and fails the quote once the counter
    // has passed 60.
    quote.Counter = 1;
    std::string rec;
    if (!buildNewQuote(quote, inq, cell(rateCol(side), inq.Row), rec)) {
        appLog(big5("報價資料不符欄位，不予送出[") + rec + "]", 1);
        MessageBox(MsgKind::Error, q("報價資料不符欄位，不予送出！"), mbOK);
        return false;
    }
    // `push_back` can move the elements of `quotes_`, so the failure path below reaches the new
    // quote through `quotes_.back()` instead of a pointer taken earlier.
    quotes_.push_back(quote);
    inq.slot(side) = ticket;
    paintSide(inq, side);
    if (!send(rec, "105")) {
        notSent(quotes_.back(), 2);
        return false;
    }
    setInfo(big5("新增報價單：") + ticket);
    // Enabling the timer is enough. `replyWaitTick` switches it off again on the first tick that
    // finds no quote still waiting.
    startTimer(tAddNewQuote);
    changed();
    return true;
}

// Returns true when there is nothing to send: no quote on that side, no user data, or an unchanged
// rate. It returns false only when a change was attempted and could not be sent.
bool InquiryAnswerEngine::SendModifyQuote(int side, AnswerInquiry &inq)
{
    AnswerQuote *quote = sideQuote(inq, side);
    if (!quote || !UserData)
        return true;
    const std::string &rate = cell(rateCol(side), inq.Row);
    if (quote->Rate == rate)
        return true;
    quote->Rate = rate.substr(0, 8);
    quote->State = 0;
    quote->Action = 1;
    quote->Counter = 1;
    const std::string seq = UserData->NextSeqNo();
    // The state cell is written directly, before the send. If the send fails, `notSent` repaints
    // the side with failure state 3.
    grid_[size_t(inq.Row)][size_t(stateCol(side))] = big5("申報中");
    // Change record: "N", a fresh sequence number, the existing quote ticket and the formatted new
    // rate. The quote keeps its ticket; only the rate changes.
    if (!send(header("118") + "N" + seq + quote->QuoteTicket + FormatDecimal(trimText(rate), 3, 4),
              "118")) {
        notSent(*quote, 3);
        return false;
    }
    setInfo(big5("修改報價單") + quote->QuoteTicket);
    startTimer(tMdyQuote);
    changed();
    return true;
}

// Withdrawal reports nothing back to its caller. A failed send leaves the quote at state 4, action
// 2.
void InquiryAnswerEngine::SendWithdrawQuote(int side, AnswerInquiry &inq)
{
    AnswerQuote *quote = sideQuote(inq, side);
    if (!quote || !UserData)
        return;
    quote->State = 0;
    quote->Action = 2;
    quote->Counter = 1;
    const std::string seq = UserData->NextSeqNo();
    paintSide(inq, side);
    if (!send(header("108") + "N" + seq + quote->QuoteTicket, "108")) {
        notSent(*quote, 4);
        return;
    }
    setInfo(big5("刪除報價單：") + quote->QuoteTicket);
    startTimer(tDelQuote);
    changed();
}

// ---------------------------------------------------------------- timers

void InquiryAnswerEngine::startTimer(TimerId t)
{
    // Only enables the timer; starting an already running timer leaves its count untouched.
    timers_[size_t(t)]->setEnabled(true);
}

// Worked example: a quote sent with Counter 1 is raised on each tick while Counter is at most 60,
// reaching 61 after 60 ticks. On the 61st tick it is moved to `failState`, its counter is cleared
// and its side is repainted.
void InquiryAnswerEngine::replyWaitTick(int action, int failState)
{
    bool matched = false;
    for (AnswerQuote &quote : quotes_) {
        if (quote.State != 0 || quote.Action != action)
            continue;
        matched = true;
        if (quote.Counter <= 60) {
            ++quote.Counter;
            continue;
        }
        quote.Counter = 0;
        quote.State = failState;
        if (AnswerInquiry *inq = inquiryOfQuote(quote))
            paintSide(*inq, quote.Side);
    }
    // A quote failed on this tick still counts as matched, so the timer is stopped only on a later
    // tick that finds no quote at state 0 with this action.
    if (matched)
        changed();
    else
        timers_[size_t(action == 0   ? tAddNewQuote
                       : action == 1 ? tMdyQuote
                                     : tDelQuote)]
            ->setEnabled(false);
}

// Each reply timer passes its own action and failure state: new quote (0, 2), change (1, 3),
// withdrawal (2, 4).
void InquiryAnswerEngine::tick(TimerId t)
{
    switch (t) {
    case tAddNewQuote:
        replyWaitTick(0, 2);
        return;
    case tMdyQuote:
        replyWaitTick(1, 3);
        return;
    case tDelQuote:
        replyWaitTick(2, 4);
        return;
    // Counts quoted quotes (state 9, action 3) up to `profile_.answerCountLimit` and shows the
    // count in the row. A quote that reaches the limit moves to state 10. `ProcessCountEnd` can
    // jump the count forward.
    case tOverTime: {
        bool matched = false;
        for (AnswerQuote &quote : quotes_) {
            if (quote.State != 9 || quote.Action != 3)
                continue;
            matched = true;
            AnswerInquiry *inq = inquiryOfQuote(quote);
            if (quote.Counter < profile_.answerCountLimit) {
                ++quote.Counter;
                // The row is checked against the grid size before writing, because the inquiry's
                // row number and the grid can differ in size.
                if (inq && inq->Row < rowCount())
                    grid_[size_t(inq->Row)][cCounter] = std::to_string(quote.Counter);
                continue;
            }
            quote.Counter = 0;
            quote.State = 10;
            if (inq)
                paintSide(*inq, quote.Side);
        }
        if (matched)
            changed();
        else
            timers_[tOverTime]->setEnabled(false);
        return;
    }
    // Fallback when the inquiry list never arrives: after 30 ticks the list is treated as received
    // and inputs are enabled. From then on, any 115 list record is ignored by `ProcessTcpData`.
    case tInizITicket:
        if (++listWaitCount_ >= 30) {
            timers_[tInizITicket]->setEnabled(false);
            listWaitCount_ = 0;
            listReceived_ = true;
            enableUserInputs(true);
            changed();
        }
        return;
    // `kTimers` is the count of timers, not a real timer, so it does nothing.
    case kTimers:
        return;
    }
}

// ---------------------------------------------------------------- records in

void InquiryAnswerEngine::bad(const std::string &what, const std::string &rec, int level)
{
    appLog(std::string(LogMark::ReceivedAnswer) + big5(what.c_str()) + "[" + rec + "]", level);
}

// Records shorter than the header are logged and dropped. Otherwise the first 4 characters are
// compared with the profile's codes, and each handler checks the length it needs.
void InquiryAnswerEngine::ProcessTcpData(const std::string &rec)
{
    if (rec.size() < size_t(kHeaderLength)) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    const std::string code = rec.substr(0, 4);
    if (code == profile_.code("102"))
        AddInquiry(rec);
    else if (code == profile_.code("106")) {
        // The fields used below end at character 35 (position 33, width 3).
        if (rec.size() < 35) {
            bad("訊息長度不足", rec, 1);
            return;
        }
        // Matched by the quote's own action, not by the last request sent:
        // the dealer may have sent something else since.
        answerSeconds_ = intOrDefault(midText(rec, 33, 3), 0);
        const std::string ticket = midText(rec, 28, 5);
        AnswerQuote *quote = findQuote(ticket);
        if (!quote) {
            bad("找不到該筆報價單:", rec, 2);
            return;
        }
        // Dispatch is by the quote's state and action. A change acknowledgement for a quote
        // already dealt (state 14) still goes to the change handler, which keeps it dealt.
        if (quote->State == 0 && quote->Action == 0)
            ProcessNewQuoteAck(rec, ticket);
        else if (quote->State == 0 && quote->Action == 1)
            ProcessModifyQuoteAck(rec, ticket);
        else if (quote->State == 14 && quote->Action == 1)
            ProcessModifyQuoteAck(rec, ticket);
        else
            bad("報價單不在等候回覆:", rec, 2);
    } else if (code == profile_.code("112"))
        ProcessInquiryDeletion(rec);
    else if (code == profile_.code("113"))
        ProcessWithdrawAck(rec);
    else if (code == profile_.code("115")) {
        // The list is taken only once. After `listReceived_` is set, whether by a list or by the
        // fallback timer, later 115 records are dropped.
        if (!listReceived_)
            ProcessInquiryList(rec);
    } else if (code == profile_.code("119"))
        ProcessCountEnd(rec);
    else if (code == profile_.code("220"))
        ProcessDeal(rec);
    else
        appLog(big5("S->C(IC)不明訊息：") + rec, 0);
}

void InquiryAnswerEngine::ProcessInquiryList(const std::string &rec)
{
    // The error code is the 4 characters at position 19; only "0000" means success.
    const std::string error = midText(rec, 19, 4);
    if (error == "0000") {
        long long n = 0;
        // The two-digit count must parse and be non-negative, and the record must hold 40
        // characters per item after offset 24. For example, n = 3 needs at least 24 + 120 = 144
        // characters.
        if (rec.size() < 24 || !parseIntText(midText(rec, 23, 2), n) || n < 0 ||
            rec.size() < size_t(24 + 40 * n)) {
            bad("詢價單資料長度不足", rec, 1);
            return;
        }
        // Stopped before items are added, so the fallback in `tick` cannot also fire.
        timers_[tInizITicket]->setEnabled(false);
        for (long long i = 0; i < n; ++i)
            AddInquiry(profile_.code("102") + rec.substr(4, 18) +
                       rec.substr(size_t(24 + 40 * i), 40));
        listReceived_ = true;
        enableUserInputs(true);
        if (hooks_.fitWidth)
            hooks_.fitWidth();
        changed();
        return;
    }
    // On a list error the fallback timer is stopped and `listReceived_` stays false, so inputs
    // stay disabled until a later list arrives. The form is closed only if `box` returns true and
    // a `closeForm` hook is set.
    timers_[tInizITicket]->setEnabled(false);
    // Without `plixAP`, the raw 4-character error code is shown.
    const std::string text = plixAP ? plixAP->GetErrMsg(profile_.code("115"), error) : error;
    if (!box(MsgKind::Error, q("無法取得被詢價資料！Error:") + fromBig5(text)))
        return;
    if (hooks_.closeForm)
        hooks_.closeForm();
}

void InquiryAnswerEngine::AddInquiry(const std::string &rec)
{
    if (rec.size() < size_t(profile_.inquiryLength)) {
        bad("詢價單長度不足", rec, 1);
        return;
    }
    TTradeObj *p = product();
    const std::string firm = midText(rec, 28, 4);
    // A refused inquiry is answered at once and never stored or shown.
    if (p && p->NoInquiryOn && p->IsGroupMember(firm)) {
        SendRejectInquiry(rec);
        return;
    }
    const std::string serial = midText(rec, 23, 5), ticket = midText(rec, 42, 5);
    AnswerInquiry *inq = findInquiry(ticket, serial);
    // An inquiry matching an existing ticket and serial updates that entry in place: its quotes
    // are dropped and both slots reset to `kNotQuoted`. A new one is appended.
    const bool fresh = !inq;
    AnswerInquiry item;
    AnswerInquiry &i = fresh ? item : *inq;
    // Time is shown as HH:MM:SS from three 2-character fields at positions 55, 57 and 59.
    i.Time = midText(rec, 55, 2) + ":" + midText(rec, 57, 2) + ":" + midText(rec, 59, 2);
    i.BrokerID = firm;
    i.BrokerName = p ? p->GetBrokerName(firm) : firm;
    i.Serial = serial;
    i.Trader = midText(rec, 32, 10);
    i.Form = profile_.productText ? profile_.productText(rec) : std::string();
    i.IndexCode = midText(rec, 61, 2);
    double amount = 0;
    const std::string amountText = midText(rec, 51, 4);
    // A blank amount shows empty, a numeric one is reformatted by `floatText`, and anything else
    // is shown trimmed as received.
    i.Amount = isBlankText(amountText)          ? std::string()
               : cellNumber(amountText, amount) ? floatText(amount)
                                                : trimText(amountText);
    if (fresh) {
        i.Ticket = ticket;
        inquiries_.push_back(i);
        AnswerInquiry &added = inquiries_.back();
        // The row is the list size after the push, so the first inquiry gets row 1.
        added.Row = int(inquiries_.size());
        newRow(added);
        paintBoth(added);
    } else {
        removeQuotesOf(i);
        i.BuySlot = i.SellSlot = kNotQuoted;
        i.buttonsEnabled = true;
        repaintAll();
    }
    // Looked up again because, for a fresh inquiry, `i` is the local copy and the stored entry is
    // the one in `inquiries_`.
    const AnswerInquiry &shown = *findInquiry(ticket, serial);
    setInfo(big5("收到詢價單：") + ticket + big5(" [ 交易商：") + shown.BrokerName +
            big5("   交易員：") + shown.Trader + " ]");
    changed();
}

void InquiryAnswerEngine::ProcessNewQuoteAck(const std::string &rec, const std::string &ticket)
{
    AnswerQuote *quote = findQuote(ticket);
    AnswerInquiry *inq = quote ? inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    const std::string error = midText(rec, 19, 4);
    // Success moves the quote to state 9, action 3 with Counter 1 and starts the count timer.
    if (error == "0000") {
        quote->Counter = 1;
        quote->State = 9;
        quote->Action = 3;
        paintSide(*inq, quote->Side);
        startTimer(tOverTime);
        setInfo(big5("[ 交易商：") + cell(cBroker, inq->Row) + big5("  交易員：") +
                cell(cTrader, inq->Row) + " ]" + big5(" 收到新增報價：") + ticket);
        changed();
        return;
    }
    const std::string errText = plixAP ? plixAP->GetErrMsg(profile_.code("106"), error) : error;
    setInfo(big5("新增報價單失敗！ ") + ticket + "Err:" + errText);
    // On 0048 the user is asked, with a Yes/No warning, whether to quote at the same rate. If
    // `box` returns false, the quote stays at state 0, action 0, and `replyWaitTick` fails it
    // later.
    if (error == "0048") {
        const std::string rate = quote->Rate;
        int answer = mrNo;
        if (!box(MsgKind::Warning,
                 q("殖利率超過報價漲跌限制\r\n確定以利率 ") + fromBig5(rate) + q(" 報價？"),
                 mbYes | mbNo, &answer))
            return;
        // The box is modal: the quote may have changed or gone meanwhile.
        quote = findQuote(ticket);
        if (!quote)
            return;
        if (answer == mrYes) {
            // Yes sends the quote again under a new ticket; see `resendNewQuote`.
            resendNewQuote(ticket);
            return;
        }
        // No ends the same way as any other error: state 2 and action 0.
        quote->Counter = 0;
        quote->State = 2;
    } else {
        if (!box(MsgKind::Error, q("錯誤:") + fromBig5(errText)))
            return;
        setInfo(big5("錯誤:") + errText);
        if (!(quote = findQuote(ticket)))
            return;
        quote->Counter = 0;
        quote->State = 2;
    }
    quote->Action = 0;
    if ((inq = inquiryOfQuote(*quote)))
        paintSide(*inq, quote->Side);
    changed();
}

// Issues a fresh quote ticket and sequence number for the same quote and re-reads the rate from
// the grid, so an edit made while the warning was open is what gets sent. If the product or a new
// ticket is missing it returns with the quote unchanged.
void InquiryAnswerEngine::resendNewQuote(const std::string &quoteTicket)
{
    AnswerQuote *quote = findQuote(quoteTicket);
    AnswerInquiry *inq = quote ? inquiryOfQuote(*quote) : nullptr;
    TTradeObj *p = product();
    if (!quote || !inq || !p || !UserData)
        return;
    const std::string ticket = p->NewQuoteNo();
    if (ticket.empty())
        return;
    quote->QuoteTicket = ticket;
    quote->SeqNo = UserData->NextSeqNo();
    quote->Rate = cell(rateCol(quote->Side), inq->Row).substr(0, 8);
    quote->State = 0;
    quote->Action = 0;
    quote->Counter = 1;
    inq->slot(quote->Side) = ticket;
    std::string rec;
    if (!buildNewQuote(*quote, *inq, cell(rateCol(quote->Side), inq->Row), rec) ||
        !send(rec, "105")) {
        // A build or send failure leaves the quote at state 2 under its new ticket.
        notSent(*quote, 2);
        return;
    }
    setInfo(big5("新增報價單：") + ticket);
    startTimer(tAddNewQuote);
    paintSide(*inq, quote->Side);
    changed();
}

void InquiryAnswerEngine::ProcessModifyQuoteAck(const std::string &rec, const std::string &ticket)
{
    AnswerQuote *quote = findQuote(ticket);
    AnswerInquiry *inq = quote ? inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    const std::string error = midText(rec, 19, 4);
    // A deal may already have set state 14. Success then only clears the counter and action, and
    // does not repaint.
    if (error == "0000" && quote->State == 14) {
        // The deal came first: the quote stays dealt.
        quote->Counter = 0;
        quote->Action = 3;
        changed();
        return;
    }
    if (error == "0000") {
        quote->Counter = 1;
        quote->State = 9;
        quote->Action = 3;
        paintSide(*inq, quote->Side);
        startTimer(tOverTime);
        setInfo(big5("[ 交易商：") + cell(cBroker, inq->Row) + big5("  交易員：") +
                cell(cTrader, inq->Row) + " ]" + big5(" 收到修改報價：") + ticket);
        changed();
        return;
    }
    setInfo(big5("修改報價單失敗！") + ticket);
    // A failed change on a dealt quote keeps it dealt without asking the user anything.
    if (quote->State == 14) {
        quote->Counter = 0;
        quote->Action = 3;
    } else if (error == "0048") {
        int answer = mrNo;
        if (!box(MsgKind::Warning,
                 q("殖利率超過報價漲跌限制\r\n確定以利率 ") + fromBig5(quote->Rate) + q(" 報價？"),
                 mbYes | mbNo, &answer))
            return;
        if (!(quote = findQuote(ticket)))
            return;
        if (answer == mrYes) {
            resendChange(ticket);
            return;
        }
        quote->Counter = 0;
        // No leaves the quote at state 3, action 1, the same as other change errors.
        quote->State = 3;
        quote->Action = 1;
    } else {
        const std::string errText = plixAP ? plixAP->GetErrMsg(profile_.code("106"), error) : error;
        if (!box(MsgKind::Error, q("錯誤:") + fromBig5(errText)))
            return;
        setInfo(big5("錯誤:") + errText);
        if (!(quote = findQuote(ticket)))
            return;
        quote->Counter = 0;
        quote->State = 3;
        quote->Action = 1;
    }
    if ((inq = inquiryOfQuote(*quote)))
        paintSide(*inq, quote->Side);
    changed();
}

// Unlike `resendNewQuote`, this keeps the quote ticket and sends the stored rate rather than
// re-reading the grid. Only the sequence number is renewed.
void InquiryAnswerEngine::resendChange(const std::string &quoteTicket)
{
    AnswerQuote *quote = findQuote(quoteTicket);
    if (!quote || !UserData)
        return;
    quote->State = 0;
    quote->Action = 1;
    quote->Counter = 1;
    quote->SeqNo = UserData->NextSeqNo();
    if (!send(header("118") + "N" + quote->SeqNo + quote->QuoteTicket +
                  FormatDecimal(trimText(quote->Rate), 3, 4),
              "118")) {
        notSent(*quote, 3);
        return;
    }
    setInfo(big5("修改報價單") + quote->QuoteTicket);
    startTimer(tMdyQuote);
    if (AnswerInquiry *inq = inquiryOfQuote(*quote))
        paintSide(*inq, quote->Side);
    changed();
}

void InquiryAnswerEngine::ProcessWithdrawAck(const std::string &rec)
{
    // The ticket field ends at character 32 (position 28, width 5).
    if (rec.size() < 32) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    const std::string ticket = midText(rec, 28, 5);
    AnswerQuote *quote = findQuote(ticket);
    AnswerInquiry *inq = quote ? inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到該筆報價單:", rec, 2);
        return;
    }
    const std::string error = midText(rec, 19, 4);
    // A failed withdrawal on a quote that is not dealt moves it to state 4, action 2. It is
    // repainted before the error box, so the grid shows the failure while the modal box is open.
    if (error != "0000") {
        setInfo(big5("報價單追回失敗！") + ticket);
        if (quote->State != 14) {
            quote->Counter = 0;
            quote->State = 4;
            quote->Action = 2;
            paintSide(*inq, quote->Side);
            changed();
            const std::string errText =
                plixAP ? plixAP->GetErrMsg(profile_.code("113"), error) : error;
            if (!box(MsgKind::Error, fromBig5(errText)))
                return;
            setInfo(big5("錯誤:") + errText);
        }
        changed();
        return;
    }
    // Success is ignored when the side already shows the dealt text or the quote is at state 14,
    // so a late withdrawal acknowledgement cannot overwrite a deal.
    if (shownSideState(*inq, quote->Side) == big5("成交") || quote->State == 14)
        return;
    setInfo(big5(" 已追回報價：") + ticket);
    // State 8 with the `kWithdrawn` slot marks the side as withdrawn.
    quote->State = 8;
    inq->slot(quote->Side) = kWithdrawn;
    paintSide(*inq, quote->Side);
    repaintAll();
}

void InquiryAnswerEngine::ProcessInquiryDeletion(const std::string &rec)
{
    if (rec.size() < 32) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    const std::string ticket = midText(rec, 28, 5), serial = midText(rec, 23, 5);
    // A deletion of a refused ticket is only logged, with the form caption as a prefix when that
    // hook is set.
    for (const std::string &t : rejected_)
        if (t == ticket) {
            appLog((hooks_.caption ? hooks_.caption() : std::string()) + big5("***拒收詢價單:") +
                       ticket,
                   0);
            return;
        }
    AnswerInquiry *inq = findInquiry(ticket, serial);
    if (!inq)
        return;
    setInfo(big5("詢價單刪除！") + ticket);
    // The index comes from the pointer's offset into the vector's contiguous storage.
    removeInquiry(size_t(inq - inquiries_.data()));
}

void InquiryAnswerEngine::ProcessCountEnd(const std::string &rec)
{
    // The quote field ends at character 27 (position 23, width 5).
    if (rec.size() < 27) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    AnswerQuote *quote = findQuote(midText(rec, 23, 5));
    // Only a quote being counted (state 9, action 3) is affected. Setting its counter to
    // `answerSeconds_ + 1` brings the end forward: with a limit of 30 and 30 seconds, the counter
    // becomes 31 and the next `tOverTime` tick moves the quote to state 10.
    if (quote && quote->State == 9 && quote->Action == 3)
        quote->Counter = answerSeconds_ + 1;
}

void InquiryAnswerEngine::ProcessDeal(const std::string &rec)
{
    // The last field read, the deal time at position 57 (width 2), ends at character 58.
    if (rec.size() < 58) {
        bad("訊息長度不足", rec, 1);
        return;
    }
    // Matched by the quote ticket alone: the last request may since be a
    // decline or a list request, and the deal must not be lost.
    const std::string ticket = midText(rec, 33, 5);
    AnswerQuote *quote = findQuote(ticket);
    AnswerInquiry *inq = quote ? inquiryOfQuote(*quote) : nullptr;
    if (!quote || !inq) {
        bad("找不到報價單對應資料！", rec, 2);
        return;
    }
    const std::string error = midText(rec, 19, 4);
    const std::string rate = midText(rec, 45, 8);
    const std::string side = sideWord(quote->Side);
    const int row = inq->Row;
    // A deal sets state 14, replaces the quoted rate with the deal rate and zeroes the row's
    // counter cell.
    if (error == "0000") {
        setInfo(big5("報價單交易成功！") + ticket);
        quote->State = 14;
        quote->Counter = 0;
        quote->Rate = rate;
        paintSide(*inq, quote->Side);
        grid_[size_t(row)][cCounter] = "0";
        changed();
        // The notice sent to the main window reads "HH:MM:SS side form rate broker".
        if (profile_.dealNotice)
            frame_.NotifyMain(cmDealNotice, midText(rec, 53, 2) + ":" + midText(rec, 55, 2) + ":" +
                                                midText(rec, 57, 2) + " " + side + " " +
                                                cell(cForm, row) + " " + rate + " " +
                                                cell(cBroker, row));
        return;
    }
    long long n = -1;
    parseIntText(error, n);
    // Only error codes 7, 10, 11 and 45 mark the deal failed and show a box. Any other code,
    // including one that does not parse and so leaves n at -1, is dropped with the quote
    // unchanged.
    if (n != 7 && n != 10 && n != 11 && n != 45)
        return;
    // State 13 with action 3 and a zero counter ends the quote's count.
    quote->State = 13;
    quote->Action = 3;
    quote->Counter = 0;
    paintSide(*inq, quote->Side);
    grid_[size_t(row)][cCounter] = "0";
    changed();
    const std::string errText = plixAP ? plixAP->GetErrMsg(profile_.code("220"), error) : error;
    // The message is built as Big5 text and converted once for display: product, index, rate,
    // side, dealer, inquiry, quote and trade tickets, then the error text.
    const std::string text =
        big5(profile_.productLabel) + cell(cForm, row) + "\r\n" + big5("利率指標代號：") +
        cell(cIndex, row) + "\r\n" + big5("利率：") + rate + "\r\n" + big5("買賣別：") + side +
        "\r\n" + big5("交易券商：") + midText(rec, 38, 4) + "  " + cell(cBroker, row) + "\r\n" +
        big5("詢價單號：") + cell(cTicket, row) + "\r\n" + big5("報價單號：") + ticket + "\r\n" +
        big5("交易單號：") + midText(rec, 23, 5) + "\r\n" + big5("交易失敗！") + errText;
    MessageBox(MsgKind::Error, fromBig5(text), mbOK);
}

} // namespace korz
