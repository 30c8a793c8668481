#include "desks/fra/engine/FraTradeEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFra.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <QByteArray>
#include <QDate>
#include <algorithm>
#include <cstdio>

namespace korz
{
namespace
{
const char *const kBuyPlaceholder = "999.9999";
const char *const kSellPlaceholder = "000.0000";
constexpr int kLine = 44;

bool realRate(const std::string &rate, bool buy)
{
    return !isBlankText(rate) && rate != (buy ? kBuyPlaceholder : kSellPlaceholder);
}

std::string upperTrim(const std::string &s)
{
    return QByteArray::fromStdString(trimText(s)).toUpper().toStdString();
}

// "000.0000"
std::string rate8(double v)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%08.4f", v);
    return buf;
}

// "##0.000#": three decimals, a fourth when it is not 0.
std::string shownRate(double v)
{
    std::string s = FormatFixed(v, 4);
    if (!s.empty() && s.back() == '0')
        s.pop_back();
    return s;
}

std::string brokerName(const std::string &code)
{
    if (isBlankText(code))
        return std::string();
    return plixAP ? plixAP->GetBrokerName(code) : code;
}

TradeQuoteRow rowOf(const std::string &contract, const std::string &entry, bool buy)
{
    TradeQuoteRow r;
    r.contract = trimText(contract);
    const FraTradeEngine::BookChangeFields &f = FraTradeEngine::BookChange;
    r.quoteTicket = midField(entry, f.ticket);
    r.dealer = midField(entry, f.dealer);
    const std::string rate = trimText(midField(entry, f.rate));
    r.rate = rate.empty() ? (buy ? kBuyPlaceholder : kSellPlaceholder) : rate;
    r.quantity = midField(entry, f.quantity);
    return r;
}
} // namespace

const char *const FraTradeEngine::kAllContracts = "全部契約";

const FraTradeEngine::BookChangeFields FraTradeEngine::BookChange = {
    {"FraContract", 24, 4}, {"Side", 28, 1},     {"RateIndex", 29, 2},
    {"GroupCount", 31, 1},  {"QuoteID", 1, 5},   {"ContraBroker", 6, 4},
    {"Rate", 10, 8},        {"Quantity", 18, 3}, 20,
};

LayoutRows FraTradeEngine::layoutRows()
{
    const BookChangeFields &b = BookChange;
    LayoutRows rows = ConfirmProfile().layoutRows();
    rows.fields("0513", {b.contract, b.side, b.index, b.count})
        .items("0513", {b.ticket, b.dealer, b.rate, b.quantity});
    return rows;
}

const TradeConfirmProfile &FraTradeEngine::ConfirmProfile()
{
    static const TradeConfirmProfile p = [] {
        TradeConfirmProfile q;
        q.registryTag = 103;
        q.noticeCode = "103";
        q.tradeCode = "1201";
        q.ackCode = "1202";
        q.dealCode = "1220";
        q.deleteCode = "1221";
        q.recordLength = 49;
        q.fields = {
            // 1201
            {"ResendFlag", 23, 1},
            {"SeqNo", 24, 5},
            {"TradeTicket", 29, 5},
            {"QuoteID", 34, 5},
            {"Rate", 39, 8},
            {"Quantity", 47, 3},
            // 1202
            {"SeqNo", 23, 5},
            {"BookTicket", 33, 5},
            {"QuoteID", 38, 5},
            // 1221, 32 bytes
            {"BookTicket", 23, 5},
            {"QuoteID", 28, 5},
            32,
            // 1220
            {"TradeTicket", 23, 5},
            {"BookTicket", 28, 5},
            {"QuoteID", 33, 5},
            {"ContraBroker", 38, 4},
            {"Quantity", 42, 3},
            {"Rate", 45, 8},
            {"DealTime", 53, 6},
        };
        q.ackDeleteYes = "fra ProcessConfirmAck sErrorCode=0021_T21送出確認刪除報價Msg";
        q.ackDeleteNo = "fra ProcessConfirmAck sErrorCode=0021_ 使用者不刪除報價Msg";
        q.dealDelete = "fra [0010/0045]T21 送出確認刪除報價Msg";
        q.product = []() -> TTradeObj * { return FraObj; };
        return q;
    }();
    return p;
}

