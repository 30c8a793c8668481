/*
 * Keeps the answer window's grid as rows of Big5 texts, with row 0 holding the profile's titles
 * and each later row holding one inquiry, and fills each side of a row from the engine's inquiry
 * and that side's quote or slot marker. newRow claims a row, renumber sets each inquiry's Row from
 * its place in the list and copies it to the matching quotes, and the paint methods then write
 * cells by that Row. cellStyle picks colours from the profile and from the side's quote action or
 * state. repaintAll turns styling off while it rewrites every row and then tells the engine.
 */
#include "desks/common/engine/InquiryAnswerGridModel.h"

#include "core/products/TRateIndexList.h"
#include "core/text/CoreText.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

namespace korz
{
using namespace answer_cells;

namespace
{
constexpr int kColourBlue = 0x0000FF;
constexpr int kColourRed = 0xFF0000;

// State texts (UTF-8) by state; the gaps have none.
const char *stateUtf8(int state)
{
    switch (state) {
    case AnswerState::Sending:
        return "申報中";
    case AnswerState::AddFailed:
        return "新增失敗";
    case AnswerState::ChangeFailed:
        return "修改失敗";
    case AnswerState::WithdrawFailed:
        return "追回失敗";
    case AnswerState::Refused:
        return "拒收詢價";
    case AnswerState::Declined:
        return "不報價";
    case AnswerState::NotQuoted:
        return "尚未報價";
    case AnswerState::Quoted:
        return "已報價";
    case AnswerState::TimedOut:
        return "報價逾時";
    case AnswerState::Trading:
        return "交易中";
    case AnswerState::Withdrawn:
        return "取消報價";
    case AnswerState::DealFailed:
        return "成交失敗";
    case AnswerState::Dealt:
        return "成交";
    }
    // States not listed above give null, and StateText turns that into its fallback text.
    return nullptr;
}
} // namespace

// The current column starts on the buy amount cell, and reset() builds the title row plus one
// empty data row.
InquiryAnswerGridModel::InquiryAnswerGridModel(InquiryAnswerEngine &engine)
    : e_(engine), currentCol_(engine.grid().col(AnswerCol::cBuyAmount))
{
    reset();
}

AnswerRow InquiryAnswerGridModel::emptyRow() const
{
    return AnswerRow(size_t(e_.grid().columns));
}

const std::string &InquiryAnswerGridModel::cell(int col, int row) const
{
    // Any out-of-range cell, including negative indices, reads as the shared empty text, so
    // callers may probe freely.
    if (row < 0 || row >= rowCount() || col < 0 || col >= e_.grid().columns)
        return emptyText();
    return grid_[size_t(row)][size_t(col)];
}

void InquiryAnswerGridModel::setCell(int col, int row, const std::string &text)
{
    // Rows start at 1, so the editor can never overwrite the title row.
    if (row < 1 || row >= rowCount() || col < 0 || col >= e_.grid().columns)
        return;
    grid_[size_t(row)][size_t(col)] = text;
}

bool InquiryAnswerGridModel::SelectCell(int col, int row)
{
    // On false the current cell is left where it was.
    if (!e_.grid().selectable(col) || row < 1 || row >= rowCount())
        return false;
    currentCol_ = col;
    currentRow_ = row;
    return true;
}

void InquiryAnswerGridModel::reset()
{
    const InquiryAnswerProfile &p = e_.profile();
    // The grid always keeps the title row and at least one data row, so grid_.back() in newRow and
    // currentRow_ = 1 stay valid; a null title shows as empty.
    grid_.assign(2, emptyRow());
    for (int c = 0; c < e_.grid().columns; ++c)
        grid_[0][size_t(c)] = big5(p.titles->at(size_t(c)) ? p.titles->at(size_t(c)) : "");
    currentRow_ = 1;
}

void InquiryAnswerGridModel::renumber()
{
    std::vector<AnswerInquiry> &inquiries = e_.inquiryList();
    // Rows follow list order from 1: with inquiries A, B, C at rows 1, 2, 3, erasing B moves C to
    // 2. A quote whose ticket matches no inquiry keeps its old Row.
    for (size_t i = 0; i < inquiries.size(); ++i)
        inquiries[i].Row = int(i) + 1;
    for (AnswerQuote &q : e_.quoteList())
        for (const AnswerInquiry &i : inquiries)
            if (i.Ticket == q.InquiryTicket)
                q.Row = i.Row;
}

void InquiryAnswerGridModel::removeRow(int row)
{
    // With only the title row and one data row left, the grid goes back to its empty form instead
    // of erasing, so it never drops below two rows.
    if (rowCount() < 3)
        reset();
    else if (row >= 1 && row < rowCount()) {
        grid_.erase(grid_.begin() + row);
        // After an erase the current row is pulled back to the last row if it now points past the
        // end.
        if (currentRow_ >= rowCount())
            currentRow_ = rowCount() - 1;
    }
}

void InquiryAnswerGridModel::newRow(AnswerInquiry &inq)
{
    // A row is appended only when the last row's time cell is filled, so the first inquiry after
    // reset() reuses the empty row. Example: [title, empty] takes the first inquiry into row 1;
    // the second inquiry finds row 1's time filled and pushes row 2.
    if (!trimText(grid_.back()[e_.grid().col(AnswerCol::cTime)]).empty())
        grid_.push_back(emptyRow());
    renumber();
    // An inquiry whose renumbered Row lies past the grid is written into the last row.
    AnswerRow &r = grid_[size_t(inq.Row) < grid_.size() ? size_t(inq.Row) : grid_.size() - 1];
    r[e_.grid().col(AnswerCol::cBuyState)] = r[e_.grid().col(AnswerCol::cSellState)] =
        big5("尚未報價");
    r[e_.grid().col(AnswerCol::cBuyAmount)] = r[e_.grid().col(AnswerCol::cSellAmount)] = inq.Amount;
    // Both rates are cleared first, so paintBoth shows only the quote's rate, a dash or nothing.
    r[e_.grid().col(AnswerCol::cBuyRate)].clear();
    r[e_.grid().col(AnswerCol::cSellRate)].clear();
    paintBoth(inq);
}

void InquiryAnswerGridModel::paintRow(const AnswerInquiry &inq)
{
    if (inq.Row < 1 || inq.Row >= rowCount())
        return;
    AnswerRow &r = grid_[size_t(inq.Row)];
    r[e_.grid().col(AnswerCol::cTime)] = trimText(inq.Time);
    r[e_.grid().col(AnswerCol::cTicket)] = trimText(inq.Ticket);
    r[e_.grid().col(AnswerCol::cBroker)] = trimText(inq.BrokerName);
    r[e_.grid().col(AnswerCol::cTrader)] = trimText(inq.Trader);
    r[e_.grid().col(AnswerCol::cIndex)] = itemText(inq);
    r[e_.grid().col(AnswerCol::cForm)] = trimText(inq.Form);
    const std::vector<InquiryAnswerProfile::ExtraColumn> &extra = e_.profile().extraColumns;
    // Extra columns and the inquiry's Extra texts are paired by index, and the shorter list bounds
    // the loop.
    for (size_t x = 0; x < extra.size() && x < inq.Extra.size(); ++x)
        r[size_t(extra[x].col)] = inq.Extra[x];
}

std::string InquiryAnswerGridModel::itemText(const AnswerInquiry &inq) const
{
    if (!e_.profile().itemIsRateIndex)
        return trimText(inq.Item);
    // In rate-index mode, either of these two returned names is logged and shown as "* " followed
    // by the raw code.
    const std::string name = GetRateIndexName(inq.Item);
    if (name == "-999" || name == "-9999") {
        appLog(big5("找不到利率指標對應名稱，指標代號: ") + inq.Item +
                   big5(" 畫面顯示利率指標代碼"),
               1);
        return "* " + inq.Item;
    }
    return trimText(name);
}

void InquiryAnswerGridModel::paintSide(const AnswerInquiry &inq, int side)
{
    paintRow(inq);
    if (inq.Row < 1 || inq.Row >= rowCount())
        return;
    AnswerRow &r = grid_[size_t(inq.Row)];
    const std::string &slot = inq.slot(side);
    const AnswerQuote *q = e_.sideQuote(inq, side);
    r[size_t(e_.grid().state(side))] = shownSideState(inq, side);
    // A rate the dealer typed but has not sent is left standing when the flag is set and the cell
    // is neither blank nor the "-" no-quote mark. Otherwise the cell shows the quote's rate,
    // reformatted when it parses as a number and trimmed when it does not, then "-" for a no-quote
    // slot, else nothing.
    const std::string typed = trimText(r[size_t(e_.grid().rate(side))]);
    if (inq.rateTyped[size_t(side)] && !typed.empty() && typed != "-") {
        // The dealer's rate not sent: a scroll, a resize or a record that
        // repaints the row leaves it.
    } else if (q) {
        double v = 0;
        r[size_t(e_.grid().rate(side))] = cellNumber(q->Rate, v) ? floatText(v) : trimText(q->Rate);
    } else if (slot == kNoQuote || slot == kNoQuoteFailed)
        r[size_t(e_.grid().rate(side))] = "-";
    else
        r[size_t(e_.grid().rate(side))].clear();
    // Both sides write this one counter cell, so after paintBoth it holds side 1's quote counter,
    // or "0".
    r[e_.grid().col(AnswerCol::cCounter)] = q ? std::to_string(q->Counter) : "0";
}

void InquiryAnswerGridModel::paintBoth(const AnswerInquiry &inq)
{
    paintSide(inq, 0);
    paintSide(inq, 1);
}

void InquiryAnswerGridModel::repaintAll()
{
    // With styling off, cellStyle returns the plain style for every cell until the loop ends.
    colouring_ = false;
    for (const AnswerInquiry &i : e_.inquiries())
        paintBoth(i);
    colouring_ = true;
    e_.changed();
}

int InquiryAnswerGridModel::gridWidth(int lineWidth) const
{
    const InquiryAnswerProfile &p = e_.profile();
    int w = 0;
    for (int c = 0; c < e_.grid().columns; ++c)
        if (p.widths->at(size_t(c)) > 0)
            w += p.widths->at(size_t(c)) + lineWidth;
    return w;
}

// ---------------------------------------------------------------- texts

std::string InquiryAnswerGridModel::StateText(int state)
{
    const char *t = stateUtf8(state);
    return big5(t ? t : "不知名狀態");
}

std::string InquiryAnswerGridModel::shownSideState(const AnswerInquiry &inq, int side) const
{
    // Slot markers win over the quote's own state, and a side with neither a marker nor a quote
    // reads as not quoted.
    const std::string &slot = inq.slot(side);
    if (slot == kNoQuote)
        return big5("不報價");
    if (slot == kNoQuoteFailed)
        return big5("不報價失敗");
    if (slot == kNotQuoted)
        return big5("尚未報價");
    if (slot == kWithdrawn)
        return big5("取消報價");
    const AnswerQuote *q = e_.sideQuote(inq, side);
    return q ? StateText(q->State) : big5("尚未報價");
}

std::string InquiryAnswerGridModel::actionSideState(const AnswerInquiry &inq, int side) const
{
    const std::string noQuote = big5("不報價");
    // Unlike shownSideState, this reads the grid's state cells first. When both show the decline
    // text, either side counts as declined whatever its slot holds. A side with no marker and no
    // quote gives the unknown-state text.
    if (cell(e_.grid().col(AnswerCol::cBuyState), inq.Row) == noQuote &&
        cell(e_.grid().col(AnswerCol::cSellState), inq.Row) == noQuote)
        return noQuote;
    const std::string &slot = inq.slot(side);
    if (slot == kNotQuoted)
        return big5("尚未報價");
    if (slot == kWithdrawn)
        return big5("取消報價");
    const AnswerQuote *q = e_.sideQuote(inq, side);
    return q ? StateText(q->State) : big5("不知名狀態");
}

AnswerCellStyle InquiryAnswerGridModel::cellStyle(int col, int row) const
{
    AnswerCellStyle s;
    // Fixed per-column colours (ticket, counter, form, blue columns) return before any quote state
    // is looked at; only selectable cells get state colouring.
    if (!colouring_ || row < 1)
        return s;
    const InquiryAnswerProfile &p = e_.profile();
    const AnswerGrid &g = e_.grid();
    if (col == g.col(AnswerCol::cTicket)) {
        if (p.ticketColoured)
            s.colour = AnswerCellStyle::kDesktop;
        return s;
    }
    if (col == g.col(AnswerCol::cCounter)) {
        s.colour = kColourRed;
        s.bold = true;
        return s;
    }
    if (col == g.col(AnswerCol::cForm) && p.productColoured) {
        s.colour = kColourRed;
        s.bold = s.italic = true;
        return s;
    }
    for (int c : p.blueColumns.get())
        if (c == col) {
            s.colour = kColourBlue;
            return s;
        }
    if (!g.selectable(col))
        return s;
    const AnswerInquiry *inq = e_.inquiryAt(row);
    if (!inq)
        return s;
    const int side = g.sideOf(col);
    const AnswerQuote *q = e_.sideQuote(*inq, side);
    // Any text in the side's rate cell counts as typed here, without trimming.
    const bool typed = !cell(e_.grid().rate(side), row).empty();
    using namespace AnswerState;
    // A sent action outranks the state: new (or typed with no quote yet) paints blue, a change
    // paints red, and only then do Sending/Trading, the failure states and Dealt apply.
    if ((!q && typed) || (q && q->Action == AnswerAction::NewSent)) {
        s.colour = kColourBlue;
        s.bold = s.italic = true;
    } else if (q && q->Action == AnswerAction::ChangeSent) {
        s.colour = kColourRed;
        s.bold = s.italic = true;
    } else if (q && (q->State == Sending || q->State == Trading)) {
        s.colour = AnswerCellStyle::kDesktop;
        s.bold = s.italic = true;
    } else if (q && (q->State == AddFailed || q->State == ChangeFailed ||
                     q->State == WithdrawFailed || q->State == DealFailed)) {
        s.colour = kColourRed;
        s.bold = s.italic = true;
    } else if (q && q->State == Dealt && p.dealtColoured)
        s.colour = AnswerCellStyle::kDesktop;
    return s;
}

} // namespace korz
