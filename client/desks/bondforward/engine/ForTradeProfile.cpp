/*
 * Gives the bond forward trade board its profile. The generated trade table sets its values, and a
 * list of hook functions, all reading ForObj, supplies the bond list, keys, best quotes, quote
 * depth and dealer names. A bond is the first seven characters of a combo item, trimmed. Without
 * ForObj the hooks give an empty list, no lines and "****" for a dealer. The confirmation profile
 * is a single static object.
 */
#include "desks/bondforward/engine/ForTradeProfile.h"

#include "core/products/TFor.h"
#include "core/text/CoreText.h"
#include "desktables/BondforwardTrade.h"
#include "desktables/BondforwardTradeConfirm.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

namespace korz
{

const TradeConfirmProfile &ForTradeProfile::confirmProfile()
{
    static const TradeConfirmProfile p = tableProfile(3, desktables::bondforwardTradeConfirm);
    return p;
}

// The board's hooks, in the order of TradeBoardProfile::Hooks.
namespace
{
// The bond: the first seven characters of a combo item.
std::string forBondOf(const std::string &itemText)
{
    // substr(0, 7) on a shorter item keeps the whole item.
    return trimText(itemText.substr(0, 7));
}

std::vector<std::string> forBondItems()
{
    // With no ForObj the list stays empty, so the board has no bonds.
    StringPickList list;
    if (ForObj)
        ForObj->FillProductList(list);
    return list.items;
}

std::string forKeyOf(int, const std::string &itemText)
{
    return forBondOf(itemText);
}

std::string forBondName(const std::string &key)
{
    return key;
}

std::string forItemItself(const std::string &itemText, const std::string &)
{
    return itemText;
}

void forBestQuotes(const TradeBoardSelection &, std::vector<std::string> &lines)
{
    if (ForObj)
        ForObj->GetBestQuotes(&lines);
}

// GetQuoteDepth is asked by position. The index of the bond's first item in forBondItems' order is
// taken as ForObj's index for that bond.
void forDepth(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    const std::string &itemText = s.itemText;
    if (!ForObj)
        return;
    // The first item of the bond: its place in ForObj's list.
    const std::string bond = forBondOf(itemText);
    const std::vector<std::string> items = forBondItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (forBondOf(items[i]) == bond) {
            ForObj->GetQuoteDepth(int(i), &lines);
            return;
        }
    // No item carries the bond, so the case is logged and lines is left as it was given.
    appLog(big5("找不到標的的Index？") + itemText.substr(0, 7), 1);
}

std::string forDealerName(const std::string &code)
{
    return ForObj ? ForObj->GetBrokerName(code) : std::string("****");
}
} // namespace

ForTradeProfile::ForTradeProfile()
    : DeskTradeProfile(3, {forBondItems, forKeyOf, forBondName, forItemItself, forItemItself,
                           forBestQuotes, forDepth, forDealerName, nullptr})
{
    desktables::bondforwardTrade(*this);
    // confirm points at a static profile, so the pointer stays valid for as long as the board
    // lives.
    confirm = &confirmProfile();
    check();
}

} // namespace korz
