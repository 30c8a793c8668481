/*
 * Implements the desk behaviour shared by all products: a broker list and three group lists built
 * from it, a check of a new rate against the best opposite quote in QuoteNodes, running numbers,
 * and helpers the products use to read quote-book records and product files. LoadBrokers has to
 * run before the group loaders, because a group list ends with one entry per broker and is left
 * unchanged while Brokers is empty. Several slot operations do nothing here and the base lets no
 * user trade, for products to override. The refused-broker list is rebuilt from NoInquiryGroups
 * and RefuseGroupIndex on every IsGroupMember call.
 */
#include "core/products/TTradeObj.h"

#include "core/objects/RunningNumber.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/PickList.h"

#include <algorithm>
#include <cctype>

namespace korz
{
namespace
{
// Byte-wise upper case through unsigned char, so high bytes reach toupper as non-negative values.
std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void TTradeObj::LoadProductList(const std::string &) {}

void TTradeObj::FillProductList(PickList &Combo)
{
    Combo.Clear();
    for (size_t i = 0; i < ProductCodes.size(); ++i)
        Combo.Add(ProductCodes[i] + " - " + (i < ProductNames.size() ? ProductNames[i] : ""));
}

void TTradeObj::LoadAllQuotes(const std::string &) {}

void TTradeObj::GetBestQuotes(std::vector<std::string> *) {}

bool TTradeObj::BestOf(const std::string &Entry, double &Best)
{
    return parseDecimalText(midText(Entry, 10, 8), Best);
}

// Walks the sorted book to the node whose joined key equals Key. When that node has no opposite
// entry, or only a blank one, the result stays true and Rate is unchanged.
bool TTradeObj::CheckBook(const std::string &Key, double &Rate, bool Buy, bool Yield,
                          bool UnreadableOk) const
{
    // Prices: a buy may not lie above the best sell, a sell not below the best
    // buy. Yields run the other way.
    const bool upIsBad = Buy != Yield;
    bool ok = true;
    for (int i = 0; i < QuoteNodes.Count(); ++i) {
        const TQNode &n = QuoteNodes[i];
        const std::string k = n.JoinedKey();
        if (k == Key) {
            const auto &other = Buy ? n.SellList : n.BuyList;
            if (!other.empty() && !isBlankText(other.front())) {
                double best = 0;
                if (!BestOf(other.front(), best)) {
                    ok = UnreadableOk;
                } else {
                    // Example: a buy price (Buy true, Yield false, so upIsBad is true) against a
                    // best sell of 101.5 fails at 102 and passes at 101. For a buy yield, a rate
                    // below the best sell fails.
                    ok = upIsBad ? !(Rate > best) : !(Rate < best);
                    // Rate becomes the best opposite quote whether or not the check passed.
                    Rate = best;
                }
            }
        }
        // The book is sorted by joined key, so the first node at or past Key ends the walk. Only
        // the first node with an equal key is checked, and a key that is absent is settled without
        // scanning the rest.
        if (k >= Key)
            break;
    }
    return ok;
}

// A price check in which an unreadable best entry counts as invalid; the verdict is logged at
// level 0.
bool TTradeObj::IsValidBuyPrice(const std::string &Key, double &Rate)
{
    const bool ok = CheckBook(Key, Rate, true, false, false);
    appLog(ok ? "Is Valid Buy Price Result := True" : "Is Valid Buy Price Result := False", 0);
    return ok;
}

bool TTradeObj::IsValidSellPrice(const std::string &Key, double &Rate)
{
    const bool ok = CheckBook(Key, Rate, false, false, false);
    appLog(ok ? "Is Valid Sell Price Result := True" : "Is Valid Sell Price Result := False", 0);
    return ok;
}

void TTradeObj::UpdateQuoteBook(const std::string &) {}

bool TTradeObj::UserMayTrade(const TUserData &) const
{
    return false;
}

// A null Lines leaves Brokers as it was. A line is kept when its text from byte 21 on contains
// ProductName, ignoring case. It is stored as the untrimmed bytes 1-4, "=", and the trimmed bytes
// 5-20, so the sort orders by code.
void TTradeObj::LoadBrokers(const std::vector<std::string> *Lines)
{
    if (!Lines)
        return;
    Brokers.clear();
    const std::string product = upper(ProductName);
    for (const std::string &line : *Lines)
        if (upper(tailText(line, 21)).find(product) != std::string::npos)
            Brokers.push_back(midText(line, 1, 4) + "=" + trimText(midText(line, 5, 16)));
    std::sort(Brokers.begin(), Brokers.end());
}

// Linear scan. Code has to equal the whole untrimmed text before the first "=", padding included.
std::string TTradeObj::BrokerNameOf(const std::string &Code) const
{
    for (const std::string &line : Brokers) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line.compare(0, eq, Code) == 0)
            return line.substr(eq + 1);
    }
    return std::string();
}

