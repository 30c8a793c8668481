/*
 * Runs a market board: it asks the host for the quote file or for one row's detail file, downloads
 * the file the reply names, and turns it into rows_ (the title rows, then the data rows), with
 * marked_ kept parallel as the favourite flags. Replies come in through commands_, either as TCP
 * records (ProcessTcpData) or as file-done notices (FileDone). A query sets kind_, starts wait_
 * and disables the buttons until its own reply, download failure or timeout ends the wait. held_
 * keeps the broadcasts that arrive while a file is awaited and is told when that file has loaded;
 * ApplyMarketBroadcast merges broadcasts into rows and can raise the shown detail's volume. Column
 * flags live in columns_, visibility and favourites persist in Group.ini, and every change reaches
 * the host through hooks_.changed.
 */
#include "desks/common/engine/MarketBoardEngine.h"

#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/profile/ProfileMark.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/IniHelpers.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace korz
{
namespace
{
const char *const kGroupIni = "Group.ini";
const char *const kVisibilityKey = "Market_Visibility";
const char *const kFavouritesKey = "Market_Favorites";

// The name the held broadcasts know a query's file by.
const char *heldFile(MarketBoardEngine::Query kind)
{
    // Board and None both map to "A".
    return kind == MarketBoardEngine::Query::Detail ? "D" : "A";
}

std::string fieldText(const std::string &rec, const RecordField &f)
{
    std::string out;
    RecordReader(rec).text(f, out);
    return out;
}

double fieldValue(const std::string &rec, const RecordField &f)
{
    double v = 0;
    parseDecimalText(fieldText(rec, f), v);
    return v;
}

bool unknownName(const std::string &name)
{
    // These names mark an index code that GetRateIndexName could not resolve.
    return name == "-999" || name == "-9999";
}
} // namespace

// columns_ binds to this engine's moved-in profile_, not to the argument. The timer's expiry runs
// TimerTimer, and clearBoard gives the starting rows.
MarketBoardEngine::MarketBoardEngine(DeskFrame &frame, MarketBoardProfile profile, Hooks hooks)
    : frame_(frame), profile_(std::move(profile)), hooks_(std::move(hooks)), columns_(profile_)
{
    wait_.setOnExpired([this] { TimerTimer(); });
    clearBoard();
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
}

void MarketBoardEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void MarketBoardEngine::box(int kind, const std::string &utf8) const
{
    MessageBox(MsgKind(kind), QString::fromStdString(utf8), mbOK);
}

// ---- creation ------------------------------------------------------------------------------

void MarketBoardEngine::FormCreate()
{
    // Settings load first so that the saved favourites choose the first view: with none saved the
    // whole board is shown, otherwise only the favourites.
    LoadMarketSettings();
    if (favourites_.empty())
        btnAllClick();
    else
        btnCustomClick();
}

// ---- the board -----------------------------------------------------------------------------

void MarketBoardEngine::clearBoard()
{
    // Builds three rows: the group titles, the column titles, and one empty data row that later
    // loads fill; marked_ is sized to match.
    const size_t cols = profile_.columns.size();
    Row titles(cols);
    for (size_t c = 0; c < cols; ++c)
        titles[c] = big5(profile_.columns[c].title);
    // Row 0: the groups' titles over their columns.
    Row groups(cols);
    for (const MarketColumnGroup &g : profile_.groups)
        if (g.firstColumn >= 0 && g.firstColumn < int(cols))
            groups[size_t(g.firstColumn)] = big5(g.title);
    rows_ = {groups, titles, Row(cols)};
    marked_.assign(3, false);
}

bool MarketBoardEngine::favouriteMarked(int row) const
{
    return row >= 0 && row < int(marked_.size()) && marked_[size_t(row)];
}

void MarketBoardEngine::setMarked(int row, bool on)
{
    if (row >= 0 && row < int(marked_.size()))
        marked_[size_t(row)] = on;
}

std::string MarketBoardEngine::rowKeyOf(int row) const
{
    std::string key;
    favouriteKeyOf(row, key);
    return key;
}

bool MarketBoardEngine::favouriteKeyOf(int row, std::string &key) const
{
    key.clear();
    // A row off the board gives an empty key and still reports success.
    if (row < 0 || row >= rowCount())
        return true;
    const Row &cells = rows_[size_t(row)];
    if (profile_.favouriteKey)
        return profile_.favouriteKey(cells, key);
    // The default key joins the trimmed fixed cells from column 1 on with "_": cells "A " and "B"
    // give "A_B".
    for (int c = 1; c < profile_.fixedColumns; ++c)
        key += (c > 1 ? "_" : "") + trimText(cells[size_t(c)]);
    return true;
}

int MarketBoardEngine::FindBoardRow(const Row &cells) const
{
    // Compares the untrimmed fixed cells from column 1 on; the first matching row wins.
    for (int r = kTitleRow; r < rowCount(); ++r) {
        bool same = true;
        for (int c = 1; c < profile_.fixedColumns && same; ++c)
            same = rows_[size_t(r)][size_t(c)] == cells[size_t(c)];
        if (same)
            return r;
    }
    return -1;
}

bool MarketBoardEngine::nameCells(const std::string &rec, const std::vector<RecordField> &keyFields,
                                  const RecordField &indexCode, Row &cells, bool &known,
                                  std::string &code) const
{
    std::vector<std::string> texts;
    for (const RecordField &f : keyFields)
        texts.push_back(fieldText(rec, f));
    MarketKeyCells key;
    // The profile's rowKey turns the key fields' texts into cells. Without it, every record is
    // rejected.
    if (!profile_.rowKey || !profile_.rowKey(texts, key))
        return false;
    const int first = profile_.rateIndex ? 2 : 1;
    // The key must fill the fixed columns exactly. With rateIndex, cell 1 holds the index name and
    // the key starts at column 2; for example, 4 fixed columns need 2 key cells.
    if (int(key.size()) != profile_.fixedColumns - first)
        return false;
    cells.assign(profile_.columns.size(), std::string());
    // Without rateIndex nothing can make the name unknown, so known stays true.
    known = true;
    if (profile_.rateIndex) {
        if (!RecordReader(rec).has(indexCode))
            return false;
        code = trimText(fieldText(rec, indexCode));
        cells[1] = trimText(indexName(code, known));
    }
    for (size_t i = 0; i < key.size(); ++i)
        cells[size_t(first) + i] = key[i];
    return true;
}

int MarketBoardEngine::groupOfRecord(const std::string &rec, const RecordField &field) const
{
    // Without groupOf, every record belongs to group 0, or to none when the profile has no groups.
    if (!profile_.groupOf)
        return profile_.groups.empty() ? -1 : 0;
    if (!RecordReader(rec).has(field))
        return -1;
    const int g = profile_.groupOf(fieldText(rec, field));
    // A group number off the profile becomes -1, and the callers then drop the record.
    return g >= 0 && g < int(profile_.groups.size()) ? g : -1;
}

std::string MarketBoardEngine::indexName(const std::string &code, bool &known) const
{
    const std::string name = GetRateIndexName(trimText(code));
    known = !unknownName(name);
    return known ? name : std::string("--");
}

void MarketBoardEngine::removeRow(int row)
{
    // The board keeps its last data row.
    if (row < kFirstDataRow || row >= rowCount() || rowCount() <= kFirstDataRow + 1)
        return;
    // rows_ and marked_ are erased together so that they stay parallel.
    rows_.erase(rows_.begin() + row);
    marked_.erase(marked_.begin() + row);
}

bool MarketBoardEngine::pricesReadable(const std::string &rec, const MarketPriceFields &f) const
{
    for (const RecordField *field : {&f.latest, &f.high, &f.low, &f.close, &f.volume}) {
        double v = 0;
        std::string text;
        // A field with no width is skipped.
        if (field->width <= 0)
            continue; // a figure the board has not
        if (!RecordReader(rec).text(*field, text))
            return false;
        // A blank field passes and later shows "-".
        if (isBlankText(text) || parseDecimalText(text, v))
            continue;
        // An unreadable figure rejects the whole record, unless the profile allows it to be shown
        // as "-".
        if (!profile_.unreadableAsDash)
            return false;
        // Shown as "-"; the rest of the line stays readable.
        appLog(big5("行情欄位非數值: ") + field->name + " [" + text + "] [" + rec + "]", 1);
    }
    return true;
}

void MarketBoardEngine::fillPrices(Row &row, int group, const std::string &rec,
                                   const MarketPriceFields &f, bool zeroTest,
                                   bool fromBroadcast) const
{
    const double latest = fieldValue(rec, f.latest);
    const double close = fieldValue(rec, f.close);
    // A group's prices fill consecutive columns from its firstColumn, in the profile's order.
    int c = profile_.groups[size_t(group)].firstColumn;
    for (MarketPriceColumn p : profile_.prices) {
        // p is a copy, so a broadcast's decimals never change the profile.
        if (fromBroadcast && p.broadcastDecimals >= 0)
            p.decimals = p.broadcastDecimals;
        std::string text;
        switch (p.value) {
        case MarketValue::Latest:
            text = FormatBoardValue(fieldText(rec, f.latest), p.decimals, p.divisor);
            break;
        case MarketValue::Change:
            // Without the day before's close there is nothing to change against.
            text =
                (zeroTest && latest == 0) || close == 0
                    ? "-"
                    : FormatValue((latest - close) * profile_.changeFactor / p.divisor, p.decimals);
            break;
        case MarketValue::High:
            text = FormatBoardValue(fieldText(rec, f.high), p.decimals, p.divisor);
            break;
        case MarketValue::Low:
            text = FormatBoardValue(fieldText(rec, f.low), p.decimals, p.divisor);
            break;
        case MarketValue::Volume:
            text = FormatBoardValue(fieldText(rec, f.volume), p.decimals, p.divisor);
            break;
        case MarketValue::Close:
            text = FormatBoardValue(fieldText(rec, f.close), p.decimals, p.divisor);
            break;
        }
        // A column off the row is skipped, but c still advances.
        if (c >= 0 && c < int(row.size()))
            row[size_t(c)] = text;
        ++c;
    }
}

std::vector<std::string>
MarketBoardEngine::SortQuoteData(const std::vector<std::string> &lines) const
{
    return SortQuoteData(profile_, lines, indexOrder_);
}

std::vector<std::string> MarketBoardEngine::SortQuoteData(const MarketBoardProfile &profile,
                                                          const std::vector<std::string> &lines,
                                                          int order)
{
    if (profile.descendingLines) {
        std::vector<std::string> out(lines);
        // Sorts the lines descending and then drops exact duplicates.
        std::sort(out.begin(), out.end(), std::greater<std::string>());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // Without orderText the file order stays.
    if (!profile.orderText)
        return lines;
    struct Group {
        std::string code;
        std::vector<std::pair<std::string, std::string>> lines; // order text, line
    };
    std::vector<Group> groups;
    // Groups the lines by index code in order of first appearance. Inside a group, the lines stay
    // sorted by order text, ignoring case.
    for (const std::string &line : lines) {
        const std::string code = fieldText(line, profile.line.indexCode);
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group &x) { return x.code == code; });
        if (g == groups.end()) {
            groups.push_back(Group{code, {}});
            g = groups.end() - 1;
        }
        const std::string text = profile.orderText(line, profile.line);
        auto at = std::lower_bound(
            g->lines.begin(), g->lines.end(), text,
            [](const std::pair<std::string, std::string> &e, const std::string &t) {
                return MarketBoardFavourites::lessNoCase(e.first, t);
            });
        // A line whose order text matches an earlier one's, ignoring case, is dropped.
        if (at != g->lines.end() && MarketBoardFavourites::sameNoCase(at->first, text))
            continue;
        g->lines.insert(at, {text, line});
    }
    std::vector<std::string> out;
    if (order == 0) {
        // A crossTake below 1 counts as 1.
        const size_t take = size_t(std::max(1, profile.crossTake.get()));
        // Order 0 interleaves: each pass takes up to take lines from every group. With take 2,
        // group A holding a1 to a3 and group B holding b1, the result is a1 a2 b1 a3, and the loop
        // stops on the third pass, which finds nothing.
        for (size_t pass = 0;; ++pass) {
            bool any = false;
            for (const Group &g : groups)
                for (size_t i = pass * take; i < (pass + 1) * take && i < g.lines.size(); ++i) {
                    out.push_back(g.lines[i].second);
                    any = true;
                }
            if (!any)
                break;
        }
    } else {
        // Any other order puts the groups one after another.
        for (const Group &g : groups)
            for (const auto &l : g.lines)
                out.push_back(l.second);
    }
    return out;
}

