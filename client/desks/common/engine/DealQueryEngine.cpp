/*
 * Runs the deal query window without its widgets. Opening the window asks for the user file,
 * downloads the trader list and fills the broker and trader lists, which sends a query for the
 * selected trader. The answer gives a file code to download; its lines become the deal table,
 * whose row 0 holds the titles. The table is sorted into order_ and formatted into the shown grid
 * shown_, with buy/sell totals. The deal reports a trader receives while showing their own deals
 * are merged into own_, and each one moves a single grid row where possible. Two countdowns bound
 * the trader-list and query waits. Every message box is followed by a check of life_, so that
 * nothing touches the engine after it was destroyed while the box was open.
 */
#include "desks/common/engine/DealQueryEngine.h"

#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/DealCellFormat.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextRowSort.h"

#include <algorithm>
#include <cstdio>

namespace korz
{
namespace
{

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Empty when there is no application object, so a download path is then just the file code.
std::string downloadDir()
{
    return plixAP ? plixAP->GetDownLoadDir() : std::string();
}

// The trader list wait ends on its 31st tick, the deal query's on its 16th.
constexpr int kTraderListTicks = 31;
constexpr int kQueryTicks = 16;
constexpr int kNameBytes = 10;

} // namespace

DealQueryEngine::DealQueryEngine(DeskFrame &frame, const DealQueryProfile &profile,
                                 DealQueryHooks hooks, DealQueryUser self)
    : frame_(frame), profile_(profile), hooks_(std::move(hooks)), self_(std::move(self)),
      spec_(profile.initialSpec), info_(big5("成交行情揭示"))
{
    // Row 0 of the deal table holds the titles; facts_, order_ and the shown grid all index data
    // rows from 1 against it.
    std::vector<std::string> titles;
    for (const DealColumn &c : profile_.columns)
        titles.push_back(big5(c.title));
    table_.push_back(titles);
    // Stops writing progress at the last tick, so the text written by the expiry hook is not
    // overwritten.
    iniz_.setOnTick([this](int count) {
        if (count < kTraderListTicks)
            setInfo(big5("查詢交易員名單中... ") + std::to_string(count));
    });
    iniz_.setOnExpired([this] {
        // A list that comes after the window gave up is not read.
        traderFile_.clear();
        if (!box(MsgKind::Information, u8("無法取得交易員名單,查詢失敗！")))
            return;
        setInfo(big5("查詢失敗！"));
        closeWindow();
    });
    timeOut_.setOnTick(
        [this](int count) { setInfo(big5("查詢成交狀況中...") + std::to_string(count)); });
    timeOut_.setOnExpired([this] { queryTimedOut(); });
    // The grid starts as the title row plus one blank row, which the view can draw before any data
    // arrives.
    clearGrid();
    // The view adds cmCopy: it copies the grid's selection.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
    commands_.set(cmSort, [this](const std::string &) { BtnSortClick(); });
    commands_.set(cmPrint, [this](const std::string &) { BtnPrnClick(); });
    commands_.set(cmLoadLayout, [this](const std::string &text) { LoadSortSpec(text); });
    commands_.set(cmSaveLayout, [this](const std::string &text) { SaveSortSpec(text); });
}

// Silent once the window is closed, so the view is not asked to redraw after its close hook has
// run.
void DealQueryEngine::changed()
{
    if (hooks_.changed && !closed_)
        hooks_.changed();
}

void DealQueryEngine::setInfo(const std::string &text)
{
    info_ = text;
    changed();
}

// Keeps a weak reference to life_ across the modal box. If the engine is destroyed while the box
// is open, the reference expires and every caller returns at once without touching a member.
bool DealQueryEngine::box(MsgKind kind, const QString &text) const
{
    const std::weak_ptr<int> alive = life_;
    MessageBox(kind, text, mbOK);
    return !alive.expired();
}

// Stops both countdowns each time it is called, but calls the close hook only on the first call.
void DealQueryEngine::closeWindow()
{
    Stop();
    if (closed_)
        return;
    closed_ = true;
    if (hooks_.close)
        hooks_.close();
}

void DealQueryEngine::Stop()
{
    iniz_.stop();
    timeOut_.stop();
}

void DealQueryEngine::FormCreate()
{
    closed_ = false;
    own_.clear();
    // Falls back to the clock when the application's date is missing or not eight characters long;
    // the date is stored as yyyy/mm/dd for the heading.
    const std::string today =
        plixAP && plixAP->Today.size() == 8 ? plixAP->Today : Clock::yyyymmdd();
    tradeDate_ = today.substr(0, 4) + "/" + today.substr(4, 2) + "/" + today.substr(6, 2);
    limit_.clear();
    clearGrid();
    queryEnabled_ = false;
    // The user file request as user maintenance sends it: its layout holds
    // one byte after the header, and a shorter record would not be sent.
    frame_.SendChildTCPData(frame_.Header("0593") + "0");
    // The wait ends either in loadTraderList or in the expiry hook, which closes the window.
    iniz_.start(kTraderListTicks);
    changed();
}

void DealQueryEngine::ProcessTcpData(const std::string &rec)
{
    // Too short to hold a function code: logged and dropped. Function codes that match nothing
    // below are ignored without a log.
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("成：收到長度不足的記錄[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const std::string code = midField(rec, HeaderField::FunCode);
    if (code == "0594")
        processTraderListReply(rec);
    else if (code == profile_.replyCode)
        processDealQueryReply(rec);
    else if (code == profile_.ownDealCode)
        processOwnDeal(rec);
}

void DealQueryEngine::processTraderListReply(const std::string &rec)
{
    // The list's download keeps the wait: the window closes on its 31st tick
    // also when the file never comes.
    const std::string error = midField(rec, HeaderField::ErrorCode);
    // An error code that does not parse counts as -1 and takes the general failure message below.
    long long e = -1;
    if (!parseIntText(error, e))
        e = -1;
    if (e == 0) {
        const std::string code = midField(rec, profile_.records.fileCode);
        // A code that SafeFileCode rejects is not downloaded; it goes to loadTraderList as failed
        // status "0003", which closes the window.
        if (!SafeFileCode(code)) {
            appLog(big5("成：交易員名冊檔代碼不正確[") + rec + "]", 1);
            loadTraderList("0003", code);
            return;
        }
        traderFile_ = code;
        setInfo(big5("下載交易員名單‥"));
        // A download that cannot even be requested is handled at once as a failed file.
        if (!RequestDownload(frame_.Key(), code, downloadDir() + code, " "))
            loadTraderList("0003", code);
        return;
    }
    // Every nonzero error ends the wait and closes the window after the box: 1 means an empty
    // list, 2 means no permission, and any other code is shown as it came.
    iniz_.stop();
    QString text;
    if (e == 1)
        text = u8("交易員名單為空檔，查詢失敗！\r\n本視窗即將關閉");
    else if (e == 2)
        text = u8("查詢交易員名單失敗【無權限】！\r\n本視窗即將關閉");
    else
        text = u8("查詢交易員名單失敗【") + fromBig5(error) + u8("】！\r\n本視窗即將關閉");
    if (!box(MsgKind::Error, text))
        return;
    setInfo(big5("查詢失敗！"));
    closeWindow();
}

void DealQueryEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    if (!done.Complete()) {
        appLog(big5("成：下載結果長度不足[") + text + "]", 1);
        return;
    }
    const std::string &status = done.Status;
    const std::string &code = done.FileCode;
    // The result is matched by file code against the trader list or deal file still awaited. Each
    // awaited code is cleared before loading, so a repeated result, or one for any other file, is
    // ignored.
    if (!traderFile_.empty() && code == traderFile_) {
        traderFile_.clear();
        loadTraderList(status, code);
    } else if (!dealFile_.empty() && code == dealFile_) {
        dealFile_.clear();
        loadDealFile(status, code);
    }
}

void DealQueryEngine::loadTraderList(const std::string &status, const std::string &code)
{
    iniz_.stop();
    traderFile_.clear();
    if (status != "0000") {
        setInfo(big5("查詢交易員名冊檔失敗"));
        if (!box(MsgKind::Warning, u8("無法取得交易員名單,查詢失敗！\r\n本視窗即將關閉")))
            return;
        setInfo(big5("查詢失敗！"));
        closeWindow();
        return;
    }
    setInfo(big5("處理交易員名冊‥"));
    // The query is enabled even without a user table; a query then stops at the key check in
    // cmdQueryClick.
    queryEnabled_ = true;
    if (UserTable) {
        UserTable->LoadFromFile(downloadDir() + code);
        UserTable->SelectTrader(self_.firm, self_.id, brokers_, traders_);
    }
    setInfo(std::string());
    // When the list has a trader, a query for the selected trader goes out without a click.
    if (traders_.Count() >= 1)
        cmdQueryClick();
}

void DealQueryEngine::BrokerChanged(int index)
{
    // A new broker refills the trader list and clears the totals and limit, but sends no query;
    // choosing a trader does.
    brokers_.SetItemIndex(index);
    clearTotals();
    limit_.clear();
    if (UserTable)
        UserTable->FillTraderCombo(brokers_.Item(brokers_.ItemIndex()), traders_);
    changed();
}

void DealQueryEngine::TraderChanged(int index)
{
    traders_.SetItemIndex(index);
    clearTotals();
    limit_.clear();
    changed();
    cmdQueryClick();
}

void DealQueryEngine::cmdQueryClick()
{
    const std::string trader = traders_.Item(traders_.ItemIndex());
    if (trimText(trader).empty()) {
        box(MsgKind::Error, u8("未選取交易員！"));
        return;
    }
    const std::string key =
        UserTable ? UserTable->GetTraderKey(brokers_.Item(brokers_.ItemIndex()), trader) : "";
    // The key is the firm code followed by the user code, nine characters in all. Any other
    // length, including the empty key when there is no user table, is logged at level 2 and
    // nothing is sent.
    if (key.size() != 9) {
        appLog(big5("成：交易員代碼不正確[") + key + "]", 2);
        return;
    }
    queryEnabled_ = false;
    timeOut_.start(kQueryTicks);
    const DealQueryProfile::Records &f = profile_.records;
    // The record ends where the user field ends; the firm field takes the key's first
    // queryFirm.width characters and the user field takes the rest.
    RecordWriter w(f.queryUser.end());
    w.text({"header", 1, kHeaderLength}, frame_.Header(profile_.queryCode));
    w.text(f.queryFirm, key.substr(0, size_t(f.queryFirm.width)));
    w.text(f.queryUser, key.substr(size_t(f.queryFirm.width)));
    const std::string rec = w.record();
    frame_.SendChildTCPData(rec);
    // Compares the user field as it was written into the record. This decides whether the answer
    // is kept in own_ and whether later deal reports update the grid.
    selfQuery_ = midField(rec, f.queryUser) == self_.number;
    if (profile_.logSelfQuery)
        DeskFrame::WriteLog(selfQuery_ ? "It is FDisplayMySelfData"
                                       : "It is not FDisplayMySelfData");
    // Reports that arrive from here until the file loads are kept, to be merged over the file's
    // lines.
    ownSinceQuery_.clear();
    querying_ = true;
    dealFile_.clear();
    clearGrid();
    changed();
}

void DealQueryEngine::queryTimedOut()
{
    // Reached when the reply or its download used up all 16 ticks; the query and the trader
    // selector are enabled again.
    if (!box(MsgKind::Error, u8("超過查詢時間！")))
        return;
    // A file that comes after this is no longer awaited.
    dealFile_.clear();
    querying_ = false;
    setInfo(big5("查詢失敗！"));
    queryEnabled_ = true;
    traders_.SetEnabled(true);
    changed();
}

// Looks up the quota by the last five characters of the selected trader and divides it by 10000:
// 2500000 shows as 250. A missing quota table or an unreadable value gives -1, and -1 / 10000 is 0
// in integer division.
long long DealQueryEngine::quotaOf(int index) const
{
    const std::string trader = traders_.Item(traders_.ItemIndex());
    long long quota = -1;
    if (!UserQuota ||
        !parseIntText(trimText(UserQuota->GetQuota(RightStr(trader, 5), index)), quota))
        quota = -1;
    return quota / 10000;
}

void DealQueryEngine::fillQuotaLines()
{
    quotaLines_.clear();
    for (const DealQuotaLine &l : profile_.quotaLines) {
        char number[32];
        // Right-aligns the number in the line's width; the choice goes back to the first line
        // every time the lines are rebuilt.
        std::snprintf(number, sizeof number, "%*lld", l.width, quotaOf(l.index));
        quotaLines_.push_back(big5(l.caption) + number);
    }
    quotaChosen_ = 0;
}

void DealQueryEngine::QuotaChanged(int index)
{
    // An index out of range keeps the previous choice.
    if (index >= 0 && size_t(index) < quotaLines_.size())
        quotaChosen_ = index;
    changed();
}

std::string DealQueryEngine::limitText() const
{
    // Desks without quota lines show the single limit_ text; others show the chosen quota line, or
    // empty before the first reply.
    if (profile_.quotaLines.empty())
        return limit_;
    return size_t(quotaChosen_) < quotaLines_.size() ? quotaLines_[size_t(quotaChosen_)]
                                                     : std::string();
}

void DealQueryEngine::processDealQueryReply(const std::string &rec)
{
    // The limit is refreshed on every reply, before its error code is read.
    if (profile_.quotaLines.empty())
        limit_ = std::to_string(quotaOf(profile_.quotaIndex)) + big5(" 億元");
    timeOut_.stop();
    // False means the engine was destroyed while a box was open, so nothing after this may touch a
    // member.
    if (!answerDealQuery(rec))
        return;
    if (!profile_.quotaLines.empty()) {
        fillQuotaLines();
        changed();
    }
}

bool DealQueryEngine::answerDealQuery(const std::string &rec)
{
    const std::string error = midField(rec, HeaderField::ErrorCode);
    long long e = -1;
    if (!parseIntText(error, e))
        e = -1;
    if (e == 0) {
        const std::string code = midField(rec, profile_.records.fileCode);
        if (!SafeFileCode(code)) {
            appLog(big5("成：成交明細檔代碼不正確[") + rec + "]", 1);
            loadDealFile("0003", code);
            return true;
        }
        dealFile_ = code;
        setInfo(big5("下載交易明細‥"));
        // The download has its wait too: a file that never comes must not
        // leave the query button off.
        timeOut_.start(kQueryTicks);
        if (!RequestDownload(frame_.Key(), code, downloadDir() + code, " ")) {
            dealFile_.clear();
            loadDealFile("0003", code);
        }
        return true;
    }
    // Only error replies get here; ending querying_ stops own-deal reports from piling up in
    // ownSinceQuery_.
    querying_ = false;
    if (e == 1) {
        setInfo(big5("尚無成交資料"));
        // Error 1 (no deals yet) empties the table and shows zero totals, so no earlier list
        // remains.
        clearTable();
        showTotals();
        if (!box(MsgKind::Information, u8(" 尚無成交資料！")))
            return false;
        queryEnabled_ = true;
        changed();
        return true;
    }
    const QString what = e == 2 ? u8("無權限") : fromBig5(error);
    setInfo(toBig5(u8("查詢成交資料錯誤【") + what + u8("】")));
    if (!box(MsgKind::Information, u8(" 查詢成交資料錯誤【") + what + u8("】")))
        return false;
    // The trader selector is enabled only when it has more than one trader to choose from.
    if (traders_.Count() > 1)
        traders_.SetEnabled(true);
    queryEnabled_ = true;
    changed();
    return true;
}

void DealQueryEngine::loadDealFile(const std::string &status, const std::string &code)
{
    timeOut_.stop();
    querying_ = false;
    // Every outcome clears the table and the totals before anything else.
    clearTable();
    clearTotals();
    if (status != "0000") {
        setInfo(big5("查詢成交明細資料錯誤！"));
        queryEnabled_ = true;
        enableSelectors();
        changed();
        return;
    }
    std::vector<std::string> lines;
    readTextLines(downloadDir() + code, lines);
    if (profile_.logDealCount)
        DeskFrame::WriteLog(big5("成交資料有 ") + std::to_string(lines.size()) + big5(" 筆資料"));
    // For the user's own query the file's lines are kept in own_, without empty lines and without
    // a line equal to the one kept just before it. Later reports are merged into own_.
    if (selfQuery_) {
        own_.clear();
        own_.reserve(lines.size());
        // The lines themselves: a day's copy is a megabyte of new memory.
        for (std::string &l : lines)
            if (!l.empty() && (own_.empty() || own_.back() != l))
                own_.push_back(std::move(l));
        // Deals reported since the query was sent may be newer than the file.
        for (const std::string &l : ownSinceQuery_)
            mergeOwnDeal(l);
        fillDealGrid(own_);
    } else {
        fillDealGrid(lines);
    }
    ownSinceQuery_.clear();
    showTotals();
    enableSelectors();
    changed();
}

void DealQueryEngine::enableSelectors()
{
    // Only desks whose profile asks for it; a selector with one entry or fewer keeps its state.
    if (!profile_.enableSelectorsAfterFile)
        return;
    if (traders_.Count() > 1)
        traders_.SetEnabled(true);
    if (brokers_.Count() > 1)
        brokers_.SetEnabled(true);
}

std::vector<std::string> DealQueryEngine::dealRow(const std::string &line, size_t number) const
{
    const size_t columns = profile_.columns.size();
    std::vector<std::string> row(columns);
    // Column 0 is the line's position in the file. Each field copies its slice of the line,
    // counted from 1, into its column; a later field for the same column overwrites an earlier
    // one.
    row[0] = std::to_string(number);
    for (const DealLineField &f : profile_.fields) {
        if (f.column < 0 || size_t(f.column) >= columns)
            continue;
        // midText, trimmed where the field is, taken straight from the line:
        // ten thousand lines of a dozen fields each.
        const int pos = f.field.pos, width = f.field.width;
        // A field that starts past the line's end, or has no width, leaves its column empty; a
        // field that runs past the end is cut there.
        if (pos < 1 || width <= 0 || size_t(pos) > line.size()) {
            row[size_t(f.column)].clear();
            continue;
        }
        size_t b = size_t(pos - 1);
        size_t e = std::min(line.size(), b + size_t(width));
        if (f.trim) {
            // Any byte up to and including the space counts as blank.
            while (b < e && static_cast<unsigned char>(line[b]) <= ' ')
                ++b;
            while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ')
                --e;
        }
        row[size_t(f.column)].assign(line, b, e - b);
    }
    if (profile_.brokerField.width > 0 && size_t(profile_.brokerColumn) < columns) {
        const std::string code =
            trimText(midText(line, profile_.brokerField.pos, profile_.brokerField.width));
        // The firm's name cut to ten bytes, at a character's boundary; the
        // column is sized to what is shown.
        const std::string name = profile_.brokerName ? profile_.brokerName(code) : code;
        row[size_t(profile_.brokerColumn)] = name.substr(0, size_t(big5Prefix(name, kNameBytes)));
    }
    return row;
}

namespace
{

double decimalOr0(const std::vector<std::string> &row, int column)
{
    // A missing column or a text that does not parse counts as 0, so one bad cell does not stop
    // the totals.
    double v = 0;
    if (column < 0 || size_t(column) >= row.size() || !parseDecimalText(row[size_t(column)], v))
        v = 0;
    return v;
}

} // namespace

DealQueryEngine::RowFacts DealQueryEngine::factsOf(const std::vector<std::string> &row,
                                                   long long seq) const
{
    // A row counts as a buy only when its raw side cell is exactly "B"; everything else adds to
    // the sell total. The seq keeps file order among rows whose sort keys are equal.
    return RowFacts{decimalOr0(row, profile_.amountColumn),
                    size_t(profile_.sideColumn) < row.size() &&
                        row[size_t(profile_.sideColumn)] == "B",
                    decimalOr0(row, profile_.sum.column), seq};
}

TextRowSortKeys DealQueryEngine::specKeys() const
{
    // The part of the spec after the first comma gives the key options; with no comma the defaults
    // apply.
    const size_t comma = spec_.find(',');
    return ReadTextRowSortKeys(comma == std::string::npos ? std::string()
                                                          : spec_.substr(comma + 1));
}

void DealQueryEngine::clearTable()
{
    // Keeps the title row and drops every data row, with its facts.
    table_.resize(1);
    facts_.clear();
    tableFromOwn_ = false;
}

void DealQueryEngine::fillDealGrid(const std::vector<std::string> &lines)
{
    clearTable();
    table_.reserve(lines.size() + 1);
    facts_.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        table_.push_back(dealRow(lines[i], i + 1));
        facts_.push_back(factsOf(table_.back(), (long long)i));
    }
    // Only a table filled from own_ lets later reports move a single row.
    tableFromOwn_ = &lines == &own_;
    sortWorkTable();
    showDeals();
    queryEnabled_ = true;
}

