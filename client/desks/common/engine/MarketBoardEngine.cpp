#include "desks/common/engine/MarketBoardEngine.h"

#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <map>

namespace korz
{
namespace
{
const char *const kGroupIni = "Group.ini";
const char *const kVisibilityKey = "Market_Visibility";
const char *const kFavouritesKey = "Market_Favorites";

std::string lower(const std::string &s)
{
    return QByteArray::fromStdString(s).toLower().toStdString();
}

bool lessNoCase(const std::string &a, const std::string &b)
{
    return lower(a) < lower(b);
}

std::vector<std::string> splitTrimmed(const std::string &text)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        parts.push_back(
            trimText(text.substr(from, comma == std::string::npos ? comma : comma - from)));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return parts;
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
    return name == "-999" || name == "-9999";
}
} // namespace

MarketBoardEngine::MarketBoardEngine(DeskFrame &frame, MarketBoardProfile profile, Hooks hooks)
    : frame_(frame), profile_(std::move(profile)), hooks_(std::move(hooks)),
      visible_(profile_.columns.size(), true)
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
    LoadMarketSettings();
    if (favourites_.empty())
        btnAllClick();
    else
        btnCustomClick();
}

// ---- the board -----------------------------------------------------------------------------

void MarketBoardEngine::clearBoard()
{
    const size_t cols = profile_.columns.size();
    Row titles(cols);
    for (size_t c = 0; c < cols; ++c)
        titles[c] = big5(profile_.columns[c].title);
    rows_ = {Row(cols), titles, Row(cols)};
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
    if (row < 0 || row >= rowCount())
        return std::string();
    return trimText(rows_[size_t(row)][1]) + "_" + trimText(rows_[size_t(row)][2]);
}

int MarketBoardEngine::FindBoardRow(const std::string &name, const std::string &key) const
{
    for (int r = kTitleRow; r < rowCount(); ++r)
        if (rows_[size_t(r)][1] == name && rows_[size_t(r)][2] == key)
            return r;
    return -1;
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
    rows_.erase(rows_.begin() + row);
    marked_.erase(marked_.begin() + row);
}

std::string MarketBoardEngine::FormatValue(double value, int decimals)
{
    if (value == 0)
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string MarketBoardEngine::FormatBoardValue(const std::string &text, int decimals,
                                                double divisor)
{
    double v = 0;
    if (isBlankText(text) || !parseDecimalText(text, v) || v == 0 || divisor == 0)
        return "-";
    return FormatValue(v / divisor, decimals);
}

bool MarketBoardEngine::fillPrices(Row &row, const std::string &rec, const MarketPriceFields &f,
                                   bool zeroTest) const
{
    for (const RecordField *field : {&f.latest, &f.high, &f.low, &f.close, &f.volume}) {
        double v = 0;
        const std::string text = fieldText(rec, *field);
        if (!isBlankText(text) && !parseDecimalText(text, v))
            return false;
    }
    const double latest = fieldValue(rec, f.latest);
    const double close = fieldValue(rec, f.close);
    const int c = profile_.fixedColumns;
    row[size_t(c)] = FormatBoardValue(fieldText(rec, f.latest), 3, 1);
    // Without the day before's close there is nothing to change against.
    row[size_t(c + 1)] =
        (zeroTest && latest == 0) || close == 0 ? "-" : FormatValue((latest - close) * 100, 2);
    row[size_t(c + 2)] = FormatBoardValue(fieldText(rec, f.high), 3, 1);
    row[size_t(c + 3)] = FormatBoardValue(fieldText(rec, f.low), 3, 1);
    row[size_t(c + 4)] = FormatBoardValue(fieldText(rec, f.volume), 1, 100);
    row[size_t(c + 5)] = FormatBoardValue(fieldText(rec, f.close), 3, 1);
    return true;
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
    struct Group {
        std::string code;
        std::vector<std::pair<std::string, std::string>> lines; // order text, line
    };
    std::vector<Group> groups;
    for (const std::string &line : lines) {
        const std::string code = fieldText(line, profile.line.indexCode);
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group &x) { return x.code == code; });
        if (g == groups.end()) {
            groups.push_back(Group{code, {}});
            g = groups.end() - 1;
        }
        const std::string text = profile.orderText(fieldText(line, profile.line.keyA),
                                                   fieldText(line, profile.line.keyB));
        auto at = std::lower_bound(g->lines.begin(), g->lines.end(), text,
                                   [](const std::pair<std::string, std::string> &e,
                                      const std::string &t) { return lessNoCase(e.first, t); });
        if (at != g->lines.end() && lower(at->first) == lower(text))
            continue;
        g->lines.insert(at, {text, line});
    }
    std::vector<std::string> out;
    if (order == 0) {
        for (size_t pass = 0;; ++pass) {
            bool any = false;
            for (const Group &g : groups)
                if (pass < g.lines.size()) {
                    out.push_back(g.lines[pass].second);
                    any = true;
                }
            if (!any)
                break;
        }
    } else {
        for (const Group &g : groups)
            for (const auto &l : g.lines)
                out.push_back(l.second);
    }
    return out;
}

