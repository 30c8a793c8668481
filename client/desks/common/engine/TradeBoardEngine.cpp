/*
 * Runs a trade board without its widgets. An item combo picks one key or the all item, and
 * LoadBookView asks the profile for that key's depth or for every key's best quotes.
 * ProcessQueryReply cuts those fixed-width lines into one quote list per kind, and rebuild turns
 * the lists into the text grid, plus colour letters for a depth view. Broadcast book changes
 * arrive through ProcessTcpData and either reread the book or patch one list entry and its grid
 * row. Picking a rate cell opens a confirmation dialog, tracked in open_ until its reply releases
 * it, while colStr_ and the recent items are stored in ini sections.
 */
#include "desks/common/engine/TradeBoardEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/profile/ProfileMark.h"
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
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace korz
{
namespace
{
// A rate counts only when it is neither blank nor the kind's placeholder, which rowOf puts in for
// a missing rate.
bool realRate(const std::string &rate, const std::string &placeholder)
{
    return !isBlankText(rate) && rate != placeholder;
}

// Typed text, items and keys are all compared through this, so " ab " matches "AB".
std::string upperTrim(const std::string &s)
{
    return QByteArray::fromStdString(trimText(s)).toUpper().toStdString();
}

// "000.0000"
std::string rate8(double v)
{
    char buf[48];
    // Zero-padded to eight characters in all: 1.5 gives "001.5000".
    std::snprintf(buf, sizeof buf, "%08.4f", v);
    return buf;
}

// "##0.000#": three decimals, a fourth when it is not 0.
std::string shownRate(double v)
{
    // Only one trailing zero is removed: 1.2300 becomes "1.230", while 1.2345 stays as it is.
    std::string s = FormatFixed(v, 4);
    if (!s.empty() && s.back() == '0')
        s.pop_back();
    return s;
}

// At least `least` decimals, at most four.
std::string rateWithDecimals(double v, int least)
{
    std::string s = FormatFixed(v, 4);
    const size_t dot = s.find('.');
    // Zeros are removed from the end while more than `least` decimals remain. With least 2, 1.2500
    // becomes "1.25"; 1.2345 stays as it is.
    while (dot != std::string::npos && s.size() > dot + 1 + size_t(least) && s.back() == '0')
        s.pop_back();
    return s;
}

bool isUnknownIndex(const std::string &s)
{
    // LoadBookView and ProcessQuoteBookChange both treat these two texts as a failed index lookup.
    return s == "-999" || s == "-9999";
}
} // namespace

// grid_ and colours_ start with one empty row of workColumns cells. colStr_ starts with every
// column shown, and no group starts hidden.
TradeBoardEngine::TradeBoardEngine(const TradeBoardProfile &profile, DeskFrame &frame, Hooks hooks)
    : p_(profile), frame_(frame), hooks_(std::move(hooks)), lists_(profile.kinds.size()),
      grid_{Row(size_t(profile.workColumns()))}, colours_{Row(size_t(profile.workColumns()))},
      colStr_(size_t(profile.shownColumns()), 'T'), groupHidden_(profile.groups.size(), false)
{
    // Without a rate index the caption names the desk's board alone.
    if (!p_.rateIndex())
        prefix_ = big5(p_.texts.prefix);
    // FillItems always puts the all item at index 0, with the product's items after it.
    FillItems();
    // With strikes, the strike combo starts with only its all entry; CboBondChange refills it for
    // each key.
    if (p_.strikes())
        strikeItems_ = {big5(p_.texts.allStrike)};
    // The view adds cmInitQuery (its combo box), cmPrint and cmGetScrollPos.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmDialogReply, [this](const std::string &text) { DialogReply(text); });
    commands_.set(cmConfirmSend, [this](const std::string &text) { ConfirmSend(text); });
    // A layout command carries the file and the section in one text. A text that SplitLayoutText
    // cannot split is ignored.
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

void TradeBoardEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void TradeBoardEngine::fitHeight()
{
    if (hooks_.fitHeight)
        hooks_.fitHeight();
}

void TradeBoardEngine::FillItems()
{
    items_ = {big5(p_.texts.allItem)};
    const std::vector<std::string> more = p_.productItems();
    items_.insert(items_.end(), more.begin(), more.end());
}

// Compares whole item texts, ignoring case and outer spaces. Returns the first match, or -1 when
// there is none.
int TradeBoardEngine::findItem(const std::string &typed) const
{
    const std::string key = upperTrim(typed);
    for (size_t i = 0; i < items_.size(); ++i)
        if (upperTrim(items_[i]) == key)
            return int(i);
    return -1;
}

// Falls back to matching against each item's key, skipping the all item at 0. An empty typed text
// never matches a key.
int TradeBoardEngine::findTyped(const std::string &typed) const
{
    const int whole = findItem(typed);
    if (whole >= 0)
        return whole;
    const std::string key = upperTrim(typed);
    for (size_t i = 1; i < items_.size(); ++i)
        if (!key.empty() && upperTrim(p_.keyOf(int(i), items_[i])) == key)
            return int(i);
    return -1;
}

std::string TradeBoardEngine::currentName() const
{
    // With no single key on show (the all item, or nothing selected yet), the all item's text
    // names the board.
    if (!oneKey_ || selected_ < 0)
        return items_.front();
    return p_.recentName(items_[size_t(selected_)], key_);
}

std::string TradeBoardEngine::caption() const
{
    // Index 0 and an unset selection both show the all item's text. Any other item is formatted
    // with the current key.
    const std::string shown =
        selected_ > 0 ? p_.captionText(items_[size_t(selected_)], key_) : items_.front();
    return prefix_ + " [" + shown + "]";
}

void TradeBoardEngine::InitQuery()
{
    // When initQueryFirstItem is set, the query always starts from the all item. Otherwise the
    // previous choice is queried again, or the all item when nothing was chosen.
    CboBondChange(p_.initQueryFirstItem || selected_ < 0 ? 0 : selected_);
}

void TradeBoardEngine::ShowCombo()
{
    // Ignored while selection is off, for example from Pick until the dialog replies.
    if (!selectionEnabled_)
        return;
    comboShown_ = true;
    changed();
}

void TradeBoardEngine::ComboTyped(const std::string &text)
{
    // Typing starts a search. Until ComboEnter or ComboExit ends it, CboBondChange refuses changes
    // coming from the combo.
    searching_ = true;
    typed_ = text;
}

bool TradeBoardEngine::ComboEnter()
{
    searching_ = false;
    // Matches the whole item text first and the key second, so a key typed in lower case still
    // finds its item.
    const int item = findTyped(typed_);
    if (item < 0) {
        MessageBox(MsgKind::Error, QString::fromUtf8(p_.texts.noSuchItem), mbOK);
        return false;
    }
    appLog(big5("由按鍵啟動 ") + items_[size_t(item)], 0);
    if (p_.logsItemChoice)
        appLog("Index= " + std::to_string(item), 0);
    // Passed as a window change, so the combo's checks for a running search and an open drop-down
    // do not apply.
    CboBondChange(item, ChangeFrom::Window);
    return true;
}

void TradeBoardEngine::ComboExit()
{
    // A search left without Enter ends here, or it would hold back every
    // later pick in the combo.
    searching_ = false;
    if (!comboShown_)
        return;
    comboShown_ = false;
    changed();
}

bool TradeBoardEngine::CboBondChange(int item, ChangeFrom from)
{
    if (item < 0 || item >= int(items_.size()))
        return false;
    // A combo change is accepted only when no search is running and either the drop-down is open
    // or nothing has been selected yet.
    if (from == ChangeFrom::Combo && (searching_ || !(comboShown() || selected_ < 0)))
        return false;
    selected_ = item;
    // A recent entry's choice is not logged: it is the combo's click there.
    if (p_.logsItemChoice && from != ChangeFrom::Menu)
        appLog("CurrentBondID=" + items_[size_t(item)], 0);
    // Every accepted change closes the drop-down.
    comboShown_ = false;
    if (p_.strikes()) {
        // The strike combo holds the key's strikes, its all item selected.
        strikeItems_ = {big5(p_.texts.allStrike)};
        // The all item has no strikes, so its strike list keeps only the all entry. In both cases
        // strike_ goes back to that entry.
        if (item > 0) {
            const std::vector<std::string> more = p_.strikeItems(items_[size_t(item)]);
            strikeItems_.insert(strikeItems_.end(), more.begin(), more.end());
        }
        strike_ = 0;
    }
    // The book is queried before the recent list is updated, so currentName() sees the key and
    // oneKey_ that LoadBookView has just set.
    LoadBookView();
    UpdateRecent();
    return true;
}

TradeBoardSelection TradeBoardEngine::selection() const
{
    TradeBoardSelection s;
    // An unset selection (-1) reads as the all item. strikeText stays empty for the all strike and
    // for an index past the end of the list.
    s.item = selected_ < 0 ? 0 : selected_;
    s.itemText = items_[size_t(s.item)];
    s.strike = strike_;
    s.strikeText = strike_ > 0 && size_t(strike_) < strikeItems_.size()
                       ? strikeItems_[size_t(strike_)]
                       : std::string();
    s.term = term_;
    return s;
}

void TradeBoardEngine::LoadBookView()
{
    TradeBoardSelection s = selection();
    const std::string name =
        p_.rateIndex() && hooks_.indexName ? hooks_.indexName() : std::string();
    s.indexCode = p_.rateIndex() ? GetRateIndexCode(name) : std::string();
    // An index name with no known code stops the load, and the grid keeps its previous rows.
    if (isUnknownIndex(s.indexCode)) {
        appLog(big5("找不到指標名稱對應指標編號，指標名稱: ") + name, 1);
        return;
    }
    // Example with strikes: a key with strike 0 lists that key's best quotes for each strike, and
    // the same key with strike 2 shows the depth of that strike. Without strikes, any item above 0
    // shows its depth.
    std::vector<std::string> lines;
    // With strikes, the depth is one key's strike; the key alone lists its strikes.
    if (s.item > 0 && (!p_.strikes() || s.strike > 0)) {
        key_ = p_.keyOf(s.item, s.itemText);
        oneKey_ = true;
        p_.depth(s, lines);
    } else {
        key_ = s.item > 0 ? p_.keyOf(s.item, s.itemText) : std::string();
        oneKey_ = false;
        p_.bestQuotes(s, lines);
        // Each best-quote line begins with its key, so this sort orders the lines by key.
        if (p_.sortBest)
            std::sort(lines.begin(), lines.end());
    }
    ProcessQueryReply(lines);
}

void TradeBoardEngine::StrikeChange(int item)
{
    if (item < 0 || size_t(item) >= strikeItems_.size())
        return;
    strike_ = item;
    LoadBookView();
}

void TradeBoardEngine::TermChange(int item)
{
    if (item < 0 || size_t(item) >= p_.terms.size())
        return;
    term_ = item;
    LoadBookView();
}

void TradeBoardEngine::TitleClick(int col)
{
    // Clicking the strike column's title while all strikes are listed queries the current item
    // again, which rebuilds the strike list.
    if (p_.strikes() && col == 1 && strike_ == 0)
        CboBondChange(selected_ < 0 ? 0 : selected_);
}

std::string TradeBoardEngine::remind() const
{
    const char *text = oneKey_ ? p_.texts.remindDepth : p_.texts.remindAll;
    // When the profile leaves the text null, the reminder is empty.
    return text ? big5(text) : std::string();
}

void TradeBoardEngine::RefreshItems()
{
    const std::string current =
        selected_ >= 0 && size_t(selected_) < items_.size() ? items_[size_t(selected_)] : "";
    FillItems();
    // If the selected key is no longer listed, the selection falls back to the all item at 0; a
    // board that never selected anything stays at -1. The book is not queried again here.
    const auto same = std::find(items_.begin(), items_.end(), current);
    // A key no longer listed leaves the all item.
    selected_ = same == items_.end() ? (selected_ < 0 ? -1 : 0) : int(same - items_.begin());
    changed();
}

// Keeps rows in place across a broadcast. Lines follow the key order of the last all-keys reply,
// keys no longer quoted keep their row with blank quotes, and new keys follow in bestQuotes'
// order.
void TradeBoardEngine::MergeOptionRows()
{
    TradeBoardSelection s = selection();
    std::vector<std::string> fresh;
    p_.bestQuotes(s, fresh);
    std::vector<std::string> lines;
    const size_t keyWidth = size_t(p_.keyWidth());
    // The blank part is sized so that a stored key plus blanks make one full line, as
    // ProcessQueryReply's length check requires.
    const std::string noQuotes(size_t(p_.lineLength()) - keyWidth, ' ');
    for (const std::string &key : lineKeys_) {
        // Matches on the key prefix as stored, padding included. Each fresh line is used at most
        // once, because it is erased when matched.
        const auto it = std::find_if(fresh.begin(), fresh.end(), [&](const std::string &l) {
            return l.compare(0, key.size(), key) == 0;
        });
        if (it == fresh.end()) {
            lines.push_back(key + noQuotes);
        } else {
            lines.push_back(*it);
            fresh.erase(it);
        }
    }
    lines.insert(lines.end(), fresh.begin(), fresh.end());
    oneKey_ = false;
    ProcessQueryReply(lines);
}

TradeQuoteRow TradeBoardEngine::rowOf(const std::string &line, const TradeBoardKind &kind) const
{
    const TradeBookChangeFields &f = p_.bookChange;
    // entryPos is 1-based, and the entry is the entryWidth characters starting there.
    const std::string entry = line.substr(size_t(kind.entryPos - 1), size_t(f.entryWidth));
    TradeQuoteRow r;
    r.contract = trimText(line.substr(0, size_t(p_.keyWidth())));
    // With more than one key column, the contract takes the book change's key width, and the
    // strike is read from its own 1-based position.
    if (p_.keyColumns > 1) {
        // The change's key (the bond) names the row; the strike shows beside it.
        r.contract = trimText(line.substr(0, size_t(p_.bookChange.key.width)));
        r.strike = line.substr(size_t(p_.strikeAt - 1), size_t(p_.strikeWidth));
    }
    r.quoteTicket = midField(entry, f.ticket);
    r.dealer = midField(entry, f.dealer);
    const std::string rate = trimText(midField(entry, f.rate));
    // A blank rate becomes the kind's placeholder, which realRate treats as no quote.
    r.rate = rate.empty() ? p_.placeholder(kind) : rate;
    r.quantity = midField(entry, f.quantity);
    return r;
}

void TradeBoardEngine::ProcessQueryReply(const std::vector<std::string> &lines)
{
    for (auto &l : lists_)
        l.clear();
    lineKeys_.clear();
    const size_t line = size_t(p_.lineLength());
    size_t total = 0;
    for (const std::string &l : lines)
        total += l.size() + 2;
    // Only the total is checked: the line lengths must add up to lineLength times the number of
    // lines. The two extra characters per line appear only in the logged figures.
    if (total != (line + 2) * lines.size()) {
        appLog(big5(oneKey_ ? p_.texts.oneLengthWrong : p_.texts.allLengthWrong) +
                   std::to_string((line + 2) * lines.size()) + "/" + std::to_string(total) + "]",
               1);
        return;
    }
    for (const std::string &l : lines) {
        // Every line feeds every kind, because the kinds sit side by side in one line at their own
        // entryPos.
        for (size_t k = 0; k < p_.kinds.size(); ++k)
            lists_[k].push_back(rowOf(l, p_.kinds[k]));
        // Line keys are kept only for the all-keys view, where MergeOptionRows uses them to keep
        // the row order. Blank keys are skipped.
        if (!oneKey_ && !isBlankText(l.substr(0, size_t(p_.keyWidth()))))
            lineKeys_.push_back(l.substr(0, size_t(p_.keyWidth())));
    }
    rebuild();
    // A reply turns the combo back on and lets the view fit its height to the new row count.
    enableSelection(true);
    fitHeight();
}

void TradeBoardEngine::fillSide(Row &row, int r, const TradeQuoteRow *q,
                                const TradeBoardKind &kind) const
{
    if (!q)
        return;
    // A dealer code is turned into a name only when one is present.
    row[size_t(kind.dealerColumn)] =
        isBlankText(q->dealer) ? std::string() : p_.dealerName(q->dealer);
    if (realRate(q->rate, p_.placeholder(kind))) {
        row[size_t(kind.quantityColumn)] = std::to_string(intOrDefault(q->quantity, 0));
        double v = 0;
        row[size_t(kind.rateColumn)] =
            parseDecimalText(q->rate, v) ? FormatFixed(v, p_.rateDecimals) : trimText(q->rate);
        // The index cell keeps the list position (grid row r is list entry r-1) so that Pick can
        // find the quote. It is cleared together with the rate.
        row[size_t(kind.indexColumn)] = std::to_string(r - 1);
    } else {
        row[size_t(kind.quantityColumn)].clear();
        row[size_t(kind.rateColumn)].clear();
        row[size_t(kind.indexColumn)].clear();
    }
}

void TradeBoardEngine::rebuild()
{
    grid_.clear();
    colours_.clear();
    const size_t width = size_t(p_.workColumns());
    const std::vector<TradeQuoteRow> &first = lists_.front();
    // A depth view always has kDepthRows rows, filled from the lists as far as they reach. The all
    // view has one row per line.
    const size_t n = oneKey_ ? size_t(kDepthRows) : first.size();
    for (size_t i = 0; i < n; ++i) {
        Row row(width);
        // In a depth view, the queried key names every row.
        row[0] = p_.keyName(oneKey_ ? key_ : first[i].contract);
        if (p_.keyColumns > 1 && oneKey_) {
            // The depth's rows: the lines' key, the strike combo's text.
            if (!first.empty())
                row[0] = p_.keyName(first.front().contract);
            row[1] = strike_ > 0 && size_t(strike_) < strikeItems_.size()
                         ? strikeItems_[size_t(strike_)]
                         : std::string();
        } else if (p_.keyColumns > 1 && i < first.size()) {
            double strike = 0;
            // The strike is shown with two decimals, so "12.5" becomes "12.50". Text that is not a
            // number is shown trimmed.
            row[1] = parseDecimalText(first[i].strike, strike) ? FormatFixed(strike, 2)
                                                               : trimText(first[i].strike);
        }
        for (size_t k = 0; k < p_.kinds.size(); ++k)
            fillSide(row, int(i) + 1, i < lists_[k].size() ? &lists_[k][i] : nullptr, p_.kinds[k]);
        grid_.push_back(row);
    }
    // An empty reply still leaves one blank row.
    if (grid_.empty())
        grid_.push_back(Row(width));
    // Colour letters are set only for a depth view; in the all view every colour cell stays empty.
    colours_.assign(grid_.size(), Row(width));
    if (oneKey_)
        setColours();
    if (hooks_.flash)
        hooks_.flash();
    changed();
}

void TradeBoardEngine::rebuildRow(size_t i, int kind)
{
    // A change shows in its own row and kind: the board's other cells stay
    // as they are (read again for every broadcast, a board of many keys and
    // kinds cost the event loop more than the record itself).
    if (oneKey_ || grid_.size() != lists_.front().size() || i >= grid_.size()) {
        // A depth view, a grid whose size differs from the lists (such as the single blank row of
        // an empty reply) or an index past the grid all need the full rebuild.
        rebuild();
        return;
    }
    Row &row = grid_[i];
    row[0] = p_.keyName(lists_.front()[i].contract);
    // Only the changed kind's cells are rewritten. The row number i+1 keeps the index cell
    // pointing at list entry i.
    fillSide(row, int(i) + 1, &lists_[size_t(kind)][i], p_.kinds[size_t(kind)]);
    if (hooks_.flash)
        hooks_.flash();
    changed();
}

void TradeBoardEngine::setColours()
{
    static const char kLetters[] = "NBRGPYA";
    for (const TradeBoardKind &kind : p_.kinds) {
        const size_t rateCol = size_t(kind.rateColumn), qtyCol = size_t(kind.quantityColumn);
        int highest = 0, previous = 0;
        // Example for one rate column: 99.5, 99.5, 99.4, empty, 99.3 get the numbers 1, 1, 2, 0, 3
        // and the letters B, B, R, N, G. Equal neighbours share a letter, an empty cell after a
        // filled one gets N, and any number from 6 up gives A.
        for (size_t r = 0; r < grid_.size() && r < size_t(kDepthRows); ++r) {
            const std::string &text = grid_[r][rateCol];
            int number = 0;
            if (r == 0)
                number = text.empty() ? 0 : 1;
            else if (text == grid_[r - 1][rateCol])
                number = previous;
            else if (!text.empty())
                number = highest + 1;
            highest = std::max(highest, number);
            previous = number;
            const std::string letter(1, kLetters[std::min(number, 6)]);
            // The quantity cell takes the same letter as its rate.
            colours_[r][rateCol] = letter;
            colours_[r][qtyCol] = letter;
        }
    }
}

unsigned TradeBoardEngine::LetterColour(const std::string &letter)
{
    static const std::pair<char, unsigned> table[] = {
        {'A', 0xCEBAEF}, {'B', 0xC1FFFF}, {'C', 0xCCFFCC}, {'G', 0xBEFFBE},
        {'N', 0xFFFFFF}, {'P', 0xFFD9FF}, {'R', 0xFCD0AD}, {'Y', 0xFBFECF},
    };
    // Any letter that is not a single character, or is not in the table, gives 0.
    if (letter.size() != 1)
        return 0;
    for (const auto &e : table)
        if (e.first == letter[0])
            return e.second;
    return 0;
}

void TradeBoardEngine::ProcessTcpData(const std::string &rec)
{
    const std::string fun = midField(rec, HeaderField::FunCode);
    // A record shorter than the header is logged whole and dropped.
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("交易視窗收到不明資料[") + rec + "]", 1);
        return;
    }
    const TradeConfirmProfile &c = *p_.confirm;
    // Dispatches on the function code: book changes, the item refresh when the profile names one,
    // acknowledgements and deals for open dialogs, and the gateway notice "0299". Anything else is
    // logged.
    if (fun == p_.bookChangeCode) {
        ProcessQuoteBookChange(rec);
    } else if (!p_.itemsRefreshCode.empty() && fun == p_.itemsRefreshCode) {
        RefreshItems();
    } else if (fun == c.ackCode || fun == c.dealCode) {
        const TradeConfirmFields &f = c.fields;
        const bool ack = fun == c.ackCode;
        // An acknowledgement is matched to its dialog by sequence, and a deal by trade number. A
        // record for no open dialog is dropped without a log.
        const WindowHandle dialog =
            ack ? open_.DialogOfAck(rec, f.ackSeq) : open_.DialogOfDeal(rec, f.dealTrade);
        // A failed SendToDialog means the dialog is gone, so the record is only logged.
        if (dialog && !DeskFrame::SendToDialog(dialog, cmTCPData, rec))
            appLog(big5("交易確認視窗已關閉[") + midField(rec, ack ? f.ackSeq : f.dealTrade) + "]",
                   2);
    } else if (fun == "0299") {
        // Selection is turned back on before the error box is shown.
        enableSelection(true);
        appLog(big5("交：收到 PartialLogin"), 0);
        MessageBox(MsgKind::Error, fromBig5(big5("交：Gateway與主機失去連線無法查詢[") +
                                            midField(rec, HeaderField::ErrorCode) + "]"));
    } else {
        appLog(big5("交易視窗收到不明資料[") + fun + "]", 1);
    }
}