int DealQueryEngine::mergeOwnDeal(const std::string &line)
{
    // A report with the deal number of a kept line replaces that line and returns its index; a new
    // deal goes first and returns -1. The search is linear and compares the raw fields.
    const RecordField &n = profile_.dealNumber;
    const std::string number = midText(line, n.pos, n.width);
    for (size_t i = 0; i < own_.size(); ++i)
        if (midText(own_[i], n.pos, n.width) == number) {
            own_[i] = line;
            return int(i);
        }
    own_.insert(own_.begin(), line);
    return -1;
}

bool DealQueryEngine::placeOwnDeal(int at, bool replaced)
{
    const size_t listed = table_.size() - 1;
    // The tables as a fill of the list gave them, ordered by the sort keys
    // in force; else the caller fills them anew.
    if (!tableFromOwn_ || listed == 0 || own_.size() != listed + (replaced ? 0 : 1) ||
        order_.size() != listed || shown_.size() != table_.size() || spec_ != sortedSpec_)
        return false;
    const TextRowSortKeys keys = specKeys();
    if (keys.descending != sortedKeys_.descending || keys.type != sortedKeys_.type)
        return false;

    // The deal table: the line replaced in place, or a new first line with
    // every line after it numbered one on.
    const size_t t = size_t(at) + 1;
    std::vector<std::string> row = dealRow(own_[size_t(at)], t);
    RowFacts facts = factsOf(row, 0);
    int from = -1;
    if (replaced) {
        const auto shownAt = std::find(order_.begin(), order_.end(), t);
        if (shownAt == order_.end())
            return false;
        // from is the row's former grid row; row 0 of the grid is the titles, hence the +1.
        from = int(shownAt - order_.begin()) + 1;
        // A replaced row keeps its seq. A new first row gets one less than the current first, for
        // example -1 when that is 0, so among equal keys it sorts before every older row.
        facts.seq = facts_[t - 1].seq;
        table_[t] = std::move(row);
        facts_[t - 1] = facts;
        order_.erase(shownAt);
        shown_.erase(shown_.begin() + from);
    } else {
        facts.seq = facts_.front().seq - 1;
        table_.insert(table_.begin() + 1, std::move(row));
        facts_.insert(facts_.begin(), facts);
        // After the insert every later table row moves down one, so its number and every entry of
        // order_ grow by one.
        for (size_t r = 2; r < table_.size(); ++r)
            table_[r][0] = std::to_string(r);
        for (size_t &o : order_)
            ++o;
    }

    // Where the sort puts it: after the rows that sort before it, and after
    // those that sort equal and came before it in the list.
    const TextRowKeys placed = keysOf(table_[t]);
    size_t lo = 0, hi = order_.size();
    // Binary search over order_ with the keys in force when the list was last sorted; ties are
    // broken by seq.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int c = CompareTextRowKeys(keysOf(table_[order_[mid]]), placed, sortedKeys_);
        if (c < 0 || (c == 0 && facts_[order_[mid] - 1].seq < facts.seq))
            lo = mid + 1;
        else
            hi = mid;
    }
    const size_t to = lo + 1;
    order_.insert(order_.begin() + long(lo), t);
    shown_.insert(shown_.begin() + long(to), shownRow(table_[t], to));
    // Every row's number is its row.
    const size_t first = from > 0 ? std::min(size_t(from), to) : to;
    const size_t last = from > 0 ? std::max(size_t(from), to) : shown_.size() - 1;
    for (size_t r = first; r <= last; ++r)
        shown_[r][0] = std::to_string(r);
    // An edit is recorded only when the view is not already due to redraw the whole grid.
    if (!shownChanges_.whole)
        shownChanges_.edits.push_back(DealShownEdit{from, int(to)});
    showTotals();
    // The caller signals the change, so the text is set without calling the hook here.
    info_ = big5("成交狀況查詢成功！");
    queryEnabled_ = true;
    return true;
}

