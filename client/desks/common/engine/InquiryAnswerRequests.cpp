/*
 * Builds and sends the records the inquiry answer window issues (the list request, refusal,
 * decline, new quote, change and withdrawal), each laid out field by field by a RecordWriter from
 * the engine profile's field table and passed to the frame's child TCP send. Every send first
 * stores its function code in lastRequest_, and a quote whose record fails to leave goes straight
 * to its fail state through notSent. Once a quote record leaves, a 1-second timer starts. Each
 * tick advances the quotes still waiting in Sending with that action, fails those past their
 * limit, and stops the timer once none wait. The over-time timer does the same for answered
 * quotes, and the list timer gives up after 30 ticks.
 */
#include "desks/common/engine/InquiryAnswerRequests.h"

#include "core/objects/TUserData.h"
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

// Every timer starts stopped at 1000 ms, and its callback captures its own index, so a single
// tick() dispatches all of them.
InquiryAnswerRequests::InquiryAnswerRequests(InquiryAnswerEngine &engine) : e_(engine)
{
    for (int t = 0; t < kTimers; ++t) {
        timers_[size_t(t)] = std::make_unique<Timer>();
        timers_[size_t(t)]->setEnabled(false);
        timers_[size_t(t)]->setInterval(1000);
        timers_[size_t(t)]->setOnTimer([this, t] { tick(TimerId(t)); });
    }
}

InquiryAnswerRequests::~InquiryAnswerRequests() = default;

// ---------------------------------------------------------------- records out

namespace
{
// Whether an amount text fits the record's digits without losing one: digits
// and one point, at most intDigits before it (leading zeros aside) and
// fracDigits after it (trailing zeros aside). Empty fits (it goes as zero).
bool amountFits(const std::string &text, int intDigits, int fracDigits)
{
    // For "0123.40" with (2,1), the whole part trims to "123", which is three digits against 2, so
    // it fails; "12.50" leaves "12" and "5" and fits. A second point stays in frac and fails the
    // digit check, as does a sign.
    const size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    for (const std::string *part : {&whole, &frac})
        for (char c : *part)
            if (c < '0' || c > '9')
                return false;
    while (!whole.empty() && whole.front() == '0')
        whole.erase(0, 1);
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return int(whole.size()) <= intDigits && int(frac.size()) <= fracDigits;
}
} // namespace

std::string InquiryAnswerRequests::header(const char *lastThree) const
{
    // The profile expands the three-character suffix into the desk's code, and the frame builds
    // the header that begins every outgoing record from it.
    return e_.frame().Header(e_.profile().code(lastThree));
}

std::string InquiryAnswerRequests::errorText(const char *lastThree, const std::string &error) const
{
    // Without plixAP, the bare error code is returned as the text.
    return plixAP ? plixAP->GetErrMsg(e_.profile().code(lastThree), error) : error;
}

bool InquiryAnswerRequests::send(const std::string &rec, const char *lastThree)
{
    // Set before the send, so it names this request even when the send fails.
    lastRequest_ = e_.profile().code(lastThree);
    if (e_.frame().SendChildTCPData(rec))
        return true;
    appLog(std::string(LogMark::SentAnswer) + big5("未能送出[") + rec + "]", 1);
    return false;
}

bool InquiryAnswerRequests::RequestList()
{
    // The wait count restarts and the timer runs before the send. On a failed send, the timer
    // stops and the list counts as received, so nothing waits for a list that will not come.
    listWaitCount_ = 0;
    startTimer(tInizITicket);
    if (send(header("114"), "114"))
        return true;
    stopTimer(tInizITicket);
    listReceived_ = true;
    return false;
}

void InquiryAnswerRequests::ListArrived()
{
    stopTimer(tInizITicket);
    listReceived_ = true;
}

void InquiryAnswerRequests::SendRefusal(const std::string &ticket, const std::string &serial)
{
    // Same layout as the decline in SendNoQuote, with answer kind "1" instead of "0".
    const InquiryAnswerFields &f = e_.profile().fields;
    RecordWriter w(f.answerLength);
    w.text({"header", 1, kHeaderLength}, header("103"));
    w.text(f.answerKind, "1");
    w.text(f.answerInquiryNo, ticket);
    w.text(f.answerSerial, serial);
    send(w.record(), "103");
}