void TradeBoardEngine::ProcessQuoteBookChange(const std::string &rec)
{
    const TradeBookChangeFields &b = p_.bookChange;
    if (p_.mergeOnChange) {
        // The main window has applied it to the product's book: read, not parsed.
        if (oneKey_)
            LoadBookView();
        else
            MergeOptionRows();
        return;
    }
    if (oneKey_) {
        // The main window has applied it to the product's book already. A
        // desk whose board reads one key's book reads it for that key only.
        if (!p_.reloadOwnKeyOnly) {
            Reread();
            return;
        }
        // The record's key is compared with the shown key, ignoring case and outer spaces. A
        // change for another key is ignored.
        if (upperTrim(midField(rec, b.key)) != upperTrim(key_))
            return;
        Reread();
        appLog("SingleBond Mode", 0);
        return;
    }
    // The record must reach past its count field before the count and the entries can be read.
    if (int(rec.size()) < b.count.end()) {
        appLog(big5("報價異動長度不足[") + rec + "]", 1);
        return;
    }
    // A board tied to a rate index accepts only changes for its own index name. A code with no
    // known name is logged and dropped.
    if (p_.rateIndex()) {
        const std::string indexCode = midField(rec, b.index);
        const std::string indexName = GetRateIndexName(indexCode);
        const std::string mine = hooks_.indexName ? hooks_.indexName() : std::string();
        if (isUnknownIndex(indexName)) {
            appLog(big5("找不到這個視窗的指標對應編號: ") + indexCode +
                       big5(p_.texts.unknownIndex) + mine,
                   1);
            return;
        }
        if (indexName != mine)
            return;
    }
    const std::string key = trimText(midField(rec, b.key));
    std::string code;
    // The kind fields are joined into one code, which kindOfCode looks up.
    for (const RecordField &f : b.kind)
        code += midField(rec, f);
    const char digit = midField(rec, b.count)[0];
    // The count is one digit; a character that is not a digit counts as 0.
    const int count = (digit >= '0' && digit <= '9') ? digit - '0' : 0;
    const size_t body = rec.size() - size_t(b.count.end());
    // Example: with entryWidth 20 and count 3, exactly 60 characters must follow the count field;
    // count 0 requires none.
    if (body != size_t(b.entryWidth) * size_t(count)) {
        appLog(big5("報價異動筆數與長度不符[筆數") + std::to_string(count) + big5("/長度") +
                   std::to_string(body) + big5("]每筆長度應為20 bytes"),
               1);
        return;
    }
    const int kind = p_.kindOfCode(code);
    if (kind < 0) {
        appLog(big5("報價異動買賣別不明[") + code + "]", 1);
        return;
    }
    // Only the kind's best quote shows in this view; the other entries are
    // read no further.
    std::string first(size_t(b.entryWidth), ' ');
    // With no entries, the first entry stays blank, so the rate becomes the placeholder and
    // fillSide clears the kind's cells.
    if (count > 0)
        first = rec.substr(size_t(b.count.end()), size_t(b.entryWidth));
    const std::string ticket = midField(first, b.ticket), rate = midField(first, b.rate),
                      qty = midField(first, b.quantity);
    const std::string dealer =
        p_.trimChangeDealer ? trimText(midField(first, b.dealer)) : midField(first, b.dealer);
    const TradeBoardKind &k = p_.kinds[size_t(kind)];
    std::vector<TradeQuoteRow> &list = lists_[size_t(kind)];
    const std::string upper = upperTrim(key);
    // The first entry whose contract matches the key, ignoring case and spaces, is overwritten and
    // only its grid row is redrawn. The key's own spelling replaces the stored one.
    for (size_t i = 0; i < list.size(); ++i) {
        TradeQuoteRow &r = list[i];
        if (upperTrim(r.contract) != upper)
            continue;
        r.contract = key;
        r.quoteTicket = ticket;
        r.dealer = dealer;
        r.quantity = qty;
        r.rate = isBlankText(rate) ? p_.placeholder(k) : rate;
        rebuildRow(i, kind);
        return;
    }
    // A new key: a row at the bottom, with only the key in every other kind.
    for (size_t other = 0; other < lists_.size(); ++other) {
        TradeQuoteRow added;
        added.contract = key;
        added.rate = p_.placeholder(p_.kinds[other]);
        if (int(other) == kind) {
            added.quoteTicket = ticket;
            added.dealer = dealer;
            added.quantity = qty;
            // A new key keeps the rate only when both quantity and rate are present; otherwise it
            // starts with the placeholder.
            if (!isBlankText(qty) && !isBlankText(rate))
                added.rate = rate;
        }
        lists_[other].push_back(added);
    }
    // A new row changes the row count, so the grid is rebuilt in full and its height fitted again.
    rebuild();
    fitHeight();
}

