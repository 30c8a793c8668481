/*
 * Builds the FRA market board profile once from the table's values, the rate board prices and
 * hooks that key each row by start and end month. rowKey turns the two month keys into a padded
 * cell such as " 1x 4". detailBody reads that cell back by position, so both hooks rely on the
 * same five-character layout. detailBody then writes a C17 record that asks for one contract's
 * detail under a rate index.
 */
#include "desks/fra/engine/FraMarketProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"
#include "desktables/FraMarket.h"
#include "layouts/FraLayout.h"
#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{
namespace
{
// A month as a number of one or two digits.
bool month(const std::string &text, int &m)
{
    long long v = 0;
    // Only 0 to 99 is accepted, so twoWide never prints more than two characters.
    if (!parseIntText(trimText(text), v) || v < 0 || v > 99)
        return false;
    m = int(v);
    return true;
}

std::string twoWide(int m, char fill)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, fill == '0' ? "%02d" : "%2d", m);
    return buf;
}
} // namespace

const MarketBoardProfile &FraMarketProfile()
{
    static const MarketBoardProfile p = [] {
        namespace L = layout::C17;
        MarketBoardProfile q(1, {"StartMonth", "EndMonth"}, "");
        desktables::fraMarket(q);
        q.prices = rateBoardPrices();
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            int s = 0, e = 0;
            if (keys.size() != 2 || !month(keys[0], s) || !month(keys[1], e))
                return false;
            // Months 1 and 4 give " 1x 4". Each month is padded with a space to two places, so the
            // cell is always five characters long.
            cells = {twoWide(s, ' ') + "x" + twoWide(e, ' ')};
            return true;
        };
        q.orderText = [](const std::string &line, const MarketPriceFields &f) {
            return trimText(midField(line, f.key.at(0))) + "x" +
                   trimText(midField(line, f.key.at(1)));
        };
        q.detailBody = [](const MarketKeyCells &cells, const std::string &code, int,
                          std::string &body) {
            int s = 0, e = 0;
            const std::string key = cells.empty() ? std::string() : cells.front();
            // In " 1x 4", positions 0-1 and 3-4 hold the months. The rate index code must be
            // exactly two characters.
            if (key.size() < 5 || !month(key.substr(0, 2), s) || !month(key.substr(3, 2), e) ||
                code.size() != 2)
                return false;
            RecordWriter w(L::kLength);
            w.text(L::StartMonth, twoWide(s, '0'));
            w.text(L::EndMonth, twoWide(e, '0'));
            w.text(L::RateIndex, code);
            // The body keeps only the part of the record after kHeaderLength and drops the header.
            body = w.record().substr(size_t(kHeaderLength));
            return w.ok();
        };
        q.detailCaption = [](const std::string &prefix, const std::string &key,
                             const std::string &) { return prefix + big5("契約形式︰") + key; };
        // The volume of one unit is FraObj's UnitValue divided by 10000, or 0 without FraObj.
        q.unitVolume = [](int) { return FraObj ? FraObj->UnitValue / 10000.0 : 0.0; };
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
