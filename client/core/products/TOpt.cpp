/*
 * Builds the bond option reference data (listed bonds with when-issued bytes, tradable bonds with
 * their strike tables, week tenors) and a quote book keyed by bond, tenor, strike and call/put,
 * then formats them for the windows. Quote lines and broadcasts carry a strike index that
 * GetStrikeRate resolves through TradeBonds. So LoadTradeBonds or UpdateTradeBond must have
 * supplied the bond before its quotes arrive, or a 0573 broadcast is dropped. GetBestQuotes and
 * GetQuoteDepth read QuoteNodes back as fixed-width lines.
 */
#include "core/products/TOpt.h"

#include "core/objects/TUserData.h"
#include "core/text/CoreText.h"
#include "layouts/CoreLayout.h"
#include "layouts/ItemsLayout.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/CLocaleNumber.h"

namespace korz
{

TOpt *OptObj = nullptr;

std::string FormatStrike(const std::string &S)
{
    double v = 0;
    // Text that does not parse counts as 0 and so becomes "0.00"; "1.5" becomes "1.50".
    if (!parseDecimalText(S, v))
        v = 0;
    if (v < 0)
        return S;
    return formatCFixed(v, 2);
}

bool MatchMask(const std::string &S, const std::string &Mask)
{
    // The lengths must match first: "A12?" matches "A123" but not "A12".
    if (S.size() != Mask.size())
        return false;
    for (size_t i = 0; i < S.size(); ++i)
        if (Mask[i] != '?' && Mask[i] != S[i])
            return false;
    return true;
}

void TOpt::LoadBondList(const std::string &BondFile, const std::string &ListFile)
{
    std::vector<std::string> bonds, lines;
    // Both files must load, or nothing is cleared.
    if (!LoadLines(BondFile, bonds) || !LoadLines(ListFile, lines))
        return;
    ClearProducts();
    WeekList.clear();
    WhenIssued.clear();
    // Lines by first byte: '1' lists a bond by its ID at bytes 1-7, '2' a week tenor at bytes 1-2,
    // and '0' the unit value.
    for (const std::string &line : lines) {
        if (!UsableLine(ListFile, line, 1))
            continue;
        if (line[0] == '1') {
            if (!UsableLine(ListFile, line, 8))
                continue;
            const std::string id = line.substr(1, 7);
            const std::string *bond = BondLineOf(bonds, id);
            if (!bond) {
                // The bond list lacks it: skip the bond, as the forward desk does.
                appLog("Opt bond not in bond list, skipped: " + id, 1);
                continue;
            }
            // The code keeps the untrimmed 7-byte ID. The name is 16 bytes of the bond line from
            // midText position 8, and the when-issued byte is at position 24.
            AddProduct(id, trimText(id), trimText(midText(*bond, 8, 16)));
            // One byte per AddProduct call, in the same order, so WhenIssued[i] belongs to the
            // bond of the i-th call in this load.
            WhenIssued += midText(*bond, 24, 1) == "Y" ? "Y" : "N";
        } else if (line[0] == '2') {
            if (UsableLine(ListFile, line, 3))
                WeekList.push_back(line.substr(1, 2));
        } else if (line[0] == '0') {
            ReadUnitValue(line, "OPt Unit=");
        }
    }
    appLog("Opt WhenIssue=" + WhenIssued, 0);
}

void TOpt::LoadTradeBonds(const std::string &FileName)
{
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines)) {
        appLog(big5("檔案不存在？BuildTradeBond -> ") + FileName, 1);
        return;
    }
    // Cleared only once the file has loaded, so a missing file keeps the old table.
    TradeBonds.clear();
    for (const std::string &line : lines) {
        // Layout: bond ID at bytes 0-6, flag at byte 7 ('Y' sets Flag), count at bytes 8-9, then
        // that many 8-byte strikes from byte 10, trimmed. A count of 3 needs 34 bytes.
        if (!UsableLine(FileName, line, 10))
            continue;
        long long n = 0;
        if (!parseIntText(trimText(line.substr(8, 2)), n) || n < 0) {
            appLog("Opt trade bond line without a count, skipped: " + line, 1);
            continue;
        }
        if (!UsableLine(FileName, line, 10 + static_cast<size_t>(n) * 8))
            continue;
        TOptBond b;
        b.Bond = line.substr(0, 7);
        b.Flag = line[7] == 'Y';
        for (long long i = 0; i < n; ++i)
            b.Strikes.push_back(trimText(line.substr(10 + static_cast<size_t>(i) * 8, 8)));
        // A second line for the same bond replaces the first.
        TradeBonds[b.Bond] = std::move(b);
    }
}