void TradeBoardEngine::enableSelection(bool on)
{
    // Turning selection off also closes the drop-down.
    selectionEnabled_ = on;
    if (!on)
        comboShown_ = false;
}

// ---- columns

void TradeBoardEngine::setColStr(const std::string &s)
{
    // A short or odd value never makes a column unknown: what it lacks is shown.
    const size_t n = size_t(p_.shownColumns());
    // Example with 5 columns: "TFX" becomes "TFTTT". Any character other than 'F' reads as shown,
    // missing places are filled with 'T', and extra characters are cut off.
    std::string v = s.substr(0, n);
    for (char &c : v)
        if (c != 'F')
            c = 'T';
    v.resize(n, 'T');
    colStr_ = v;
    changed();
}

void TradeBoardEngine::ToggleColumn(int tag)
{
    if (tag < 0 || tag >= p_.shownColumns())
        return;
    // Flips one place of colStr_; tags outside the shown columns are ignored.
    colStr_[size_t(tag)] = colStr_[size_t(tag)] == 'T' ? 'F' : 'T';
    changed();
}

bool TradeBoardEngine::columnShown(int col) const
{
    return col >= 0 && col < p_.shownColumns() && colStr_[size_t(col)] == 'T';
}

int TradeBoardEngine::columnWidth(int col) const
{
    if (col < 0 || col >= p_.shownColumns())
        return -1;
    if (columnShown(col))
        return p_.columns[size_t(col)].width;
    // A hidden key column keeps hiddenKeyWidth rather than vanishing. Any other hidden column
    // reports -1.
    return col < p_.keyColumns ? p_.hiddenKeyWidth : -1;
}

