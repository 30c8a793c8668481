/*
 * Fills the bond forward product from files and broadcasts. The bond list adds products by
 * matching list lines to bond lines. Quote files and 0553 records fill QuoteNodes, keyed by bond
 * and quote set. The display methods lay those nodes out as fixed-width lines, and the price
 * checks go through the base's CheckBook with the flag patterns shown below.
 */
#include "core/products/TFor.h"

#include "core/objects/TUserData.h"
#include "core/text/CoreText.h"
#include "layouts/CoreLayout.h"
#include "layouts/FilelinesLayout.h"
#include "layouts/ItemsLayout.h"
#include "platform/AppLog.h"

namespace korz
{

TFor *ForObj = nullptr;

void TFor::LoadBondList(const std::string &BondFile, const std::string &ListFile)
{
    std::vector<std::string> bonds, lines;
    // Both files must load before the products are cleared, so a failure keeps the current list.
    if (!LoadLines(BondFile, bonds) || !LoadLines(ListFile, lines))
        return;
    ClearProducts();
    for (const std::string &line : lines) {
        if (!UsableLine(ListFile, line, 1))
            continue;
        // A leading '1' marks a bond line and '0' the unit value line; other lines are ignored.
        if (line[0] == '1') {
            if (!UsableLine(ListFile, line, 8))
                continue;
            // The bond ID is bytes 2-8, passed both untrimmed and trimmed; the name is bytes 8-23
            // of the matching bond line.
            const std::string id = line.substr(1, 7);
            // A listed bond with no bond line is skipped.
            if (const std::string *bond = BondLineOf(bonds, id))
                AddProduct(id, trimText(id), trimText(midText(*bond, 8, 16)));
        } else if (line[0] == '0') {
            ReadUnitValue(line, "For Unit=");
        }
    }
}

void TFor::LoadAllQuotes(const std::string &FileName)
{
    namespace L = layout::Line552;
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines))
        return;
    // Cleared only after the file has loaded, so a missing file keeps the old quotes.
    QuoteNodes.Clear();
    // Every line must reach the end of the sell quote field to be used.
    const size_t need = static_cast<size_t>(L::SellQuote.end());
    for (const std::string &line : lines) {
        if (!UsableLine(FileName, line, need))
            continue;
        TQNode *n =
            QuoteNodes.FindOrAddNode(midText(line, L::BondID.pos, L::BondID.width),
                                     midText(line, L::QuoteSet.pos, L::QuoteSet.width), "", "");
        // Entry list 0 is the buy side and 1 the sell side, matching BuyList and SellList in
        // GetBestQuotes.
        n->AddEntry(0, midText(line, L::BuyQuote.pos, L::BuyQuote.width));
        n->AddEntry(1, midText(line, L::SellQuote.pos, L::SellQuote.width));
    }
}

void TFor::UpdateQuoteBook(const std::string &Rec)
{
    namespace C = layout::C53;
    std::vector<std::string> entries;
    // A record that cannot be read is dropped without touching the book.
    if (!ReadBookEntries(Rec, C::GroupCount.pos, layout::C53Item::kLength, false, entries))
        return;
    TQNode *n = QuoteNodes.FindOrAddNode(midText(Rec, C::BondID.pos, C::BondID.width),
                                         midText(Rec, C::QuoteSet.pos, C::QuoteSet.width), "", "");
    // The side byte at the layout's position chooses which list is replaced.
    ReplaceSide(*n, Rec[static_cast<size_t>(C::Side.pos - 1)], std::move(entries));
}

bool TFor::UserMayTrade(const TUserData &User) const
{
    return User.CanFor;
}

void TFor::GetBestQuotes(std::vector<std::string> *Lines)
{
    if (!Lines)
        return;
    Lines->clear();
    std::string line, bond;
    auto flush = [&] {
        // substr(7) skips the bond ID, so a bond whose four sets are all blank is not output.
        if (!line.empty() && !isBlankText(line.substr(7)))
            Lines->push_back(line);
    };
    for (int i = 0; i < QuoteNodes.Count(); ++i) {
        const TQNode &n = QuoteNodes[i];
        // A new line starts whenever Key1 differs from the previous node's, so nodes are grouped
        // by adjacency; each line is 7 ID bytes plus 160 blanks, 167 in all.
        if (line.empty() || n.Key1 != bond) {
            flush();
            bond = n.Key1;
            line = Slot({bond}, 0, 7) + std::string(160, ' ');
        }
        const int set = intOrDefault(n.Key2, 0);
        // Only the two-byte sets "01" to "04" are placed; "3" or "05" are skipped.
        if (set < 1 || set > 4 || n.Key2.size() != 2)
            continue;
        // Set 3 lands at 7 + 2 * 40 = 87 (0-based): buy at 87-106, sell at 107-126.
        const size_t at = 7 + static_cast<size_t>(set - 1) * 40;
        line.replace(at, 20, Slot(n.BuyList, 0, 20));
        line.replace(at + 20, 20, Slot(n.SellList, 0, 20));
    }
    flush();
}

void TFor::GetQuoteDepth(int Index, std::vector<std::string> *Lines)
{
    if (!Lines)
        return;
    Lines->clear();
    if (Index < 0 || Index >= static_cast<int>(ProductCodes.size()))
        return;
    const std::string bond = ProductCodes[static_cast<size_t>(Index)];
    const TQNode *sets[4];
    for (int s = 0; s < 4; ++s)
        sets[s] = QuoteNodes.FindNode(bond, "0" + IntText(s + 1), "", "");
    const std::vector<std::string> none;
    // Always six lines, one per book level, each the bond plus four sets of 40 bytes; a missing
    // set uses an empty list.
    for (size_t level = 0; level < 6; ++level) {
        std::string line = bond;
        for (const TQNode *n : sets)
            line +=
                Slot(n ? n->BuyList : none, level, 20) + Slot(n ? n->SellList : none, level, 20);
        Lines->push_back(line);
    }
}

bool TFor::IsValidBuyPrice(const std::string &Key, double &Rate)
{
    const bool ok = CheckBook(Key, Rate, true, true, true);
    // Every check is logged at level 0 with its result.
    appLog(ok ? "Is Valid Buy Price Result := True" : "Is Valid Buy Price Result := False", 0);
    return ok;
}

bool TFor::IsValidSellPrice(const std::string &Key, double &Rate)
{
    const bool ok = CheckBook(Key, Rate, false, true, false);
    appLog(ok ? "IsValid Sell Price Result := True" : "IsValid Sell Price Result := False", 0);
    return ok;
}

} // namespace korz
