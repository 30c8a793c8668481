/*
 * Builds the IRS quote window's profile: the constructor fills it from the desk table, then sets
 * hooks that read the tenor list from IrsObj, turn tenor texts into two-character codes and ask
 * IrsObj whether a rate passes its buy or sell index check. check() runs last, after every value
 * and hook is in place.
 */
#include "desks/irs/engine/IrsQuoteProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "desktables/IrsQuote.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
std::vector<std::string> irsTenorKeys(int, const std::vector<std::string> &)
{
    return IrsObj ? IrsObj->ProductKeys : std::vector<std::string>();
}

bool irsMarketCheck(const std::vector<std::string> &keys, const QuoteSide &side, double &rate,
                    const std::string &indexCode)
{
    // With no IrsObj loaded the check lets every rate through rather than refusing it.
    if (!IrsObj)
        return true;
    // The key is the tenor's code fitted to two characters, then the side's quote set; keys.at(0)
    // throws on an empty key list.
    const std::string key = fitBig5(IrsQuoteProfile::TenorCode(keys.at(0)), 2) + side.quoteSet;
    return side.buy ? IrsObj->IsValidIndexBuyPrice(key, rate, indexCode)
                    : IrsObj->IsValidIndexSellPrice(key, rate, indexCode);
}
} // namespace

IrsQuoteProfile::IrsQuoteProfile() : QuoteProfile(2)
{
    desktables::irsQuote(*this);
    hooks.keyList = irsTenorKeys;
    hooks.keyCode = TenorCode;
    hooks.marketCheck = irsMarketCheck;
    // The window has no unit label.
    hooks.unitText = [] { return std::string(); };
    // A load run buys in 3億 and sells in 5億.
    hooks.loadOrder = [this](const std::string &tenor, int, int, bool buy,
                             std::vector<std::string> &keys, int &side) {
        keys = {tenor};
        // A side number below zero means findSide found no side, and the order is refused.
        side = findSide(buy, buy ? "03" : "05", std::string());
        return side >= 0;
    };
    loadStrikes = 1;
    loadToGroups = false;
    check();
}

std::string IrsQuoteProfile::TenorCode(const std::string &tenor)
{
    const size_t year = tenor.find(big5("年"));
    if (year == std::string::npos)
        return tenor;
    // Worked example: "2 年" gives "0" + "2" = "02", whose last two are "02"; "10 年" gives "010",
    // whose last two are "10".
    const std::string t = "0" + trimText(tenor.substr(0, year));
    return t.substr(t.size() - 2);
}

} // namespace korz