bool TradeBoardEngine::groupHidden(int group) const
{
    return group >= 0 && size_t(group) < groupHidden_.size() && groupHidden_[size_t(group)];
}

void TradeBoardEngine::ToggleGroup(int group)
{
    if (group < 0 || size_t(group) >= groupHidden_.size())
        return;
    const TradeBoardGroup &g = p_.groups[size_t(group)];
    // A click flips the group's flag and sets each of its columns, up to the last shown column, to
    // match.
    const bool hide = !groupHidden_[size_t(group)];
    groupHidden_[size_t(group)] = hide;
    for (int c = g.first; c <= g.last && c < p_.shownColumns(); ++c)
        colStr_[size_t(c)] = hide ? 'F' : 'T';
    changed();
}

// ---- recent entries

void TradeBoardEngine::UpdateRecent()
{
    // Names are padded to 7 characters, and duplicates are found by trimmed text.
    const std::string name = PadRight7(currentName());
    const std::string key = trimText(name);
    auto same = std::find_if(recent_.begin(), recent_.end(),
                             [&](const std::string &r) { return trimText(r) == key; });
    // Example with [A,B,C,D]: choosing C gives [C,A,B,D], and choosing E drops D to give
    // [E,A,B,C].
    if (same != recent_.end())
        recent_.erase(same);
    else if (recent_.size() >= 4)
        recent_.pop_back();
    recent_.insert(recent_.begin(), name);
    if (hooks_.flash)
        hooks_.flash();
    changed();
}

