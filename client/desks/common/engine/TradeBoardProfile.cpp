/*
 * Builds a desk's trade board profile and checks it. The constructor finds the desk digit's
 * quote-book change code and reads from that record's layout where its fields lie. The desk then
 * fills in the remaining tables, values and hooks, and check() throws std::logic_error for the
 * first one it left out or gave inconsistently. The kind lookups scan the kinds table in order and
 * return the first match. layoutRows() starts from the confirm profile's rows and adds the book
 * change's fields.
 */
#include "desks/common/engine/TradeBoardProfile.h"

#include "core/text/RecordLayout.h"

#include <stdexcept>
#include <utility>

namespace korz
{
namespace
{
// The key gets width 0 here for the desk to replace, so check() can tell it was never set. A
// layout without RateIndex gives an index of width 0, which rateIndex() reads as a desk with no
// rate index. The kind fields start empty.
TradeBookChangeFields bookChangeFields(const std::string &code)
{
    using layout::itemField;
    TradeBookChangeFields b;
    b.key = {"key", 0, 0};
    b.index = layout::hasField(code, "RateIndex") ? layout::field(code, "RateIndex")
                                                  : RecordField{"RateIndex", 0, 0};
    b.count = layout::field(code, "GroupCount");
    b.ticket = itemField(code, "QuoteID");
    b.dealer = itemField(code, "ContraBroker");
    b.rate = itemField(code, "Rate");
    b.quantity = itemField(code, "Quantity");
    b.entryWidth = layout::itemLength(code);
    return b;
}
} // namespace

// bookChange is built from bookChangeCode, so the header must keep declaring bookChangeCode before
// bookChange.
TradeBoardProfile::TradeBoardProfile(int digit)
    : desk(digit), bookChangeCode(desk.marketCode(3)), bookChange(bookChangeFields(bookChangeCode))
{
}

TradeBoardProfile::TradeBoardProfile(int digit, Hooks deskHooks) : TradeBoardProfile(digit)
{
    hooks = std::move(deskHooks);
}

void TradeBoardProfile::check() const
{
    requireGiven("TradeBoardProfile", closeCode, hiddenKeyWidth, rowHeight, sortBest,
                 initQueryFirstItem, logUnknownDialog, par0Trimmed, logsItemChoice,
                 groupLayoutShowsAll, groupSaveWritesClose);
    if (!groups.empty())
        requireGiven("TradeBoardProfile", groupRowHeight);
    if (!mergeOnChange)
        requireGiven("TradeBoardProfile", trimChangeDealer);
    // A key width of 0 means the desk never replaced the placeholder key that bookChangeFields
    // gives.
    if (kinds.empty() || columns.empty() || !confirm || bookChange.key.width <= 0 ||
        bookChange.kind.empty())
        throw std::logic_error(
            "TradeBoardProfile: the desk gave no kinds, columns, dialog or book change key");
    const Hooks &h = hooks;
    if (!h.productItems || !h.keyOf || !h.keyName || !h.captionText || !h.recentName ||
        !h.bestQuotes || !h.depth || !h.dealerName || (strikes() && !h.strikeItems))
        throw std::logic_error("TradeBoardProfile: the desk gave not every hook");
    // With a key width of 8, a strike at 5 and width 4 ends at byte 8 and passes. A width of 5
    // would end at byte 9 and throw.
    if (keyColumns == 2 &&
        (strikeAt < 1 || strikeWidth <= 0 || strikeAt + strikeWidth - 1 > keyWidth()))
        throw std::logic_error("TradeBoardProfile: the strike column names no part of the key");
    confirm->check();
}

int TradeBoardProfile::kindOfCode(const std::string &code) const
{
    for (size_t k = 0; k < kinds.size(); ++k)
        if (code == kinds[k].changeCode)
            return int(k);
    return -1;
}

int TradeBoardProfile::kindOfPickColumn(int column) const
{
    for (size_t k = 0; k < kinds.size(); ++k)
        if (column == kinds[k].quantityColumn || column == kinds[k].rateColumn)
            return int(k);
    return -1;
}

const TradeBoardKind *TradeBoardProfile::kindOfTag(const std::string &tag) const
{
    for (const TradeBoardKind &k : kinds)
        if (tag == k.tag)
            return &k;
    return nullptr;
}

LayoutRows TradeBoardProfile::layoutRows() const
{
    const TradeBookChangeFields &b = bookChange;
    LayoutRows rows;
    if (confirm)
        rows = confirm->layoutRows();
    // Only a desk with a rate index lays out an index field.
    if (rateIndex())
        rows.fields(bookChangeCode, {b.key, b.index, b.count});
    else
        rows.fields(bookChangeCode, {b.key, b.count});
    rows.items(bookChangeCode, {b.ticket, b.dealer, b.rate, b.quantity});
    for (const RecordField &f : b.kind)
        rows.fields(bookChangeCode, {f});
    return rows;
}

} // namespace korz
