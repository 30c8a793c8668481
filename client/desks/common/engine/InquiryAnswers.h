#pragma once
// The answers to an inquiry window's inquiry, without widgets: one row per
// counterparty in the 12-column answer grid, the quotes with their states and
// their 1-second countdown to the desk's quote validity, the trade action
// that opens the inquiry-trade confirmation, the trade tickets attached and
// reset, the refused acknowledgement and the deal notice handed to the
// dialog, and the deal line to the main window. The inquiry window's engine
// (InquiryEngine) owns it.
#include "desks/common/engine/InquiryProfile.h"
#include "desks/common/frame/engine/ReplyWait.h"
#include "platform/WindowHandles.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;

struct TCounterpartyRow {
    std::string BrokerName;
    std::string Trader;
    std::string BuyTicket;  // "QXXXX" declined, "QVVVV" refused, "" no answer yet
    std::string SellTicket; // "QYYYY" declined, "QWWWW" refused
    int Row = 1;
};

struct TInquiryQuote {
    enum State { Quoted, Expired, Withdrawn, TradeFailed, Dealt };
    std::string BrokerID;
    std::string Serial;
    std::string Trader;
    std::string QuoteTicket;
    std::string TradeTicket;
    char Side = ' '; // 'B' buy quote, 'S' sell quote, ' ' neither
    State state = Quoted;
    std::string Rate;
    std::string Amount;
    // The quote method its inquiry asked for ("V", "F"; "" where the desk has none).
    std::string Method;
    WindowHandle DialogHandle = 0; // 0: no dialog open on it
    int Row = 1;
    int Counter = 0;
};

// What the inquiry window hands the confirmation dialog (Big5 texts).
struct InquiryConfirmHandOver {
    std::string serial;
    std::string quoteTicket;
    std::string ownerKey;    // the inquiry window's registry key
    std::string owner;       // its handle, decimal
    std::string contract;    // LabBond_Id (and the failure box's first line)
    std::string dueDate;     // LblDueDate: the contract date ("" where none)
    std::string strike;      // lblBondRate: an option's strike ("" where none)
    std::string callPut;     // lblCallPut: "Call" or "Put" ("" where none)
    std::string method;      // the quote method's code ("" where none)
    std::string rate;        // LabRate, "0.0000" ("-" when no number; a premium "#######0")
    std::string amount;      // lblAmount ("5", or "5.0" where one decimal)
    bool buyQuote = true;    // "確定賣出" on a buy quote
    std::string traderText;  // LabTrader: dealer code and trader
    std::string tradeTicket; // the ticket attached to the quote
};

class InquiryAnswers
{
  public:
    // A data row of the grid, one cell per column of the profile.
    using Row = std::vector<std::string>;

    struct Hooks {
        std::function<void()> changed;
        std::function<void(const std::string &)> status; // pnlInfo (Big5)
        // A cell of the inquiry shown (the inquiry grid's row 1) and its
        // contract date for the dialog.
        std::function<std::string(int)> inquiryCell;
        std::function<std::string()> dueDate;
        // Whether an inquiry is shown (target and contract in the inquiry grid).
        std::function<bool()> inquiryShown;
        std::function<std::string()> inquiryNo;
        // Creates and shows the dialog; its handle (0: none).
        std::function<WindowHandle(const InquiryConfirmHandOver &)> openDialog;
        // The inquiry's option terms for the dialog (strike, "Call"/"Put")
        // and the quote method it asked for.
        std::function<void(InquiryConfirmHandOver &)> optionTerms;
        std::function<std::string()> method;
    };

    InquiryAnswers(const InquiryProfile &profile, DeskFrame &frame, Hooks hooks);

    // Records (the window's ProcessTcpData hands them on).
    void ProcessRejectNotice(const std::string &rec);
    void ProcessNewQuote(const std::string &rec);
    void ProcessQuoteWithdrawn(const std::string &rec);
    void ProcessTradeAck(const std::string &rec);
    void ProcessDeal(const std::string &rec);
    // From the dialog: cmConfirmSend (its trade record) and its close report.
    void ResetTradeTicket(const std::string &rec);
    void ReleaseQuoteDialog(const std::string &text);

    // The trade action on a cell of the answer grid (row from 1); true when a
    // dialog opened.
    bool TryTradeOnQuote(int col, int row);
    bool IsTradeConfirming() const;
    std::vector<WindowHandle> dialogs() const;

    // The countdown (tmrNewQuote): one second.
    TickWait &countdown() { return countdown_; }
    void CountdownTick();

    // Rows and quotes emptied (a successful deletion, the window's close).
    void Clear();

    const std::vector<TCounterpartyRow> &rows() const { return rows_; }
    const std::vector<TInquiryQuote> &quotes() const { return quotes_; }
    // The grid's data rows (index 0 is grid row 1); at least one.
    const std::vector<Row> &cells() const { return cells_; }
    static std::string StateText(const TInquiryQuote *q);
    const TInquiryQuote *FindQuote(const std::string &serial, const std::string &ticket) const;
    int validity() const { return p_.quoteValidity ? *p_.quoteValidity : 0; }
    int columns() const { return int(p_.answerColumns->size()); }

  private:
    TInquiryQuote *findQuote(const std::string &serial, const std::string &ticket);
    TInquiryQuote *findByTradeTicket(const std::string &ticket);
    TCounterpartyRow *FindCounterpartyRow(const std::string &name, const std::string &trader);
    // A new row at the top (decline, refusal) or the bottom (quote).
    int placeRow(bool top);
    void ShowQuote(const TInquiryQuote &q);
    void writeSide(int row, bool buy, const std::string &seconds, const std::string &ticket,
                   const std::string &state, const std::string &amount, const std::string &rate);
    void RedrawAnswerRows();
    Row &cellRow(int row);
    Row emptyRow() const { return Row(size_t(columns())); }
    void setCell(Row &r, InquiryProfile::AnswerRole role, const std::string &text) const;
    std::string rowTrader(const TInquiryQuote &q) const;
    std::string rowName(const TInquiryQuote &q) const;
    void status(const std::string &text);
    void changed();
    std::string inquiryCell(int cell) const;

    const InquiryProfile &p_;
    DeskFrame &frame_;
    Hooks hooks_;
    std::vector<TCounterpartyRow> rows_;
    std::vector<TInquiryQuote> quotes_;
    std::vector<Row> cells_;
    TickWait countdown_;
};

} // namespace korz