std::string TradeBoardEngine::PadRight7(const std::string &s)
{
    std::string r = s;
    if (r.size() < 7)
        r.resize(7, ' ');
    return r;
}

void TradeBoardEngine::RebuildRecent(const std::string &bondIDs)
{
    std::vector<std::string> names;
    size_t start = 0;
    // Splits on commas and keeps only the parts that are items and not blank. For example, "A,,Z"
    // keeps only A when Z is not an item.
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
    // Example with an empty list: "A,B" gives [B,A], which bondIDs writes back as "A,B". With
    // existing entries, the parts overwrite positions 0, 1, and so on, in order.
    for (const std::string &n : names) {
        if (k < existing)
            recent_[k] = n;
        else
            recent_.insert(recent_.begin(), n);
        ++k;
    }
    // Never more than four entries, the same limit UpdateRecent keeps.
    if (recent_.size() > 4)
        recent_.resize(4);
    changed();
}

bool TradeBoardEngine::SelectRecent(size_t index)
{
    if (index >= recent_.size())
        return false;
    // findItem trims the padded text, so the item is still found. An entry no longer listed gives
    // -1, which CboBondChange refuses.
    return CboBondChange(findItem(recent_[index]), ChangeFrom::Menu);
}

// ---- trading

std::string TradeBoardEngine::BuildTradeRecord(const OpenTrade &t) const
{
    // The dialog fills in its own time, sequence, ticket and quantity.
    const TradeConfirmProfile &p = *p_.confirm;
    const TradeConfirmFields &f = p.fields;
    // When the writer reports a failure, the dialog gets an empty record.
    RecordWriter w(p.recordLength);
    w.text(HeaderField::FunCode, p.tradeCode);
    w.text(HeaderField::FormID, frame_.FormID());
    w.text(HeaderField::MsgTime, Clock::hhmmss());
    w.text(HeaderField::ErrorCode, "0000");
    w.text(f.tradeFlag, "N");
    w.text(f.tradeSeq, "00000");
    w.text(f.tradeTicket, "T0000");
    // Only the first five characters of the quote ticket go into the record.
    w.text(f.tradeQuote, t.quoteTicket.substr(0, 5));
    w.text(f.tradeRate, t.rate);
    w.text(f.tradeQuantity, "001");
    return w.ok() ? w.record() : std::string();
}