FraTradeEngine::FraTradeEngine(DeskFrame &frame, Hooks hooks)
    : frame_(frame), hooks_(std::move(hooks))
{
    FillContracts();
    // The view adds cmInitQuery (its combo box), cmPrint and cmGetScrollPos.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmDialogReply, [this](const std::string &text) { DialogReply(text); });
    commands_.set(cmConfirmSend, [this](const std::string &text) { ConfirmSend(text); });
    commands_.set(cmSaveLayout, [this](const std::string &text) {
        std::string file, section;
        if (SplitLayoutText(text, file, section))
            SaveTradeSettings(file, section);
    });
    commands_.set(cmLoadLayout, [this](const std::string &text) {
        std::string file, section;
        if (SplitLayoutText(text, file, section))
            LoadTradeSettings(file, section);
    });
}

void FraTradeEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void FraTradeEngine::fitHeight()
{
    if (hooks_.fitHeight)
        hooks_.fitHeight();
}

void FraTradeEngine::FillContracts()
{
    items_ = {big5(kAllContracts)};
    if (FraObj) {
        std::vector<std::string> names;
        FraObj->GetContractNames(names);
        items_.insert(items_.end(), names.begin(), names.end());
    }
}

int FraTradeEngine::findItem(const std::string &typed) const
{
    const std::string key = upperTrim(typed);
    for (size_t i = 0; i < items_.size(); ++i)
        if (upperTrim(items_[i]) == key)
            return int(i);
    return -1;
}

std::string FraTradeEngine::currentName() const
{
    return oneContract_ ? TFra::ContractName(contract_) : big5(kAllContracts);
}

std::string FraTradeEngine::caption() const
{
    return prefix_ + " [" + (oneContract_ ? contract_ : big5(kAllContracts)) + "]";
}

void FraTradeEngine::ShowCombo()
{
    if (!selectionEnabled_)
        return;
    comboShown_ = true;
    changed();
}

void FraTradeEngine::ComboTyped(const std::string &text)
{
    searching_ = true;
    typed_ = text;
}

bool FraTradeEngine::ComboEnter()
{
    searching_ = false;
    const int item = findItem(typed_);
    if (item < 0) {
        MessageBox(MsgKind::Error, QString::fromUtf8("請輸入可電腦議價的債券代號!!"), mbOK);
        return false;
    }
    appLog(big5("由按鍵啟動 ") + items_[size_t(item)], 0);
    ContractChange(item, ChangeFrom::Window);
    return true;
}

void FraTradeEngine::ComboExit()
{
    // A search left without Enter ends here, or it would hold back every
    // later pick in the combo.
    searching_ = false;
    if (!comboShown_)
        return;
    comboShown_ = false;
    changed();
}

bool FraTradeEngine::ContractChange(int item, ChangeFrom from)
{
    if (item < 0 || item >= int(items_.size()))
        return false;
    if (from == ChangeFrom::Combo && (searching_ || !(comboShown_ || selected_ < 0)))
        return false;
    selected_ = item;
    comboShown_ = false;
    const std::string name = hooks_.indexName ? hooks_.indexName() : std::string();
    const std::string code = GetRateIndexCode(name);
    if (code == "-999" || code == "-9999") {
        appLog(big5("找不到指標名稱對應指標編號，指標名稱: ") + name, 1);
        return true;
    }
    std::vector<std::string> lines;
    if (item > 0) {
        contract_ = FraObj ? FraObj->GetContractCode(item - 1) : std::string();
        oneContract_ = true;
        if (FraObj)
            FraObj->GetQuoteDepth(item - 1, &lines, code);
    } else {
        contract_.clear();
        oneContract_ = false;
        if (FraObj)
            FraObj->GetBestQuotes(&lines, code);
        std::sort(lines.begin(), lines.end());
    }
    ProcessQueryReply(lines);
    UpdateRecent();
    return true;
}

void FraTradeEngine::ProcessQueryReply(const std::vector<std::string> &lines)
{
    fb_.clear();
    fs_.clear();
    size_t total = 0;
    for (const std::string &l : lines)
        total += l.size() + 2;
    if (total != (kLine + 2) * lines.size()) {
        appLog(big5(oneContract_ ? "交易：查詢單一債券回覆長度有誤["
                                 : "交易：查詢全部契約回覆長度不同[") +
                   std::to_string((kLine + 2) * lines.size()) + "/" + std::to_string(total) + "]",
               1);
        return;
    }
    for (const std::string &l : lines) {
        fb_.push_back(rowOf(l.substr(0, 4), l.substr(4, size_t(BookChange.entryWidth)), true));
        fs_.push_back(rowOf(l.substr(0, 4), l.substr(24, size_t(BookChange.entryWidth)), false));
    }
    rebuild();
    enableSelection(true);
    fitHeight();
}