void MarketBoardEngine::LoadBoardFile(const std::string &path)
{
    std::vector<std::string> lines;
    // An unreadable file leaves the board as it was, because the board is cleared only after a
    // successful read.
    if (!readTextLines(path, lines)) {
        appLog(big5("行情檔讀取失敗: ") + path, 1);
        return;
    }
    clearBoard();
    const MarketPriceFields &f = profile_.line;
    const size_t keyCol = size_t(profile_.keyColumn());
    for (const std::string &line : SortQuoteData(lines)) {
        Row cells;
        bool known = false;
        std::string code;
        // A line is skipped if its volume field lies past its end, its key does not form cells, or
        // a price cannot be read.
        if (!RecordReader(line).has(f.volume) ||
            !nameCells(line, f.key, f.indexCode, cells, known, code) || !pricesReadable(line, f)) {
            appLog(big5("行情檔資料錯誤: [") + line + "]", 1);
            continue;
        }
        const int group = groupOfRecord(line, f.group);
        if (group < 0) {
            // No column group of its own: shown nowhere.
            appLog(big5("行情資料無對應欄位群組，不輸出: [") + line + "]", 1);
            continue;
        }
        // With unnamedStop, the first unknown name ends the load. This return skips the row-count
        // log, the favourites filter and the window fitting.
        if (!known && profile_.unnamedStop) {
            // The rest of the file is not shown; the rows so far stay.
            for (const std::string &l : profile_.unnamedStop(line, code))
                appLog(l, 1);
            changed();
            return;
        }
        int r = FindBoardRow(cells);
        if (r < 0) {
            // The blank data row left by clearBoard is filled first; after that, new rows are
            // appended.
            if (rows_.back()[keyCol].empty()) {
                r = rowCount() - 1;
            } else {
                rows_.push_back(Row(profile_.columns.size()));
                marked_.push_back(false);
                r = rowCount() - 1;
            }
        }
        if (!known)
            appLog(big5("找不到利率指標對應名稱: [ ") + code + " ] row: [ " + std::to_string(r) +
                       " ]",
                   1);
        Row &row = rows_[size_t(r)];
        // Column 0 is not copied from the key cells.
        for (int c = 1; c < profile_.fixedColumns; ++c)
            row[size_t(c)] = cells[size_t(c)];
        fillPrices(row, group, line, f, true);
        // Marks the row if its key is among the saved favourites.
        setMarked(r, favourites_.has(rowKeyOf(r)));
    }
    logRowCount();
    // In the favourites view, every non-favourite row is removed right after the load.
    if (favouritesView_)
        ApplyFavouriteFilter();
    if (hooks_.fitWindow)
        hooks_.fitWindow(firstSizing_);
    firstSizing_ = false;
    changed();
}