bool TradeBoardEngine::Pick(int col, int row)
{
    // row is 1-based over grid_, so it reads grid row row-1.
    if (row < 1 || row > int(grid_.size()))
        return false;
    // Only columns the profile assigns to a kind can be picked.
    const int kindIndex = p_.kindOfPickColumn(col);
    if (kindIndex < 0)
        return false;
    const TradeBoardKind &kind = p_.kinds[size_t(kindIndex)];
    const Row &r = grid_[size_t(row - 1)];
    const std::string &rateText = r[size_t(kind.rateColumn)];
    double rate = 0;
    // A cell that is no number offers no trade (a trade at 0 would be none).
    if (trimText(rateText).empty() || !parseDecimalText(rateText, rate))
        return false;
    // The index cell written by fillSide gives the list position. A cell that is empty, or points
    // past the list, refuses the pick.
    const int index = intOrDefault(r[size_t(kind.indexColumn)], -1);
    const std::vector<TradeQuoteRow> &list = lists_[size_t(kindIndex)];
    if (index < 0 || index >= int(list.size()))
        return false;
    const TradeQuoteRow &q = list[size_t(index)];
    // There is one dialog per quote ticket; a second pick brings the open one to the front.
    if (const OpenTrade *open = open_.byQuoteTicket(q.quoteTicket)) {
        DeskFrame::BringDialogToFront(open->dialog);
        return true;
    }
    if (!hooks_.openDialog)
        return false;
    // Selection stays off from here until the dialog replies; a failed open turns it back on.
    enableSelection(false);
    OpenTrade t;
    t.contract = q.contract;
    t.side = kind.tag;
    // The rate of the row as the book gives it (the shown cell has 3 decimals).
    double bookRate = 0;
    const bool bookRateRead = parseDecimalText(q.rate, bookRate);
    // The record uses the book's unrounded rate when it parses, and otherwise the cell's rate.
    t.rate = rate8(bookRateRead ? bookRate : rate);
    t.quoteTicket = q.quoteTicket;
    t.quantity = q.quantity;
    TradeConfirmHandOver h;
    h.owner = std::to_string(frame_.Handle());
    h.side = t.side;
    h.sideLabel = big5(kind.buy ? "己方賣出" : "己方買進");
    h.contract = r[0];
    // As the board shows it: "##0.000#", or a desk's own decimals beyond three.
    const double shown = bookRateRead ? bookRate : rate;
    // Example: 1.25 shows as "1.25" with dialogRateDecimals 2, as "1.2500" with rateDecimals 4 and
    // no dialog decimals, and as "1.250" otherwise.
    h.rate = p_.dialogRateDecimals >= 0 ? rateWithDecimals(shown, p_.dialogRateDecimals)
             : p_.rateDecimals > 3      ? FormatFixed(shown, p_.rateDecimals)
                                        : shownRate(shown);
    h.dealerName = r[size_t(kind.dealerColumn)];
    h.quoteTicket = q.quoteTicket;
    h.maxQuantity = intOrDefault(q.quantity, 0);
    h.amount = big5(kind.amount);
    // The kind's own amount text takes precedence; only a kind without one uses the selected term.
    if (h.amount.empty() && size_t(term_) < p_.terms.size())
        h.amount = big5(p_.terms[size_t(term_)]);
    if (size_t(kindIndex) < p_.kindTexts.size())
        h.kindText = big5(p_.kindTexts[size_t(kindIndex)]);
    h.tradeRecord = BuildTradeRecord(t);
    t.dialog = hooks_.openDialog(h, kind.buy);
    if (!t.dialog) {
        enableSelection(true);
        return false;
    }
    open_.add(t);
    // The new dialog receives a cmDialogReply dispatch only after it is recorded in open_.
    PostMessage(t.dialog, WM_DISPATCHDATA, cmDialogReply, 0);
    changed();
    return true;
}