void TOpt::UpdateTradeBond(const std::string &Rec)
{
    // The count at bytes 30-31 is 2 when it cannot be parsed. The record must hold 32 bytes plus 6
    // per strike, e.g. 50 bytes for three strikes.
    long long n = 2;
    if (Rec.size() >= 32 && !parseIntText(trimText(Rec.substr(30, 2)), n))
        n = 2;
    if (Rec.size() < 32 || n < 0 || Rec.size() < 32 + static_cast<size_t>(n) * 6) {
        appLog("Opt 0585 record too short, dropped [" +
                   IntText(static_cast<long long>(Rec.size())) + "]",
               1);
        return;
    }
    // Bond ID at bytes 22-28 and flag at byte 29. An unknown bond is added rather than dropped.
    const std::string id = Rec.substr(22, 7);
    auto it = TradeBonds.find(id);
    if (it == TradeBonds.end()) {
        it = TradeBonds.emplace(id, TOptBond()).first;
        appLog(big5("Opt C85 更新的債券不存在，新增 ") + id, 0);
    }
    TOptBond &b = it->second;
    b.Bond = id;
    b.Flag = Rec[29] == 'Y';
    b.Strikes.clear();
    // Broadcast strikes are 6 bytes each and kept as received, not trimmed as the file's 8-byte
    // strikes are.
    for (long long i = 0; i < n; ++i)
        b.Strikes.push_back(Rec.substr(32 + static_cast<size_t>(i) * 6, 6));
}

void TOpt::LoadAllQuotes(const std::string &FileName)
{
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines))
        return;
    QuoteNodes.Clear();
    for (const std::string &line : lines) {
        // Layout: bond 0-6, tenor 7-8, strike index 9-10, call/put 11, buy entry 12-31, sell entry
        // 32-51. Each line adds one level to each side.
        if (!UsableLine(FileName, line, 52))
            continue;
        const std::string bond = line.substr(0, 7);
        // An unknown bond or index gives an empty strike, and the node is still added with an
        // empty Key3.
        const std::string strike = GetStrikeRate(bond, line.substr(9, 2));
        TQNode *n = QuoteNodes.FindOrAddNode(bond, line.substr(7, 2), strike, line.substr(11, 1));
        n->AddEntry(0, line.substr(12, 20));
        n->AddEntry(1, line.substr(32, 20));
    }
}

void TOpt::UpdateQuoteBook(const std::string &Rec)
{
    namespace C = layout::C73;
    std::vector<std::string> entries;
    // Entries are read first, so an unreadable record changes nothing.
    if (!ReadBookEntries(Rec, C::GroupCount.pos, layout::C73Item::kLength, false, entries))
        return;
    const std::string bond = midText(Rec, C::BondID.pos, C::BondID.width);
    const std::string strike =
        GetStrikeRate(bond, midText(Rec, C::StrikeIndex.pos, C::StrikeIndex.width));
    // Unlike the file load, a broadcast whose strike cannot be resolved is dropped, so TradeBonds
    // must already hold the bond and index.
    if (strike.empty()) {
        appLog(big5("未建立本債券可交易,略過 ") + bond, 0);
        return;
    }
    TQNode *n =
        QuoteNodes.FindOrAddNode(bond, midText(Rec, C::OptTenor.pos, C::OptTenor.width), strike,
                                 midText(Rec, C::PutOrCall.pos, C::PutOrCall.width));
    ReplaceSide(*n, Rec[static_cast<size_t>(C::Side.pos - 1)], std::move(entries));
}

bool TOpt::UserMayTrade(const TUserData &User) const
{
    return User.CanOpt;
}

std::string TOpt::GetStrikeRate(const std::string &Bond, const std::string &K)
{
    const auto it = TradeBonds.find(Bond);
    if (it == TradeBonds.end()) {
        appLog(big5("找不到 opt 的 BondID=") + Bond, 0);
        return std::string();
    }
    const std::vector<std::string> &strikes = it->second.Strikes;
    // K counts from 1, so "02" picks Strikes[1]. Any K outside 1 to the strike count logs and
    // returns empty.
    const int k = intOrDefault(K, 0);
    if (k < 1 || k > static_cast<int>(strikes.size())) {
        appLog("GetStrikeRate Error BondId=" + Bond + " K-Index =" + K, 0);
        return std::string();
    }
    return strikes[static_cast<size_t>(k - 1)];
}

