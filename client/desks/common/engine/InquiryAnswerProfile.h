#pragma once
// What differs between the desks' inquiry answer windows, as data: the
// product digit of the function codes, record fields and product object,
// the grid's titles, widths and alignments, the window's client width, how
// the product's own columns (contract form, tenor) are read from an inquiry,
// what column 4 shows, the typing limits of the rate and amount cells, the
// order question of a quote, the lines of the deal failure box, the length of
// the answer count, whether a deal is announced to the main window and
// whether a resend whose inquiry is gone says so.
#include "desks/common/engine/DeskDigit.h"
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

    // The grid: 16 columns, titles (UTF-8), widths and alignments.
    enum class Align { Left, Right, Center };
    Required<std::array<const char *, 16>> titles{"titles"};
    Required<std::array<int, 16>> widths{"widths"};
    Required<std::array<Align, 16>> alignments{"alignments"};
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

    // Keys in the grid: Right and Tab do nothing in column `keyStopCol`; End
    // does nothing, or moves to column `endMovesTo` (-1: it stays).
    Required<int> keyStopCol{"keyStopCol"};
    Required<int> endMovesTo{"endMovesTo"};

    // Typing: digits before and after the point in the amount and rate cells.
    Required<int> amountInt{"amountInt"}, amountFrac{"amountFrac"};
    Required<int> rateInt{"rateInt"}, rateFrac{"rateFrac"};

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

    // An acknowledged quote counts from 1 while its count is below this; the
    // tick that finds it there times the quote out (FRA 60, IRS 61).
    Required<int> answerCountLimit{"answerCountLimit"};
    // The deal on a quote (xx220 "0000") goes to the main window's deal panels.
    Required<bool> dealNotice{"dealNotice"};
    // A quote resent after "0048" carries its amount as the first did;
    // otherwise its amount is blank.
    Required<bool> resendCarriesAmount{"resendCarriesAmount"};
    // A resent quote (after "0048") whose inquiry is no longer in the list
    // says so in a box; otherwise it is dropped without a word.
    Required<bool> resendNamesMissingInquiry{"resendNamesMissingInquiry"};

    std::string code(const char *lastThree) const { return desk.code(lastThree); }
    TTradeObj *product() const { return desk.product(); }

    const InquiryAnswerFields fields;
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
};

} // namespace korz
