/*
 * Sets up the bond option trade board: the confirm profile from its table and a list of hooks
 * passed to DeskTradeProfile in the order of TradeBoardProfile::Hooks. Each hook reads OptObj when
 * it exists and otherwise gives an empty list or "****". The board's selection becomes a book mask
 * of bond, term and strike, in which "?" fills each part not chosen.
 */
#include "desks/bondoption/engine/OptTradeProfile.h"

#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desktables/BondoptionTrade.h"
#include "desktables/BondoptionTradeConfirm.h"
#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{

const TradeConfirmProfile &OptTradeProfile::confirmProfile()
{
    static const TradeConfirmProfile p = tableProfile(4, desktables::bondoptionTradeConfirm);
    return p;
}

// The board's hooks, in the order of TradeBoardProfile::Hooks.
namespace
{
// The bond: the first seven characters of a combo item, blank-padded.
std::string optBondOf(const std::string &itemText)
{
    // A longer item text is cut to seven characters; a shorter one is padded with blanks.
    std::string bond = itemText.substr(0, 7);
    bond.resize(7, ' ');
    return bond;
}

// "01" to "04" by the term combo's item.
std::string optTermCode(int term)
{
    // Items 0 to 8 give "01" to "09"; any other item is treated as 0 and gives "01".
    const int week = (term < 0 || term > 8 ? 0 : term) + 1;
    return std::string("0") + char('0' + week);
}

// A strike as the book's key holds it: "000.00".
std::string optStrikeCode(const std::string &strike)
{
    double v = 0;
    // A strike that does not parse, or falls outside 0 to below 1000, becomes "000.00".
    if (!parseDecimalText(trimText(strike), v) || v < 0 || v >= 1000)
        v = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%06.2f", v);
    return buf;
}

std::vector<std::string> optBondItems()
{
    std::vector<std::string> list;
    if (OptObj)
        OptObj->GetBondList(list);
    return list;
}

std::string optKeyOf(int, const std::string &itemText)
{
    return trimText(optBondOf(itemText));
}

std::string optKeyItself(const std::string &key)
{
    return key;
}

std::string optItemItself(const std::string &itemText, const std::string &)
{
    return itemText;
}

void optBestQuotes(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    lines.clear();
    if (OptObj)
        OptObj->GetBestQuotes(OptTradeProfile::mask(s), &lines);
}

void optDepth(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    lines.clear();
    if (OptObj)
        OptObj->GetQuoteDepth(optBondOf(s.itemText), optTermCode(s.term),
                              optStrikeCode(s.strikeText), &lines);
}

std::string optDealerName(const std::string &code)
{
    return OptObj ? OptObj->GetBrokerName(code) : std::string("****");
}

std::vector<std::string> optStrikeItems(const std::string &itemText)
{
    std::vector<std::string> list;
    if (OptObj)
        OptObj->SetStrikeList(optBondOf(itemText), list);
    return list;
}
} // namespace

std::string OptTradeProfile::mask(const TradeBoardSelection &s)
{
    // Item 0 and strike 0 count as nothing chosen, so no bond, term item 1 and no strike give
    // seven "?", "02" and six "?".
    return (s.item > 0 ? optBondOf(s.itemText) : std::string(7, '?')) + optTermCode(s.term) +
           (s.strike > 0 ? optStrikeCode(s.strikeText) : std::string(6, '?'));
}

OptTradeProfile::OptTradeProfile()
    : DeskTradeProfile(4, {optBondItems, optKeyOf, optKeyItself, optItemItself, optItemItself,
                           optBestQuotes, optDepth, optDealerName, optStrikeItems})
{
    desktables::bondoptionTrade(*this);
    // Points at the function-local static confirmProfile, which lives for the rest of the program.
    confirm = &confirmProfile();
    check();
}

} // namespace korz