std::string TOpt::GetStrikeRateText(const std::string &Bond, const std::string &K)
{
    const std::string s = GetStrikeRate(Bond, K);
    // An empty result stays empty instead of FormatStrike turning it into "0.00".
    return s.empty() ? s : FormatStrike(s);
}

const TOptBond *TOpt::LookupStrikeBond(const std::string &Bond)
{
    std::string id = Bond;
    // Short IDs are space-padded to 7 bytes, the length of every stored key. A longer ID is
    // logged, and since each key is a 7-byte substring it is never found.
    if (id.size() < 7)
        id.resize(7, ' ');
    if (id.size() != 7)
        appLog(big5("Set Strike List BondList Length 不是7"), 1);
    const auto it = TradeBonds.find(id);
    if (it == TradeBonds.end()) {
        appLog(big5("SetStrikeList 找不到債券代號=") + id, 0);
        return nullptr;
    }
    return &it->second;
}

void TOpt::SetStrikeList(const std::string &Bond, std::vector<std::string> &Lines)
{
    Lines.clear();
    const TOptBond *b = LookupStrikeBond(Bond);
    if (!b)
        return;
    for (const std::string &s : b->Strikes) {
        double v = 0;
        // Only strikes that parse to more than 0 are listed, so positions here need not match
        // strike indexes.
        if (parseDecimalText(s, v) && v > 0)
            Lines.push_back(FormatStrike(s));
    }
}

void TOpt::GetStrikeList(const std::string &Bond, std::vector<std::string> &List)
{
    List.clear();
    if (const TOptBond *b = LookupStrikeBond(Bond))
        List = b->Strikes;
}

void TOpt::GetBondList(std::vector<std::string> &Lines) const
{
    Lines.clear();
    // Map order, so IDs come sorted.
    for (const auto &b : TradeBonds)
        Lines.push_back(b.first);
}

void TOpt::GetWeekList(const std::string &, std::vector<std::string> &Lines) const
{
    Lines.clear();
    for (const std::string &w : WeekList)
        Lines.push_back(w + big5("週"));
}

void TOpt::GetBestQuotes(const std::string &Mask, std::vector<std::string> *Lines)
{
    if (!Lines)
        return;
    Lines->clear();
    std::string line, key;
    auto flush = [&] {
        // A line is kept only when its last 80 bytes, the quote columns, are not all blank.
        if (!line.empty() && !isBlankText(line.substr(line.size() - 80)))
            Lines->push_back(line);
    };
    for (int i = 0; i < QuoteNodes.Count(); ++i) {
        const TQNode &n = QuoteNodes[i];
        // Key4 (call/put) is left out of the text, so the call and put of one bond, tenor and
        // strike share a line. They are adjacent because the book is sorted by joined key.
        const std::string text = n.Key1 + n.Key2 + n.Key3;
        if (!MatchMask(text, Mask))
            continue;
        if (line.empty() || text != key) {
            flush();
            key = text;
            line = text + std::string(80, ' ');
        }
        // Fixed places, made for a 15-byte key (bond 7, tenor 2, strike 6).
        size_t at;
        if (n.Key4 == "C")
            at = 15;
        else if (n.Key4 == "P")
            at = 55;
        else
            continue;
        // A key shorter than 15 bytes leaves the line too short for the put columns, so it is
        // padded: with a 13-byte key the line grows from 93 to 95 bytes.
        if (line.size() < at + 40)
            line.resize(at + 40, ' ');
        line.replace(at, 20, Slot(n.BuyList, 0, 20));
        line.replace(at + 20, 20, Slot(n.SellList, 0, 20));
    }
    flush();
}

void TOpt::GetQuoteDepth(const std::string &Bond, const std::string &Week,
                         const std::string &Strike, std::vector<std::string> *Lines)
{
    if (!Lines)
        return;
    Lines->clear();
    const TQNode *call = QuoteNodes.FindNode(Bond, Week, Strike, "C");
    const TQNode *put = QuoteNodes.FindNode(Bond, Week, Strike, "P");
    const std::vector<std::string> none;
    // Six lines come out even when neither node exists, with every quote column taken from the
    // empty list.
    for (size_t level = 0; level < 6; ++level)
        Lines->push_back(Bond + Week + Strike + Slot(call ? call->BuyList : none, level, 20) +
                         Slot(call ? call->SellList : none, level, 20) +
                         Slot(put ? put->BuyList : none, level, 20) +
                         Slot(put ? put->SellList : none, level, 20));
}

} // namespace korz