void FraTradeEngine::fillSide(Row &row, int r, const TradeQuoteRow *q, bool buy) const
{
    if (!q)
        return;
    const int dealer = buy ? cBuyDealer : cSellDealer;
    const int qty = buy ? cBuyQty : cSellQty;
    const int rate = buy ? cBuyRate : cSellRate;
    const int index = buy ? cBuyIndex : cSellIndex;
    row[size_t(dealer)] = brokerName(q->dealer);
    if (realRate(q->rate, buy)) {
        row[size_t(qty)] = std::to_string(intOrDefault(q->quantity, 0));
        double v = 0;
        row[size_t(rate)] = parseDecimalText(q->rate, v) ? FormatFixed(v, 3) : trimText(q->rate);
        row[size_t(index)] = std::to_string(r - 1);
    } else {
        row[size_t(qty)].clear();
        row[size_t(rate)].clear();
        row[size_t(index)].clear();
    }
}

void FraTradeEngine::rebuild()
{
    grid_.clear();
    colours_.clear();
    const size_t n = oneContract_ ? size_t(kDepthRows) : fb_.size();
    for (size_t i = 0; i < n; ++i) {
        Row row;
        row[cContract] =
            oneContract_ ? TFra::ContractName(contract_) : TFra::ContractName(fb_[i].contract);
        fillSide(row, int(i) + 1, i < fb_.size() ? &fb_[i] : nullptr, true);
        fillSide(row, int(i) + 1, i < fs_.size() ? &fs_[i] : nullptr, false);
        grid_.push_back(row);
    }
    if (grid_.empty())
        grid_.push_back(Row{});
    colours_.assign(grid_.size(), Row{});
    if (oneContract_)
        setColours();
    if (hooks_.flash)
        hooks_.flash();
    changed();
}

void FraTradeEngine::setColours()
{
    static const char kLetters[] = "NBRGPYA";
    for (int s = 0; s < 2; ++s) {
        const int rateCol = s == 0 ? cBuyRate : cSellRate;
        const int qtyCol = s == 0 ? cBuyQty : cSellQty;
        int highest = 0, previous = 0;
        for (size_t r = 0; r < grid_.size() && r < size_t(kDepthRows); ++r) {
            const std::string &text = grid_[r][size_t(rateCol)];
            int number = 0;
            if (r == 0)
                number = text.empty() ? 0 : 1;
            else if (text == grid_[r - 1][size_t(rateCol)])
                number = previous;
            else if (!text.empty())
                number = highest + 1;
            highest = std::max(highest, number);
            previous = number;
            const std::string letter(1, kLetters[std::min(number, 6)]);
            colours_[r][size_t(rateCol)] = letter;
            colours_[r][size_t(qtyCol)] = letter;
        }
    }
}

unsigned FraTradeEngine::LetterColour(const std::string &letter)
{
    static const std::pair<char, unsigned> table[] = {
        {'A', 0xCEBAEF}, {'B', 0xC1FFFF}, {'C', 0xCCFFCC}, {'G', 0xBEFFBE},
        {'N', 0xFFFFFF}, {'P', 0xFFD9FF}, {'R', 0xFCD0AD}, {'Y', 0xFBFECF},
    };
    if (letter.size() != 1)
        return 0;
    for (const auto &e : table)
        if (e.first == letter[0])
            return e.second;
    return 0;
}

void FraTradeEngine::ProcessTcpData(const std::string &rec)
{
    const std::string fun = midField(rec, HeaderField::FunCode);
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("交易視窗收到不明資料[") + rec + "]", 1);
        return;
    }
    if (fun == "0513") {
        ProcessQuoteBookChange(rec);
    } else if (fun == "1202" || fun == "1220") {
        const TradeConfirmFields &f = ConfirmProfile().fields;
        const bool ack = fun == "1202";
        const WindowHandle dialog =
            ack ? open_.DialogOfAck(rec, f.ackSeq) : open_.DialogOfDeal(rec, f.dealTrade);
        if (dialog && !DeskFrame::SendToDialog(dialog, cmTCPData, rec))
            appLog(big5("交易確認視窗已關閉[") + midField(rec, ack ? f.ackSeq : f.dealTrade) + "]",
                   2);
    } else if (fun == "0299") {
        enableSelection(true);
        appLog(big5("交：收到 PartialLogin"), 0);
        MessageBox(MsgKind::Error, fromBig5(big5("交：Gateway與主機失去連線無法查詢[") +
                                            midField(rec, HeaderField::ErrorCode) + "]"));
    } else {
        appLog(big5("交易視窗收到不明資料[") + fun + "]", 1);
    }
}

