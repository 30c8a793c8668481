/*
 * Keeps the answering side of one inquiry: the counterparties that answered (rows_), each quote
 * they sent (quotes_), and the grid's text (cells_), which is built from the first two. Each
 * incoming record (a new quote, a decline or refusal, a withdrawal, a trade reply, a deal) updates
 * rows_ and quotes_, then redraws through ShowQuote or RedrawAnswerRows and reports through
 * changed(). A once-a-second countdown counts each quoted quote up to the validity and then
 * expires it. TryTradeOnQuote opens a confirmation dialog and binds its handle and trade ticket to
 * the quote, so that later records can reach that dialog. Every hook is optional and is checked
 * before use.
 */
#include "desks/common/engine/InquiryAnswers.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <climits>
#include <cstdio>

namespace korz
{
namespace
{
// The side markers of a row without a quote.
const char *const kDeclinedBuy = "QXXXX";
const char *const kDeclinedSell = "QYYYY";
const char *const kRefusedBuy = "QVVVV";
const char *const kRefusedSell = "QWWWW";

// "0.0000"; "-" for no number.
std::string rateFourDecimals(const std::string &text)
{
    // The trimmed text must parse as a number, so blank or unparsable input gives "-"; "1.5" gives
    // "1.5000".
    double v = 0;
    if (trimText(text).empty() || !parseDecimalText(trimText(text), v))
        return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// "0.000#": three decimals at least, four at most; "-" for no number.
std::string rateShown(const std::string &text)
{
    double v = 0;
    if (trimText(text).empty() || !parseDecimalText(trimText(text), v))
        return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    // At most one trailing zero is dropped: "1.5" prints "1.5000" and shows "1.500", while
    // "1.2345" stays as it is.
    if (s.size() > 1 && s.back() == '0')
        s.pop_back();
    return s;
}

// The amount in its shortest form (05.0 gives 5); "-" for none.
std::string amountShown(const std::string &text)
{
    double v = 0;
    if (trimText(text).empty() || !parseDecimalText(trimText(text), v))
        return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    // Trailing zeros go first and then a bare point: "05.0" prints "5.0000", becomes "5.", and
    // then "5". "10" gives "10" because the loop stops at the point.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

// The amount with one decimal (05.0 gives 5.0); "-" for none.
std::string amountOneDecimal(const std::string &text)
{
    double v = 0;
    if (trimText(text).empty() || !parseDecimalText(trimText(text), v))
        return "-";
    char buf[32];
    // The value is rounded to one decimal, so "5" gives "5.0".
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Fits the text to width through fitBig5; the timeout message uses it to pad the trader to ten.
std::string padRight(const std::string &s, int width)
{
    return fitBig5(s, width);
}

// A volatility "0.00##", a premium "#######0"; "-" for no number.
std::string methodRate(const std::string &text, bool whole)
{
    double v = 0;
    if (trimText(text).empty() || !parseDecimalText(trimText(text), v))
        return "-";
    char buf[48];
    // A whole method rounds to an integer ("1234.6" gives "1235"). Otherwise the value is printed
    // to four decimals and up to two trailing zeros are dropped: "0.25" gives "0.25" and "0.125"
    // gives "0.125".
    std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%.4f", v);
    std::string s = buf;
    for (int i = 0; i < 2 && !whole && s.back() == '0'; ++i)
        s.pop_back();
    return s;
}

// Tells the four side markers apart from real quote tickets in a row's slot.
bool isRefusalMarker(const std::string &t)
{
    return t == kDeclinedBuy || t == kDeclinedSell || t == kRefusedBuy || t == kRefusedSell;
}
} // namespace

// cells_ starts with one empty row, so row 1 exists before any answer arrives. Each countdown tick
// runs CountdownTick and ignores the tick's argument.
InquiryAnswers::InquiryAnswers(const InquiryProfile &profile, DeskFrame &frame, Hooks hooks)
    : p_(profile), frame_(frame), hooks_(std::move(hooks)), cells_{emptyRow()}
{
    countdown_.setOnTick([this](int) { CountdownTick(); });
}

void InquiryAnswers::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

// Gives an empty text when the host supplies no inquiryCell hook.
std::string InquiryAnswers::inquiryCell(int cell) const
{
    return hooks_.inquiryCell ? hooks_.inquiryCell(cell) : std::string();
}

void InquiryAnswers::status(const std::string &text)
{
    if (hooks_.status)
        hooks_.status(text);
}

// Only the five listed states have a text; a null quote or any other state gets the unknown-state
// text. TryTradeOnQuote compares against the Quoted text, so that text and that check must stay
// the same.
std::string InquiryAnswers::StateText(const TInquiryQuote *q)
{
    if (!q)
        return big5("不知名狀態");
    switch (q->state) {
    case TInquiryQuote::Quoted:
        return big5("已報價");
    case TInquiryQuote::Expired:
        return big5("報價逾時");
    case TInquiryQuote::Withdrawn:
        return big5("取消報價");
    case TInquiryQuote::TradeFailed:
        return big5("成交失敗");
    case TInquiryQuote::Dealt:
        return big5("成交");
    }
    return big5("不知名狀態");
}

// Both the serial and the quote ticket are compared trimmed, and the first match in quotes_ wins.
const TInquiryQuote *InquiryAnswers::FindQuote(const std::string &serial,
                                               const std::string &ticket) const
{
    for (const TInquiryQuote &q : quotes_)
        if (trimText(q.Serial) == trimText(serial) && trimText(q.QuoteTicket) == trimText(ticket))
            return &q;
    return nullptr;
}

TInquiryQuote *InquiryAnswers::findQuote(const std::string &serial, const std::string &ticket)
{
    return const_cast<TInquiryQuote *>(FindQuote(serial, ticket));
}

// A blank ticket never matches, so a reply with no trade ticket finds no quote, even one whose own
// trade ticket is empty.
TInquiryQuote *InquiryAnswers::findByTradeTicket(const std::string &ticket)
{
    for (TInquiryQuote &q : quotes_)
        if (!trimText(ticket).empty() && trimText(q.TradeTicket) == trimText(ticket))
            return &q;
    return nullptr;
}

// A counterparty is one broker name and trader pair, compared trimmed; the first match is
// returned.
TCounterpartyRow *InquiryAnswers::FindCounterpartyRow(const std::string &name,
                                                      const std::string &trader)
{
    for (TCounterpartyRow &r : rows_)
        if (trimText(r.BrokerName) == trimText(name) && trimText(r.Trader) == trimText(trader))
            return &r;
    return nullptr;
}

// Grid rows are 1-based and row must be at least 1. Empty rows are appended until the row exists;
// for example, asking for row 4 with two rows held adds rows 3 and 4.
InquiryAnswers::Row &InquiryAnswers::cellRow(int row)
{
    while (int(cells_.size()) < row)
        cells_.push_back(emptyRow());
    return cells_[size_t(row - 1)];
}

// With no counterparty yet, the answer takes row 1, which always exists. A bottom placement
// appends a row and returns its number. A top placement shifts every row and quote down by one and
// inserts an empty row 1, but only if row 1 already holds a broker and a trader; otherwise row 1
// is reused. For example, rows 1 and 2 become 2 and 3, and the new answer takes 1.
int InquiryAnswers::placeRow(bool top)
{
    if (rows_.empty())
        return 1;
    if (!top) {
        cells_.push_back(emptyRow());
        return int(cells_.size());
    }
    const Row &first = cells_.front();
    const int broker = p_.answerColumn(InquiryProfile::AnswerRole::Broker);
    const int trader = p_.answerColumn(InquiryProfile::AnswerRole::Trader);
    if (!first[size_t(broker)].empty() && !first[size_t(trader)].empty()) {
        for (TCounterpartyRow &r : rows_)
            ++r.Row;
        for (TInquiryQuote &q : quotes_)
            ++q.Row;
        cells_.insert(cells_.begin(), emptyRow());
    }
    return 1;
}

// Writes the five cells of one side: the counter, ticket, state, amount and rate. buy picks the
// buy roles.
void InquiryAnswers::writeSide(int row, bool buy, const std::string &seconds,
                               const std::string &ticket, const std::string &state,
                               const std::string &amount, const std::string &rate)
{
    using Role = InquiryProfile::AnswerRole;
    Row &r = cellRow(row);
    setCell(r, buy ? Role::BuyCounter : Role::SellCounter, seconds);
    setCell(r, buy ? Role::BuyTicket : Role::SellTicket, ticket);
    setCell(r, buy ? Role::BuyState : Role::SellState, state);
    setCell(r, buy ? Role::BuyAmount : Role::SellAmount, amount);
    setCell(r, buy ? Role::BuyRate : Role::SellRate, rate);
}

// A role the profile places at a negative column, or past the row's end, is skipped without
// writing anything.
void InquiryAnswers::setCell(Row &r, InquiryProfile::AnswerRole role, const std::string &text) const
{
    const int c = p_.answerColumn(role);
    if (c >= 0 && size_t(c) < r.size())
        r[size_t(c)] = text;
}

// ProcessNewQuote stores ' ' for a side it does not know, so such a quote is never drawn.
void InquiryAnswers::ShowQuote(const TInquiryQuote &q)
{
    if (q.Side != 'B' && q.Side != 'S')
        return;
    const bool buy = q.Side == 'B';
    // Only the quote its row shows on that side: one replaced by a newer
    // ticket never writes over the newer one.
    bool shown = false;
    for (const TCounterpartyRow &r : rows_)
        if (r.Row == q.Row && (buy ? r.BuyTicket : r.SellTicket) == q.QuoteTicket)
            shown = true;
    if (!shown)
        return;
    // There are three layouts. With a quote method, the amount has one decimal and the rate
    // follows the method's format. With fixedDecimals, the amount has one decimal and the rate
    // four. Otherwise both use their shortest form. The counter is shown as whole seconds.
    if (const InquiryProfile::QuoteMethod *m = p_.method(q.Method)) {
        // Drawn by the method its inquiry asked for; the buy side names it.
        writeSide(q.Row, buy, std::to_string(q.Counter), q.QuoteTicket, StateText(&q),
                  amountOneDecimal(q.Amount), methodRate(q.Rate, m->whole));
        if (buy)
            setCell(cellRow(q.Row), InquiryProfile::AnswerRole::Method, big5(m->title));
    } else if (p_.fixedDecimals)
        writeSide(q.Row, buy, std::to_string(q.Counter), q.QuoteTicket, StateText(&q),
                  amountOneDecimal(q.Amount), rateFourDecimals(q.Rate));
    else
        writeSide(q.Row, buy, std::to_string(q.Counter), q.QuoteTicket, StateText(&q),
                  amountShown(q.Amount), rateShown(q.Rate));
}

// Redraws every counterparty row from rows_ and quotes_ and then reports the change once.
void InquiryAnswers::RedrawAnswerRows()
{
    for (const TCounterpartyRow &r : rows_) {
        Row &cells = cellRow(r.Row);
        setCell(cells, InquiryProfile::AnswerRole::Broker, r.BrokerName);
        setCell(cells, InquiryProfile::AnswerRole::Trader, r.Trader);
        for (int side = 0; side < 2; ++side) {
            const bool buy = side == 0;
            const std::string &t = buy ? r.BuyTicket : r.SellTicket;
            std::string text;
            // A marker, or an empty slot, fills the side with its text, a "0" counter and "-"
            // placeholders; no quote is drawn for it.
            if (t == kDeclinedBuy || t == kDeclinedSell)
                text = big5("不報價");
            else if (t == kRefusedBuy || t == kRefusedSell)
                text = big5("拒收");
            else if (t.empty())
                text = big5("尚未報價");
            if (!text.empty()) {
                writeSide(r.Row, buy, "0", "-", text, "-", "-");
                continue;
            }
            // Only the first quote on this row with the slot's ticket is drawn. If no quote
            // matches, the side's cells keep their old text.
            for (const TInquiryQuote &q : quotes_)
                if (q.Row == r.Row && q.QuoteTicket == t) {
                    ShowQuote(q);
                    break;
                }
        }
    }
    changed();
}

void InquiryAnswers::ProcessRejectNotice(const std::string &rec)
{
    const InquiryRecordFields &f = p_.fields;
    // A record too short to hold the trader field is logged and dropped.
    if (int(rec.size()) < f.rejectTrader.end()) {
        appLog(big5("詢價：收到不完整的不報價/拒收 [") + rec + "]", 1);
        return;
    }
    const std::string kind = midField(rec, f.rejectKind);
    const std::string code = midField(rec, f.rejectParty);
    const std::string trader = trimText(midField(rec, f.rejectTrader));
    // Kind "0" is a decline and "1" a refusal; any other kind is logged and dropped.
    if (kind != "0" && kind != "1") {
        appLog(big5("詢價：收到不明的報價類別I10 [") + kind + "]", 1);
        return;
    }
    const bool refused = kind == "1";
    DeskFrame::WriteLog(big5(refused ? "S->C(I)收到拒收詢價" : "S->C(I)收到詢價不報價") + rec);
    TTradeObj *product = p_.product();
    // Without a product, the raw party code stands in as the broker name.
    const std::string name = trimText(product ? product->GetBrokerName(code) : code);
    // A decline is dropped when the host reports that no inquiry is shown; a refusal is processed
    // either way.
    if (!refused && hooks_.inquiryShown && !hooks_.inquiryShown()) {
        appLog(big5("詢：沒有詢價單卻收到 不報價回應"), 1);
        return;
    }
    if (refused)
        status(big5("[ ") + name + " " + trader + big5(" ] 拒收報價！"));
    else
        status(big5("[ 交易商：") + name + big5("  交易員：") + trader + big5(" ] 不報價！"));
    // An existing row's quoted quotes on its current tickets become Withdrawn. A new counterparty
    // is placed at the top; placeRow runs before push_back so that its shift does not move the new
    // row.
    TCounterpartyRow *row = FindCounterpartyRow(name, trader);
    if (row) {
        if (refused)
            appLog(big5("詢：已報過價又拒收報價"), 0);
        // The answer replaces the row's sides: its quotes can no longer be traded.
        for (TInquiryQuote &q : quotes_)
            if (q.Row == row->Row && q.state == TInquiryQuote::Quoted &&
                (q.QuoteTicket == row->BuyTicket || q.QuoteTicket == row->SellTicket))
                q.state = TInquiryQuote::Withdrawn;
    } else {
        const int at = placeRow(true);
        rows_.push_back(TCounterpartyRow{name, trader, "", "", at});
        row = &rows_.back();
    }
    // Both sides take the markers, so the redraw shows the decline or refusal text in place of any
    // quote.
    row->BuyTicket = refused ? kRefusedBuy : kDeclinedBuy;
    row->SellTicket = refused ? kRefusedSell : kDeclinedSell;
    RedrawAnswerRows();
}

void InquiryAnswers::ProcessNewQuote(const std::string &rec)
{
    const InquiryRecordFields &f = p_.fields;
    // The record must be long enough for the validity field, its inquiry number must equal the
    // host's current and non-empty one, and its validity must be a non-negative integer; otherwise
    // it is logged and dropped.
    if (int(rec.size()) < f.quoteValidity.end()) {
        appLog(big5("詢價：收到不完整的報價 [") + rec + "]", 1);
        return;
    }
    const std::string inquiryNo = hooks_.inquiryNo ? hooks_.inquiryNo() : std::string();
    if (midField(rec, f.quoteInquiryNo) != inquiryNo || inquiryNo.empty()) {
        appLog(big5("詢價：收到非詢價單的報價 略過") + rec, 1);
        return;
    }
    long long validity = -1;
    if (!parseIntText(midField(rec, f.quoteValidity), validity) || validity < 0) {
        appLog(big5("詢價：計時秒數錯誤[") + midField(rec, f.quoteValidity) + "]", 2);
        return;
    }
    if (p_.quoteValidity)
        *p_.quoteValidity = int(validity);
    const std::string serial = midField(rec, f.quoteSerial), code = midField(rec, f.quoteParty);
    const std::string trader = trimText(midField(rec, f.quoteTrader));
    const std::string ticket = midField(rec, f.quoteTicket);
    const std::string sideText = midField(rec, f.quoteSide);
    // Any side text other than "B" or "S" becomes ' ', which leaves both row slots unchanged and
    // is never drawn.
    const char side = sideText == "B" ? 'B' : sideText == "S" ? 'S' : ' ';
    DeskFrame::WriteLog(big5("S->C(I)收到新增的報價單") + rec);
    status(big5("收到新增報價單！") + ticket);
    // Started only when idle; CountdownTick stops it once no quote is Quoted, so INT_MAX just
    // keeps it going until then.
    if (!countdown_.running())
        countdown_.start(INT_MAX);
    TTradeObj *product = p_.product();
    const std::string name = trimText(product ? product->GetBrokerName(code) : code);
    TInquiryQuote fresh;
    fresh.BrokerID = code;
    fresh.Serial = serial;
    fresh.Trader = trader;
    fresh.QuoteTicket = ticket;
    fresh.Side = side;
    fresh.Rate = midField(rec, f.quoteRate);
    fresh.Amount = midField(rec, f.quoteAmount);
    // The method its inquiry was sent with: a later change of the window's
    // setting leaves it.
    fresh.Method = hooks_.method ? hooks_.method() : std::string();
    TCounterpartyRow *row = FindCounterpartyRow(name, trader);
    // A new counterparty goes to the bottom row, and the ticket fills only its side's slot.
    if (!row) {
        const int at = placeRow(false);
        rows_.push_back(TCounterpartyRow{name, trader, side == 'B' ? ticket : "",
                                         side == 'S' ? ticket : "", at});
        fresh.Row = at;
        quotes_.push_back(fresh);
        if (p_.quoteDiagnostics)
            appLog("pTicket.UesrName" + trader, 0);
    } else {
        // With side ' ' this picks the sell slot, but the slot is only written for a known side.
        std::string &slot = side == 'B' ? row->BuyTicket : row->SellTicket;
        if (side != ' ') {
            // A new ticket on the side ends the quote it showed there.
            if (!slot.empty() && !isRefusalMarker(slot) && slot != ticket)
                for (TInquiryQuote &q : quotes_)
                    if (q.Row == row->Row && q.QuoteTicket == slot &&
                        q.state == TInquiryQuote::Quoted)
                        q.state = TInquiryQuote::Withdrawn;
            slot = ticket;
        }
        // A quote already held under this serial and ticket is refreshed in place: it is Quoted
        // again and its count starts over from 0. Otherwise the fresh quote is appended on the
        // row.
        TInquiryQuote *q = findQuote(serial, ticket);
        const std::string before = q ? q->Trader : std::string();
        if (q) {
            q->BrokerID = code;
            q->Trader = trader;
            q->QuoteTicket = ticket;
            q->Side = side;
            q->state = TInquiryQuote::Quoted;
            q->Rate = fresh.Rate;
            q->Amount = fresh.Amount;
            q->Method = fresh.Method;
            q->Row = row->Row;
            q->Counter = 0;
        } else {
            fresh.Row = row->Row;
            quotes_.push_back(fresh);
            if (p_.quoteDiagnostics)
                appLog(big5("沒找到 pTicket"), 0);
        }
        if (p_.quoteDiagnostics)
            appLog("pTicket_Name2=" + before, 0);
    }
    RedrawAnswerRows();
}

// Finds the trader of the row that still shows q on either side. Once the slot moves to a newer
// ticket, it falls back to the serial with "?".
std::string InquiryAnswers::rowTrader(const TInquiryQuote &q) const
{
    for (const TCounterpartyRow &r : rows_)
        if (r.Row == q.Row && (r.BuyTicket == q.QuoteTicket || r.SellTicket == q.QuoteTicket))
            return r.Trader;
    return q.Serial + "?";
}

// Finds the broker name in the same way as rowTrader, with "Broker?" when no row shows the quote.
std::string InquiryAnswers::rowName(const TInquiryQuote &q) const
{
    for (const TCounterpartyRow &r : rows_)
        if (r.Row == q.Row && (r.BuyTicket == q.QuoteTicket || r.SellTicket == q.QuoteTicket))
            return r.BrokerName;
    return "Broker?";
}

// Each tick adds one to every Quoted quote's counter until it reaches the limit; the tick after
// that expires it. For example, with a limit of 30 the counter shows 1 to 30, and the 31st tick
// marks the quote Expired and tells its open dialog "TimeOut" with the padded trader and the
// ticket.
void InquiryAnswers::CountdownTick()
{
    bool any = false;
    const int limit = validity();
    for (TInquiryQuote &q : quotes_) {
        if (q.state != TInquiryQuote::Quoted)
            continue;
        any = true;
        if (q.Counter < limit) {
            ++q.Counter;
            ShowQuote(q);
            continue;
        }
        q.state = TInquiryQuote::Expired;
        ShowQuote(q);
        if (q.DialogHandle)
            DeskFrame::SendToDialog(q.DialogHandle, cmInquiryConfirm,
                                    "TimeOut" + padRight(rowTrader(q), 10) + q.QuoteTicket);
    }
    // With no Quoted quote left, the countdown stops; it is started again by a new quote or by a
    // "0009" deal reply.
    if (!any)
        countdown_.stop();
    changed();
}

void InquiryAnswers::ProcessQuoteWithdrawn(const std::string &rec)
{
    const InquiryRecordFields &f = p_.fields;
    // The record must be long enough for the ticket, and the quote must still be shown on a row
    // found through its broker name and trader; otherwise it is logged and dropped.
    if (int(rec.size()) < f.withdrawnTicket.end()) {
        appLog(big5("詢價：收到不完整的刪除報價 [") + rec + "]", 1);
        return;
    }
    DeskFrame::WriteLog(big5("S->C(I)收到刪除的報價單") + rec);
    const std::string serial = midField(rec, f.withdrawnSerial);
    const std::string ticket = midField(rec, f.withdrawnTicket);
    status(big5("收到刪除報價單！") + ticket);
    TInquiryQuote *q = findQuote(serial, ticket);
    TCounterpartyRow *row = q ? FindCounterpartyRow(rowName(*q), rowTrader(*q)) : nullptr;
    if (!q || !row) {
        appLog(big5("詢價：收到未報價的刪除報價？") + rec, 1);
        return;
    }
    q->state = TInquiryQuote::Withdrawn;
    // With the rate and amount cleared, the withdrawn quote shows "-" in both cells.
    q->Rate.clear();
    q->Amount.clear();
    q->Counter = 0;
    // While a dialog is open, the trade ticket is kept so that a later trade reply or deal can
    // still find the quote; that dialog gets the raw record.
    if (!q->DialogHandle)
        q->TradeTicket.clear();
    ShowQuote(*q);
    if (q->DialogHandle)
        DeskFrame::SendToDialog(q->DialogHandle, cmDialogReply, rec);
    changed();
}

// Only a dialog handle that still names a live window counts.
bool InquiryAnswers::IsTradeConfirming() const
{
    for (const TInquiryQuote &q : quotes_)
        if (q.DialogHandle && IsWindow(q.DialogHandle))
            return true;
    return false;
}

// Gives every bound handle, including those whose window may already be closed.
std::vector<WindowHandle> InquiryAnswers::dialogs() const
{
    std::vector<WindowHandle> out;
    for (const TInquiryQuote &q : quotes_)
        if (q.DialogHandle)
            out.push_back(q.DialogHandle);
    return out;
}

bool InquiryAnswers::TryTradeOnQuote(int col, int row)
{
    // The column must be inside the grid and the row must be 1 or more; the broker, trader and
    // method columns never trade.
    if (col < 0 || col >= columns() || row < 1)
        return false;
    using Role = InquiryProfile::AnswerRole;
    const Role role = p_.answerColumns.get()[size_t(col)].role;
    if (role == Role::Broker || role == Role::Trader || role == Role::Method)
        return false;
    // A column counts as buy when its role comes at or before BuyRate in the enum, so every buy
    // role must be declared before any sell role.
    const bool buy = role <= Role::BuyRate;
    // "-1" stays when no counterparty sits on the row, so no quote matches.
    std::string ticket = "-1";
    for (const TCounterpartyRow &r : rows_)
        if (r.Row == row) {
            ticket = buy ? r.BuyTicket : r.SellTicket;
            break;
        }
    TInquiryQuote *q = nullptr;
    // The last matching quote in quotes_ is the one used.
    for (TInquiryQuote &each : quotes_)
        if (each.Row == row && each.QuoteTicket == ticket && each.Side == (buy ? 'B' : 'S'))
            q = &each;
    // There is no trade when the quote is not Quoted, when there is no user, or when the quote's
    // broker code starts with the same four characters as the user's. A quote with a dialog still
    // open is also refused.
    if (!q || StateText(q) != big5("已報價") || !UserData ||
        q->BrokerID.substr(0, 4) == UserData->BrokerID.substr(0, 4))
        return false;
    if (q->DialogHandle && IsWindow(q->DialogHandle))
        return false;
    TTradeObj *product = p_.product();
    const std::string tradeTicket = product ? product->NewTicketNo() : std::string();
    // Without a product or a new ticket number there is no trade and no dialog.
    if (tradeTicket.empty())
        return false;
    InquiryConfirmHandOver h;
    h.serial = q->Serial;
    h.quoteTicket = q->QuoteTicket;
    h.ownerKey = frame_.Key();
    h.owner = std::to_string(frame_.Handle());
    h.contract = inquiryCell(p_.keyCell);
    h.dueDate = hooks_.dueDate ? hooks_.dueDate() : std::string();
    if (hooks_.optionTerms)
        hooks_.optionTerms(h);
    h.method = q->Method;
    const InquiryProfile::QuoteMethod *method = p_.method(q->Method);
    double rate = 0;
    // A whole method gives an integer rate; otherwise the rate has four decimals, or "-" when it
    // cannot be parsed.
    if (method && method->whole) {
        h.rate = methodRate(q->Rate, true);
    } else if (parseDecimalText(trimText(q->Rate), rate)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", rate);
        h.rate = buf;
    } else {
        h.rate = "-";
    }
    h.amount = p_.confirm.amountOneDecimal ? amountOneDecimal(q->Amount) : amountShown(q->Amount);
    h.buyQuote = q->Side == 'B';
    const std::string trader = q->BrokerID + trimText(q->Trader);
    // The broker code and trimmed trader are cut to the length big5Prefix gives for 14.
    h.traderText = trader.substr(0, size_t(big5Prefix(trader, 14)));
    h.tradeTicket = tradeTicket;
    if (p_.logTraderText)
        DeskFrame::WriteLog("BrokerName=" + h.traderText);
    const std::string serial = q->Serial, quoteTicket = q->QuoteTicket;
    const WindowHandle dialog = hooks_.openDialog ? hooks_.openDialog(h) : 0;
    // The dialog's opening may have run handlers: the quote is looked up again.
    q = findQuote(serial, quoteTicket);
    if (!dialog) {
        appLog(big5("詢價：開啟交易確認視窗錯誤"), 2);
        return false;
    }
    // The dialog is open but its quote is gone: the user is told, and true is returned with
    // nothing bound.
    if (!q) {
        MessageBox(MsgKind::Information, QString::fromUtf8("Can\"t Set this Trade Ticket！"));
        return true;
    }
    q->TradeTicket = tradeTicket;
    q->DialogHandle = dialog;
    return true;
}

void InquiryAnswers::ResetTradeTicket(const std::string &rec)
{
    // The trade request the dialog sent.
    const InquiryRecordFields &f = p_.fields;
    // A record too short for the quote field finds no quote. The log below is written in either
    // case.
    TInquiryQuote *q = int(rec.size()) >= f.tradeQuote.end()
                           ? findQuote(midField(rec, f.tradeSerial), midField(rec, f.tradeQuote))
                           : nullptr;
    if (!q)
        appLog(big5("詢：重設交易單號錯誤[找不到原交易單]") + rec, 1);
    else
        q->TradeTicket = midField(rec, f.tradeTicket);
    DeskFrame::WriteLog(big5("重設交易單號"));
}

// The text holds the serial and the quote ticket, five characters each, starting at positions 1
// and 6. Unbinding lets the quote open a new dialog.
void InquiryAnswers::ReleaseQuoteDialog(const std::string &text)
{
    // The dialog's close report: serial and quote ticket.
    TInquiryQuote *q = findQuote(midText(text, 1, 5), midText(text, 6, 5));
    if (!q)
        return;
    q->TradeTicket.clear();
    q->DialogHandle = 0;
}

void InquiryAnswers::ProcessTradeAck(const std::string &rec)
{
    const InquiryRecordFields &f = p_.fields;
    if (int(rec.size()) < f.ackTicket.end()) {
        appLog(big5("詢價：收到不完整的交易單回應 [") + rec + "]", 1);
        return;
    }
    const std::string code = midField(rec, HeaderField::ErrorCode);
    const std::string ticket = midField(rec, f.ackTicket);
    // Code "0000" only reports the confirmation; the quote and its dialog are left unchanged.
    if (code == "0000") {
        status(big5("收到交易單確認[") + ticket + "]");
        return;
    }
    appLog(big5("詢價：收到交易單回應錯誤[") + ticket + "]", 0);
    const std::string text = replyErrorText(rec);
    status(big5("收到交易單回應錯誤[") + (p_.ackErrorNamesTicket ? ticket + "][" : "") + text +
           "]");
    // The reply names the trade ticket, so only a quote bound to an open dialog by TryTradeOnQuote
    // is found.
    TInquiryQuote *q = findByTradeTicket(ticket);
    if (!q || !q->DialogHandle) {
        appLog(big5("詢：收到不明的 I17 回應"), 1);
        return;
    }
    // In the deal notice's own layout, which the dialog reads.
    // The book ticket's place carries the quote's serial.
    const std::string time = midField(rec, HeaderField::MsgTime);
    // The deal record carries the reply's error code, a quantity of "001", the quote's rate and
    // the reply's time in both time places.
    RecordWriter w(f.dealLength);
    w.text(HeaderField::FunCode, p_.dealCode);
    w.text(HeaderField::FormID, "00000000");
    w.text(HeaderField::MsgTime, time);
    w.text(HeaderField::ErrorCode, code);
    w.text(f.dealTrade, ticket);
    w.text(f.dealBook, q->Serial);
    w.text(f.dealQuote, q->QuoteTicket);
    w.text(f.dealParty, q->BrokerID);
    w.text(f.dealQuantity, "001");
    w.text(f.dealRate, q->Rate);
    w.text(f.dealTime, time);
    DeskFrame::SendToDialog(q->DialogHandle, cmDialogReply, w.record());
}

void InquiryAnswers::ProcessDeal(const std::string &rec)
{
    const InquiryRecordFields &f = p_.fields;
    if (int(rec.size()) < f.dealTime.end()) {
        appLog(big5("詢：收到不完整的成交訊息[") + rec + "]", 1);
        return;
    }
    const std::string trade = midField(rec, f.dealTrade), ticket = midField(rec, f.dealQuote);
    const std::string code = midField(rec, HeaderField::ErrorCode);
    // The serial comes from the first quote holding this trade ticket; "-1" means none holds it,
    // and then no quote is found.
    std::string serial = "-1";
    for (const TInquiryQuote &q : quotes_)
        if (q.TradeTicket == trade) {
            serial = q.Serial;
            break;
        }
    TInquiryQuote *q = findQuote(serial, ticket);
    const std::string rateField = midField(rec, f.dealRate);
    std::string rate;
    double value = 0;
    // "%3.4f" gives four decimals (1.5 gives "1.5000"); an unparsable rate becomes question marks
    // and is logged.
    if (parseDecimalText(trimText(rateField), value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3.4f", value);
        rate = buf;
    } else {
        appLog(big5("詢：成交利率轉換錯誤[") + rateField + "]", 1);
        rate = "???.????";
    }
    const std::string t = midField(rec, f.dealTime);
    // A field such as "093015" is shown as 09, 30 and 15 joined by full-width colons.
    const std::string time =
        midText(t, 1, 2) + big5("：") + midText(t, 3, 2) + big5("：") + midText(t, 5, 2);
    // On success the main window is told of the deal even when the quote is unknown, in which case
    // the side and broker show placeholders.
    if (code == "0000") {
        const std::string side = !q               ? std::string("???????")
                                 : q->Side == 'B' ? big5(p_.buyQuoteDeal.get())
                                                  : big5(p_.sellQuoteDeal.get());
        const std::string contract = inquiryCell(p_.dealCell);
        frame_.NotifyMain(cmDealNotice, time + " " + side + " " + contract + " " + rate + " " +
                                            (q ? rowName(*q) : std::string("Broker?")));
        if (!q) {
            appLog(big5("Server 傳來的報價單不存在！") + ticket, 1);
            return;
        }
        DeskFrame::WriteLog(big5("S->C(I)收到成交訊息T1") + rec);
        status(big5("報價單交易成功！") + ticket);
        q->BrokerID = midField(rec, f.dealParty);
        q->TradeTicket.clear();
        // The quote takes the deal's party, the formatted rate and a zero count. It keeps its
        // dialog handle, which the dialog's close report clears.
        q->state = TInquiryQuote::Dealt;
        q->Rate = rate;
        q->Counter = 0;
        ShowQuote(*q);
        if (!q->DialogHandle) {
            appLog(big5("詢：收到成交訊息但找不到交易單？[") + rec + "]", 1);
        } else {
            DeskFrame::SendToDialog(q->DialogHandle, cmDialogReply, rec);
        }
        changed();
        return;
    }
    appLog(big5("詢：交易結果有誤[") + code + "]", 0);
    if (!q) {
        appLog(big5("詢：收到不存在的交易單 T20") + rec, 1);
        return;
    }
    status(big5("報價單交易失敗！") + ticket);
    q->BrokerID = midField(rec, f.dealParty);
    q->TradeTicket.clear();
    // Code "0009" puts the quote back to Quoted with its count kept and makes sure the countdown
    // runs. Any other code marks it TradeFailed, unless it was already Withdrawn, and zeroes the
    // count.
    if (code == "0009") {
        // The quote stays tradable and keeps its count.
        q->state = TInquiryQuote::Quoted;
        if (!countdown_.running())
            countdown_.start(INT_MAX);
    } else {
        if (q->state != TInquiryQuote::Withdrawn)
            q->state = TInquiryQuote::TradeFailed;
        q->Counter = 0;
    }
    ShowQuote(*q);
    // The dialog is unbound before it gets the record, so the quote can be traded again.
    const WindowHandle dialog = q->DialogHandle;
    q->DialogHandle = 0;
    if (dialog)
        DeskFrame::SendToDialog(dialog, cmDialogReply, rec);
    changed();
}

// Returns to the starting state: no answers, one empty grid row and a stopped countdown.
void InquiryAnswers::Clear()
{
    rows_.clear();
    quotes_.clear();
    cells_.assign(1, emptyRow());
    countdown_.stop();
    changed();
}

} // namespace korz
