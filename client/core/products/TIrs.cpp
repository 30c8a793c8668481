/*
 * Keeps the IRS tenor list and two quote books, QuoteNodes and PublicQuoteNodes, keyed by tenor,
 * quote set and rate index, and turns them into fixed-width lines for the windows. Whole files go
 * through LoadBook and broadcasts through UpdateBook, each driven by a field layout, so the two
 * books share one code path. GetBestQuotes, Depth and CheckIndexPrice read the books back. Depth
 * also needs the tenor list from LoadProductList, because it turns an index into a tenor.
 */
#include "core/products/TIrs.h"

#include "core/objects/TUserData.h"
#include "core/text/CoreText.h"
#include "layouts/CoreLayout.h"
#include "layouts/FilelinesLayout.h"
#include "layouts/ItemsLayout.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

namespace korz
{

TIrs *IrsObj = nullptr;

void TIrs::LoadProductList(const std::string &FileName)
{
    // A file that fails to load returns before ClearProducts, so the previous tenor list stays.
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines))
        return;
    ClearProducts();
    for (const std::string &line : lines) {
        // Only lines starting with '1' are tenor lines. Bytes 1-2 are the tenor, used as both code
        // and short name, and the display name is its number plus a Big5 suffix, so "05" shows as
        // 5 followed by the suffix.
        if (line.empty() || line[0] != '1' || !UsableLine(FileName, line, 3))
            continue;
        const std::string tenor = line.substr(1, 2);
        AddProduct(tenor, tenor, IntText(intOrDefault(tenor, 0)) + big5(" 年"));
    }
}

void TIrs::LoadBook(TQuoteBook &Book, const std::string &FileName, const BookLine &Line)
{
    std::vector<std::string> lines;
    if (!LoadLines(FileName, lines))
        return;
    // Cleared only after the file has loaded, so a missing file keeps the current book.
    Book.Clear();
    // A line must reach the end of the sell field, the last field read.
    const size_t need = static_cast<size_t>(Line.sell.end());
    for (const std::string &line : lines) {
        if (!UsableLine(FileName, line, need))
            continue;
        // Key3 and Key4 stay empty. A later line for the same tenor, set and index finds the same
        // node and appends one more level, so file order gives depth order.
        TQNode *n = Book.FindOrAddIndexedNode(midText(line, Line.tenor.pos, Line.tenor.width),
                                              midText(line, Line.set.pos, Line.set.width), "", "",
                                              midText(line, Line.index.pos, Line.index.width));
        n->AddEntry(0, midText(line, Line.buy.pos, Line.buy.width));
        n->AddEntry(1, midText(line, Line.sell.pos, Line.sell.width));
    }
}

void TIrs::LoadAllQuotes(const std::string &FileName)
{
    namespace L = layout::Line532;
    LoadBook(QuoteNodes, FileName,
             {L::RateIndex, L::IrsTenor, L::QuoteSet, L::BuyQuote, L::SellQuote});
}

void TIrs::LoadPublicQuotes(const std::string &FileName)
{
    namespace L = layout::Line545;
    LoadBook(PublicQuoteNodes, FileName,
             {L::RateIndex, L::IrsTenor, L::QuoteSet, L::BuyRate, L::SellRate});
}

TQNode *TIrs::FindOrAddIrsNode(const std::string &Tenor, const std::string &QuoteSet,
                               const std::string &Key3, const std::string &Key4,
                               const std::string &RateIndex)
{
    return QuoteNodes.FindOrAddIndexedNode(Tenor, QuoteSet, Key3, Key4, RateIndex);
}

TQNode *TIrs::FindIrsNode(const std::string &Tenor, const std::string &QuoteSet,
                          const std::string &Key3, const std::string &Key4,
                          const std::string &RateIndex) const
{
    return QuoteNodes.FindIndexedNode(Tenor, QuoteSet, Key3, Key4, RateIndex);
}

TPublicQNode *TIrs::FindOrAddPublicNode(const std::string &Tenor, const std::string &QuoteSet,
                                        const std::string &Key3, const std::string &Key4,
                                        const std::string &RateIndex)
{
    return PublicQuoteNodes.FindOrAddIndexedNode(Tenor, QuoteSet, Key3, Key4, RateIndex);
}

TPublicQNode *TIrs::FindPublicNode(const std::string &Tenor, const std::string &QuoteSet,
                                   const std::string &Key3, const std::string &Key4,
                                   const std::string &RateIndex) const
{
    return PublicQuoteNodes.FindIndexedNode(Tenor, QuoteSet, Key3, Key4, RateIndex);
}

void TIrs::UpdateBook(TQuoteBook &Book, const std::string &Rec, const BookChange &Change)
{
    std::vector<std::string> entries;
    // Entries are read before the node is looked up, so a record whose entries cannot be read adds
    // no node.
    if (!ReadBookEntries(Rec, Change.count.pos, Change.entryWidth, false, entries))
        return;
    TQNode *n = Book.FindOrAddIndexedNode(midText(Rec, Change.tenor.pos, Change.tenor.width),
                                          midText(Rec, Change.set.pos, Change.set.width), "", "",
                                          midText(Rec, Change.index.pos, Change.index.width));
    // RecordField positions count from 1, hence the -1 to reach the side byte that ReplaceSide
    // gets with the new entries.
    ReplaceSide(*n, Rec[static_cast<size_t>(Change.side.pos - 1)], std::move(entries));
}

void TIrs::UpdateQuoteBook(const std::string &Rec)
{
    namespace C = layout::C33;
    UpdateBook(
        QuoteNodes, Rec,
        {C::IrsTenor, C::QuoteSet, C::Side, C::RateIndex, C::GroupCount, layout::C33Item::kLength});
}