void FraTradeEngine::ProcessQuoteBookChange(const std::string &rec)
{
    if (oneContract_) {
        // The main window has applied it to FraObj already.
        Reread();
        return;
    }
    const BookChangeFields &b = BookChange;
    if (int(rec.size()) < b.count.end()) {
        appLog(big5("報價異動長度不足[") + rec + "]", 1);
        return;
    }
    const std::string indexCode = midField(rec, b.index);
    const std::string indexName = GetRateIndexName(indexCode);
    const std::string mine = hooks_.indexName ? hooks_.indexName() : std::string();
    if (indexName == "-999" || indexName == "-9999") {
        appLog(big5("找不到這個視窗的指標對應編號: ") + indexCode + big5(" 指標名稱: ") + mine, 1);
        return;
    }
    if (indexName != mine)
        return;
    const std::string contract = trimText(midField(rec, b.contract));
    const bool buy = midField(rec, b.side) == "B";
    const char digit = midField(rec, b.count)[0];
    const int count = (digit >= '0' && digit <= '9') ? digit - '0' : 0;
    const size_t body = rec.size() - size_t(b.count.end());
    if (body != size_t(b.entryWidth) * size_t(count)) {
        appLog(big5("報價異動筆數與長度不符[筆數") + std::to_string(count) + big5("/長度") +
                   std::to_string(body) + big5("]每筆長度應為20 bytes"),
               1);
        return;
    }
    // Only the side's best quote shows in this view; the other entries are
    // read no further.
    std::string first(size_t(b.entryWidth), ' ');
    if (count > 0)
        first = rec.substr(size_t(b.count.end()), size_t(b.entryWidth));
    const std::string ticket = midField(first, b.ticket),
                      dealer = trimText(midField(first, b.dealer)), rate = midField(first, b.rate),
                      qty = midField(first, b.quantity);
    const char *placeholder = buy ? kBuyPlaceholder : kSellPlaceholder;
    std::vector<TradeQuoteRow> &list = buy ? fb_ : fs_;
    std::vector<TradeQuoteRow> &other = buy ? fs_ : fb_;
    const std::string key = upperTrim(contract);
    for (TradeQuoteRow &r : list) {
        if (upperTrim(r.contract) != key)
            continue;
        r.contract = contract;
        r.quoteTicket = ticket;
        r.dealer = dealer;
        r.quantity = qty;
        r.rate = isBlankText(rate) ? placeholder : rate;
        rebuild();
        return;
    }
    TradeQuoteRow added;
    added.contract = contract;
    added.quoteTicket = ticket;
    added.dealer = dealer;
    added.quantity = qty;
    added.rate = (isBlankText(qty) || isBlankText(rate)) ? placeholder : rate;
    list.push_back(added);
    TradeQuoteRow empty;
    empty.contract = contract;
    empty.rate = buy ? kSellPlaceholder : kBuyPlaceholder;
    other.push_back(empty);
    rebuild();
    fitHeight();
}

void FraTradeEngine::enableSelection(bool on)
{
    selectionEnabled_ = on;
    if (!on)
        comboShown_ = false;
}

// ---- columns

void FraTradeEngine::setColStr(const std::string &s)
{
    // A short or odd value never makes a column unknown: what it lacks is shown.
    std::string v = s.substr(0, kShownColumns);
    for (char &c : v)
        if (c != 'F')
            c = 'T';
    v.resize(kShownColumns, 'T');
    colStr_ = v;
    changed();
}

void FraTradeEngine::ToggleColumn(int tag)
{
    if (tag < 0 || tag >= kShownColumns)
        return;
    colStr_[size_t(tag)] = colStr_[size_t(tag)] == 'T' ? 'F' : 'T';
    changed();
}

bool FraTradeEngine::columnShown(int col) const
{
    return col >= 0 && col < kShownColumns && colStr_[size_t(col)] == 'T';
}

int FraTradeEngine::ColumnWidth(int col)
{
    static const int widths[kShownColumns] = {76, 110, 20, 50, 50, 20, 110};
    return col >= 0 && col < kShownColumns ? widths[col] : -1;
}

// ---- recent contracts