void InquiryAnswerRequests::failQuote(AnswerQuote &quote, AnswerState::Value state,
                                      AnswerAction::Value action)
{
    // Any state other than Sending takes the quote out of every reply wait. The side is repainted
    // only while its inquiry is still found.
    quote.Counter = 0;
    quote.State = state;
    quote.Action = action;
    if (AnswerInquiry *inq = e_.inquiryOfQuote(quote))
        e_.model().paintSide(*inq, quote.Side);
}

void InquiryAnswerRequests::notSent(AnswerQuote &quote, AnswerState::Value failState)
{
    // As a request that was never answered: nothing waits for a reply.
    quote.State = failState;
    quote.Counter = 0;
    // The quote's Action is left as it was; only the state and count change.
    e_.setInfo(big5("報價單未能送出！") + quote.QuoteTicket);
    if (AnswerInquiry *inq = e_.inquiryOfQuote(quote))
        e_.model().paintSide(*inq, quote.Side);
    e_.changed();
}

bool InquiryAnswerRequests::SendNoQuote(const AnswerInquiry &inq)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    RecordWriter w(f.answerLength);
    w.text({"header", 1, kHeaderLength}, header("103"));
    w.text(f.answerKind, "0");
    w.text(f.answerInquiryNo, inq.Ticket);
    w.text(f.answerSerial, inq.Serial);
    // False with a log line when a field does not fit; nothing is sent.
    if (!w.ok()) {
        appLog(big5("不報價資料不符欄位，不予送出[") + w.refused() + "]", 1);
        return false;
    }
    return send(w.record(), "103");
}

bool InquiryAnswerRequests::buildNewQuote(const AnswerQuote &q, const AnswerInquiry &inq,
                                          const std::string &rate, bool withAmount,
                                          std::string &rec) const
{
    const InquiryAnswerFields &f = e_.profile().fields;
    RecordWriter w(f.newLength);
    w.text({"header", 1, kHeaderLength}, header("105"));
    w.text(f.newFlag, "N");
    w.text(f.newSeq, q.SeqNo);
    w.text(f.newQuote, q.QuoteTicket);
    w.text(f.newInquiryNo, q.InquiryTicket);
    w.text(f.newSerial, inq.Serial);
    // Side 0 goes as "B" and any other side as "S".
    w.text(f.newSide, q.Side == 0 ? "B" : "S");
    w.text(f.newRate, quoteText(inq, rate));
    // Without its amount the record keeps its length, the amount blank: the
    // library converts no record shorter than its layout.
    if (withAmount)
        w.text(f.newAmount, FormatDecimal(trimText(q.Amount), 2, 1));
    rec = w.record();
    // Success needs both the writer's ok and a record exactly the profile's new-quote length.
    return w.ok() && int(rec.size()) == f.newLength;
}

std::string InquiryAnswerRequests::quoteText(const AnswerInquiry &inq,
                                             const std::string &rate) const
{
    // A premium goes as typed (whole yuan), zero-padded; a yield or a
    // volatility as 000.0000. The same in a resend and a change: a premium
    // in the 000.0000 form would not fit its field.
    const InquiryAnswerProfile::QuoteMethod &m = e_.profile().method(inq.Method);
    const int width = e_.profile().fields.newRate.width;
    // The pad width is the new-quote rate field's even when buildChange calls this; with a width
    // of 8, a typed "125" goes as "00000125".
    return m.padded ? PadLeft(trimText(rate), width, '0') : FormatDecimal(trimText(rate), 3, 4);
}

bool InquiryAnswerRequests::buildChange(const AnswerQuote &q, const std::string &rate,
                                        std::string &rec)
{
    const InquiryAnswerFields &f = e_.profile().fields;
    AnswerInquiry *inq = e_.inquiryOfQuote(q);
    RecordWriter w(f.changeLength);
    w.text({"header", 1, kHeaderLength}, header("118"));
    w.text(f.changeFlag, "N");
    w.text(f.changeSeq, q.SeqNo);
    w.text(f.changeQuote, q.QuoteTicket);
    // When the quote's inquiry is gone, the rate falls back to the 000.0000 form.
    w.text(f.changeRate, inq ? quoteText(*inq, rate) : FormatDecimal(trimText(rate), 3, 4));
    // Where the change carries the amount, the amount goes along: a change
    // of the amount alone reaches the host.
    if (f.changeAmount.width > 0)
        w.text(f.changeAmount, FormatDecimal(trimText(q.Amount), 2, 1));
    rec = w.record();
    if (!w.ok())
        appLog(big5("修改報價資料不符欄位，不予送出[") + w.refused() + "]", 1);
    return w.ok();
}

