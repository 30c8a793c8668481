#include "core/products/TFra.h"

#include "core/objects/TUserData.h"
#include "core/text/CoreText.h"
#include "platform/AppLog.h"

#include <algorithm>
#include <cstdio>

namespace korz
{

TFra *FraObj = nullptr;

void TFra::LoadProductList(const std::string &FileName)
{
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
            const std::string code = midText(line, 2, 4);
            AddProduct(code, trimText(code), trimText(ContractName(code)));
        } else if (line[0] == '0') {
            ReadUnitValue(line, "Fra UnitValue =");
        }
    }
}

std::string TFra::ContractName(const std::string &Code)
{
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
    for (const auto &n : FraQuoteNodes)
        if (n->Key1 == Contract && n->RateIndex == RateIndex)
            return n.get();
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
    FraQuoteNodes.clear();
    for (const std::string &line : lines) {
        if (!UsableLine(FileName, line, 46))
            continue;
        TFraQNode *n = FindOrAddFraNode(line.substr(2, 4), line.substr(0, 2));
        n->AddEntry(0, line.substr(6, 20));
        n->AddEntry(1, line.substr(26, 20));
    }
}

void TFra::UpdateQuoteBook(const std::string &Rec)
{
    std::vector<std::string> entries;
    if (!ReadBookEntries(Rec, 31, 20, true, entries))
        return;
    TFraQNode *n = FindOrAddFraNode(Rec.substr(23, 4), Rec.substr(28, 2));
    ReplaceSide(*n, Rec[27], std::move(entries));
}

bool TFra::UserMayTrade(const TUserData &User) const
{
    return User.CanFra;
}

void TFra::GetBestQuotes(std::vector<std::string> *Lines, const std::string &RateIndex)
{
    if (!Lines)
        return;
    for (const auto &n : FraQuoteNodes) {
        if (n->RateIndex != RateIndex || (n->BuyList.empty() && n->SellList.empty()))
            continue;
        const std::string sides = Slot(n->BuyList, 0, 20) + Slot(n->SellList, 0, 20);
        if (!isBlankText(sides))
            Lines->push_back(n->Key1 + sides);
    }
}

void TFra::GetQuoteDepth(int Index, std::vector<std::string> *Lines, const std::string &RateIndex)
{
    if (!Lines || Index < 0 || Index >= static_cast<int>(ProductCodes.size()))
        return;
    Lines->clear();
    const std::string contract = ProductCodes[static_cast<size_t>(Index)];
    const TFraQNode *n = FindOrAddFraNode(contract, RateIndex);
    const size_t levels = std::max(n->BuyList.size(), n->SellList.size());
    for (size_t i = 0; i < levels; ++i)
        Lines->push_back(contract + Slot(n->BuyList, i, 20) + Slot(n->SellList, i, 20));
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
    const auto &other = Buy ? n->SellList : n->BuyList;
    if (other.empty() || isBlankText(midText(other.front(), 10, 8)))
        return true;
    double best = 0;
    if (!BestOf(other.front(), best))
        best = 0;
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
