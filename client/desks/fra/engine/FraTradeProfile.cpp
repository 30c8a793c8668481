/*
 * Builds the FRA trade board profile from its table values, its shared confirmation profile and
 * its hooks. The hooks read contracts, best quotes and quote depth from FraObj, and dealer names
 * from plixAP. A hook gives empty results, or passes its input back, when its object is absent.
 */
#include "desks/fra/engine/FraTradeProfile.h"

#include "core/objects/TplixAP.h"
#include "core/products/TFra.h"
#include "desktables/FraTrade.h"
#include "desktables/FraTradeConfirm.h"

namespace korz
{

const TradeConfirmProfile &FraTradeProfile::confirmProfile()
{
    static const TradeConfirmProfile p = tableProfile(1, desktables::fraTradeConfirm);
    return p;
}

// The board's hooks, in the order of TradeBoardProfile::Hooks.
namespace
{
std::vector<std::string> fraContractNames()
{
    std::vector<std::string> names;
    if (FraObj)
        FraObj->GetContractNames(names);
    return names;
}

std::string fraContractOf(int item, const std::string &)
{
    // Board items count from 1 while FraObj's contracts count from 0, so item 1 is contract 0.
    // fraDepth shifts the item the same way.
    return FraObj ? FraObj->GetContractCode(item - 1) : std::string();
}

std::string fraContractKeyName(const std::string &key)
{
    return TFra::ContractName(key);
}

std::string fraKeyItself(const std::string &, const std::string &key)
{
    return key;
}

std::string fraContractName(const std::string &, const std::string &key)
{
    return TFra::ContractName(key);
}

void fraBestQuotes(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    if (FraObj)
        FraObj->GetBestQuotes(&lines, s.indexCode);
}

void fraDepth(const TradeBoardSelection &s, std::vector<std::string> &lines)
{
    if (FraObj)
        FraObj->GetQuoteDepth(s.item - 1, &lines, s.indexCode);
}

std::string fraDealerName(const std::string &code)
{
    // Without plixAP, the dealer code itself is shown.
    return plixAP ? plixAP->GetBrokerName(code) : code;
}
} // namespace

FraTradeProfile::FraTradeProfile()
    : DeskTradeProfile(1, {fraContractNames, fraContractOf, fraContractKeyName, fraKeyItself,
                           fraContractName, fraBestQuotes, fraDepth, fraDealerName, nullptr})
{
    desktables::fraTrade(*this);
    // confirm points at the function-local static of confirmProfile, so it stays valid for the
    // whole run and matches what the dialog uses.
    confirm = &confirmProfile();
    check();
}

} // namespace korz
