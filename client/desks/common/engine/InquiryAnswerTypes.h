#pragma once
// What the parts of the inquiry answer engine share: an inquiry received, a
// quote given on it with its state and the action it waits on, the grid's
// columns, a grid row, a cell's style and the timers.
#include <array>
#include <string>
#include <vector>

namespace korz
{

// A quote's state; the numbers are the ones the grid paints by.
namespace AnswerState
{
enum Value : int {
    Sending = 0,        // 申報中
    AddFailed = 2,      // 新增失敗
    ChangeFailed = 3,   // 修改失敗
    WithdrawFailed = 4, // 追回失敗
    Refused = 5,        // 拒收詢價
    Declined = 6,       // 不報價
    NotQuoted = 8,      // 尚未報價
    Quoted = 9,         // 已報價
    TimedOut = 10,      // 報價逾時
    Trading = 11,       // 交易中
    Withdrawn = 12,     // 取消報價
    DealFailed = 13,    // 成交失敗
    Dealt = 14,         // 成交
};
} // namespace AnswerState

// What a quote last did: the request it waits on, or answered.
namespace AnswerAction
{
enum Value : int { NewSent = 0, ChangeSent = 1, WithdrawalSent = 2, Answered = 3 };
} // namespace AnswerAction

// One received inquiry (TInquiryItem); texts are Big5.
struct AnswerInquiry {
    std::string Time; // "hh:mm:ss"
    std::string BrokerName;
    std::string BrokerID;
    std::string Serial;
    std::string Trader;
    std::string Form; // the product column's text (contract form, tenor)
    std::string Amount;
    std::string BuySlot = "QXXXX";
    std::string SellSlot = "QXXXX";
    std::string Ticket;
    std::string Item; // column 4's field as received (a rate index code, a bond)
    // The texts of the desk's further columns (strike, call/put, method).
    std::vector<std::string> Extra;
    // How the inquiry asks to be quoted (its method's code; '\0' on a desk
    // with one way).
    char Method = '\0';
    int Row = 0;
    bool buttonsEnabled = true; // false after a no quote
    // The dealer typed the side's rate and it has not gone out: every
    // repaint keeps it, until the side is sent, declined or withdrawn.
    std::array<bool, 2> rateTyped{};

    std::string &slot(int side) { return side == 0 ? BuySlot : SellSlot; }
    const std::string &slot(int side) const { return side == 0 ? BuySlot : SellSlot; }
};

// One quote the dealer sent (TQuoteItem).
struct AnswerQuote {
    std::string InquiryTicket;
    std::string SeqNo;
    std::string QuoteTicket;
    int Side = 0; // 0 buy, 1 sell
    AnswerState::Value State = AnswerState::Sending;
    AnswerAction::Value Action = AnswerAction::NewSent;
    std::string Rate;
    std::string Amount;
    int Row = 0;
    int Counter = 0;
};

// The parts of a grid row, numbered as the sixteen-column grid holds them
// (a desk with further columns places them by AnswerGrid).
struct AnswerCol {
    static constexpr int kColumns = 16;
    enum Col {
        cTime = 0,
        cTicket,
        cBroker,
        cTrader,
        cIndex,
        cForm,
        cBuyState,
        cBuyAmount,
        cBuyRate,
        cSellRate,
        cSellAmount,
        cSellState,
        cCounter,
        cQuoteButton,
        cWithdrawButton,
        cNoQuoteButton
    };
    // In the sixteen-column grid: only the rate and amount cells are
    // selectable, and the sell amount stays the inquiry's.
    static bool selectable(int col) { return col >= cBuyAmount && col <= cSellAmount; }
    static bool editable(int col) { return col >= cBuyAmount && col <= cSellRate; }
};

// Where a desk's grid holds each part: its column count, the column of each
// part (AnswerCol's numbers), and whether the sell amount is typed too.
struct AnswerGrid {
    int columns = AnswerCol::kColumns;
    std::array<int, AnswerCol::kColumns> at{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool sellAmountEditable = false;

    int col(int part) const { return at[size_t(part)]; }
    int rate(int side) const { return col(side == 0 ? AnswerCol::cBuyRate : AnswerCol::cSellRate); }
    int amount(int side) const
    {
        return col(side == 0 ? AnswerCol::cBuyAmount : AnswerCol::cSellAmount);
    }
    int state(int side) const
    {
        return col(side == 0 ? AnswerCol::cBuyState : AnswerCol::cSellState);
    }
    // grdInquirySelectCell: only the rate and amount cells are selectable.
    bool selectable(int c) const
    {
        return c >= col(AnswerCol::cBuyAmount) && c <= col(AnswerCol::cSellAmount);
    }
    bool editable(int c) const
    {
        return c >= col(AnswerCol::cBuyAmount) &&
               c <= col(sellAmountEditable ? AnswerCol::cSellAmount : AnswerCol::cSellRate);
    }
    bool isAmount(int c) const
    {
        return c == col(AnswerCol::cBuyAmount) || c == col(AnswerCol::cSellAmount);
    }
    // The side of a rate or amount cell.
    int sideOf(int c) const { return c <= col(AnswerCol::cBuyRate) ? 0 : 1; }
};
using AnswerRow = std::vector<std::string>;

// A cell's font (grdInquiryGetCellColor): the colour (0x00RRGGBB, or
// kDesktop for clBackground; -1 unchanged) and the styles added.
struct AnswerCellStyle {
    static constexpr int kDesktop = -2;
    int colour = -1;
    bool bold = false;
    bool italic = false;
};

// The five 1-second timers.
struct AnswerTimers {
    enum TimerId { tAddNewQuote = 0, tMdyQuote, tDelQuote, tOverTime, tInizITicket, kTimers };
};

} // namespace korz