// A missing file (information box) or an empty Brokers (log line) returns before the clear, so the
// chosen list keeps its earlier entries.
void TTradeObj::LoadGroups(int Kind, const std::string &FileName, const std::string &Section)
{
    std::vector<TBrkGRPRec> &groups = Kind == 1   ? InquiryGroups
                                      : Kind == 2 ? NoInquiryGroups
                                                  : QuoteGroups;
    const IniFile ini(FileName);
    if (!ini.exists()) {
        const std::string text = Kind == 1   ? big5("使用者設定檔不存在") + FileName
                                 : Kind == 2 ? big5("使用者設定不存在")
                                             : big5("使用者設定檔不存在");
        MessageBox(MsgKind::Information, fromBig5(text));
        return;
    }
    if (Brokers.empty()) {
        appLog(ProductName + (Kind == 1   ? big5(" 詢價券商，無交易券商資料")
                              : Kind == 2 ? big5(" NOINQList 無交易券商")
                                          : big5(" QuoteList 無交易券商資料")),
               0);
        return;
    }
    groups.clear();
    // Each key of Section becomes a group named by its first 30 bytes. Its Value is the trimmed
    // text after the first comma, or the whole value when there is none; for example "x,
    // 1234,5678" gives "1234,5678".
    for (const std::string &key : ini.keys(Section)) {
        const std::string value = ReadIniValue(Section, key, FileName);
        const size_t comma = value.find(',');
        groups.push_back(
            TBrkGRPRec{"****", key.substr(0, 30),
                       comma == std::string::npos ? value : trimText(value.substr(comma + 1))});
    }
    // Kinds 0 and 2 get the whole-market entry, whose Value "A" ListGroupMembers and IsGroupMember
    // treat as every dealer.
    if (Kind != 1)
        groups.push_back(TBrkGRPRec{"****", big5("全市場"), "A"});
    // One entry per dealer: code from bytes 1-4, name from bytes 6-21 (past the "="), and Value
    // equal to the code.
    for (const std::string &line : Brokers)
        groups.push_back(
            TBrkGRPRec{midText(line, 1, 4), trimText(midText(line, 6, 16)), midText(line, 1, 4)});
}

void TTradeObj::LoadInquiryGroups(const std::string &FileName, const std::string &Section)
{
    LoadGroups(1, FileName, Section);
}

void TTradeObj::LoadNoInquiryGroups(const std::string &FileName, const std::string &Section)
{
    LoadGroups(2, FileName, Section);
}

void TTradeObj::LoadQuoteGroups(const std::string &FileName, const std::string &Section)
{
    LoadGroups(0, FileName, Section);
}

// With no plixAP, and whenever its answer is empty, this gives "****".
std::string TTradeObj::GetBrokerName(const std::string &Code) const
{
    const std::string name = plixAP ? plixAP->GetBrokerName(Code) : std::string();
    return name.empty() ? "****" : name;
}

void TTradeObj::FillInquiryCombo(PickList &Combo) const
{
    Combo.Clear();
    for (const TBrkGRPRec &g : InquiryGroups)
        Combo.Add(g.Code + "   " + g.Name);
}

namespace
{
// Lists only group and whole-market entries (Code "****") and selects the first of them when there
// is any.
void fillGroupNames(const std::vector<TBrkGRPRec> &groups, PickList &Combo)
{
    Combo.Clear();
    for (const TBrkGRPRec &g : groups)
        if (g.Code == "****")
            Combo.Add(g.Name);
    if (Combo.Count() > 0)
        Combo.SetItemIndex(0);
}
} // namespace

void TTradeObj::FillInquiryGroupCombo(PickList &Combo) const
{
    fillGroupNames(InquiryGroups, Combo);
}

