/*
 * Fills the FRA product. Contracts come from a list file as four-digit codes shown as "AxB" names.
 * The quote book lives in FraQuoteNodes, owned nodes keyed by contract and rate index, fed by a
 * quote file and C13 change records. Display methods and price checks look nodes up with
 * FindOrAddFraNode, so reading a never-quoted pair adds an empty node. The price checks compare a
 * proposed rate with the other side's best entry and hand that best rate back.
 */
#include "core/products/TFra.h"

#include "core/objects/TUserData.h"
#include "core/text/CoreText.h"
#include "layouts/CoreLayout.h"
#include "layouts/FilelinesLayout.h"
#include "layouts/ItemsLayout.h"
#include "platform/AppLog.h"

#include <algorithm>
#include <cstdio>

namespace korz
{
namespace
{
// A quote-book entry as the changes carry it and the book keeps it.
constexpr int kEntry = layout::C13Item::kLength;
// The rate field inside one book entry, used to test whether the best entry is blank.
constexpr const RecordField &kEntryRate = layout::C13Item::Rate;
} // namespace

TFra *FraObj = nullptr;

void TFra::LoadProductList(const std::string &FileName)
{
    // Products are cleared before the file is read, so a missing file leaves no contracts.
    ClearProducts();
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines))
        return;
    for (const std::string &line : lines) {
        if (!UsableLine(FileName, line, 1))
            continue;
        if (line[0] == '1') {
            if (!UsableLine(FileName, line, 5))
                continue;
            // The code is bytes 2-5, e.g. "0306".
            const std::string code = midText(line, 2, 4);
            AddProduct(code, trimText(code), trimText(ContractName(code)));
        } else if (line[0] == '0') {
            ReadUnitValue(line, "Fra UnitValue =");
        }
    }
}

std::string TFra::ContractName(const std::string &Code)
{
    // Trace: "0306" gives " 3x6 " and "1218" gives "12x18", so names of two-digit parts are five
    // bytes; a non-numeric part reads as 0.
    const int from = intOrDefault(midText(Code, 1, 2), 0);
    const int to = intOrDefault(midText(Code, 3, 2), 0);
    std::string first = IntText(from), second = IntText(to);
    if (from < 10)
        first = " " + first;
    if (to < 10)
        second += " ";
    return first + "x" + second;
}

std::string TFra::ContractCodeOf(const std::string &Name)
{
    // A name without 'x' is returned as it is; parts that are not numbers or fall outside 0-99
    // give an empty code.
    const size_t x = Name.find('x');
    if (x == std::string::npos)
        return Name;
    long long from = 0, to = 0;
    if (!parseIntText(Name.substr(0, x), from) || !parseIntText(Name.substr(x + 1), to) ||
        from < 0 || to < 0 || from > 99 || to > 99)
        return std::string();
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d%02d", static_cast<int>(from), static_cast<int>(to));
    return buf;
}

void TFra::GetContractNames(std::vector<std::string> &Lines) const
{
    Lines.clear();
    // Unlike ContractName, these names carry no padding: "0306" gives "3x6".
    for (const std::string &code : ProductCodes)
        Lines.push_back(IntText(intOrDefault(midText(code, 1, 2), 0)) + "x" +
                        IntText(intOrDefault(midText(code, 3, 2), 0)));
}

std::string TFra::GetContractCode(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(ProductCodes.size()))
        return std::string();
    return ProductCodes[static_cast<size_t>(Index)];
}

TFraQNode *TFra::FindOrAddFraNode(const std::string &Contract, const std::string &RateIndex)
{
    // Linear search; both keys are compared exactly, untrimmed.
    for (const auto &n : FraQuoteNodes)
        if (n->Key1 == Contract && n->RateIndex == RateIndex)
            return n.get();
    // Nodes are held by unique_ptr, so returned pointers stay valid as the vector grows; the clear
    // in LoadQuoteFile ends them.
    auto node = std::make_unique<TFraQNode>();
    node->Key1 = Contract;
    node->RateIndex = RateIndex;
    FraQuoteNodes.push_back(std::move(node));
    return FraQuoteNodes.back().get();
}