void FraTradeEngine::UpdateRecent()
{
    const std::string name = PadRight7(currentName());
    const std::string key = trimText(name);
    auto same = std::find_if(recent_.begin(), recent_.end(),
                             [&](const std::string &r) { return trimText(r) == key; });
    if (same != recent_.end())
        recent_.erase(same);
    else if (recent_.size() >= 4)
        recent_.pop_back();
    recent_.insert(recent_.begin(), name);
    if (hooks_.flash)
        hooks_.flash();
    changed();
}

std::string FraTradeEngine::PadRight7(const std::string &s)
{
    std::string r = s;
    if (r.size() < 7)
        r.resize(7, ' ');
    return r;
}

void FraTradeEngine::RebuildRecent(const std::string &bondIDs)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= bondIDs.size()) {
        const size_t comma = bondIDs.find(',', start);
        const std::string part =
            bondIDs.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string padded = PadRight7(part);
        if (findItem(part) >= 0 && !trimText(part).empty())
            names.push_back(padded);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Stored bottom to top: the first name overwrites the top entry, each
    // further one becomes the new top.
    const size_t existing = recent_.size();
    size_t k = 0;
    for (const std::string &n : names) {
        if (k < existing)
            recent_[k] = n;
        else
            recent_.insert(recent_.begin(), n);
        ++k;
    }
    if (recent_.size() > 4)
        recent_.resize(4);
    changed();
}

bool FraTradeEngine::SelectRecent(size_t index)
{
    if (index >= recent_.size())
        return false;
    return ContractChange(findItem(recent_[index]), ChangeFrom::Menu);
}

// ---- trading

std::string FraTradeEngine::BuildTradeRecord(const OpenTrade &t) const
{
    // The dialog fills in its own time, sequence, ticket and quantity.
    const TradeConfirmProfile &p = ConfirmProfile();
    const TradeConfirmFields &f = p.fields;
    RecordWriter w(p.recordLength);
    w.text(HeaderField::FunCode, p.tradeCode);
    w.text(HeaderField::FormID, frame_.FormID());
    w.text(HeaderField::MsgTime, Clock::hhmmss());
    w.text(HeaderField::ErrorCode, "0000");
    w.text(f.tradeFlag, "N");
    w.text(f.tradeSeq, "00000");
    w.text(f.tradeTicket, "T0000");
    w.text(f.tradeQuote, t.quoteTicket.substr(0, 5));
    w.text(f.tradeRate, t.rate);
    w.text(f.tradeQuantity, "001");
    return w.ok() ? w.record() : std::string();
}

bool FraTradeEngine::Pick(int col, int row)
{
    if (row < 1 || row > int(grid_.size()))
        return false;
    const Row &r = grid_[size_t(row - 1)];
    bool buy;
    if (col == cBuyQty || col == cBuyRate)
        buy = true;
    else if (col == cSellQty || col == cSellRate)
        buy = false;
    else
        return false;
    const std::string &rateText = r[size_t(buy ? cBuyRate : cSellRate)];
    if (trimText(rateText).empty())
        return false;
    double rate = 0;
    if (!parseDecimalText(rateText, rate))
        rate = 0;
    const int index = intOrDefault(r[size_t(buy ? cBuyIndex : cSellIndex)], -1);
    const std::vector<TradeQuoteRow> &list = buy ? fb_ : fs_;
    if (index < 0 || index >= int(list.size()))
        return false;
    const TradeQuoteRow &q = list[size_t(index)];
    if (const OpenTrade *open = open_.byQuoteTicket(q.quoteTicket)) {
        DeskFrame::BringDialogToFront(open->dialog);
        return true;
    }
    if (!hooks_.openDialog)
        return false;
    enableSelection(false);
    OpenTrade t;
    t.contract = q.contract;
    t.side = buy ? "FB" : "FS";
    // The rate of the row as the book gives it (the shown cell has 3 decimals).
    double bookRate = 0;
    t.rate = parseDecimalText(q.rate, bookRate) ? rate8(bookRate) : rate8(rate);
    t.quoteTicket = q.quoteTicket;
    t.quantity = q.quantity;
    TradeConfirmHandOver h;
    h.owner = std::to_string(frame_.Handle());
    h.side = t.side;
    h.sideLabel = big5(buy ? "己方賣出" : "己方買進");
    h.contract = r[cContract];
    h.rate = shownRate(parseDecimalText(q.rate, bookRate) ? bookRate : rate);
    h.dealerName = r[size_t(buy ? cBuyDealer : cSellDealer)];
    h.quoteTicket = q.quoteTicket;
    h.maxQuantity = intOrDefault(q.quantity, 0);
    h.tradeRecord = BuildTradeRecord(t);
    t.dialog = hooks_.openDialog(h, buy);
    if (!t.dialog) {
        enableSelection(true);
        return false;
    }
    open_.add(t);
    PostMessage(t.dialog, WM_DISPATCHDATA, cmDialogReply, 0);
    changed();
    return true;
}