void MarketBoardEngine::logRowCount() const
{
    if (profile_.logs.rowCount)
        appLog("allgrid.RowCount = " + std::to_string(rowCount()) + " ", 0);
}

void MarketBoardEngine::ApplyMarketBroadcast(const std::string &rec)
{
    // With updatesWhileShownOnly, a broadcast is dropped while the grid is hidden, or when there
    // is no gridShown hook.
    if (profile_.updatesWhileShownOnly && !(hooks_.gridShown && hooks_.gridShown()))
        return;
    const MarketPriceFields &f = profile_.broadcast;
    Row cells;
    bool known = false;
    std::string code;
    if (!RecordReader(rec).has(f.volume) ||
        !nameCells(rec, f.key, f.indexCode, cells, known, code) || !pricesReadable(rec, f)) {
        appLog(big5("行情資料錯誤: [") + rec + "]", 1);
        return;
    }
    const int group = groupOfRecord(rec, f.group);
    if (group < 0) {
        appLog(big5("行情資料無對應欄位群組，不輸出: [") + rec + "]", 1);
        return;
    }
    int r = FindBoardRow(cells);
    // A key not yet on the board gets a new row, even when the blank placeholder row is still
    // empty.
    const bool added = r < 0;
    if (added) {
        rows_.push_back(Row(profile_.columns.size()));
        marked_.push_back(false);
        r = rowCount() - 1;
    }
    if (!known)
        appLog(big5("找不到利率指標對應名稱: [ ") + code + " ] row: [ " + std::to_string(r) + " ]",
               1);
    Row &row = rows_[size_t(r)];
    for (int c = 1; c < profile_.fixedColumns; ++c)
        row[size_t(c)] = cells[size_t(c)];
    fillPrices(row, group, rec, f, false, true);
    logRowCount();
    // A new row refits the whole window when the profile asks for it; otherwise, with the hook
    // present, it refits only the width.
    if (added && profile_.look.fitOnNewRow && hooks_.fitWindow)
        hooks_.fitWindow(true);
    else if (added && hooks_.fitWidth)
        hooks_.fitWidth();

    // Profiles without a detail caption stop here.
    if (!profile_.detailCaption && !profile_.seriesCaption) {
        changed(); // a board without detail
        return;
    }
    std::string prefix;
    if (profile_.rateIndex)
        prefix = known ? " [ " + cells[1] + " ] " : std::string(" ");
    const std::string key = profile_.captionRawKey ? fieldText(rec, f.key.front()) : keyText(cells);
    // A board that names its series in other words follows the series itself.
    const bool shown =
        profile_.seriesCaption
            ? sameSeries(cells, group)
            : trimText(detail_.caption) ==
                  trimText(profile_.detailCaption(prefix, key, fieldText(rec, f.group)));
    // Every deal raises the day's volume that a broadcast carries: one that
    // does not raise the detail's brings a deal its file held already.
    const double volume = fieldValue(rec, f.volume);
    // When the volume rises, lastVol grows by the group's unit volume: a lastVol of "-" becomes
    // "0", and a unit of 5 then makes it "5.0". Without unitVolume, 0 is added.
    if (shown && volume > detail_.volume) {
        detail_.volume = volume;
        detail_.sumVol = FormatBoardValue(fieldText(rec, f.volume), 1, 100);
        if (detail_.lastVol == "-")
            detail_.lastVol = "0";
        double last = 0;
        parseDecimalText(detail_.lastVol, last);
        const double unit = profile_.unitVolume ? profile_.unitVolume(group) : 0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", last + unit);
        detail_.lastVol = buf;
    }
    changed();
}

