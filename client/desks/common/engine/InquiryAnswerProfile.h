#pragma once
// What differs between the desks' inquiry answer windows, as data: the
// product digit of the function codes, record fields and product object,
// the grid's titles, widths and alignments, the window's client width, how
// the product's own columns (contract form, tenor) are read from an inquiry,
// what column 4 shows, where the grid holds each part and the desk's further
// columns, the ways an inquiry may ask to be quoted (each with its typing
// limits and the form the quote is sent in), the order question of a quote, the lines of the deal
// failure box, the length of the answer count, whether a deal is announced to the main window and
// whether a resend whose inquiry is gone says so.
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/engine/InquiryAnswerTypes.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

class TTradeObj;

// Where the answer window's records hold their fields.
struct InquiryAnswerFields {
    // An inquiry (xx02); the list's items are its body.
    RecordField serial, party, trader, inquiryNo, amount, time;
    // The list (xx15): its count, the inquiries' bodies following it.
    RecordField listCount;
    // A refusal or decline (xx03).
    RecordField answerKind, answerInquiryNo, answerSerial;
    int answerLength;
    // A new quote (xx05), a change (xx18) and a withdrawal (xx08).
    RecordField newFlag, newSeq, newQuote, newInquiryNo, newSerial, newSide, newRate, newAmount;
    int newLength;
    RecordField changeFlag, changeSeq, changeQuote, changeRate;
    // The change's amount, where the desk's change carries one (width 0: none).
    RecordField changeAmount{nullptr, 0, 0};
    int changeLength;
    RecordField withdrawFlag, withdrawSeq, withdrawQuote;
    int withdrawLength;
    // The acknowledgement of a new quote or change (xx06), of a withdrawal
    // (xx13), an inquiry deleted (xx12) and the count's end (xx19).
    RecordField ackQuote, ackSeconds;
    RecordField withdrawnQuote;
    RecordField deletedSerial, deletedInquiryNo;
    RecordField endQuote;
    // A deal (xx220).
    RecordField dealTrade, dealQuote, dealParty, dealRate, dealTime;
};

struct InquiryAnswerProfile {
    // The function codes, record fields and product object are those of the
    // desk's digit (xx02, xx03 ... and x220).
    explicit InquiryAnswerProfile(int digit);

    const DeskDigit desk;
    Required<const char *> caption{"caption"}; // UTF-8

    // The grid: one title (UTF-8), width and alignment per column.
    enum class Align { Left, Right, Center };
    Required<std::vector<const char *>> titles{"titles"};
    Required<std::vector<int>> widths{"widths"};
    Required<std::vector<Align>> alignments{"alignments"};
    // The column of each part of a row, in AnswerCol's order, and whether
    // the sell amount is typed as the buy amount is.
    Required<std::vector<int>> columns{"columns"};
    Required<bool> sellAmountEditable{"sellAmountEditable"};
    // The desk's further columns (strike, call/put ...): each filled from
    // the inquiry by its hook.
    struct ExtraColumn {
        int col;
        std::function<std::string(const std::string &rec)> text; // Big5
    };
    std::vector<ExtraColumn> extraColumns;
    // Columns that are never narrower than a text of theirs in the grid's
    // font (a date whole): the column and a widest text (UTF-8).
    struct WideText {
        int col;
        const char *text;
    };
    std::vector<WideText> wideTexts;
    // The window's client width when it opens (it then fits the grid).
    Required<int> clientWidth{"clientWidth"};

    // An inquiry (xx02) is at least as long as its layout.
    const int inquiryLength;
    // Column 4: the inquiry's field `itemField` as received, or, when it is a
    // rate index code (`itemIsRateIndex`), the index's name.
    Required<RecordField> itemField{"itemField"};
    Required<bool> itemIsRateIndex{"itemIsRateIndex"};
    // The inquiry's fields of the product column (5), as the desk's layout
    // names them, and its text.
    Required<std::vector<RecordField>> productFields{"productFields"};
    Required<std::function<std::string(const std::string &rec)>> productText{"productText"};
    // The contract column is painted red, bold and italic.
    Required<bool> productColoured{"productColoured"};
    // The columns painted blue; the ticket column in the desktop's colour;
    // a dealt side's cells in the desktop's colour; the tool bar's colour
    // (0x00BBGGRR).
    Required<std::vector<int>> blueColumns{"blueColumns"};
    Required<bool> ticketColoured{"ticketColoured"};
    Required<bool> dealtColoured{"dealtColoured"};
    Required<int> toolbarColour{"toolbarColour"};

