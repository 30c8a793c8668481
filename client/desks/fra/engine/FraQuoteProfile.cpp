/*
 * Fills the FRA quote profile from its table and hooks it to FraObj: the listed contract forms,
 * the market check per rate index, the unit label and the way an order is loaded into a row.
 * ContractCode turns a shown form such as "1x4" into the four-digit code of new quotes.
 */
#include "desks/fra/engine/FraQuoteProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"
#include "desktables/FraQuote.h"

namespace korz
{
namespace
{
std::vector<std::string> fraContractForms(int, const std::vector<std::string> &)
{
    return FraObj ? FraObj->ProductNames : std::vector<std::string>();
}

bool fraMarketCheck(const std::vector<std::string> &keys, const QuoteSide &side, double &rate,
                    const std::string &indexCode)
{
    // Without FraObj, every rate passes the check.
    if (!FraObj)
        return true;
    const std::string contract = trimText(keys.at(0));
    return side.buy ? FraObj->IsValidIndexBuyPrice(contract, rate, indexCode)
                    : FraObj->IsValidIndexSellPrice(contract, rate, indexCode);
}

std::string fraUnitText()
{
    // Integer division, so a UnitValue of 50000 gives a label of 5; the value is 0 without FraObj.
    const int unit = FraObj ? FraObj->UnitValue / 10000 : 0;
    return std::string(" 單位︰") + std::to_string(unit) + "億元";
}
} // namespace

FraQuoteProfile::FraQuoteProfile() : QuoteProfile(1)
{
    desktables::fraQuote(*this);
    hooks.keyList = fraContractForms;
    hooks.keyCode = ContractCode;
    hooks.marketCheck = fraMarketCheck;
    hooks.unitText = fraUnitText;
    hooks.loadOrder = [this](const std::string &contract, int, int, bool buy,
                             std::vector<std::string> &keys, int &side) {
        keys = {contract};
        side = findSide(buy, std::string(), std::string());
        // The row key is the contract alone. The order loads only when findSide finds a side for
        // its direction, buy or sell.
        return side >= 0;
    };
    loadStrikes = 1;
    loadToGroups = false;
    check();
}

std::string FraQuoteProfile::ContractCode(const std::string &form)
{
    const size_t x = form.find('x');
    if (x == std::string::npos)
        return form;
    auto two = [](const std::string &part) {
        // " 4" becomes "04" and "12" stays "12". A longer month keeps only its last two
        // characters, so "123" gives "23".
        const std::string t = "0" + trimText(part);
        return t.substr(t.size() - 2);
    };
    return two(form.substr(0, x)) + two(form.substr(x + 1));
}

} // namespace korz