bool MarketBoardEngine::sameSeries(const Row &cells, int group) const
{
    // A different group, or a row of a different size, is never the same series.
    if (group != detailGroup_ || detailSeries_.size() != cells.size())
        return false;
    for (int c = 1; c < profile_.fixedColumns; ++c)
        if (trimText(cells[size_t(c)]) != trimText(detailSeries_[size_t(c)]))
            return false;
    return true;
}

std::string MarketBoardEngine::keyText(const Row &cells) const
{
    return cells[size_t(profile_.keyColumn())];
}

void MarketBoardEngine::LoadDetailFile(const std::string &path)
{
    std::vector<std::string> lines;
    // An empty or unreadable file keeps the previous detail.
    if (!readTextLines(path, lines) || lines.empty()) {
        appLog(big5("明細檔讀取失敗: ") + path, 1);
        return;
    }
    const std::string &line = lines.front();
    const MarketDetailFields &f = profile_.detail;
    Row cells;
    bool known = false;
    std::string code;
    long long n = 0;
    // The deal count must be present, must be an integer, and must not be negative.
    if (!RecordReader(line).has(f.count) || !RecordReader(line).number(f.count, n) || n < 0 ||
        !nameCells(line, f.key, f.indexCode, cells, known, code)) {
        appLog(big5("明細檔資料錯誤: [") + line + "]", 1);
        return;
    }
    std::string prefix;
    if (profile_.rateIndex) {
        prefix = " ";
        if (known)
            prefix = "[ " + cells[1] + " ] ";
        else
            appLog(big5("找不到利率指標對應名稱: [ ") + code + " ]", 1);
    }
    Detail d;
    if (profile_.seriesCaption) {
        const int group = groupOfRecord(line, f.group);
        // Remembers the series and group so that sameSeries can match later broadcasts.
        d.caption = profile_.seriesCaption(cells, group, false);
        detailSeries_ = cells;
        detailGroup_ = group;
    } else {
        const std::string key =
            profile_.captionRawKey ? fieldText(line, f.key.front()) : keyText(cells);
        d.caption = profile_.detailCaption(prefix, key, fieldText(line, f.group));
        // Only the caption built from cells is trimmed.
        if (!profile_.captionRawKey)
            d.caption = trimText(d.caption);
    }
    // A short line still replaces the detail with the deals it holds.
    if (!d.read(f, line, n, profile_.detailDecimals, profile_.detailZeroChangeDash,
                profile_.changeFactor))
        appLog(big5("明細檔筆數不足: [") + line + "]", 1);
    detail_ = d;
    // detailLoads_ counts every detail that loads.
    ++detailLoads_;
    changed();
}

