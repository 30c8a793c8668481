#include "desks/irs/engine/IrsMarketProfile.h"

#include "core/text/CoreText.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "layouts/IrsLayout.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
// The quote sets, each a group of six price columns.
const char *const kSets[] = {"3", "5"};

bool digitsOnly(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

MarketBoardColumn price(const char *title, const char *menuItem, int width, int colour,
                        char align = 'R')
{
    return {title, menuItem, width, align, colour, colour};
}
} // namespace

const MarketBoardProfile &IrsMarketProfile()
{
    static const MarketBoardProfile p = [] {
        constexpr int k3 = 14548991, k5 = 16644588;
        namespace L = layout::C37;
        MarketBoardProfile q(2, {"IrsTenor"}, "QuoteSet");
        q.section = "Irs_Market";
        q.title = "利率交換-成交行情";
        q.noCodeTag = " C37不送出";
        q.columns = {
            {"選", nullptr, 20, 'C', -1, 13553407},
            {"連結指標", nullptr, 66, 'C', -1, 13553407},
            {"契約年期", nullptr, 66, 'R', 16777215, 13553407},
            price("最近", "3億最近", 60, k3),
            price("變動\r\n(bp)", "3億變動(bp)", 60, k3),
            price("最高", "3億最高", 60, k3),
            price("最低", "3億最低", 60, k3),
            price("累計\r\n成交", "3億累計成交", 66, k3),
            price("前日\r\n收盤", "3億前日收盤", 66, k3),
            price("最近", "5億最近", 60, k5),
            price("變動\r\n(bp)", "5億變動(bp)", 60, k5),
            price("最高", "5億最高", 60, k5),
            price("最低", "5億最低", 60, k5),
            price("累計\r\n成交", "5億累計成交", 66, k5),
            price("前日\r\n收盤", "5億前日收盤", 66, k5, 0),
        };
        q.fixedColumns = 3;
        // Wingdings 2 "u" in yellow and "y" in blue.
        q.groups = {{"3", 3, "3億", "3億明細", "3億", 'u', 0x00FFFF},
                    {"5", 9, "5億", "5億明細", "5億", 'y', 0xFF0000}};
        q.prices = rateBoardPrices();
        q.groupOf = [](const std::string &field) {
            long long set = 0;
            if (!parseIntText(trimText(field), set))
                return -1;
            for (int g = 0; g < 2; ++g)
                if (std::to_string(set) == kSets[g])
                    return g;
            return -1;
        };
        q.legacyVisibilityLength = 27;
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            const std::string t = keys.empty() ? std::string() : trimText(keys.front());
            if (t.empty())
                return false;
            cells = {t};
            return true;
        };
        q.orderText = [](const std::string &line, const MarketPriceFields &f) {
            return trimText(midField(line, f.key.at(0))) + "_" + trimText(midField(line, f.group));
        };
        q.crossTake = 2;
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
            w.text(L::IrsTenor, std::string(2 - tenor.size(), '0') + tenor);
            w.text(L::QuoteSet, std::string("0") + kSets[group]);
            w.text(L::RateIndex, code);
            body = w.record().substr(size_t(kHeaderLength));
            return w.ok();
        };
        q.detailCaption = [](const std::string &prefix, const std::string &tenor,
                             const std::string &set) {
            return prefix + tenor + big5("年  ") + set + big5("億");
        };
        q.captionRawKey = true;
        q.unitVolume = [](int group) { return group == 0 ? 3.0 : 5.0; };
        q.browseButton = false;
        q.look.formCaption = "利率交換-成交行情";
        q.look.width = 514;
        q.look.topHeight = 37;
        q.look.topColour = 13151865;
        q.look.groupRowHeight = 20;
        q.look.selectedColour = -1;
        q.look.detailWidths = {60, 70, 120, 120, 120};
        q.look.volumeUnits = true;
        q.look.firstHeightExtra = 0;
        q.look.hiddenAllButton = true;
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
