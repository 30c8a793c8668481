#include "desks/bondforward/engine/ForQuoteProfile.h"

#include "core/products/TFor.h"
#include "core/text/CoreText.h"
#include "desktables/BondforwardQuote.h"

namespace korz
{
namespace
{
// ForObj's bonds (the window trims, sorts and drops the doubles).
std::vector<std::string> forBonds(int, const std::vector<std::string> &)
{
    return ForObj ? ForObj->ProductKeys : std::vector<std::string>();
}

bool forMarketCheck(const std::vector<std::string> &keys, const QuoteSide &side, double &rate,
                    const std::string &)
{
    if (!ForObj)
        return true;
    const std::string key = ForQuoteProfile::BookKey(keys.at(0), side.quoteSet);
    return side.buy ? ForObj->IsValidBuyPrice(key, rate) : ForObj->IsValidSellPrice(key, rate);
}

std::string forUnitText()
{
    const int unit = ForObj ? ForObj->UnitValue : 0;
    return std::string(" 單位︰") + std::to_string(unit) + "萬元";
}
} // namespace

ForQuoteProfile::ForQuoteProfile() : QuoteProfile(3)
{
    desktables::bondforwardQuote(*this);
    hooks.keyList = forBonds;
    // The bond as the row holds it; the record pads it to its field.
    hooks.keyCode = [](const std::string &bond) { return bond; };
    hooks.marketCheck = forMarketCheck;
    hooks.unitText = forUnitText;
    // The tenor in weeks is the term.
    hooks.loadOrder = [this](const std::string &bond, int term, int, bool buy,
                             std::vector<std::string> &keys, int &side) {
        keys = {bond};
        side = findSide(buy, "0" + std::to_string(term), std::string());
        return side >= 0;
    };
    loadStrikes = 1;
    loadToGroups = true;
    check();
}

std::string ForQuoteProfile::BookKey(const std::string &bond, const std::string &tenor)
{
    std::string key = trimText(bond);
    if (key.size() < 7)
        key.resize(7, ' ');
    return key + tenor;
}

} // namespace korz