// ---- favourites -----------------------------------------------------------------------------

void MarketBoardEngine::ToggleFavourite(int row)
{
    // Title rows and rows with an empty key cell are ignored.
    if (row < kFirstDataRow || row >= rowCount() || keyText(rows_[size_t(row)]).empty())
        return;
    const std::string key = rowKeyOf(row);
    if (favourites_.has(key)) {
        favourites_.remove(key);
        setMarked(row, false);
        if (favouritesView_) {
            // In the favourites view, an unmarked row leaves the board. With emptyLastFavourite,
            // the only data row is blanked instead; removeRow would keep that row anyway.
            if (profile_.emptyLastFavourite && row == kFirstDataRow &&
                rowCount() == kFirstDataRow + 1)
                rows_[size_t(row)] = Row(profile_.columns.size());
            else
                removeRow(row);
        }
    } else {
        favourites_.add(key);
        setMarked(row, true);
    }
    changed();
}

void MarketBoardEngine::ApplyFavouriteFilter()
{
    std::string key;
    // A row without a favourite key stays, unless it is the first.
    for (int r = rowCount() - 1; r >= kFirstDataRow; --r)
        if (favouriteKeyOf(r, key) && !favourites_.has(key))
            removeRow(r);
    // removeRow never removes the last data row, so a first row that is not a favourite is blanked
    // instead.
    if (!favouriteKeyOf(kFirstDataRow, key) || !favourites_.has(key)) {
        rows_[kFirstDataRow] = Row(profile_.columns.size());
        setMarked(kFirstDataRow, false);
    }
    changed();
}

// ---- columns and settings ------------------------------------------------------------------

void MarketBoardEngine::SetColumnVisible(int col, bool visible)
{
    // A refused fixed column leaves the window alone.
    if (!columns_.SetColumnVisible(col, visible))
        return;
    if (!firstSizing_ && hooks_.fitWindow)
        hooks_.fitWindow(false);
    changed();
}

void MarketBoardEngine::wdgclick(int group)
{
    if (group < 0 || group >= int(profile_.groups.size()))
        return;
    // A button up (tag 0) hides its group's columns, one down shows them.
    const bool show = columns_.tag(group) == 1;
    const int first = profile_.groups[size_t(group)].firstColumn;
    for (int c = first; c < first + int(profile_.prices.size()); ++c)
        SetColumnVisible(c, show);
    if (!firstSizing_ && hooks_.fitWindow)
        hooks_.fitWindow(false);
    changed();
}