void TradeBoardEngine::DialogReply(const std::string &text)
{
    // Selection comes back on whatever open_.Release makes of the reply text.
    open_.Release(text, p_.logUnknownDialog);
    enableSelection(true);
    changed();
}

bool TradeBoardEngine::CloseQuery() const
{
    const bool loggedIn = hooks_.loggedIn && hooks_.loggedIn();
    // Closing is refused only while logged in with trades still open, and those trades are logged.
    if (!loggedIn || open_.empty())
        return true;
    open_.LogOpenTrades();
    return false;
}

std::vector<WindowHandle> TradeBoardEngine::dialogs() const
{
    std::vector<WindowHandle> out;
    for (const OpenTrade &t : open_.items())
        out.push_back(t.dialog);
    return out;
}

// ---- layout

std::string TradeBoardEngine::bondIDs() const
{
    std::string ids;
    // recent_ holds the newest entry first, and the ids are written oldest first; RebuildRecent on
    // an empty list restores the same order.
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
        ids += (ids.empty() ? "" : ",") + *it;
    return ids;
}

void TradeBoardEngine::SaveTradeSettings(const std::string &file, const std::string &section) const
{
    // An unset or out-of-range selection is stored as the all item's text.
    WriteIniValue(section, "PAR0", file,
                  selected_ >= 0 && selected_ < int(items_.size()) ? items_[size_t(selected_)]
                                                                   : items_.front());
    WriteIniValue(section, "ColStr", file, colStr_);
    // Only the BondIDs write is guarded; a failure there is logged, and the values already written
    // stay.
    try {
        WriteIniValue(section, "BondIDs", file, bondIDs());
    } catch (...) {
        appLog(big5("交易：無法寫入 gsUserProFile [Trade]"), 1);
    }
}

void TradeBoardEngine::LoadTradeSettings(const std::string &file, const std::string &section)
{
    const std::string par0 = ReadIniValue(section, "PAR0", file);
    // A rate-index board rebuilds its caption prefix from the stored option number.
    if (p_.rateIndex())
        prefix_ = big5(p_.texts.prefix) + ReadIniValue(section, "RateOptoinNum", file) + ")";
    int item = 0;
    // When par0Trimmed is set, the match ignores outer spaces. If nothing matches, the all item is
    // used.
    for (size_t i = 0; i < items_.size(); ++i)
        if (p_.par0Trimmed ? trimText(items_[i]) == trimText(par0) : items_[i] == par0) {
            item = int(i);
            break;
        }
    setColStr(ReadIniValue(section, "ColStr", file));
    const std::string ids = ReadIniValue(section, "BondIDs", file);
    if (!ids.empty())
        RebuildRecent(ids);
    // The stored columns and recent items are applied first; then the item is queried, which also
    // updates the recent list.
    CboBondChange(item);
}

