/*
 * Supplies the product part of the bond option quote window: key lists from OptObj, the series
 * fields of a new quote, the stored row and the market-best check. A strike appears in three
 * forms: the text OptObj holds, the six-character record field made by StrikeField, and its
 * 1-based place in the bond's list, found by StrikeIndex and read back by StrikeOf. Stored rows
 * keep the place and turn it back into the rate when read. Bonds are padded to seven characters
 * before each lookup in TradeBonds.
 */
#include "desks/bondoption/engine/OptQuoteProfile.h"

#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"
#include "core/text/TextHelpers.h"
#include "desktables/BondoptionQuote.h"
#include "platform/Big5Text.h"

#include <cmath>
#include <cstdio>

namespace korz
{
namespace
{
std::string paddedBond(const std::string &bond)
{
    std::string id = trimText(bond);
    // An id of seven characters or more is kept whole, not cut.
    if (id.size() < 7)
        id.resize(7, ' ');
    return id;
}

bool strikeValue(const std::string &text, double &value)
{
    // Text that parses to infinity or NaN is refused as well.
    return parseDecimalText(trimText(text), value) && std::isfinite(value);
}

// The lists of OptObj: the bonds, the strikes of the row's bond above 0 as
// "####0.00", the terms followed by "週".
std::vector<std::string> optKeyList(int column, const std::vector<std::string> &rowKeys)
{
    std::vector<std::string> list;
    if (!OptObj)
        return list;
    switch (column) {
    case OptQuoteProfile::cBond:
        OptObj->GetBondList(list);
        break;
    case OptQuoteProfile::cStrike: {
        // A row with no bond chosen gets an empty strike list.
        if (rowKeys.empty() || trimText(rowKeys.front()).empty())
            break;
        const auto it = OptObj->TradeBonds.find(paddedBond(rowKeys.front()));
        if (it == OptObj->TradeBonds.end())
            break;
        for (const std::string &s : it->second.Strikes) {
            double v = 0;
            // Strikes that do not parse, or are 0 or below, are left out of the list.
            if (strikeValue(s, v) && v > 0)
                list.push_back(FormatStrike(s));
        }
        break;
    }
    case OptQuoteProfile::cWeek:
        OptObj->GetWeekList(list);
        break;
    default:
        break;
    }
    return list;
}

bool optMarketCheck(const std::vector<std::string> &keys, const QuoteSide &side, double &rate,
                    const std::string &)
{
    // The check passes whenever it cannot be judged: there is no OptObj, there are fewer than
    // three keys, or the side has no call or put.
    if (!OptObj || keys.size() < 3 || !side.putOrCall)
        return true;
    const std::string key =
        OptQuoteProfile::BookKey(keys[OptQuoteProfile::cBond], keys[OptQuoteProfile::cWeek],
                                 keys[OptQuoteProfile::cStrike], side.putOrCall);
    // A strike that is no rate gives an empty key, which also passes.
    if (key.empty())
        return true;
    return side.buy ? OptObj->IsValidBuyPrice(key, rate) : OptObj->IsValidSellPrice(key, rate);
}

std::string optUnitText()
{
    const long long unit = OptObj ? OptObj->UnitValue : 0;
    // A whole number of units of 10000 shows without decimals (200000 gives "20"); any other value
    // shows with four decimals (15000 gives "1.5000").
    const std::string amount =
        unit % 10000 == 0 ? std::to_string(unit / 10000) : FormatFixed(double(unit) / 10000, 4);
    return std::string(" 單位︰") + amount + "億元";
}
} // namespace

OptQuoteProfile::OptQuoteProfile()
    : QuoteProfile(4), tenorField_(layout::field(newCode, "OptTenor")),
      strikeField_(layout::field(newCode, "StrikeRate")),
      putOrCallField_(layout::field(newCode, "PutOrCall"))
{
    desktables::bondoptionQuote(*this);
    hooks.keyList = optKeyList;
    // The bond as the row holds it; the record pads it to its field.
    hooks.keyCode = [](const std::string &bond) { return bond; };
    hooks.marketCheck = optMarketCheck;
    hooks.unitText = optUnitText;
    // Calls are bought, puts sold; the strike is the bond's s-th above 0.
    hooks.loadOrder = [this](const std::string &bond, int term, int strike, bool buy,
                             std::vector<std::string> &keys, int &side) {
        const std::string rate = StrikeOf(bond, strike);
        if (rate.empty())
            return false;
        // The keys follow KeyColumn's order (bond, strike, week, counterparty left blank); a term
        // of 3 gives "03".
        keys = {trimText(bond), rate, "0" + std::to_string(term), std::string()};
        // When the window has no side for this buy flag and "C" or "P", findSide's negative result
        // stops the load.
        side = findSide(buy, std::string(), buy ? "C" : "P");
        return side >= 0;
    };
    loadStrikes = 10;
    loadToGroups = true;
    check();
}

std::string OptQuoteProfile::StrikeOf(const std::string &bond, int place)
{
    // Places count from 1, so 0 or a negative place gives an empty result.
    if (!OptObj || place < 1)
        return std::string();
    const auto it = OptObj->TradeBonds.find(paddedBond(bond));
    if (it == OptObj->TradeBonds.end() || place > int(it->second.Strikes.size()))
        return std::string();
    const std::string &strike = it->second.Strikes[size_t(place - 1)];
    double v = 0;
    // The strike is returned as OptObj holds the text, not reformatted.
    return strikeValue(strike, v) && v > 0 ? strike : std::string();
}

std::string OptQuoteProfile::StrikeField(const std::string &strike)
{
    double v = 0;
    // The upper bound 999.995 keeps rounding from reaching "1000.00", which would be seven
    // characters; 1.5 gives "001.50" and 999.994 gives "999.99".
    if (!strikeValue(strike, v) || v < 0 || v >= 999.995)
        return std::string();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06.2f", v);
    return buf;
}

std::string OptQuoteProfile::BookKey(const std::string &bond, const std::string &week,
                                     const std::string &strike, const std::string &putOrCall)
{
    const std::string field = StrikeField(strike);
    if (field.empty())
        return std::string();
    // The key is seven characters of bond, two of term ("01週" gives "01"), six of strike, then "C"
    // or "P".
    return paddedBond(bond) + week.substr(0, 2) + field + putOrCall;
}

std::string OptQuoteProfile::StrikeIndex(const std::string &bond, const std::string &strike)
{
    double wanted = 0;
    if (!OptObj || !strikeValue(strike, wanted))
        return std::string();
    const auto it = OptObj->TradeBonds.find(paddedBond(bond));
    if (it == OptObj->TradeBonds.end())
        return std::string();
    const std::vector<std::string> &strikes = it->second.Strikes;
    // The strikes are compared as numbers within 0.005, so "1.5" finds "1.50"; at most 99 places
    // are searched, the most two digits can hold.
    for (size_t i = 0; i < strikes.size() && i < 99; ++i) {
        double v = 0;
        if (strikeValue(strikes[i], v) && std::fabs(v - wanted) < 0.005) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02d", int(i + 1));
            return buf;
        }
    }
    return std::string();
}