bool InquiryAnswerRequests::SendNewQuote(int side, AnswerInquiry &inq)
{
    TTradeObj *p = e_.product();
    // Without a product or user data, nothing is sent and no message is shown.
    if (!p || !UserData)
        return false;
    // The record holds 2 integer digits and 1 decimal: a larger amount is
    // refused, never cut (123.4 would go out as 12.4).
    const std::string amount = trimText(e_.cell(e_.grid().amount(side), inq.Row));
    if (!amountFits(amount, 2, 1)) {
        MessageBox(MsgKind::Error,
                   fromBig5(sideWord(side) + big5("金額：") + amount) +
                       q("\r\n金額需小於100億，小數最多一位！"),
                   mbOK);
        return false;
    }
    // The quote number is drawn before the quote exists; an empty number aborts with nothing
    // listed.
    const std::string ticket = p->NewQuoteNo();
    if (ticket.empty())
        return false;
    AnswerQuote quote;
    quote.InquiryTicket = inq.Ticket;
    quote.Row = inq.Row;
    quote.QuoteTicket = ticket;
    quote.SeqNo = UserData->NextSeqNo();
    quote.Side = side;
    quote.State = AnswerState::Sending;
    quote.Action = AnswerAction::NewSent;
    // The stored copies are cut to 8 and 4 characters, while the rate that goes out is the full
    // cell text.
    quote.Rate = e_.cell(e_.grid().rate(side), inq.Row).substr(0, 8);
    quote.Amount = e_.cell(e_.grid().amount(side), inq.Row).substr(0, 4);
    quote.Counter = 1;
    std::string rec;
    if (!buildNewQuote(quote, inq, e_.cell(e_.grid().rate(side), inq.Row), true, rec)) {
        appLog(big5("報價資料不符欄位，不予送出[") + rec + "]", 1);
        MessageBox(MsgKind::Error, q("報價資料不符欄位，不予送出！"), mbOK);
        return false;
    }
    // The quote enters the list and the side slot before the send, so a failed send leaves a
    // listed quote in AddFailed rather than no quote at all.
    e_.quoteList().push_back(quote);
    inq.slot(side) = ticket;
    inq.rateTyped[size_t(side)] = false;
    e_.model().paintSide(inq, side);
    if (!send(rec, "105")) {
        // back() is the quote just pushed.
        notSent(e_.quoteList().back(), AnswerState::AddFailed);
        return false;
    }
    e_.setInfo(big5("新增報價單：") + ticket);
    // Starts the wait that fails the quote if no acknowledgement comes in about a minute (see
    // replyWaitTick).
    startTimer(tAddNewQuote);
    e_.changed();
    return true;
}

bool InquiryAnswerRequests::SendModifyQuote(int side, AnswerInquiry &inq)
{
    AnswerQuote *quote = e_.sideQuote(inq, side);
    // No quote on this side, or no user data, counts as nothing to send, so the result is true.
    if (!quote || !UserData)
        return true;
    const std::string rate = e_.cell(e_.grid().rate(side), inq.Row);
    const std::string amount = trimText(e_.cell(e_.grid().amount(side), inq.Row));
    // The amount counts as changed only on desks whose profile quotes it; elsewhere only the rate
    // decides whether a change goes out.
    const bool amountChanged = e_.profile().amountIsQuoted && trimText(quote->Amount) != amount;
    if (quote->Rate == rate && !amountChanged) {
        inq.rateTyped[size_t(side)] = false; // what the quote holds already
        return true;
    }
    if (amountChanged && !amountFits(amount, 2, 1)) {
        MessageBox(MsgKind::Error,
                   fromBig5(sideWord(side) + big5("金額：") + amount) +
                       q("\r\n金額需小於100億，小數最多一位！"),
                   mbOK);
        return false;
    }
    // The quote takes the new values before the send, so a failed send leaves them stored with
    // ChangeFailed.
    if (e_.profile().amountIsQuoted)
        quote->Amount = amount.substr(0, 4);
    quote->Rate = rate.substr(0, 8);
    inq.rateTyped[size_t(side)] = false;
    quote->State = AnswerState::Sending;
    quote->Action = AnswerAction::ChangeSent;
    quote->Counter = 1;
    // The change goes with a sequence number of its own; the quote keeps
    // the one it was sent with.
    AnswerQuote change = *quote;
    change.SeqNo = UserData->NextSeqNo();
    // Writes a fixed status text into the side's state cell directly instead of repainting the
    // side.
    e_.setCell(e_.grid().state(side), inq.Row, big5("申報中"));
    std::string rec;
    // Short-circuit: a record that does not fit is never sent, and either failure fails the quote.
    if (!buildChange(change, rate, rec) || !send(rec, "118")) {
        notSent(*quote, AnswerState::ChangeFailed);
        return false;
    }
    e_.setInfo(big5("修改報價單") + quote->QuoteTicket);
    startTimer(tMdyQuote);
    e_.changed();
    return true;
}

