/*
 * Builds the bond option deal query's profile once from its table, then gives it the desk's hooks:
 * broker names read through OptObj, its own cell conversions in front of the shared ones, and the
 * print and copy heads built from the deal totals. The print head is laid out for a 158-character
 * page, and printRule is set to the same width.
 */
#include "desks/bondoption/engine/OptDealQueryProfile.h"

#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/DealCellFormat.h"
#include "desktables/BondoptionDealQuery.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

// The print's head: the title, the list date and the totals in a page of
// 158; neither the limit nor the Delta sum.
std::vector<std::string> optPrintHead(const DealHead &h)
{
    return {
        std::string(65, ' ') + big5("債券選擇權-成交狀況查詢"),
        std::string(120, ' '),
        std::string(120, ' ') + big5("列表日期:") + h.listDate,
        std::string(120, ' '),
        std::string(158, '='),
        PadRight(big5("交易商   : ") + trimText(h.firm), 31, ' ') + " " + big5("交易員     : ") +
            h.trader,
        PadRight(big5("累計買進 : ") + h.buy + big5("億元"), 31, ' ') + " " +
            PadRight(big5("買賣超 :  ") + h.diff + big5("億元"), 27, ' ') + " " +
            big5("成交日期 : ") + h.tradeDate,
        PadRight(big5("累計賣出 : ") + h.sell + big5("億元"), 31, ' '),
        PadRight(big5("累計成交 : ") + h.sum + big5("億元"), 31, ' ') + " ",
        std::string(158, '-'),
    };
}

// The copy's head: the titles follow the sales' line directly.
std::vector<std::string> optCopyHead(const DealHead &h)
{
    const std::string tab = "\t";
    return {
        big5("證券商") + tab + trimText(h.firm) + tab + big5("交易員") + tab + trimText(h.trader),
        big5("累計買進") + tab + h.buy + tab + big5("億元") + tab + big5("買賣超") + tab + h.diff +
            tab + big5("億元") + tab + big5("成交日期") + tab + h.tradeDate,
        big5("累計賣出") + tab + h.sell + tab + big5("億元"),
    };
}

void giveOptDealHooks(DealQueryProfile &p)
{
    p.placeLineFields();
    p.brokerName = [](const std::string &code) {
        // Without OptObj, every broker code shows as "****".
        return OptObj ? OptObj->GetBrokerName(code) : std::string("****");
    };
    p.format = OptDealCellText;
    p.printHead = optPrintHead;
    p.copyHead = optCopyHead;
    // The same width as the "=" and "-" lines of optPrintHead.
    p.printRule = 158;
}

} // namespace

std::string OptDealCellText(int display, const std::string &raw)
{
    // Any display number not handled here goes to DealSharedCellText, so the cases below take the
    // place of the shared conversion only for 4, 6, 7, 11, 16 and 19.
    switch (display) {
    case 4:
        return DealNumberText(raw, 4, 4);
    case 6:
        return DealNumberText(raw, 2, 4);
    case 7:
        return DealNumberText(raw, 0, 0);
    case 11:
        return DealNumberText(raw, 1, 3);
    case 16:
        // By position, whatever the text holds.
        return DealSlashDateText(raw);
    case 19: {
        const std::string t = trimText(raw);
        // Only a trimmed "C" or "P" gets a word; any other text, a blank one included, shows
        // empty.
        return t == "C" ? std::string("Call") : t == "P" ? std::string("Put") : std::string();
    }
    default:
        return DealSharedCellText(display, raw);
    }
}

const DealQueryProfile &OptDealQueryProfile()
{
    // Built on the first call as a function-local static, so every caller shares this one profile.
    static const DealQueryProfile profile =
        tableProfile(4, desktables::bondoptionDealQuery, giveOptDealHooks);
    return profile;
}

} // namespace korz