void MarketBoardEngine::LoadBoardFile(const std::string &path)
{
    std::vector<std::string> lines;
    if (!readTextLines(path, lines)) {
        appLog(big5("行情檔讀取失敗: ") + path, 1);
        return;
    }
    clearBoard();
    const MarketPriceFields &f = profile_.line;
    for (const std::string &line : SortQuoteData(lines)) {
        std::string key;
        Row row(profile_.columns.size());
        if (!RecordReader(line).has(f.volume) ||
            !profile_.rowKey(fieldText(line, f.keyA), fieldText(line, f.keyB), key) ||
            !fillPrices(row, line, f, true)) {
            appLog(big5("行情檔資料錯誤: [") + line + "]", 1);
            continue;
        }
        bool known = false;
        const std::string code = trimText(fieldText(line, f.indexCode));
        const std::string name = trimText(indexName(code, known));
        int r = FindBoardRow(name, key);
        if (r < 0) {
            if (rows_.back()[2].empty()) {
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
        row[1] = name;
        row[2] = key;
        rows_[size_t(r)] = row;
        setMarked(r, isFavourite(rowKeyOf(r)));
    }
    if (favouritesView_)
        ApplyFavouriteFilter();
    if (hooks_.fitWindow)
        hooks_.fitWindow(firstSizing_);
    firstSizing_ = false;
    changed();
}

void MarketBoardEngine::ApplyMarketBroadcast(const std::string &rec)
{
    const MarketPriceFields &f = profile_.broadcast;
    std::string key;
    Row prices(profile_.columns.size());
    if (!RecordReader(rec).has(f.indexCode) || !RecordReader(rec).has(f.volume) ||
        !profile_.rowKey(fieldText(rec, f.keyA), fieldText(rec, f.keyB), key) ||
        !fillPrices(prices, rec, f, false)) {
        appLog(big5("行情資料錯誤: [") + rec + "]", 1);
        return;
    }
    bool known = false;
    const std::string code = trimText(fieldText(rec, f.indexCode));
    const std::string name = trimText(indexName(code, known));
    int r = FindBoardRow(name, key);
    if (r < 0) {
        rows_.push_back(Row(profile_.columns.size()));
        marked_.push_back(false);
        r = rowCount() - 1;
    }
    if (!known)
        appLog(big5("找不到利率指標對應名稱: [ ") + code + " ] row: [ " + std::to_string(r) + " ]",
               1);
    Row &row = rows_[size_t(r)];
    prices[0] = row[0];
    prices[1] = name;
    prices[2] = key;
    row = prices;

    const std::string prefix = known ? " [ " + name + " ] " : std::string(" ");
    if (trimText(detail_.caption) == trimText(profile_.detailCaption(prefix, key))) {
        detail_.sumVol = FormatBoardValue(fieldText(rec, f.volume), 1, 100);
        if (detail_.lastVol == "-")
            detail_.lastVol = "0";
        double last = 0;
        parseDecimalText(detail_.lastVol, last);
        const double unit = profile_.unitVolume ? profile_.unitVolume() : 0;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", last + unit);
        detail_.lastVol = buf;
    }
    changed();
}

void MarketBoardEngine::LoadDetailFile(const std::string &path)
{
    std::vector<std::string> lines;
    if (!readTextLines(path, lines) || lines.empty()) {
        appLog(big5("明細檔讀取失敗: ") + path, 1);
        return;
    }
    const std::string &line = lines.front();
    const MarketDetailFields &f = profile_.detail;
    std::string key;
    long long n = 0;
    if (!RecordReader(line).has(f.count) || !RecordReader(line).number(f.count, n) || n < 0 ||
        !profile_.rowKey(fieldText(line, f.keyA), fieldText(line, f.keyB), key)) {
        appLog(big5("明細檔資料錯誤: [") + line + "]", 1);
        return;
    }
    bool known = false;
    const std::string code = trimText(fieldText(line, f.indexCode));
    const std::string name = trimText(indexName(code, known));
    std::string prefix = " ";
    if (known)
        prefix = "[ " + name + " ] ";
    else
        appLog(big5("找不到利率指標對應名稱: [ ") + code + " ]", 1);
    Detail d;
    d.caption = trimText(profile_.detailCaption(prefix, key));
    double preVol = fieldValue(line, f.prevVolume) / 100;
    if (preVol != 0) {
        d.preVol = FormatBoardValue(fieldText(line, f.prevVolume), 1, 100);
        d.high = FormatBoardValue(fieldText(line, f.prevHigh), 3, 1);
        d.low = FormatBoardValue(fieldText(line, f.prevLow), 3, 1);
        d.avg = FormatBoardValue(fieldText(line, f.average), 3, 1);
    } else {
        d.preVol = d.high = d.low = d.avg = "-";
    }
    d.open = FormatBoardValue(fieldText(line, f.average), 3, 1);
    d.close = FormatBoardValue(fieldText(line, f.prevClose), 3, 1);
    d.sumVol = FormatBoardValue(fieldText(line, f.sumVolume), 1, 100);
    d.lastVol = FormatBoardValue(fieldText(line, f.lastVolume), 1, 100);
    double close = 0;
    if (d.close != "-")
        parseDecimalText(d.close, close);
    constexpr int kEntry = 21;
    for (long long i = 1; i <= n; ++i) {
        const int at = f.firstEntry + int(i - 1) * kEntry;
        const RecordField hour{"hour", at, 2}, minute{"minute", at + 2, 2}, rate{"rate", at + 4, 8},
            volume{"volume", at + 12, 9};
        if (!RecordReader(line).has(volume)) {
            appLog(big5("明細檔筆數不足: [") + line + "]", 1);
            break;
        }
        const double r = fieldValue(line, rate);
        char buf[64];
        Row row(5);
        row[0] = std::to_string(i);
        row[1] = trimText(fieldText(line, hour)) + ":" + trimText(fieldText(line, minute));
        std::snprintf(buf, sizeof buf, "%.3f", r);
        row[2] = buf;
        if (r != 0 && close != 0) {
            std::snprintf(buf, sizeof buf, "%.2f", (r - close) * 100);
            row[3] = buf;
        } else {
            row[3] = "-";
        }
        std::snprintf(buf, sizeof buf, "%.1f", fieldValue(line, volume) / 100);
        row[4] = buf;
        d.rows.push_back(row);
    }
    detail_ = d;
    ++detailLoads_;
    changed();
}

// ---- favourites -----------------------------------------------------------------------------

bool MarketBoardEngine::isFavourite(const std::string &key) const
{
    return std::binary_search(favourites_.begin(), favourites_.end(), key, lessNoCase);
}

void MarketBoardEngine::addFavourite(const std::string &key)
{
    if (key.empty() || isFavourite(key))
        return;
    favourites_.insert(std::lower_bound(favourites_.begin(), favourites_.end(), key, lessNoCase),
                       key);
}

void MarketBoardEngine::removeFavourite(const std::string &key)
{
    const auto at = std::lower_bound(favourites_.begin(), favourites_.end(), key, lessNoCase);
    if (at != favourites_.end() && lower(*at) == lower(key))
        favourites_.erase(at);
}

void MarketBoardEngine::ToggleFavourite(int row)
{
    if (row < kFirstDataRow || row >= rowCount() || rows_[size_t(row)][2].empty())
        return;
    const std::string key = rowKeyOf(row);
    if (isFavourite(key)) {
        removeFavourite(key);
        setMarked(row, false);
        if (favouritesView_)
            removeRow(row);
    } else {
        addFavourite(key);
        setMarked(row, true);
    }
    changed();
}

void MarketBoardEngine::ApplyFavouriteFilter()
{
    for (int r = rowCount() - 1; r >= kFirstDataRow; --r)
        if (!isFavourite(rowKeyOf(r)))
            removeRow(r);
    if (!isFavourite(rowKeyOf(kFirstDataRow))) {
        rows_[kFirstDataRow] = Row(profile_.columns.size());
        setMarked(kFirstDataRow, false);
    }
    changed();
}

// ---- columns and settings ------------------------------------------------------------------

bool MarketBoardEngine::IsColumnVisible(int col) const
{
    if (col < profile_.fixedColumns)
        return true;
    return col < int(visible_.size()) && visible_[size_t(col)];
}

int MarketBoardEngine::ColumnWidth(int col) const
{
    if (col < 0 || col >= int(profile_.columns.size()))
        return -1;
    return IsColumnVisible(col) ? profile_.columns[size_t(col)].width : -1;
}

void MarketBoardEngine::SetColumnVisible(int col, bool visible)
{
    if (col < profile_.fixedColumns || col >= int(visible_.size()))
        return;
    visible_[size_t(col)] = visible;
    if (!firstSizing_ && hooks_.fitWindow)
        hooks_.fitWindow(false);
    changed();
}

void MarketBoardEngine::PopupMenuItemClick(int item)
{
    const int col = item + profile_.fixedColumns;
    SetColumnVisible(col, !IsColumnVisible(col));
}

void MarketBoardEngine::LoadMarketSettings()
{
    const std::string dir = plixAP ? plixAP->UserDir : std::string();
    std::string flags = ReadAppIni(dir, kGroupIni, profile_.section, kVisibilityKey, "");
    if (profile_.legacyVisibilityLength > 0 && int(flags.size()) == profile_.legacyVisibilityLength)
        flags.clear();
    const std::vector<std::string> parts = splitTrimmed(flags);
    for (size_t c = 0; c < profile_.columns.size(); ++c) {
        const bool shown = flags.empty() || c >= parts.size() || parts[c] == "T";
        SetColumnVisible(int(c), shown);
    }
    favourites_.clear();
    const std::string favs = ReadAppIni(dir, kGroupIni, profile_.section, kFavouritesKey, "");
    for (const std::string &key : splitTrimmed(favs))
        addFavourite(key);
}

void MarketBoardEngine::SaveMarketSettings() const
{
    if (!plixAP || plixAP->UserDir.empty())
        return;
    std::string flags, favs;
    for (size_t c = 0; c < profile_.columns.size(); ++c)
        flags += std::string(c ? "," : "") + (IsColumnVisible(int(c)) ? "T" : "F");
    for (size_t i = 0; i < favourites_.size(); ++i)
        favs += (i ? "," : "") + favourites_[i];
    WriteAppIni(plixAP->UserDir, kGroupIni, profile_.section, kVisibilityKey, flags);
    WriteAppIni(plixAP->UserDir, kGroupIni, profile_.section, kFavouritesKey, favs);
    MarkProfileChanged();
}

// ---- buttons --------------------------------------------------------------------------------

void MarketBoardEngine::showPanel(char kind)
{
    detailShown_ = kind == 'D';
}

void MarketBoardEngine::btnAllClick()
{
    showPanel('A');
    favouritesView_ = false;
    caption_ = profile_.title + " 【顯示全部】";
    SendMarketQuery('A');
}

void MarketBoardEngine::btnCustomClick()
{
    favouritesView_ = true;
    if (!detailShown_) {
        if (!rows_[kFirstDataRow][1].empty())
            ApplyFavouriteFilter();
        else
            SendMarketQuery('A');
        return;
    }
    showPanel('A');
    caption_ = profile_.title + " 【僅顯示自選】";
    SendMarketQuery('A');
}

void MarketBoardEngine::btnChangeClick(int row)
{
    if (detailShown_) {
        if (favouritesView_)
            btnCustomClick();
        else
            btnAllClick();
        return;
    }
    if (row < kFirstDataRow || row >= rowCount() || rows_[size_t(row)][2].empty())
        return;
    const Row &r = rows_[size_t(row)];
    detail_.caption = profile_.detailCaption("[ " + r[1] + " ] ", r[2]);
    changed();
    SendMarketQuery('D', r[2], r[1]);
}

void MarketBoardEngine::AllGridDblClick(int col, int row)
{
    if (col < profile_.fixedColumns)
        ToggleFavourite(row);
    else
        btnChangeClick(row);
}

void MarketBoardEngine::RadioGroup1Click(int index)
{
    indexOrder_ = index;
    SendMarketQuery('A');
}

// ---- the host --------------------------------------------------------------------------------

void MarketBoardEngine::SendMarketQuery(char kind, const std::string &key, const std::string &name)
{
    buttonsEnabled_ = false;
    std::string rec;
    if (kind == 'A') {
        rec = frame_.Header(profile_.queryCode);
    } else {
        const std::string code = GetRateIndexCode(name);
        std::string body;
        if (code == "-999" || code == "-9999" || !profile_.detailBody(key, code, body)) {
            appLog(big5("找不到利率指標對應編號，指標名稱: ") + name +
                       big5(profile_.noCodeTag.c_str()),
                   1);
            // Nothing is sent, so nothing will end a wait: the buttons stay usable.
            buttonsEnabled_ = true;
            changed();
            return;
        }
        rec = frame_.Header(profile_.detailCode) + body;
    }
    kind_ = kind;
    frame_.SendChildTCPData(rec);
    wait_.start();
    changed();
}

void MarketBoardEngine::endWait()
{
    wait_.stop();
    buttonsEnabled_ = true;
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
    const bool own = (boardReply && kind_ == 'A') || (detailReply && kind_ == 'D');
    if (error != "0000") {
        if (own)
            endWait();
        changed();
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
            changed();
            box(int(MsgKind::Error), profile_.title + "：下載檔案錯誤[0003]");
            return;
        }
        (boardReply ? boardFile_ : detailFile_) = code;
        const std::string dir = plixAP ? plixAP->GetDownLoadDir() : std::string();
        if (!RequestDownload(frame_.FormID(), code, dir + code, " "))
            FileDone("9999" + code);
        return;
    }
    if (fun == profile_.broadcastCode)
        ApplyMarketBroadcast(rec);
}

void MarketBoardEngine::FileDone(const std::string &text)
{
    const std::string status = midText(text, 1, 4);
    const std::string code = midText(text, 5, 3);
    char kind = 0;
    if (!code.empty() && code == boardFile_ && (kind_ == 'A' || code != detailFile_))
        kind = 'A';
    else if (!code.empty() && code == detailFile_)
        kind = 'D';
    if (!kind)
        return; // not a file of this board
    if (kind == kind_)
        endWait();
    long long st = 0;
    if (!parseIntText(status, st) || st != 0) {
        changed();
        box(int(MsgKind::Error), profile_.title + "：下載檔案錯誤[" + status + "]");
        return;
    }
    const std::string path = (plixAP ? plixAP->GetDownLoadDir() : std::string()) + code;
    if (kind == 'A')
        LoadBoardFile(path);
    else
        LoadDetailFile(path);
    changed();
}

void MarketBoardEngine::TimerTimer()
{
    wait_.stop();
    buttonsEnabled_ = true;
    changed();
    box(int(MsgKind::Error),
        "成交行情視窗訊息︰\r\r中心端主機未在時間內回應，\r請檢查網路連線或重新查詢！");
}

// ---- saving -----------------------------------------------------------------------------------

std::string MarketBoardEngine::SaveFolder() const
{
    return plixAP ? plixAP->UserDir : std::string();
}

void MarketBoardEngine::Save(const std::string &chosenName)
{
    if (chosenName.empty())
        return;
    // Every check looks at the file that is really written.
    const std::string name = AppFolders::changeExtension(chosenName, ".csv");
    const QString shown = QFile::decodeName(name.c_str());
    if (fileExists(name)) {
        if (hooks_.fileInUse && hooks_.fileInUse(name)) {
            MessageBox(MsgKind::Confirmation,
                       shown + QString::fromUtf8("檔案開啟中,請關閉後再執行程式!"), mbOK);
            return;
        }
        const QString question = QString::fromUtf8("請問是否覆蓋該檔【%1】？").arg(shown);
        if (MessageBox(MsgKind::Confirmation, question, mbYes | mbNo | mbCancel) != mrYes)
            return;
        QFile::remove(shown);
    }
    if (hooks_.saveGrid)
        hooks_.saveGrid(name, detailShown_);
    if (hooks_.openSpreadsheet && !hooks_.openSpreadsheet(name))
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("Excel開啟檔案[") + shown +
                       QString::fromUtf8("]失敗，請檢查Excel執行環境！"),
                   mbOK);
}

} // namespace korz