void MarketBoardEngine::PopupMenuItemClick(int item)
{
    // Menu items count the price columns after the fixed ones: item 0 is column fixedColumns.
    const int col = item + profile_.fixedColumns;
    SetColumnVisible(col, !IsColumnVisible(col));
}

void MarketBoardEngine::LoadMarketSettings()
{
    const std::string dir = plixAP ? plixAP->UserDir : std::string();
    const std::string shown = ReadAppIni(dir, kGroupIni, profile_.section, kVisibilityKey, "");
    if (profile_.logs.settings)
        appLog(std::string(kVisibilityKey) + "=" + shown, 0);
    // Visibility is applied before the favourites, and each flag recounts the buttons.
    columns_.applyVisibilityText(shown);
    if (!firstSizing_ && hooks_.fitWindow)
        hooks_.fitWindow(false);
    const std::string favourites = ReadAppIni(dir, kGroupIni, profile_.section, kFavouritesKey, "");
    if (profile_.logs.settings)
        appLog(std::string(kFavouritesKey) + "=" + favourites, 0);
    favourites_.setText(favourites);
    changed();
}

void MarketBoardEngine::SaveMarketSettings() const
{
    // Without a user directory, nothing is written.
    if (!plixAP || plixAP->UserDir.empty())
        return;
    const std::string flags = columns_.visibilityText();
    const std::string favs = favourites_.text();
    WriteAppIni(plixAP->UserDir, kGroupIni, profile_.section, kVisibilityKey, flags);
    WriteAppIni(plixAP->UserDir, kGroupIni, profile_.section, kFavouritesKey, favs);
    MarkProfileChanged();
}

// ---- buttons --------------------------------------------------------------------------------

void MarketBoardEngine::showPanel(Query kind)
{
    detailShown_ = kind == Query::Detail;
}

void MarketBoardEngine::btnAllClick()
{
    showPanel(Query::Board);
    favouritesView_ = false;
    caption_ = captionTitle() + " 【顯示全部】";
    SendMarketQuery(Query::Board);
}

void MarketBoardEngine::btnCustomClick()
{
    favouritesView_ = true;
    // When the board is shown, the caption changes only if customCaption is set.
    if (profile_.customCaption)
        caption_ = captionTitle() + " 【僅顯示自選】";
    if (!detailShown_) {
        // Rows already loaded are filtered locally without a query; a blank board is queried.
        if (!keyText(rows_[kFirstDataRow]).empty()) {
            ApplyFavouriteFilter();
            // Fewer rows: the window fits them again, as after a load.
            if (!firstSizing_ && hooks_.fitWindow)
                hooks_.fitWindow(false);
        } else
            SendMarketQuery(Query::Board);
        return;
    }
    showPanel(Query::Board);
    caption_ = captionTitle() + " 【僅顯示自選】";
    SendMarketQuery(Query::Board);
}

void MarketBoardEngine::btnChangeClick(int row)
{
    // From the detail it returns to the current view; from the board it opens group 0's detail for
    // the row.
    if (detailShown_) {
        if (favouritesView_)
            btnCustomClick();
        else
            btnAllClick();
        return;
    }
    btnDetailClick(0, row);
}

void MarketBoardEngine::btnDetailClick(int group, int row)
{
    if (profile_.detailCode.empty() || group < 0 || group >= int(profile_.groups.size()) ||
        row < kFirstDataRow || row >= rowCount() || keyText(rows_[size_t(row)]).empty())
        return;
    const Row &r = rows_[size_t(row)];
    // With rateIndex, the name cell is sent so that sendDetail can look up the index code.
    const std::string name = profile_.rateIndex ? r[1] : std::string();
    const std::string prefix = profile_.rateIndex ? "[ " + name + " ] " : std::string();
    if (profile_.seriesCaption) {
        detail_.caption = profile_.seriesCaption(r, group, true);
        detailSeries_ = r;
        detailGroup_ = group;
    } else {
        detail_.caption =
            profile_.detailCaption(prefix, keyText(r), profile_.groups[size_t(group)].code);
    }
    // The caption changes at once, before any reply.
    changed();
    MarketKeyCells key;
    // The key cells start after the index name when rateIndex is set.
    for (int c = profile_.rateIndex ? 2 : 1; c < profile_.fixedColumns; ++c)
        key.push_back(r[size_t(c)]);
    sendDetail(key, name, group);
}

void MarketBoardEngine::AllGridDblClick(int col, int row)
{
    // A negative favouriteClickColumns means the fixed columns toggle the favourite.
    const int toggling = profile_.favouriteClickColumns >= 0 ? profile_.favouriteClickColumns
                                                             : profile_.fixedColumns;
    if (col < toggling) {
        ToggleFavourite(row);
        return;
    }
    // A click outside every group, or with clickDetail off, does nothing.
    const int group = profile_.groupOfColumn(col);
    if (group < 0 || !profile_.clickDetail)
        return;
    if (profile_.browseButton)
        btnChangeClick(row);
    else
        btnDetailClick(group, row);
}

