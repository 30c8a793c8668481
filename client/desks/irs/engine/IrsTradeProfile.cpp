/*
 * Fills the IRS trade board's profile from its desk tables and gives DeskTradeProfile a set of
 * free functions that read IrsObj. When IrsObj is absent they return empty lists, leave lines
 * untouched or mask the dealer's name. The confirm profile is built on the first call and then
 * shared by every board.
 */
#include "desks/irs/engine/IrsTradeProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "desktables/IrsTrade.h"
#include "desktables/IrsTradeConfirm.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

namespace korz
{

const TradeConfirmProfile &IrsTradeProfile::confirmProfile()
{
    // A function-local static, so the table is read once and the returned reference stays valid
    // for the whole run.
    static const TradeConfirmProfile p = tableProfile(2, desktables::irsTradeConfirm);
    return p;
}

// The board's hooks, in the order of TradeBoardProfile::Hooks.
namespace
{
std::vector<std::string> irsTenorItems()
{
    StringPickList list;
    if (IrsObj)
        IrsObj->FillProductList(list);
    return list.items;
}

std::string irsTenorOf(int, const std::string &itemText)
{
    // The tenor key is the first two characters of the item; a shorter text comes back whole.
    return itemText.substr(0, 2);
}

std::string irsTenorName(const std::string &key)
{
    // Every change of a row names its key: the unit is converted once.
    static const std::string years = big5(" 年");
    // The shown name is the key's integer value and " 年", so "05" reads "5 年" once intOrDefault
    // parses it as 5.
    return std::to_string(intOrDefault(key, 0)) + years;
}

std::string irsItemItself(const std::string &itemText, const std::string &)
{
    return itemText;
}

void irsBestQuotes(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    if (IrsObj)
        IrsObj->GetBestQuotes(&lines, s.indexCode);
}

void irsDepth(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    const std::string &itemText = s.itemText;
    const std::string &indexCode = s.indexCode;
    if (!IrsObj)
        return;
    // The first item of the tenor's two digits: its place in IrsObj's list.
    const std::vector<std::string> items = irsTenorItems();
    // The index given to GetQuoteDepth is the item's place in the list FillProductList returns,
    // and only the first match counts. A tenor with no matching item leaves lines unchanged.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].compare(0, 2, itemText, 0, 2) == 0) {
            IrsObj->GetQuoteDepth(int(i), &lines, indexCode);
            return;
        }
}

std::string irsDealerName(const std::string &code)
{
    // Without IrsObj, every dealer is shown as "****".
    return IrsObj ? IrsObj->GetBrokerName(code) : std::string("****");
}
} // namespace

IrsTradeProfile::IrsTradeProfile()
    : DeskTradeProfile(2, {irsTenorItems, irsTenorOf, irsTenorName, irsItemItself, irsItemItself,
                           irsBestQuotes, irsDepth, irsDealerName, nullptr})
{
    desktables::irsTrade(*this);
    // confirm points at the shared static profile, which outlives every board.
    confirm = &confirmProfile();
    check();
}

} // namespace korz