void InquiryAnswerRequests::SendWithdrawQuote(int side, AnswerInquiry &inq)
{
    AnswerQuote *quote = e_.sideQuote(inq, side);
    if (!quote || !UserData)
        return;
    // The state changes before the record is built. The method returns nothing, so a failure shows
    // only as WithdrawFailed and the info line.
    quote->State = AnswerState::Sending;
    quote->Action = AnswerAction::WithdrawalSent;
    quote->Counter = 1;
    // The dealer takes the quote back: a change he typed on it goes too.
    inq.rateTyped[size_t(side)] = false;
    // A fresh sequence number goes in the record but is not stored on the quote.
    const std::string seq = UserData->NextSeqNo();
    e_.model().paintSide(inq, side);
    const InquiryAnswerFields &f = e_.profile().fields;
    RecordWriter w(f.withdrawLength);
    w.text({"header", 1, kHeaderLength}, header("108"));
    w.text(f.withdrawFlag, "N");
    w.text(f.withdrawSeq, seq);
    w.text(f.withdrawQuote, quote->QuoteTicket);
    if (!w.ok() || !send(w.record(), "108")) {
        notSent(*quote, AnswerState::WithdrawFailed);
        return;
    }
    e_.setInfo(big5("刪除報價單：") + quote->QuoteTicket);
    startTimer(tDelQuote);
    e_.changed();
}

// ---------------------------------------------------------------- timers

void InquiryAnswerRequests::startTimer(TimerId t)
{
    // Only enables the timer; the counts live on the quotes themselves.
    timers_[size_t(t)]->setEnabled(true);
}

void InquiryAnswerRequests::replyWaitTick(AnswerAction::Value action, AnswerState::Value failState)
{
    // Counter is 1 at the send. Ticks raise it to 61, and the next tick without an answer, about
    // 61 s after the send, sets failState.
    bool matched = false;
    for (AnswerQuote &quote : e_.quoteList()) {
        if (quote.State != AnswerState::Sending || quote.Action != action)
            continue;
        matched = true;
        if (quote.Counter <= 60) {
            ++quote.Counter;
            continue;
        }
        quote.Counter = 0;
        quote.State = failState;
        if (AnswerInquiry *inq = e_.inquiryOfQuote(quote))
            e_.model().paintSide(*inq, quote.Side);
    }
    // When no quote waits with this action, its timer stops, so one timer serves every quote of
    // that action.
    if (matched)
        e_.changed();
    else
        timers_[size_t(action == AnswerAction::NewSent      ? tAddNewQuote
                       : action == AnswerAction::ChangeSent ? tMdyQuote
                                                            : tDelQuote)]
            ->setEnabled(false);
}