void FraTradeEngine::DialogReply(const std::string &text)
{
    open_.Release(text);
    enableSelection(true);
    changed();
}

bool FraTradeEngine::CloseQuery() const
{
    const bool loggedIn = hooks_.loggedIn && hooks_.loggedIn();
    if (!loggedIn || open_.empty())
        return true;
    open_.LogOpenTrades();
    return false;
}

std::vector<WindowHandle> FraTradeEngine::dialogs() const
{
    std::vector<WindowHandle> out;
    for (const OpenTrade &t : open_.items())
        out.push_back(t.dialog);
    return out;
}

// ---- layout

void FraTradeEngine::SaveTradeSettings(const std::string &file, const std::string &section) const
{
    WriteIniValue(section, "PAR0", file,
                  selected_ >= 0 && selected_ < int(items_.size()) ? items_[size_t(selected_)]
                                                                   : items_.front());
    WriteIniValue(section, "ColStr", file, colStr_);
    std::string ids;
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
        ids += (ids.empty() ? "" : ",") + *it;
    try {
        WriteIniValue(section, "BondIDs", file, ids);
    } catch (...) {
        appLog(big5("交易：無法寫入 gsUserProFile [Trade]"), 1);
    }
}

void FraTradeEngine::LoadTradeSettings(const std::string &file, const std::string &section)
{
    const std::string par0 = ReadIniValue(section, "PAR0", file);
    const std::string index = ReadIniValue(section, "RateOptoinNum", file);
    prefix_ = big5("遠期利率交易(") + index + ")";
    int item = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == par0) {
            item = int(i);
            break;
        }
    setColStr(ReadIniValue(section, "ColStr", file));
    const std::string ids = ReadIniValue(section, "BondIDs", file);
    if (!ids.empty())
        RebuildRecent(ids);
    ContractChange(item);
}

// ---- print

std::vector<std::string> FraTradeEngine::PrintLines() const
{
    std::vector<std::string> out;
    out.push_back(std::string(55, ' ') + big5("電腦議價交易資訊"));
    out.push_back(std::string(120, ' '));
    out.push_back(std::string(107, ' ') + big5("列表日期:") +
                  Clock::now().date().toString("yyyy/MM/dd").toStdString());
    out.push_back(std::string(120, ' '));
    out.push_back(std::string(130, '='));
    const QDate d = Clock::now().date();
    const std::string roc = std::to_string(d.year() - 1911) + big5("年") +
                            std::to_string(d.month()) + big5("月") + std::to_string(d.day()) +
                            big5("日");
    out.push_back(big5("列表日期:民國") + roc);
    std::string dealer = big5("交易商   : ") + (UserData ? trimText(UserData->BrokerName) : "");
    if (dealer.size() < 31)
        dealer.resize(31, ' ');
    out.push_back(dealer + " " + big5("交易員 :") + (UserData ? UserData->UserName : ""));
    out.push_back(std::string(130, '-'));
    static const char *titles[kShownColumns] = {"契約形式", "交易商", "量",    "買價",
                                                "賣價",     "量",     "交易商"};
    static const int widths[kShownColumns] = {10, 20, 6, 10, 10, 6, 20};
    auto cell = [](const std::string &t, int w, bool left) {
        std::string s = t.empty() ? "-" : t;
        if (int(s.size()) >= w)
            return s + " ";
        return left ? s + std::string(size_t(w - int(s.size())), ' ') + " "
                    : std::string(size_t(w - int(s.size())), ' ') + s + " ";
    };
    std::string title;
    for (int c = 0; c < kShownColumns; ++c)
        title += cell(big5(titles[c]), widths[c], true);
    out.push_back(title);
    out.push_back(std::string(130, '-'));
    for (const Row &r : grid_) {
        std::string line;
        for (int c = 0; c < kShownColumns; ++c)
            line += cell(trimText(r[size_t(c)]), widths[c], c != cBuyRate && c != cSellRate);
        out.push_back(line);
    }
    out.push_back(std::string(130, '='));
    return out;
}

} // namespace korz