void TTradeObj::FillNoInquiryGroupCombo(PickList &Combo) const
{
    fillGroupNames(NoInquiryGroups, Combo);
}

void TTradeObj::FillQuoteGroupCombo(PickList &Combo) const
{
    fillGroupNames(QuoteGroups, Combo);
}

// Appends without clearing List; the text from byte 6 is the name part of the "code=name" line.
void TTradeObj::ListBrokers(PickList &List) const
{
    for (const std::string &line : Brokers)
        List.Add(midText(line, 1, 4) + " - " + tailText(line, 6));
}

// Any other Kind gives nullptr, which leaves ListGroupMembers with an empty list.
const std::vector<TBrkGRPRec> *TTradeObj::GroupsOfKind(int Kind) const
{
    switch (Kind) {
    case 0:
        return &QuoteGroups;
    case 1:
        return &InquiryGroups;
    case 2:
        return &NoInquiryGroups;
    default:
        return nullptr;
    }
}

// Every entry whose trimmed name equals GroupName is expanded, a dealer entry of that name
// included. A member code with no name in Brokers is left out.
void TTradeObj::ListGroupMembers(PickList &List, int Kind, const std::string &GroupName) const
{
    List.Clear();
    const std::vector<TBrkGRPRec> *groups = GroupsOfKind(Kind);
    if (!groups)
        return;
    const std::string wanted = trimText(GroupName);
    for (const TBrkGRPRec &g : *groups) {
        if (trimText(g.Name) != wanted)
            continue;
        std::vector<std::string> members;
        int count = 0;
        SplitFields(g.Value, count, ",", members, kSplitCapacity);
        // A Value of just "A" is the whole market and lists every dealer.
        if (members.size() == 1 && members[0] == "A") {
            ListBrokers(List);
            continue;
        }
        for (const std::string &code : members) {
            const std::string name = BrokerNameOf(code);
            if (!name.empty())
                List.Add(code + " - " + name);
        }
    }
}

// An index out of range (such as -1) leaves the list empty. A dealer entry gives its own code, and
// a group or whole-market entry gives its comma-separated members.
void TTradeObj::LoadRefusedBrokers()
{
    RefusedBrokers.clear();
    if (RefuseGroupIndex < 0 || RefuseGroupIndex >= static_cast<int>(NoInquiryGroups.size()))
        return;
    const TBrkGRPRec &g = NoInquiryGroups[static_cast<size_t>(RefuseGroupIndex)];
    if (g.Code != "****")
        RefusedBrokers.push_back(g.Value);
    else if (!g.Value.empty()) {
        // The lines of CommaToLines: a final "," makes no empty line.
        int count = 0;
        SplitFields(g.Value, count, ",", RefusedBrokers, static_cast<int>(g.Value.size()) + 1);
    }
}

// The list is reloaded on every call, so a change of RefuseGroupIndex takes effect at once. A
// member "A" makes every code a member; both sides are trimmed before comparing.
bool TTradeObj::IsGroupMember(const std::string &Code)
{
    LoadRefusedBrokers();
    const std::string code = trimText(Code);
    for (const std::string &line : RefusedBrokers) {
        const std::string member = trimText(line);
        if (member == code || member == "A")
            return true;
    }
    return false;
}

void TTradeObj::FillProductCombo(PickList &Combo) const
{
    Combo.Clear();
    for (const std::string &code : ProductCodes)
        Combo.Add(code);
}

std::string TTradeObj::NewInquiryNo()
{
    return NextRunningNumber(IOINumber, InquiryNumber);
}

std::string TTradeObj::NewTicketNo()
{
    // The member TradeNumber hides the namespace-level name, so korz:: is needed to reach it; the
    // same applies to QuoteNumber below.
    return NextRunningNumber(TradeNumber, korz::TradeNumber);
}

std::string TTradeObj::NewQuoteNo()
{
    return NextRunningNumber(QuoteNumber, korz::QuoteNumber);
}

void TTradeObj::SetTradeNumber(const std::string &S)
{
    // An unreadable text gives 1 here but 0 for the other three counters.
    TradeNumber = intOrDefault(S, 1);
}

void TTradeObj::SetQuoteNumber(const std::string &S)
{
    QuoteNumber = intOrDefault(S, 0);
}

