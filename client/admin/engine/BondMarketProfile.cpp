/*
 * Builds the bond board's MarketBoardProfile: its request, reply and broadcast codes, titles and
 * texts, grid columns, where each value sits in a snapshot line and in a broadcast line, how a row
 * key is formed, and the window's look. The profile is built and checked on the first call, and
 * every call returns a reference to that one object.
 */
#include "admin/engine/BondMarketProfile.h"

#include "core/text/CoreText.h"

namespace korz
{

const MarketBoardProfile &BondMarketProfile()
{
    // A function-local static set by an immediately invoked lambda, so the lambda and check() run
    // only once, on first use, and all callers share the result.
    static const MarketBoardProfile p = [] {
        MarketBoardProfile q;
        q.queryCode = "0586";
        q.replyCode = "0587";
        q.broadcastCode = "0588";
        q.section = "Bond_Market";
        q.title = "債券交易行情揭示";
        q.captionTitle = "債券現貨交易行情揭示（成交單位︰億元）";
        q.timeOutText =
            "債券交易行情揭示視窗訊息︰\r\r中心端主機未在時間內回應，\r請檢查網路連線或重新查詢！";
        q.overwriteQuestion = "是否覆蓋該檔【%1】？";
        q.columns = {
            {"選", nullptr, 20},
            {"債券代號", nullptr, 86},
            {"最近利率(%)", "最近", 80, 'R'},
            {"最高利率(%)", "最高", 80, 'R'},
            {"最低利率(%)", "最低", 80, 'R'},
            {"累計成交(億)", "累計成交", 80, 'R'},
        };
        q.fixedColumns = 2;
        q.rateIndex = false;
        q.groups = {{"", 2, "", "", ""}};
        q.prices = {{MarketValue::Latest, 4, 1, 3},
                    {MarketValue::High, 4, 1, 3},
                    {MarketValue::Low, 4, 1, 3},
                    {MarketValue::Volume, 1, 10000}};
        // The snapshot table and the broadcast table name the same eight slots in the same order.
        // Only the bond ID and the four values have non-zero widths, and the broadcast offsets
        // differ from the snapshot ones.
        q.line = {{"index", 0, 0}, {{"bond", 1, 7}}, {"group", 0, 0}, {"latest", 24, 8},
                  {"high", 8, 8},  {"low", 16, 8},   {"close", 0, 0}, {"amount", 32, 9}};
        q.broadcast = {{"index", 0, 0},        {{"BondID", 23, 7}},  {"group", 0, 0},
                       {"LatestYield", 46, 8}, {"HighYield", 30, 8}, {"LowYield", 38, 8},
                       {"close", 0, 0},        {"BondAmount", 54, 9}};
        // The trimmed first key is the row's only cell. For example, keys {" A1 "} give cells
        // {"A1"}. No keys, or a blank first key, returns false.
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            const std::string id = keys.empty() ? std::string() : trimText(keys.front());
            if (id.empty())
                return false;
            cells = {id};
            return true;
        };
        q.crossTake = 1;
        q.captionRawKey = false;
        q.browseButton = false;
        q.unreadableAsDash = true;
        q.emptyLastFavourite = true;
        q.customCaption = true;
        q.updatesWhileShownOnly = true;
        q.logs.query = "債券交易行情揭示 C -> S :";
        q.logs.settings = true;
        q.logs.rowCount = true;
        q.look.formCaption = "債券交易行情揭示";
        q.look.width = 460;
        q.look.topHeight = 36;
        q.look.topColour = 15125759;
        q.look.groupRowHeight = -1;
        q.look.selectedColour = -1;
        q.look.detailWidths = {60, 70, 100, 100, 100};
        q.look.detailTitles = {"序號", "時間", "加權平均", "變動(bp)", "成交面額"};
        q.look.firstHeightLimit = 630;
        q.look.volumeUnits = false;
        q.look.hiddenAllButton = false;
        q.look.unitLabel = false;
        q.look.fitOnNewRow = true;
        q.look.sidewaysBar = false;
        q.records.fileCode = {"FileCode", 23, 3};
        // Runs on the single build, before the profile is returned to any caller.
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
