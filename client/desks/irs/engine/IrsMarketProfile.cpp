/*
 * Builds the IRS market board profile once: the shared MarketBoardProfile with the IRS table, rate
 * prices and the hooks that read a board line. Each line falls into the 3億 or 5億 set by its quote
 * set field and is keyed by its tenor. A detail request packs the tenor, set and rate index into a
 * record body. check runs only after every hook is set.
 */
#include "desks/irs/engine/IrsMarketProfile.h"

#include "core/text/CoreText.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desktables/IrsMarket.h"
#include "layouts/IrsLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
// The quote sets, each a group of six price columns.
const char *const kSets[] = {"3", "5"};

// True only for a non-empty run of ASCII digits.
bool digitsOnly(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

const MarketBoardProfile &IrsMarketProfile()
{
    static const MarketBoardProfile p = [] {
        namespace L = layout::C37;
        MarketBoardProfile q(2, {"IrsTenor"}, "QuoteSet");
        desktables::irsMarket(q);
        q.prices = rateBoardPrices();
        // Reads the set as a number, so "03" and "3" both give group 0 and "05" gives group 1. Any
        // other number, or text that is not a number, gives -1.
        q.groupOf = [](const std::string &field) {
            long long set = 0;
            if (!parseIntText(trimText(field), set))
                return -1;
            for (int g = 0; g < 2; ++g)
                if (std::to_string(set) == kSets[g])
                    return g;
            return -1;
        };
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            // A row's key is its trimmed tenor; a line without one is refused.
            const std::string t = keys.empty() ? std::string() : trimText(keys.front());
            if (t.empty())
                return false;
            cells = {t};
            return true;
        };
        q.orderText = [](const std::string &line, const MarketPriceFields &f) {
            // The sort text is the tenor, an underscore, then the set: " 2" and "03" give "2_03".
            return trimText(midField(line, f.key.at(0))) + "_" + trimText(midField(line, f.group));
        };
        // Builds two log lines for a line whose rate index code has no name; the fields appear in
        // them raw.
        q.unnamedStop = [f = q.line](const std::string &line, const std::string &code) {
            return std::vector<std::string>{
                big5("找不到利率指標對應名稱，連結指標代號: [ ") + code + big5(" ] 契約年期: [ ") +
                    midField(line, f.key.at(0)) + big5(" ] 不輸出行情資料"),
                big5(": [ 名目本金") + midField(line, f.group) + big5(" ] 今日成交最高利率: [ ") +
                    midField(line, f.high) + big5(" ] 今日成交最低利率: [ ") +
                    midField(line, f.low) + big5(" ] 前一日最後收盤利率: [ ") +
                    midField(line, f.close) + big5(" ] 累計成交金額億元: [ ") +
                    midField(line, f.volume)};
        };
        q.detailBody = [](const MarketKeyCells &cells, const std::string &code, int group,
                          std::string &body) {
            const std::string tenor = cells.empty() ? std::string() : trimText(cells.front());
            // A tenor of more than two digits would be cut: refused.
            if (!digitsOnly(tenor) || tenor.size() > 2 || code.size() != 2 || group < 0 ||
                group > 1)
                return false;
            RecordWriter w(L::kLength);
            // The tenor is zero-padded to two digits ("5" becomes "05"), and the set becomes "03"
            // or "05".
            w.text(L::IrsTenor, std::string(2 - tenor.size(), '0') + tenor);
            w.text(L::QuoteSet, std::string("0") + kSets[group]);
            w.text(L::RateIndex, code);
            // The body is the record after its header; the result tells whether every field was
            // written.
            body = w.record().substr(size_t(kHeaderLength));
            return w.ok();
        };
        q.detailCaption = [](const std::string &prefix, const std::string &tenor,
                             const std::string &set) {
            return prefix + tenor + big5("年  ") + set + big5("億");
        };
        // The unit per group is 3 for the 3億 set and 5 for the 5億 set.
        q.unitVolume = [](int group) { return group == 0 ? 3.0 : 5.0; };
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
