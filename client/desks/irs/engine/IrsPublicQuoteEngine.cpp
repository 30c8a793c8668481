/*
 * Keeps the public quote window's state without widgets: the tenor list with its placeholder, the
 * chosen tenor and two six-level grids. commands_ routes TCP records, download results, and
 * loading and saving of the tenor choice. The chosen tenor and the index name from the hook select
 * depth lines from IrsObj, which fill the grids; a matching public book record triggers a new
 * read. Every change calls the changed hook so the form can redraw from the getters.
 */
#include "desks/irs/engine/IrsPublicQuoteEngine.h"

#include "core/products/TIrs.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/IniHelpers.h"
#include "layouts/CoreLayout.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <charconv>

namespace korz
{
namespace
{

// What the display reads of 0543: the tenor and the rate index.
constexpr const RecordField &kTenor = layout::C43::IrsTenor;
constexpr const RecordField &kRateIndex = layout::C43::RateIndex;
constexpr int kLevels = 6;

// Row 0 is the header that every fill keeps; row 1 holds the given text in each column.
IrsPublicQuoteEngine::Grid emptyGrid(const char *cell)
{
    return {{big5("項目"), big5("買價"), big5("賣價")}, {cell, cell, cell}};
}

bool unknownIndex(const std::string &code)
{
    // These codes are treated as a name without a rate index code; refresh logs it and stops.
    return code == "-999" || code == "-9999";
}

} // namespace

IrsPublicQuoteEngine::IrsPublicQuoteEngine(DeskFrame &frame, PublicQuoteHooks hooks)
    : frame_(frame), hooks_(std::move(hooks)), grid3e_(emptyGrid("")), grid5e_(emptyGrid(""))
{
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
    commands_.set(cmLoadLayout, [this](const std::string &text) { LoadTenorChoice(text); });
    commands_.set(cmSaveLayout, [this](const std::string &text) { SaveTenorChoice(text); });
}

void IrsPublicQuoteEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void IrsPublicQuoteEngine::box(MsgKind kind, const QString &text) const
{
    MessageBox(kind, text, mbOK);
}

void IrsPublicQuoteEngine::FormCreate()
{
    // Item 0 is the placeholder, so combo item i is product i - 1.
    items_.assign(1, big5("請選擇"));
    if (IrsObj)
        for (const std::string &name : IrsObj->ProductNames)
            items_.push_back(name);
    chosen_ = 0;
    changed();
}

void IrsPublicQuoteEngine::YearCMBChange(int index)
{
    // An out-of-range index keeps the last choice but still redraws and reads again.
    if (index >= 0 && size_t(index) < items_.size())
        chosen_ = index;
    changed();
    refresh();
}

void IrsPublicQuoteEngine::refresh()
{
    // Nothing is fetched while the placeholder is chosen, and on an unknown index the old prices
    // stay shown.
    if (chosen_ <= 0)
        return;
    const std::string name = hooks_.indexName ? hooks_.indexName() : std::string();
    const std::string code = GetRateIndexCode(name);
    if (unknownIndex(code)) {
        appLog(big5("找不到指標名稱對應指標編號，指標名稱: ") + name, 1);
        return;
    }
    prices3e_.clear();
    prices5e_.clear();
    std::vector<std::string> lines;
    if (IrsObj)
        IrsObj->GetPublicQuoteDepth(chosen_ - 1, &lines, code);
    for (const std::string &line : lines) {
        // The 3億 buy and sell prices are the eight-character fields at 3 and 11; the 5億 ones are
        // at 19 and 27.
        prices3e_.push_back({midText(line, 3, 8), midText(line, 11, 8)});
        prices5e_.push_back({midText(line, 19, 8), midText(line, 27, 8)});
    }
    showPublicPrices();
}

void IrsPublicQuoteEngine::showPublicPrices()
{
    auto fill = [](Grid &grid, const std::vector<TPublicPrice> &prices) {
        // Keeps the header and adds six "--" rows, then fills from the first six prices. Two
        // prices fill rows 1 and 2 and leave 3 to 6 as "--"; prices past six are dropped.
        grid.resize(1);
        for (int r = 1; r <= kLevels; ++r)
            grid.push_back({std::to_string(r), "--", "--"});
        for (size_t k = 0; k < prices.size() && k < size_t(kLevels); ++k)
            grid[k + 1] = {std::to_string(k + 1), FormatBSPrice(prices[k].buy),
                           FormatBSPrice(prices[k].sell)};
    };
    fill(grid3e_, prices3e_);
    fill(grid5e_, prices5e_);
    changed();
}

std::string IrsPublicQuoteEngine::FormatBSPrice(const std::string &price)
{
    const std::string t = trimText(price);
    // A blank price shows as "--"; text that is not a number is logged and shown as received.
    if (t.empty())
        return "--";
    double v = 0;
    if (!parseDecimalText(t, v)) {
        appLog(big5("公開行情：價格無法轉換[") + t + "]", 1);
        return t;
    }
    char buf[64];
    // Gives at most 15 significant digits without trailing zeros: "1.2500" becomes "1.25".
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : t;
}

void IrsPublicQuoteEngine::ProcessTcpData(const std::string &rec)
{
    // A record shorter than the header cannot be read, so it is only logged.
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("公開行情：收到長度不足的記錄[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    if (error != "0000") {
        long long e = -1;
        // Error 2 gets an information box and any other error gets an error box with the reply's
        // reason; in both cases the record is not read further.
        if (parseIntText(error, e) && e == 2)
            box(MsgKind::Information, QString::fromUtf8("利率交換-公開行情\r\r尚無資料!"));
        else
            box(MsgKind::Error, QString::fromUtf8("利率交換-公開行情錯誤\r\r原因:") +
                                    fromBig5(replyErrorText(rec)));
        return;
    }
    if (midField(rec, HeaderField::FunCode) == FunCodes::IrsPublicBook)
        processPublicQuote(rec);
}

void IrsPublicQuoteEngine::processPublicQuote(const std::string &rec)
{
    // The record must reach the end of the rate index field before either field is read.
    if (int(rec.size()) < kRateIndex.end()) {
        appLog(big5("公開行情：公開報價記錄長度不足[") + std::to_string(rec.size()) + "] " + rec,
               1);
        return;
    }
    // chosen_ - 1 indexes ProductCodes the same way it indexes the names after the placeholder.
    if (chosen_ <= 0 || !IrsObj || size_t(chosen_ - 1) >= IrsObj->ProductCodes.size())
        return;
    const std::string name = hooks_.indexName ? hooks_.indexName() : std::string();
    // Only a record for the shown tenor and rate index triggers a new read of the depth.
    if (midField(rec, kTenor) == IrsObj->ProductCodes[size_t(chosen_ - 1)] &&
        midField(rec, kRateIndex) == GetRateIndexCode(name))
        refresh();
}

void IrsPublicQuoteEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    if (!done.HasStatus()) {
        appLog(big5("公開行情：下載結果長度不足[") + text + "]", 1);
        return;
    }
    const std::string &status = done.Status;
    long long s = -1;
    // Status 0 is silent; a status that is not a number, or is not 0, gets an error box.
    if (parseIntText(status, s) && s == 0)
        return;
    box(MsgKind::Error,
        QString::fromUtf8("利率交換-公開行情：下載檔案錯誤[") + fromBig5(status) + "]");
}

