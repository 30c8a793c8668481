#pragma once
// What differs between the desks' inquiry answer windows, as data: the
// product digit of the function codes, the registry tag, the product object,
// the grid's titles and widths, how the product's own columns (contract
// form, tenor) are read from an inquiry, the typing limits of the rate and
// amount cells, the length of the answer count and whether a deal is
// announced to the main window.
#include <functional>
#include <string>

namespace korz
{

class TTradeObj;

struct InquiryAnswerProfile {
    std::string digit; // "1" FRA, "2" IRS ...
    int registryTag = 0;
    std::function<TTradeObj *()> product;
    const char *caption = ""; // UTF-8

    // The grid: 16 columns, titles (UTF-8) and widths.
    const char *titles[16] = {};
    int widths[16] = {};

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

    std::string code(const char *lastThree) const { return digit + lastThree; }
};

} // namespace korz