void TTradeObj::SetIOINumber(const std::string &S)
{
    IOINumber = intOrDefault(S, 0);
}

void TTradeObj::SetCurrentIOI(const std::string &S)
{
    CurrentIOI = intOrDefault(S, 0);
}

std::string TTradeObj::Slot(const std::vector<std::string> &Side, size_t Level, int Width)
{
    return PadRight(Level < Side.size() ? Side[Level] : std::string(), Width, ' ');
}

// CountPos is the 1-based position of the count digit, and entries start right behind it. Example:
// CountPos 20, Width 30 and digit '3' need 110 bytes and read entries at offsets 20, 50 and 80.
bool TTradeObj::ReadBookEntries(const std::string &Rec, int CountPos, int Width, bool Trim,
                                std::vector<std::string> &Entries)
{
    Entries.clear();
    if (Rec.size() < static_cast<size_t>(CountPos)) {
        appLog("Quote book record too short, dropped: " + midText(Rec, 1, 4) + " [" +
                   IntText(static_cast<long long>(Rec.size())) + "]",
               1);
        return false;
    }
    const char c = Rec[static_cast<size_t>(CountPos - 1)];
    // A byte that is no digit means zero entries, so the call succeeds with Entries empty.
    const int count = c >= '0' && c <= '9' ? c - '0' : 0;
    const size_t need = static_cast<size_t>(CountPos) + static_cast<size_t>(count * Width);
    if (Rec.size() < need) {
        appLog("Quote book record shorter than its count, dropped: " + midText(Rec, 1, 4) +
                   " count " + IntText(count) + " [" + IntText(static_cast<long long>(Rec.size())) +
                   "]",
               1);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::string e =
            Rec.substr(static_cast<size_t>(CountPos + i * Width), static_cast<size_t>(Width));
        Entries.push_back(Trim ? trimText(e) : e);
    }
    return true;
}

// The whole side is replaced, not merged, and its Updated flag is set; Entries is taken by value
// so it can be moved in.
void TTradeObj::ReplaceSide(TQNode &Node, char SideByte, std::vector<std::string> Entries)
{
    if (SideByte == 'B') {
        Node.BuyList = std::move(Entries);
        Node.BuyUpdated = true;
    } else {
        Node.SellList = std::move(Entries);
        Node.SellUpdated = true;
    }
}

bool TTradeObj::LoadLines(const std::string &FileName, std::vector<std::string> &Lines)
{
    return fileExists(FileName) && readTextLines(FileName, Lines);
}

bool TTradeObj::UsableLine(const std::string &FileName, const std::string &Line,
                           size_t MinLen) const
{
    if (Line.empty())
        return false;
    if (Line.size() >= MinLen)
        return true;
    appLog(ProductName + " line too short, skipped: " + FileName + " [" + Line + "]", 1);
    return false;
}

// Matches Id anywhere in a line. The pointer points into Bonds and holds only while Bonds is
// unchanged.
const std::string *TTradeObj::BondLineOf(const std::vector<std::string> &Bonds,
                                         const std::string &Id)
{
    for (const std::string &b : Bonds)
        if (b.find(Id) != std::string::npos)
            return &b;
    return nullptr;
}

void TTradeObj::ClearProducts()
{
    ProductCodes.clear();
    ProductKeys.clear();
    ProductNames.clear();
}

// The three vectors are parallel and stay the same length only when filled through this method;
// FillProductList still tolerates fewer names.
void TTradeObj::AddProduct(const std::string &Code, const std::string &Key, const std::string &Name)
{
    ProductCodes.push_back(Code);
    ProductKeys.push_back(Key);
    ProductNames.push_back(Name);
}

void TTradeObj::ReadUnitValue(const std::string &Line, const std::string &Label)
{
    // Example: the line "0100" gives "100" from byte 2 on, so UnitValue is 100.
    UnitValue = intOrDefault(tailText(Line, 2), 0);
    appLog(Label + IntText(UnitValue), 0);
}

std::string TTradeObj::IntText(long long v)
{
    return std::to_string(v);
}

// Example: "a,b," gives "a", CR LF, "b", CR LF.
std::string CommaToLines(const std::string &S)
{
    std::string out;
    for (char c : S) {
        if (c == ',')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

} // namespace korz