void MarketBoardEngine::RadioGroup1Click(int index)
{
    // SortQuoteData reads indexOrder_, so a new order takes effect on the next load.
    indexOrder_ = index;
    SendMarketQuery(Query::Board);
}

// ---- the host --------------------------------------------------------------------------------

void MarketBoardEngine::SendMarketQuery(Query kind, const std::string &key, const std::string &name,
                                        int group)
{
    if (kind == Query::Board)
        sendQuery(Query::Board, frame_.Header(profile_.queryCode) + profile_.queryBody);
    else
        sendDetail(MarketKeyCells{key}, name, group);
}

void MarketBoardEngine::sendDetail(const MarketKeyCells &key, const std::string &name, int group)
{
    // The buttons turn off at once; each path that sends nothing turns them back on.
    buttonsEnabled_ = false;
    std::string code;
    if (profile_.rateIndex) {
        code = GetRateIndexCode(name);
        if (code == "-999" || code == "-9999") {
            appLog(big5("找不到利率指標對應編號，指標名稱: ") + name +
                       big5(profile_.noCodeTag.c_str()),
                   1);
            // Nothing is sent, so nothing will end a wait: the buttons stay usable.
            buttonsEnabled_ = true;
            changed();
            return;
        }
    }
    std::string body;
    // Without detailBody, no detail is ever sent.
    if (!profile_.detailBody || !profile_.detailBody(key, code, group, body)) {
        // A key that does not fit the query is refused, never cut.
        std::string shown;
        for (const std::string &k : key)
            shown += "[" + k + "]";
        appLog(big5("明細查詢欄位不符，不送出: ") + name + shown, 1);
        buttonsEnabled_ = true;
        changed();
        return;
    }
    sendQuery(Query::Detail, frame_.Header(profile_.detailCode) + body);
}

void MarketBoardEngine::sendQuery(Query kind, const std::string &rec)
{
    buttonsEnabled_ = false;
    kind_ = kind;
    // The file is announced to held_ before the query goes out.
    held_.FileAsked(heldFile(kind));
    frame_.SendChildTCPData(rec);
    if (kind == Query::Board && !profile_.logs.query.empty())
        appLog(big5(profile_.logs.query.c_str()) + rec, 0);
    wait_.start();
    changed();
}

void MarketBoardEngine::endWait()
{
    wait_.stop();
    buttonsEnabled_ = true;
    // The panel switches only when the query's wait ends.
    showPanel(kind_);
}

void MarketBoardEngine::ProcessTcpData(const std::string &rec)
{
    if (rec.size() < size_t(kHeaderLength)) {
        appLog(big5("行情記錄過短: [") + rec + "]", 1);
        return;
    }
    const std::string fun = midField(rec, HeaderField::FunCode);
    const std::string error = midField(rec, HeaderField::ErrorCode);
    const bool boardReply = fun == profile_.replyCode;
    const bool detailReply = fun == profile_.detailReplyCode;
    // Only the reply to the pending query ends its wait.
    const bool own =
        (boardReply && kind_ == Query::Board) || (detailReply && kind_ == Query::Detail);
    // The kind of file a reply announces, or says will not come.
    const char *replyKind = heldFile(boardReply ? Query::Board : Query::Detail);
    if (error != "0000") {
        if (own)
            endWait();
        if (boardReply || detailReply)
            held_.FileDone(replyKind);
        changed();
        // The "0002" code gets an information box. Every other error gets an error box with
        // plixAP's message, or with the function and error codes when there is no plixAP.
        if (error == "0002")
            box(int(MsgKind::Information), profile_.title + "\r\r尚無資料!");
        else
            box(int(MsgKind::Error),
                profile_.title + "錯誤\r\r原因:" +
                    fromBig5(plixAP ? plixAP->GetErrMsg(fun, error) : fun + error).toStdString());
        return;
    }
    if (boardReply || detailReply) {
        std::string code;
        if (!RecordReader(rec).text(profile_.records.fileCode, code) || !SafeFileCode(code)) {
            // The code would name the local file: nothing is downloaded.
            appLog(big5("行情回覆檔案代號不正確: [") + rec + "]", 1);
            if (own)
                endWait();
            held_.FileDone(replyKind);
            changed();
            box(int(MsgKind::Error), profile_.title + "：下載檔案錯誤[0003]");
            return;
        }
        (boardReply ? boardFile_ : detailFile_) = code;
        const std::string dir = plixAP ? plixAP->GetDownLoadDir() : std::string();
        // A download that cannot be requested goes through FileDone, with "9999" ahead of the
        // code.
        if (!RequestDownload(frame_.FormID(), code, dir + code, " "))
            FileDone("9999" + code);
        return;
    }
    if (fun == profile_.broadcastCode)
        held_.Receive(rec);
}

void MarketBoardEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    const std::string &status = done.Status;
    const std::string &code = done.FileCode;
    Query kind = Query::None;
    // A code that both files share counts as the board's only while a board query is pending;
    // otherwise it counts as the detail's.
    if (!code.empty() && code == boardFile_ && (kind_ == Query::Board || code != detailFile_))
        kind = Query::Board;
    else if (!code.empty() && code == detailFile_)
        kind = Query::Detail;
    if (kind == Query::None)
        return; // not a file of this board
    // Only the pending query's own file ends the wait.
    if (kind == kind_)
        endWait();
    long long st = 0;
    // A status that is not an integer or is not zero is a failed download.
    if (!parseIntText(status, st) || st != 0) {
        held_.FileDone(heldFile(kind));
        changed();
        box(int(MsgKind::Error), profile_.title + "：下載檔案錯誤[" + status + "]");
        return;
    }
    const std::string path = (plixAP ? plixAP->GetDownLoadDir() : std::string()) + code;
    if (kind == Query::Board)
        LoadBoardFile(path);
    else
        LoadDetailFile(path);
    // The broadcasts that came while it was on its way, after it.
    held_.FileDone(heldFile(kind));
    changed();
}

void MarketBoardEngine::TimerTimer()
{
    // On timeout the held broadcasts are given up and the buttons return. kind_ stays, and the
    // panel does not switch.
    wait_.stop();
    buttonsEnabled_ = true;
    held_.GiveUp();
    changed();
    box(int(MsgKind::Error),
        !profile_.timeOutText.empty()
            ? profile_.timeOutText
            : "成交行情視窗訊息︰\r\r中心端主機未在時間內回應，\r請檢查網路連線或重新查詢！");
}

// ---- search ----------------------------------------------------------------------------------

int MarketBoardEngine::FindText(const std::string &text) const
{
    const size_t col = size_t(profile_.keyColumn());
    // Returns the first row, title rows included, whose key cell contains the text; the match
    // compares raw bytes and is case sensitive.
    for (int r = 0; r < rowCount(); ++r)
        if (rows_[size_t(r)][col].find(text) != std::string::npos)
            return r;
    return -1;
}

int MarketBoardEngine::Search(const std::string &text) const
{
    const std::string t = trimText(text);
    // No search runs while the detail is shown.
    if (t.empty() || detailShown_)
        return -1;
    const int row = FindText(t);
    // The profile's searchMissing text receives the searched text as its %1.
    if (row < 0 && !profile_.searchMissing.empty())
        box(int(MsgKind::Information),
            QString::fromStdString(profile_.searchMissing).arg(fromBig5(t)).toStdString());
    else if (row < 0)
        box(int(MsgKind::Information),
            std::string(profile_.columns[size_t(profile_.keyColumn())].title) +
                fromBig5(t).toStdString() + " 找不到！");
    return row;
}

// ---- saving -----------------------------------------------------------------------------------

void MarketBoardEngine::Save(const std::string &chosenName)
{
    if (chosenName.empty())
        return;
    // Every check looks at the file that is really written.
    const std::string name = AppFolders::changeExtension(chosenName, ".csv");
    const QString shown = QFile::decodeName(name.c_str());
    if (fileExists(name)) {
        // A file that the hook reports in use is left alone.
        if (hooks_.fileInUse && hooks_.fileInUse(name)) {
            MessageBox(MsgKind::Confirmation,
                       shown + QString::fromUtf8("檔案開啟中,請關閉後再執行程式!"), mbOK);
            return;
        }
        const QString question = QString::fromUtf8(profile_.overwriteQuestion.empty()
                                                       ? "請問是否覆蓋該檔【%1】？"
                                                       : profile_.overwriteQuestion.c_str())
                                     .arg(shown);
        // Only Yes goes on; No or Cancel keeps the old file.
        if (MessageBox(MsgKind::Confirmation, question, mbYes | mbNo | mbCancel) != mrYes)
            return;
    }
    // The old file stays until the new one takes its name whole, and stays
    // when the save fails; then there is nothing new to open.
    if (!hooks_.saveGrid || !hooks_.saveGrid(name, detailShown_))
        return;
    // Told alike whether the program does not start or ends without opening it.
    const auto failed = [shown](int) {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("Excel開啟檔案[") + shown +
                       QString::fromUtf8("]失敗，請檢查Excel執行環境！"),
                   mbOK);
    };
    // A false return from the opening hook is reported just like the failure callback.
    if (hooks_.openSpreadsheet && !hooks_.openSpreadsheet(name, failed))
        failed(0);
}

} // namespace korz