bool OptQuoteProfile::fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                                        int side) const
{
    const QuoteSide &s = sides.at(size_t(side));
    const std::string strike = StrikeField(keys.at(cStrike));
    // When the strike is no rate, only this write is made, with a field of length 0 at the
    // strike's position, and none of the series fields is written.
    if (strike.empty())
        return w.text(RecordField{strikeField_.name, strikeField_.pos, 0}, keys.at(cStrike));
    // The && chain stops at the first write that fails and returns false.
    return w.text(keyField, keyCode(keys.at(cBond))) &&
           w.text(tenorField_, keys.at(cWeek).substr(0, 2)) && w.text(strikeField_, strike) &&
           w.text(putOrCallField_, s.putOrCall ? s.putOrCall : "") &&
           w.text(fields.side, s.buy ? "B" : "S");
}

bool OptQuoteProfile::parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                                     std::vector<char> &flags) const
{
    std::vector<std::string> items;
    int count = 0;
    // A stored row reads: counterparty, bond, term, strike place, then one flag for each side.
    SplitStr(value, count, ",", items);
    if (items.size() < 4)
        return false;
    const std::string bond = paddedBond(items[1]);
    std::string term = trimText(items[2]);
    // A one-character term is zero-padded, so "1" becomes "01".
    if (term.size() < 2)
        term.insert(0, 2 - term.size(), '0');
    // A strike whose place the bond's list no longer has stays empty (OptObj
    // logs it) and the row waits for one to be chosen.
    const std::string index = trimText(items[3]);
    const std::string strike =
        OptObj && !index.empty() ? OptObj->GetStrikeRateText(bond, index) : std::string();
    keys = {trimText(bond), strike, term + big5("週"), trimText(items[0])};
    flags.clear();
    for (size_t i = 4; i < 4 + sides.size(); ++i)
        flags.push_back(i >= items.size() ? missingStoredFlag.get() : items[i] == "N" ? 'N' : 'Y');
    return true;
}

std::string OptQuoteProfile::storedRow(const std::vector<std::string> &keys,
                                       const std::vector<char> &flags) const
{
    // The reverse of parseStoredRow: the strike is stored as its place, and a strike the bond's
    // list no longer holds stores an empty place.
    std::string row = keys.at(cParty) + "," + keys.at(cBond) + "," + keys.at(cWeek).substr(0, 2) +
                      "," + StrikeIndex(keys.at(cBond), keys.at(cStrike));
    for (char f : flags)
        row += std::string(",") + f;
    return row;
}

LayoutRows OptQuoteProfile::layoutRows() const
{
    LayoutRows rows = QuoteProfile::layoutRows();
    // Adds the three series fields to the base rows of the new-quote record.
    rows.fields(newCode, {tenorField_, strikeField_, putOrCallField_});
    return rows;
}

} // namespace korz