void TFra::LoadQuoteFile(const std::string &FileName)
{
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines)) {
        appLog("Fra Build All Quote, File not Exist->" + FileName, 0);
        return;
    }
    // Cleared only after the file has loaded; a missing file keeps the old book and logs at level
    // 0.
    FraQuoteNodes.clear();
    namespace L = layout::Line512;
    const auto at = [](const std::string &line, const RecordField &f) {
        return midText(line, f.pos, f.width);
    };
    for (const std::string &line : lines) {
        // Lines shorter than the full record length are skipped.
        if (!UsableLine(FileName, line, static_cast<size_t>(L::kLength)))
            continue;
        TFraQNode *n = FindOrAddFraNode(at(line, L::FraContract), at(line, L::RateIndex));
        n->AddEntry(0, at(line, L::BuyQuote));
        n->AddEntry(1, at(line, L::SellQuote));
    }
}

void TFra::UpdateQuoteBook(const std::string &Rec)
{
    namespace C = layout::C13;
    std::vector<std::string> entries;
    // An unreadable record leaves the book unchanged.
    if (!ReadBookEntries(Rec, C::GroupCount.pos, kEntry, true, entries))
        return;
    TFraQNode *n = FindOrAddFraNode(midText(Rec, C::FraContract.pos, C::FraContract.width),
                                    midText(Rec, C::RateIndex.pos, C::RateIndex.width));
    // The side byte chooses which list the record's entries replace.
    ReplaceSide(*n, Rec[static_cast<size_t>(C::Side.pos - 1)], std::move(entries));
}

bool TFra::UserMayTrade(const TUserData &User) const
{
    return User.CanFra;
}

void TFra::GetBestQuotes(std::vector<std::string> *Lines, const std::string &RateIndex)
{
    if (!Lines)
        return;
    // Lines is not cleared here, so rows are added to what it already holds.
    for (const auto &n : FraQuoteNodes) {
        if (n->RateIndex != RateIndex || (n->BuyList.empty() && n->SellList.empty()))
            continue;
        // Each row is the contract code, then the best buy and best sell entries of kEntry bytes
        // each; a row with both blank is dropped.
        const std::string sides = Slot(n->BuyList, 0, kEntry) + Slot(n->SellList, 0, kEntry);
        if (!isBlankText(sides))
            Lines->push_back(n->Key1 + sides);
    }
}

void TFra::GetQuoteDepth(int Index, std::vector<std::string> *Lines, const std::string &RateIndex)
{
    // An out-of-range Index returns before the clear, leaving Lines as it was.
    if (!Lines || Index < 0 || Index >= static_cast<int>(ProductCodes.size()))
        return;
    Lines->clear();
    const std::string contract = ProductCodes[static_cast<size_t>(Index)];
    // A pair never quoted gets an empty node here and yields no lines.
    const TFraQNode *n = FindOrAddFraNode(contract, RateIndex);
    // One line per level of the longer side; the shorter side's missing levels go through Slot
    // past its end.
    const size_t levels = std::max(n->BuyList.size(), n->SellList.size());
    for (size_t i = 0; i < levels; ++i)
        Lines->push_back(contract + Slot(n->BuyList, i, kEntry) + Slot(n->SellList, i, kEntry));
}

bool TFra::CheckIndexPrice(const std::string &Name, double &Rate, const std::string &RateIndex,
                           bool Buy)
{
    const std::string code = ContractCodeOf(Name);
    if (code.empty()) {
        // A name that names no contract cannot be checked: refuse the price.
        appLog("FRA price check, no contract in name [" + Name + "]", 1);
        return false;
    }
    const TFraQNode *n = FindOrAddFraNode(code, RateIndex);
    // A buy is checked against the best sell entry and a sell against the best buy.
    const auto &other = Buy ? n->SellList : n->BuyList;
    // With nothing quoted on the other side, any rate passes and Rate is left unchanged.
    if (other.empty() || isBlankText(midText(other.front(), kEntryRate.pos, kEntryRate.width)))
        return true;
    double best = 0;
    // An unparsable best entry counts as 0.
    if (!BestOf(other.front(), best))
        best = 0;
    // A buy passes at or below the best sell, a sell at or above the best buy; e.g. buying at 2.5
    // against a best sell of 2.4 fails. Rate becomes the best either way.
    const bool ok = Buy ? !(Rate > best) : !(Rate < best);
    Rate = best;
    return ok;
}

bool TFra::IsValidIndexBuyPrice(const std::string &Name, double &Rate, const std::string &RateIndex)
{
    return CheckIndexPrice(Name, Rate, RateIndex, true);
}

bool TFra::IsValidIndexSellPrice(const std::string &Name, double &Rate,
                                 const std::string &RateIndex)
{
    return CheckIndexPrice(Name, Rate, RateIndex, false);
}

} // namespace korz
