#include "desks/fra/engine/FraMarketProfile.h"

#include "core/products/TFra.h"
#include "core/text/CoreText.h"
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
        q.section = "Fra_Market";
        q.title = "遠期利率協定-成交行情";
        q.noCodeTag = " C17不送出";
        q.columns = {
            {"選", nullptr, 20, 'C', -1, 13553407},
            {"連結指標", nullptr, 69, 'C', -1, 13553407},
            {"契約形式", nullptr, 63, 'R', 16777215, 13553407},
            {"最近", "最近", 60, 'R', 14548991, 14548991},
            {"變動\r\n(bp)", "變動(bp)", 60, 'R', 14548991, 14548991},
            {"最高", "最高", 60, 'R', 14548991, 14548991},
            {"最低", "最低", 60, 'R', 14548991, 14548991},
            {"累計\r\n成交", "累計成交", 66, 'R', 14548991, 14548991},
            {"前日\r\n收盤", "前日收盤", 66, 'L', 14548991, 14548991},
        };
        q.fixedColumns = 3;
        q.groups = {{"", 3, "", "明細", "", 0, 0}};
        q.prices = rateBoardPrices();
        q.legacyVisibilityLength = 15;
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            int s = 0, e = 0;
            if (keys.size() != 2 || !month(keys[0], s) || !month(keys[1], e))
                return false;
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
            if (key.size() < 5 || !month(key.substr(0, 2), s) || !month(key.substr(3, 2), e) ||
                code.size() != 2)
                return false;
            RecordWriter w(L::kLength);
            w.text(L::StartMonth, twoWide(s, '0'));
            w.text(L::EndMonth, twoWide(e, '0'));
            w.text(L::RateIndex, code);
            body = w.record().substr(size_t(kHeaderLength));
            return w.ok();
        };
        q.detailCaption = [](const std::string &prefix, const std::string &key,
                             const std::string &) { return prefix + big5("契約形式︰") + key; };
        q.unitVolume = [](int) { return FraObj ? FraObj->UnitValue / 10000.0 : 0.0; };
        q.crossTake = 1;
        q.captionRawKey = false;
        q.browseButton = true;
        q.look.formCaption = "遠期利率協定-行情揭示（成交單位︰億元）";
        q.look.width = 530;
        q.look.topHeight = 36;
        q.look.topColour = 15125759;
        q.look.groupRowHeight = -1;
        q.look.selectedColour = 0x800000; // navy
        q.look.detailWidths = {60, 70, 100, 100, 100};
        q.look.volumeUnits = false;
        q.look.firstHeightExtra = 4;
        q.look.hiddenAllButton = false;
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