void TradeBoardEngine::SaveAtClose() const
{
    if (p_.closeSection.empty())
        return;
    const std::string dir = plixAP ? plixAP->UserDir : std::string();
    // The user folder must be known and both values written before the profile is marked as
    // changed. ColStr is not attempted when the BondIDs write fails.
    const bool written = !dir.empty() &&
                         WriteAppIni(dir, "Group.ini", p_.closeSection, "BondIDs", bondIDs()) &&
                         WriteAppIni(dir, "Group.ini", p_.closeSection, "ColStr", colStr_);
    if (!written) {
        if (p_.texts.closeWriteFailed)
            appLog(big5(p_.texts.closeWriteFailed), 1);
        return;
    }
    MarkProfileChanged();
}

namespace
{
// The user's Group.ini, whatever the letter case of its name.
bool isUserGroupIni(const std::string &file)
{
    if (!plixAP || plixAP->UserDir.empty())
        return false;
    const QFileInfo given(QString::fromStdString(file));
    const QFileInfo own(QString::fromStdString(AppIniPath(plixAP->UserDir, "Group.ini")));
    // Folders are compared exactly and file names ignoring case, so "group.ini" in the user folder
    // also counts.
    return given.absolutePath() == own.absolutePath() &&
           given.fileName().compare(own.fileName(), Qt::CaseInsensitive) == 0;
}
} // namespace

void TradeBoardEngine::LoadGroupLayout(const std::string &file, const std::string &section)
{
    // The file and section are remembered for later group saves.
    groupFile_ = file;
    groupSection_ = section;
    const std::string ids = ReadIniValue(section, "BondIDs", file);
    if (!ids.empty())
        RebuildRecent(ids);
    const bool own = isUserGroupIni(file);
    // Either every column is shown, and written back to any group file other than the user's own,
    // or the user's own Group.ini restores the stored columns when the value has exactly one place
    // per column. Any other group file leaves the columns as they are.
    if (p_.groupLayoutShowsAll) {
        setColStr(std::string());
        if (!own)
            WriteIniValue(section, "ColStr", file, colStr_);
    } else if (own) {
        const std::string stored = ReadIniValue(section, "ColStr", file);
        setColStr(int(stored.size()) == p_.shownColumns() ? stored : std::string());
    }
    // A group button says what its click does: a group whose columns are all
    // hidden is shown by it.
    for (size_t g = 0; g < p_.groups.size(); ++g) {
        // Example: a group of columns 3 to 5, with 3 and 5 hidden and 4 shown, is not hidden, so
        // its button hides it.
        bool hidden = true;
        for (int c = p_.groups[g].first; c <= p_.groups[g].last; ++c)
            hidden = hidden && !columnShown(c);
        groupHidden_[g] = hidden;
    }
    changed();
}

void TradeBoardEngine::SaveGroupLayout(const std::string &file, const std::string &section)
{
    groupFile_ = file;
    groupSection_ = section;
    // Only profiles with groupSaveWritesClose write anything, and then to the close section of the
    // user's Group.ini rather than the given file.
    if (p_.groupSaveWritesClose)
        SaveAtClose();
}

// ---- print

std::vector<std::string> TradeBoardEngine::PrintLines() const
{
    std::vector<std::string> out;
    out.push_back(std::string(55, ' ') + big5("電腦議價交易資訊"));
    out.push_back(std::string(120, ' '));
    // The header lines are built from fixed runs of spaces, and the listing date uses yyyy/MM/dd.
    out.push_back(std::string(107, ' ') + big5("列表日期:") +
                  Clock::now().date().toString("yyyy/MM/dd").toStdString());
    out.push_back(std::string(120, ' '));
    out.push_back(std::string(130, '='));
    const QDate d = Clock::now().date();
    const std::string roc = std::to_string(d.year() - 1911) + big5("年") +
                            std::to_string(d.month()) + big5("月") + std::to_string(d.day()) +
                            big5("日");
    std::string dates = big5(p_.texts.printDate) + roc;
    if (p_.texts.printSecondDate)
        dates += std::string(5, ' ') + big5(p_.texts.printSecondDate) + roc;
    out.push_back(dates);
    std::string dealer = big5("交易商   : ") + (UserData ? trimText(UserData->BrokerName) : "");
    // The broker part is padded to 31 bytes so that the trader label lines up.
    if (dealer.size() < 31)
        dealer.resize(31, ' ');
    out.push_back(dealer + " " + big5("交易員 :") + (UserData ? UserData->UserName : ""));
    out.push_back(std::string(130, '-'));
    // Example: "ab" in a width of 5 gives "ab   " plus a space when left-aligned, or "   ab" plus
    // a space when right-aligned. An empty cell prints "-", and text as wide as w or wider is not
    // cut.
    auto cell = [](const std::string &t, int w, bool left) {
        std::string s = t.empty() ? "-" : t;
        if (int(s.size()) >= w)
            return s + " ";
        return left ? s + std::string(size_t(w - int(s.size())), ' ') + " "
                    : std::string(size_t(w - int(s.size())), ' ') + s + " ";
    };
    // A desk's own header text replaces the titles built from the columns.
    if (p_.texts.printHeader) {
        out.push_back(big5(p_.texts.printHeader));
    } else {
        std::string title;
        for (const TradeBoardColumn &c : p_.columns)
            title += cell(big5(c.title), c.printWidth, true);
        out.push_back(title);
    }
    out.push_back(std::string(130, '-'));
    for (const Row &r : grid_) {
        std::string line;
        // Each printed line takes the first columns.size() cells of its grid row.
        for (size_t c = 0; c < p_.columns.size(); ++c)
            line += cell(trimText(r[c]), p_.columns[c].printWidth,
                         p_.columns[c].align != TradeBoardAlign::Right);
        out.push_back(line);
    }
    out.push_back(std::string(130, '='));
    return out;
}

} // namespace korz