void DealQueryEngine::processOwnDeal(const std::string &rec)
{
    // A report must at least reach the end of the deal number field after the header.
    const int needed = kHeaderLength + profile_.dealNumber.end();
    if (int(rec.size()) < needed) {
        appLog(big5("成：成交回報長度不足[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const RecordField &trader = profile_.records.dealTrader;
    // Only reports whose trader field, trimmed, equals the user's name are taken.
    if (trimText(midText(rec, kHeaderLength + trader.pos, trader.width)) != trimText(self_.name))
        return;
    // The record after the header, so its deal number sits where mergeOwnDeal reads it in a file
    // line.
    const std::string line = tailText(rec, kHeaderLength + 1);
    const int replaced = mergeOwnDeal(line);
    if (querying_)
        ownSinceQuery_.push_back(line);
    // While either wait runs the report is only merged, and the grid changes only when it lists
    // the user's own deals. A new deal is placed at index 0.
    if (!iniz_.running() && !timeOut_.running() && selfQuery_) {
        // One row placed, not the list filled anew.
        if (!placeOwnDeal(replaced < 0 ? 0 : replaced, replaced >= 0))
            fillDealGrid(own_);
        changed();
    }
}

int DealQueryEngine::specColumn(size_t k) const
{
    // A position past the spec's end reads as a space; a character that names no column is logged
    // and gives column 0.
    const char ch = k < spec_.size() ? spec_[k] : ' ';
    const int c = TextRowSortColumn(ch);
    if (c < 0 || size_t(c) >= profile_.columns.size()) {
        appLog(big5("成：字碼轉換錯誤[") + std::string(1, ch) + "]", 1);
        return 0;
    }
    return c;
}

void DealQueryEngine::sortWorkTable()
{
    // workColumns_ maps each grid column to a table column. Column 0 stays the number and the
    // others follow the spec's characters in turn. order_ holds table rows, counted from 1, in
    // sorted order.
    order_.clear();
    const size_t columns = profile_.columns.size();
    workColumns_.clear();
    for (size_t c = 0; c < columns; ++c)
        workColumns_.push_back(int(c));
    sortedSpec_ = spec_;
    if (table_.size() <= 1)
        return;
    // A character that names no column of the table is logged and taken as
    // column 0.
    for (size_t i = 0; i + 1 < columns; ++i)
        workColumns_[i + 1] = specColumn(i);
    sortedKeys_ = specKeys();
    std::vector<TextRowKeys> keys;
    keys.reserve(table_.size() - 1);
    for (size_t r = 1; r < table_.size(); ++r)
        keys.push_back(keysOf(table_[r]));
    order_ = SortTextRowOrder(keys, sortedKeys_);
    for (size_t &o : order_)
        ++o;
}

TextRowKeys DealQueryEngine::keysOf(const std::vector<std::string> &row) const
{
    // The sort keys are the first three mapped columns after the number. They are pointers into
    // the row, so the row must stay in place while they are used.
    TextRowKeys keys{};
    for (size_t k = 0; k < 3; ++k)
        if (k + 1 < workColumns_.size())
            keys[k] = &row[size_t(workColumns_[k + 1])];
    return keys;
}

std::vector<std::string> DealQueryEngine::shownRow(const std::vector<std::string> &row, size_t r,
                                                   ShownMemo *memo) const
{
    const size_t columns = profile_.columns.size();
    std::vector<std::string> shown(columns);
    shown[0] = std::to_string(r);
    for (size_t k = 1; k < columns; ++k) {
        const std::string &raw = row[size_t(workColumns_[k])];
        // A memo caches the formatted text by raw text for each column, since many deal cells
        // repeat; columns thinned out of the memo are formatted every time.
        const bool remember = memo && !memo->off[k];
        if (remember) {
            const auto known = memo->texts[k].find(raw);
            if (known != memo->texts[k].end()) {
                shown[k] = known->second;
                continue;
            }
        }
        const int display = profile_.columns[size_t(workColumns_[k])].display;
        // Only the profile's upper column is upper-cased, and only its ASCII letters, so Big5
        // bytes are left alone.
        const std::string upper = int(k) == profile_.upperColumn ? big5UpperAscii(raw) : raw;
        shown[k] = profile_.format ? profile_.format(display, upper) : upper;
        if (remember)
            memo->texts[k].emplace(raw, shown[k]);
    }
    return shown;
}

void DealQueryEngine::thinShownMemo(ShownMemo &memo, size_t rows)
{
    // A column with more distinct texts than half the rows seen gains little from caching and is
    // dropped from the memo: after 512 rows, one with more than 256 texts.
    for (size_t k = 0; k < memo.texts.size(); ++k)
        if (!memo.off[k] && memo.texts[k].size() > rows / 2) {
            memo.off[k] = true;
            std::unordered_map<std::string, std::string>().swap(memo.texts[k]);
        }
}

void DealQueryEngine::showDeals()
{
    clearGrid();
    // With no data rows the grid stays as the titles plus one blank row.
    if (order_.empty())
        return;
    // The work table's titles in the order of the sort keys; every row
    // numbered (the deal table numbers its lines).
    shown_.assign(1, std::vector<std::string>(profile_.columns.size()));
    for (size_t k = 0; k < workColumns_.size(); ++k)
        shown_[0][k] = table_[0][size_t(workColumns_[k])];
    shown_.reserve(order_.size() + 1);
    ShownMemo memo(profile_.columns.size());
    for (size_t r = 0; r < order_.size(); ++r) {
        shown_.push_back(shownRow(table_[order_[r]], r + 1, &memo));
        if ((r + 1) % 512 == 0)
            thinShownMemo(memo, r + 1);
    }
    // Keeps the column mapping this grid was built with, for alignment and printing.
    shownColumns_ = workColumns_;
    showTotals();
    setInfo(big5("成交狀況查詢成功！"));
}

DealAlign DealQueryEngine::shownAlign(int column) const
{
    if (column < 0 || size_t(column) >= profile_.columns.size())
        return DealAlign::Left;
    return profile_.columns[size_t(shownColumns_[size_t(column)])].align;
}

void DealQueryEngine::showTotals()
{
    // In the deal table's order, as the rows were read.
    double buy = 0, sell = 0;
    // A 1500 buy and a 500 sell give buy "  1,500.0", sell "    500.0", sum "  2,000.0" and
    // difference "  1,000.0", each at least nine characters wide.
    for (const RowFacts &f : facts_)
        (f.buy ? buy : sell) += f.amount;
    const double values[4] = {buy, sell, buy + sell, buy - sell};
    for (int i = 0; i < 4; ++i)
        totals_[i] = PadLeft(DealNumberText(values[i], 1, 2), 9, ' ');
    const DealColumnSum &s = profile_.sum;
    // A profile without a sum column keeps the previous sum_.
    if (s.column < 0)
        return;
    double sum = 0;
    for (const RowFacts &f : facts_)
        sum += f.sum;
    sum_ = PadLeft(DealNumberText(sum, s.minDecimals, s.maxDecimals), s.width, ' ');
}

void DealQueryEngine::clearTotals()
{
    for (std::string &t : totals_)
        t.clear();
    sum_.clear();
}

void DealQueryEngine::clearGrid()
{
    std::vector<std::string> titles;
    for (const DealColumn &c : profile_.columns)
        titles.push_back(big5(c.title));
    shown_.assign(2, std::vector<std::string>(titles.size()));
    shown_[0] = titles;
    shownColumns_.clear();
    for (size_t c = 0; c < titles.size(); ++c)
        shownColumns_.push_back(int(c));
    // whole set to true tells the view to redraw everything, so no single-row edits are recorded
    // until the changes are taken.
    shownChanges_ = DealShownChanges{true, {}};
}

DealShownChanges DealQueryEngine::TakeShownChanges()
{
    // Hands over the pending changes and leaves none behind.
    DealShownChanges taken;
    std::swap(taken, shownChanges_);
    return taken;
}

void DealQueryEngine::BtnSortClick()
{
    // Ignored while a query is out; a missing hook, a cancelled dialog or an unchanged spec does
    // nothing.
    if (!queryEnabled_)
        return;
    std::string spec = spec_;
    if (!hooks_.askSort || !hooks_.askSort(spec) || spec == spec_)
        return;
    spec_ = spec;
    sortWorkTable();
    showDeals();
    changed();
}

DealHead DealQueryEngine::head() const
{
    DealHead h;
    h.firm = brokers_.Item(brokers_.ItemIndex());
    h.trader = traders_.Item(traders_.ItemIndex());
    h.buy = totals_[0];
    h.sell = totals_[1];
    h.sum = totals_[2];
    h.diff = totals_[3];
    h.tradeDate = tradeDate_;
    h.limit = limitText();
    h.listDate = Clock::today().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    return h;
}

std::string DealQueryEngine::CopyText(const DealSelection &s) const
{
    std::vector<std::string> lines =
        profile_.copyHead ? profile_.copyHead(head()) : std::vector<std::string>();
    const int columns = int(shown_[0].size());
    // The selection is clamped to the grid, and row 0 never counts as data. The selected columns'
    // titles come first; cells are separated by tabs and lines by CRLF.
    const int left = std::max(0, s.left), right = std::min(columns - 1, s.right);
    const int top = std::max(1, s.top), bottom = std::min(int(shown_.size()) - 1, s.bottom);
    auto cells = [&](int r) {
        std::string line;
        for (int c = left; c <= right; ++c)
            line += (c > left ? "\t" : "") + shown_[size_t(r)][size_t(c)];
        return line;
    };
    lines.push_back(cells(0));
    for (int r = top; r <= bottom; ++r)
        lines.push_back(cells(r));
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\r\n" : "") + lines[i];
    return text;
}

void DealQueryEngine::BtnCopyClick(const DealSelection &selection)
{
    if (hooks_.copy)
        hooks_.copy(CopyText(selection));
}

std::vector<std::string> DealQueryEngine::PrintLines() const
{
    std::vector<std::string> lines =
        profile_.printHead ? profile_.printHead(head()) : std::vector<std::string>();
    auto rowLine = [this](const std::vector<std::string> &row) {
        std::string line = PadLeft(row[0], 4, ' ');
        for (size_t k = 1; k < row.size(); ++k) {
            // Looks up the print width through the spec's character at position k-1, which names
            // the table column shown at grid column k.
            const int width = profile_.columns[size_t(specColumn(k - 1))].printWidth;
            // An empty cell prints "-", in its column's width like every cell;
            // a longer one is cut there, at a character's boundary.
            std::string cell = trimText(row[k]).empty() ? std::string("-") : row[k];
            cell.resize(size_t(big5Prefix(cell, width)));
            line += " " + (shownAlign(int(k)) == DealAlign::Right ? PadLeft(cell, width, ' ')
                                                                  : PadRight(cell, width, ' '));
        }
        return line;
    };
    lines.push_back(rowLine(shown_[0]));
    // A rule of the profile's length goes under the titles, and a double rule goes after the last
    // row.
    lines.push_back(std::string(size_t(profile_.printRule), '-'));
    for (size_t r = 1; r < shown_.size(); ++r)
        lines.push_back(rowLine(shown_[r]));
    lines.push_back(std::string(size_t(profile_.printRule), '='));
    return lines;
}

void DealQueryEngine::BtnPrnClick()
{
    if (hooks_.print)
        hooks_.print(PrintLines());
}

void DealQueryEngine::LoadSortSpec(const std::string &text)
{
    std::string file, section;
    if (!SplitLayoutText(text, file, section))
        return;
    const std::string value = ReadIniValue(section, "PAR0", file);
    // A stored spec shorter than the profile's minimum, or a missing one, takes the fallback; it
    // applies from the next sort.
    spec_ = value.size() < profile_.minSpecLength ? profile_.fallbackSpec : value;
}

void DealQueryEngine::SaveSortSpec(const std::string &text) const
{
    std::string file, section;
    // Writes the spec only when the layout text names both a file and a section.
    if (SplitLayoutText(text, file, section))
        WriteIniValue(section, "PAR0", file, spec_);
}

} // namespace korz
