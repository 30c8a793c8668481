/*
 * Fills the shared deal query profile for bond forwards. The generated table gives its columns and
 * values, and giveForDealHooks then adds dealer names from ForObj, the desk's own cell conversions
 * and a 120-wide print head. ForDealCellText handles display numbers 6, 11, 16 and 17 itself and
 * passes every other number to DealSharedCellText. The profile is built once, on the first call,
 * and shared after that.
 */
#include "desks/bondforward/engine/ForDealQueryProfile.h"

#include "core/products/TFor.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/DealCellFormat.h"
#include "desktables/BondforwardDealQuery.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

// Cuts s to the length big5Prefix gives for n bytes; the print head uses this to cut the trader to
// 10.
std::string forFirstBytes(const std::string &s, int n)
{
    return s.substr(0, size_t(big5Prefix(s, n)));
}

// The print's head: the title, the list date and the totals in a page of 120.
std::vector<std::string> forPrintHead(const DealHead &h)
{
    // Rules and blank lines are 120 wide. The total lines pad their first item to 31 and their
    // second to 27, with one space after each, so the third item starts at column 60 (31 + 1 + 27
    // + 1).
    return {
        std::string(50, ' ') + big5("債券遠期-成交狀況查詢"),
        std::string(120, ' '),
        std::string(96, ' ') + big5("列表日期:") + h.listDate,
        std::string(120, ' '),
        std::string(120, '='),
        PadRight(big5("證券商   : ") + trimText(h.firm), 31, ' ') + " " + big5("交易員     : ") +
            forFirstBytes(h.trader, 10),
        PadRight(big5("累計買進 : ") + h.buy + big5("億元"), 31, ' ') + " " +
            PadRight(big5("累計成交 : ") + h.sum + big5("億元"), 27, ' ') + " " +
            big5("成交日期 : ") + h.tradeDate,
        PadRight(big5("累計賣出 : ") + h.sell + big5("億元"), 31, ' ') + " " +
            PadRight(big5("買賣超　 : ") + h.diff + big5("億元"), 27, ' ') + " " +
            big5("交易員限額 : ") + h.limit,
        std::string(120, '-'),
    };
}

void giveForDealHooks(DealQueryProfile &p)
{
    p.placeLineFields();
    // The dealer list's name, "****" for a firm it lacks a name for.
    p.brokerName = [](const std::string &code) {
        return ForObj ? ForObj->GetBrokerName(code) : std::string("****");
    };
    p.format = ForDealCellText;
    p.printHead = forPrintHead;
    // Matches the 120-wide rules of forPrintHead.
    p.printRule = 120;
}

} // namespace

std::string ForDealCellText(int display, const std::string &raw)
{
    switch (display) {
    case 6:
        return DealNumberText(raw, 4, 4);
    case 11:
        return DealNumberText(raw, 1, 3);
    case 16:
        // Only a whole yyyymmdd is a date; anything else shows as it came.
        return raw.size() == 8 ? DealSlashDateText(raw) : raw;
    case 17: {
        long long weeks = 0;
        // The text is trimmed before parsing, so " 3 " gives "3 週"; "0", "-2" or text that does
        // not parse gives an empty cell.
        if (!parseIntText(trimText(raw), weeks) || weeks <= 0)
            return std::string();
        return std::to_string(weeks) + big5(" 週");
    }
    default:
        return DealSharedCellText(display, raw);
    }
}

const DealQueryProfile &ForDealQueryProfile()
{
    // A function-local static, built on the first call; every later caller gets the same object.
    static const DealQueryProfile profile =
        tableProfile(3, desktables::bondforwardDealQuery, giveForDealHooks);
    return profile;
}

} // namespace korz