    // Keys in the grid: Right and Tab do nothing in column `keyStopCol`; End
    // does nothing, or moves to column `endMovesTo` (-1: it stays).
    Required<int> keyStopCol{"keyStopCol"};
    Required<int> endMovesTo{"endMovesTo"};

    // Typing: digits before and after the point in the amount cells.
    Required<int> amountInt{"amountInt"}, amountFrac{"amountFrac"};
    // The ways an inquiry may ask to be quoted: its code in the inquiry's
    // `methodField` ('\0' for a desk with one way, which has no such field),
    // the word the texts use (UTF-8), the typing of the rate cells (digits
    // before the point, 0 for no rule, and after it; at most `rateChars`
    // characters, 0 for the cell's 8) and the form the rate is sent in: as
    // typed, zero-padded on the left (`padded`), or 3 digits, the point, 4.
    struct QuoteMethod {
        char code;
        const char *text;
        int rateInt, rateFrac, rateChars;
        bool padded;
    };
    Required<std::vector<QuoteMethod>> methods{"methods"};
    RecordField methodField{nullptr, 0, 0};
    // A rate above this is refused (0: no ceiling).
    Required<double> rateCeiling{"rateCeiling"};
    // The amounts are part of the quote: an amount of 0 stops a quote as a
    // rate of 0 does, and an amount changed alone is a change.
    Required<bool> amountIsQuoted{"amountIsQuoted"};
    // The warning while the row's answer counts (UTF-8).
    Required<const char *> countingWarning{"countingWarning"};

    // The quote action first asks this question (UTF-8; Yes goes on) when
    // both rates are typed and the sell rate lies below the buy rate, or,
    // with `sellAboveBuyAsks` (yields), above it.
    Required<bool> sellAboveBuyAsks{"sellAboveBuyAsks"};
    Required<const char *> orderQuestion{"orderQuestion"};

    // The box of a failed deal (xx220 "0007", "0010", "0011", "0045"): one
    // line per entry, its label (UTF-8) and what follows it.
    enum class DealLine {
        Product,       // column 5
        Item,          // column 4
        Rate,          // the deal's rate
        Side,          // 買進 or 賣出
        Party,         // the counterparty's code, "  " and column 2
        InquiryTicket, // column 1
        QuoteTicket,
        TradeTicket,
        Failure // the error text of the deal's status
    };
    struct DealFailureLine {
        const char *label;
        DealLine value;
    };
    Required<std::vector<DealFailureLine>> dealFailureLines{"dealFailureLines"};

    // Every acknowledgement (xx06) sets the answer seconds the count's end
    // counts from, a change's too; else only that of a new quote.
    Required<bool> everyAckSetsSeconds{"everyAckSetsSeconds"};
    // An acknowledged quote counts from 1 while its count is below this; the
    // tick that finds it there times the quote out (FRA 60, IRS 61).
    Required<int> answerCountLimit{"answerCountLimit"};
    // The deal on a quote (xx220 "0000") goes to the main window's deal panels.
    Required<bool> dealNotice{"dealNotice"};
    // A quote resent after "0048" carries its amount as the first did;
    // otherwise its amount is blank.
    Required<bool> resendCarriesAmount{"resendCarriesAmount"};
    // A contract date yyyymmdd as a grid shows it, "yyyy/mm/dd"; a date of
    // another length as received.
    static std::string slashedDate(const std::string &field);

    // A resent quote (after "0048") whose inquiry is no longer in the list
    // says so in a box; otherwise it is dropped without a word.
    Required<bool> resendNamesMissingInquiry{"resendNamesMissingInquiry"};

    std::string code(const char *lastThree) const { return desk.code(lastThree); }
    // Where the grid holds each part (from `columns`).
    AnswerGrid grid() const;
    // The way the inquiry asks to be quoted (the first for an unknown code).
    const QuoteMethod &method(char code) const;
    bool knowsMethod(char code) const;
    TTradeObj *product() const { return desk.product(); }

    const InquiryAnswerFields fields;
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
};

} // namespace korz
