#pragma once
// What differs between the desks' inquiry answer windows, as data: the
// product digit of the function codes, the registry tag, the product object,
// the grid's titles, widths and alignments, the window's client width, how
// the product's own columns (contract form, tenor) are read from an inquiry,
// the typing limits of the rate and amount cells, the length of the answer
// count, whether a deal is announced to the main window and whether a resend
// whose inquiry is gone says so.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

class TTradeObj;

// Where the answer window's records hold their fields.
struct InquiryAnswerFields {
    // An inquiry (xx02); the list's items are its body.
    RecordField serial, party, trader, inquiryNo, amount, time, indexCode;
    std::vector<RecordField> product; // what productText reads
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
    std::string digit; // "1" FRA, "2" IRS ...
    int registryTag = 0;
    std::function<TTradeObj *()> product;
    const char *caption = ""; // UTF-8

    // The grid: 16 columns, titles (UTF-8), widths and alignments.
    enum class Align { Left, Right, Center };
    const char *titles[16] = {};
    int widths[16] = {};
    Align alignments[16] = {};
    // The window's client width when it opens (it then fits the grid).
    int clientWidth = 900;

    // An inquiry (xx02) is at least this long; its product column (5) text,
    // and the label of that column in the deal failure box (UTF-8).
    int inquiryLength = 62;
    std::function<std::string(const std::string &rec)> productText;
    const char *productLabel = "";
    // The contract column is painted red, bold and italic.
    bool productColoured = true;

    // Typing: digits before and after the point in the amount and rate cells.
    int amountInt = 2, amountFrac = 1;
    int rateInt = 3, rateFrac = 2;

    // An acknowledged quote counts from 1 while its count is below this; the
    // tick that finds it there times the quote out (FRA 60, IRS 61).
    int answerCountLimit = 60;
    // The deal on a quote (xx220 "0000") goes to the main window's deal panels.
    bool dealNotice = true;
    // A resent quote (after "0048") whose inquiry is no longer in the list
    // says so in a box; otherwise it is dropped without a word.
    bool resendNamesMissingInquiry = false;

    std::string code(const char *lastThree) const { return digit + lastThree; }

    InquiryAnswerFields fields{};
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
};

} // namespace korz