void InquiryAnswerRequests::tick(TimerId t)
{
    switch (t) {
    case tAddNewQuote:
        replyWaitTick(AnswerAction::NewSent, AnswerState::AddFailed);
        return;
    case tMdyQuote:
        replyWaitTick(AnswerAction::ChangeSent, AnswerState::ChangeFailed);
        return;
    case tDelQuote:
        replyWaitTick(AnswerAction::WithdrawalSent, AnswerState::WithdrawFailed);
        return;
    case tOverTime: {
        bool matched = false;
        for (AnswerQuote &quote : e_.quoteList()) {
            if (quote.State != AnswerState::Quoted || quote.Action != AnswerAction::Answered)
                continue;
            matched = true;
            AnswerInquiry *inq = e_.inquiryOfQuote(quote);
            // Answered quotes count up to the profile's limit, showing the count in the counter
            // column, and then become TimedOut.
            if (quote.Counter < e_.profile().answerCountLimit) {
                ++quote.Counter;
                // The row check keeps the cell write inside the grid.
                if (inq && inq->Row < e_.rowCount())
                    e_.setCell(e_.grid().col(AnswerCol::cCounter), inq->Row,
                               std::to_string(quote.Counter));
                continue;
            }
            quote.Counter = 0;
            quote.State = AnswerState::TimedOut;
            if (inq)
                e_.model().paintSide(*inq, quote.Side);
        }
        if (matched)
            e_.changed();
        else
            timers_[tOverTime]->setEnabled(false);
        return;
    }
    case tInizITicket:
        // After 30 ticks (about 30 s) without ListArrived, the wait ends as if the list came, and
        // input is enabled again.
        if (++listWaitCount_ >= 30) {
            timers_[tInizITicket]->setEnabled(false);
            listWaitCount_ = 0;
            listReceived_ = true;
            e_.enableUserInputs(true);
            e_.changed();
        }
        return;
    // kTimers is the count, not a timer; the case keeps the switch exhaustive.
    case kTimers:
        return;
    }
}

void InquiryAnswerRequests::resendNewQuote(const std::string &quoteTicket)
{
    // Reuses the listed quote under a new quote number and sequence number. The amount is not
    // reread from the cell, only the rate.
    AnswerQuote *quote = e_.findQuote(quoteTicket);
    if (!quote)
        return;
    AnswerInquiry *inq = e_.inquiryOfQuote(*quote);
    if (!inq) {
        // Nothing goes out and no answer will come: the quote fails at once.
        const AnswerInquiry *onRow = e_.inquiryAt(quote->Row);
        const std::string text = big5("Err:找不到對應的詢價單資料[") + quote->InquiryTicket + "/" +
                                 (onRow ? onRow->Serial : std::string()) + "]";
        // Besides the fail state, the Action is set back to NewSent.
        failQuote(*quote, AnswerState::AddFailed, AnswerAction::NewSent);
        e_.changed();
        if (e_.profile().resendNamesMissingInquiry)
            MessageBox(MsgKind::Information, fromBig5(text), mbOK);
        return;
    }
    TTradeObj *p = e_.product();
    if (!p || !UserData)
        return;
    const std::string ticket = p->NewQuoteNo();
    if (ticket.empty())
        return;
    quote->QuoteTicket = ticket;
    quote->SeqNo = UserData->NextSeqNo();
    quote->Rate = e_.cell(e_.grid().rate(quote->Side), inq->Row).substr(0, 8);
    quote->State = AnswerState::Sending;
    quote->Action = AnswerAction::NewSent;
    quote->Counter = 1;
    // The inquiry's side slot follows the new quote number.
    inq->slot(quote->Side) = ticket;
    std::string rec;
    // The profile decides whether the resend carries the amount or leaves it blank.
    if (!buildNewQuote(*quote, *inq, e_.cell(e_.grid().rate(quote->Side), inq->Row),
                       e_.profile().resendCarriesAmount, rec) ||
        !send(rec, "105")) {
        notSent(*quote, AnswerState::AddFailed);
        return;
    }
    e_.setInfo(big5("新增報價單：") + ticket);
    startTimer(tAddNewQuote);
    e_.model().paintSide(*inq, quote->Side);
    e_.changed();
}

void InquiryAnswerRequests::resendChange(const std::string &quoteTicket)
{
    AnswerQuote *quote = e_.findQuote(quoteTicket);
    // Unlike SendModifyQuote, the rate sent is the one stored on the quote, not the cell's, and
    // the new sequence number is kept on the quote itself.
    if (!quote || !UserData)
        return;
    quote->State = AnswerState::Sending;
    quote->Action = AnswerAction::ChangeSent;
    quote->Counter = 1;
    quote->SeqNo = UserData->NextSeqNo();
    std::string rec;
    if (!buildChange(*quote, quote->Rate, rec) || !send(rec, "118")) {
        notSent(*quote, AnswerState::ChangeFailed);
        return;
    }
    e_.setInfo(big5("修改報價單") + quote->QuoteTicket);
    startTimer(tMdyQuote);
    // The side is repainted only when the quote's inquiry is still found.
    if (AnswerInquiry *inq = e_.inquiryOfQuote(*quote))
        e_.model().paintSide(*inq, quote->Side);
    e_.changed();
}

} // namespace korz