bool TIrs::UserMayTrade(const TUserData &User) const
{
    return User.CanIrs;
}

void TIrs::UpdatePublicQuoteBook(const std::string &Rec)
{
    namespace C = layout::C43;
    UpdateBook(
        PublicQuoteNodes, Rec,
        {C::IrsTenor, C::QuoteSet, C::Side, C::RateIndex, C::GroupCount, layout::C43Item::kLength});
}

void TIrs::GetBestQuotes(std::vector<std::string> *Lines, const std::string &RateIndex)
{
    if (!Lines)
        return;
    Lines->clear();
    std::string line, tenor;
    // A tenor's line is kept only if some byte after the two tenor bytes is not blank.
    auto flush = [&] {
        if (!line.empty() && !isBlankText(line.substr(2)))
            Lines->push_back(line);
    };
    for (int i = 0; i < QuoteNodes.Count(); ++i) {
        const TQNode &n = QuoteNodes[i];
        if (n.RateIndex != RateIndex)
            continue;
        // The book is sorted by joined key, so the nodes of one tenor are adjacent, and one line
        // is built per run of equal Key1 among nodes of this rate index.
        if (line.empty() || n.Key1 != tenor) {
            flush();
            tenor = n.Key1;
            line = Slot({tenor}, 0, 2) + std::string(80, ' ');
        }
        // Set 03 fills bytes 2-41 and set 05 bytes 42-81 of the 82-byte line, each as 20 bytes buy
        // then 20 bytes sell. Nodes of any other set are left out.
        size_t at = 0;
        if (n.Key2 == "03")
            at = 2;
        else if (n.Key2 == "05")
            at = 42;
        else
            continue;
        line.replace(at, 20, Slot(n.BuyList, 0, 20));
        line.replace(at + 20, 20, Slot(n.SellList, 0, 20));
    }
    flush();
}

void TIrs::Depth(const TQuoteBook &Book, int Index, std::vector<std::string> *Lines,
                 const std::string &RateIndex, int EntryWidth) const
{
    if (!Lines)
        return;
    Lines->clear();
    // An index outside the tenor list yields no lines, as does a tenor with neither set.
    if (Index < 0 || Index >= static_cast<int>(ProductCodes.size()))
        return;
    const std::string tenor = ProductCodes[static_cast<size_t>(Index)];
    const TQNode *s3 = Book.FindIndexedNode(tenor, "03", "", "", RateIndex);
    const TQNode *s5 = Book.FindIndexedNode(tenor, "05", "", "", RateIndex);
    if (!s3 && !s5)
        return;
    const std::vector<std::string> none;
    // Always six levels. A missing set fills its columns from the empty list, e.g. with only set
    // 03 present the set 05 columns come from none.
    for (size_t level = 0; level < 6; ++level)
        Lines->push_back(tenor + Slot(s3 ? s3->BuyList : none, level, EntryWidth) +
                         Slot(s3 ? s3->SellList : none, level, EntryWidth) +
                         Slot(s5 ? s5->BuyList : none, level, EntryWidth) +
                         Slot(s5 ? s5->SellList : none, level, EntryWidth));
}

void TIrs::GetQuoteDepth(int Index, std::vector<std::string> *Lines, const std::string &RateIndex)
{
    // Uses the width of the C33 item, as the public depth uses the C43 item's width.
    Depth(QuoteNodes, Index, Lines, RateIndex, layout::C33Item::kLength);
}

void TIrs::GetPublicQuoteDepth(int Index, std::vector<std::string> *Lines,
                               const std::string &RateIndex)
{
    Depth(PublicQuoteNodes, Index, Lines, RateIndex, layout::C43Item::kLength);
}

bool TIrs::CheckIndexPrice(const std::string &Key, double &Rate, const std::string &RateIndex,
                           bool Buy)
{
    // Key is compared with the node's joined key, so it must be tenor plus set exactly as stored.
    // The rate index is matched separately.
    for (int i = 0; i < QuoteNodes.Count(); ++i) {
        const TQNode &n = QuoteNodes[i];
        if (n.JoinedKey() != Key || n.RateIndex != RateIndex)
            continue;
        // A buy rate is checked against the best sell and a sell rate against the best buy. An
        // empty or blank opposite side sets no limit.
        const auto &other = Buy ? n.SellList : n.BuyList;
        if (other.empty() || isBlankText(other.front()))
            continue;
        double best = 0;
        // When BestOf cannot read the best entry, the check fails with Rate unchanged.
        if (!BestOf(other.front(), best))
            return false;
        // A crossing rate is clamped to the opposite best: buying at 1.85 against a best sell of
        // 1.80 sets Rate to 1.80 and returns false. With no matching node the rate passes.
        if (Buy ? Rate > best : Rate < best) {
            Rate = best;
            return false;
        }
    }
    return true;
}

bool TIrs::IsValidIndexBuyPrice(const std::string &Key, double &Rate, const std::string &RateIndex)
{
    const bool ok = CheckIndexPrice(Key, Rate, RateIndex, true);
    appLog(ok ? "Is Valid Buy Price Result := True" : "Is Valid Buy Price Result := False", 0);
    return ok;
}

bool TIrs::IsValidIndexSellPrice(const std::string &Key, double &Rate, const std::string &RateIndex)
{
    const bool ok = CheckIndexPrice(Key, Rate, RateIndex, false);
    appLog(ok ? "Is Valid Sell Price Result := True" : "Is Valid Sell Price Result := False", 0);
    return ok;
}

} // namespace korz