void IrsPublicQuoteEngine::LoadTenorChoice(const std::string &text)
{
    std::string file, section;
    if (!SplitLayoutText(text, file, section))
        return;
    const std::string value = ReadIniValue(section, "PAR0", file);
    // The saved text is matched against the items, and the first match wins; with no match, the
    // placeholder is chosen.
    chosen_ = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == value) {
            chosen_ = int(i);
            break;
        }
    changed();
    refresh();
}

void IrsPublicQuoteEngine::SaveTenorChoice(const std::string &text) const
{
    std::string file, section;
    // Saves the item's text rather than its index, so loading matches by text; the placeholder is
    // saved too.
    if (SplitLayoutText(text, file, section) && size_t(chosen_) < items_.size())
        WriteIniValue(section, "PAR0", file, items_[size_t(chosen_)]);
}

void IrsPublicQuoteEngine::CleanFormContent()
{
    chosen_ = 0;
    // Uses a space cell, unlike the empty cells set at construction; the tenor list is kept.
    grid3e_ = emptyGrid(" ");
    grid5e_ = emptyGrid(" ");
    prices3e_.clear();
    prices5e_.clear();
    changed();
}

LayoutRows IrsPublicQuoteEngine::layoutRows()
{
    LayoutRows rows;
    // Declares the two fields of public book records that the engine reads.
    rows.fields(FunCodes::IrsPublicBook, {kTenor, kRateIndex});
    return rows;
}

} // namespace korz
