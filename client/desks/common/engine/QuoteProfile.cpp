/*
 * Builds one desk's quote profile. The constructor derives the five function codes from the desk
 * digit, and every record field position is then read from the desk's layouts by field name.
 * Fields a layout may lack (quote set, rate index) get width 0, which the rest of the profile
 * reads as absent. check() enforces that the desk supplied its values, tables and hooks. The
 * derived lookups (party column, key columns, side, block, focus colour) scan the column table on
 * each call. Stored rows convert between a comma-separated Group.ini value and keys plus one flag
 * per side.
 */
#include "desks/common/engine/QuoteProfile.h"

#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"
#include "core/text/TextHelpers.h"

#include <algorithm>
#include <stdexcept>

namespace korz
{

namespace
{
// A field of the record if its layout has it; else one of width 0 (absent).
RecordField optionalField(const std::string &code, const char *name)
{
    // Width 0 is the absence marker that usesRateIndex, layoutRows and check all test with width >
    // 0.
    return layout::hasField(code, name) ? layout::field(code, name) : RecordField{name, 0, 0};
}

QuoteRecordFields quoteFields(const QuoteProfile &p)
{
    using layout::field;
    // Short aliases for the new, modify and delete codes; the reply and deal codes are used
    // directly.
    const std::string &n = p.newCode, &m = p.modifyCode, &d = p.deleteCode;
    QuoteRecordFields f;
    f.flag = field(n, "ResendFlag");
    f.seq = field(n, "SeqNo");
    f.ticket = field(n, "QuoteID");
    f.quantity = field(n, "Quantity");
    f.rate = field(n, "Rate");
    f.anonymity = field(n, "Anonymous");
    f.range = field(n, "QuoteRange");
    f.count = field(n, "NoContraBrokers");
    f.newQuoteLength = layout::length(n);
    f.modFlag = field(m, "ResendFlag");
    f.modSeq = field(m, "SeqNo");
    f.modTicket = field(m, "QuoteID");
    f.modChange = field(m, "QuantityChange");
    f.modRate = field(m, "Rate");
    f.modAnonymity = field(m, "Anonymous");
    f.modRange = field(m, "QuoteRange");
    f.modifyLength = layout::length(m);
    f.delFlag = field(d, "ResendFlag");
    f.delSeq = field(d, "SeqNo");
    f.delTicket = field(d, "QuoteID");
    f.deleteLength = layout::length(d);
    f.replyRef = field(p.replyCode, "QuoteReference");
    f.replyQuantity = field(p.replyCode, "Quantity");
    // The window shows the deal notice's own time.
    f.dealTime = field(p.dealCode, "MsgTime");
    f.dealTicket = field(p.dealCode, "QuoteID");
    f.dealParty = field(p.dealCode, "ContraBroker");
    f.dealQuantity = field(p.dealCode, "Quantity");
    f.dealRate = field(p.dealCode, "Rate");
    // The all-quotes notice of every desk.
    f.noticeDigit = field("0590", "ProductDigit");
    f.party = layout::itemField(n, "ContraBroker");
    f.side = field(n, "Side");
    f.quoteSet = optionalField(n, "QuoteSet");
    f.rateIndex = optionalField(n, "RateIndex");
    return f;
}
} // namespace

QuoteProfile::QuoteProfile(int digit)
    : desk(digit), newCode(desk.code("001")), modifyCode(desk.code("002")),
      deleteCode(desk.code("003")), replyCode(desk.code("020")), dealCode(desk.code("220"))
{
    // Members initialise in declaration order, so desk and the five codes are set before
    // quoteFields reads them through *this.
    fields = quoteFields(*this);
}

bool QuoteProfile::fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                                     int side) const
{
    const QuoteSide &s = sides.at(size_t(side));
    // The key field gets the hook's code of the first key text (for example "1x4" -> "0104"), and
    // the side is written as "B" or "S"; keys.at(0) throws std::out_of_range on an empty key list.
    if (!w.text(keyField, keyCode(keys.at(0))) || !w.text(fields.side, s.buy ? "B" : "S"))
        return false;
    // A side without a quote set succeeds without writing that field.
    return !s.quoteSet || w.text(fields.quoteSet, s.quoteSet);
}

int QuoteProfile::findSide(bool buy, const std::string &quoteSet,
                           const std::string &putOrCall) const
{
    for (size_t i = 0; i < sides.size(); ++i) {
        const QuoteSide &s = sides[i];
        // An empty quoteSet or putOrCall matches any side, while a non-empty one matches only a
        // side naming the same text. The lowest matching index is returned.
        if (s.buy == buy && (quoteSet.empty() || (s.quoteSet && quoteSet == s.quoteSet)) &&
            (putOrCall.empty() || (s.putOrCall && putOrCall == s.putOrCall)))
            return int(i);
    }
    return -1;
}

bool QuoteProfile::fillRateIndex(RecordWriter &w, const std::string &code) const
{
    return w.text(fields.rateIndex, code);
}

bool QuoteProfile::parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                                  std::vector<char> &flags) const
{
    std::vector<std::string> items;
    int count = 0;
    SplitStr(value, count, ",", items);
    if (items.size() < 2)
        return false;
    // The key as the pick list holds it; the party's name trimmed.
    keys = {trimKeyList ? trimText(items[1]) : items[1], trimText(items[0])};
    flags.clear();
    for (size_t i = 2; i < 2 + sides.size(); ++i)
        flags.push_back(i >= items.size() ? missingStoredFlag.get() : items[i] == "N" ? 'N' : 'Y');
    return true;
}

std::string QuoteProfile::storedRow(const std::vector<std::string> &keys,
                                    const std::vector<char> &flags) const
{
    // The party is written before the key, the reverse of keys' order, so parseStoredRow reads it
    // back; keys past the second are not stored.
    std::string row = keys.at(1) + "," + keys.at(0);
    for (char f : flags)
        row += std::string(",") + f;
    return row;
}

void QuoteProfile::check() const
{
    requireGiven("QuoteProfile", fixedRows, fixedColour, fontHeight, keyFocusColour,
                 sideFocusColour, windowPopup, systemMenuOnly, functionColour, widenExtra,
                 trimKeyList, dealErrorMustBeNumber, buyNotAboveSell, emptyBuyRate, emptySellRate,
                 texts.buySellWrong, texts.marketWarning, texts.marketBest, texts.marketDecimals,
                 texts.rateDecimals, texts.confirmDecimals, texts.indexMissingTail,
                 texts.buildIndexMissing, texts.buildIndexMissingTail, keyField, lastQuotationRead,
                 lastQuotationWrite, firstRowKey, missingStoredFlag, sortKeyLists, sortMembers,
                 firstKeyOwnsRow);
    if (columns.empty() || sides.empty())
        throw std::logic_error("QuoteProfile: the desk gave no columns or sides");
    if (!hooks.keyList || !hooks.keyCode || !hooks.marketCheck || !hooks.unitText ||
        !hooks.loadOrder)
        throw std::logic_error("QuoteProfile: the desk gave not every hook");
    // The load run's shape goes with its hook.
    requireGiven("QuoteProfile", loadStrikes, loadToGroups);
    // The row key order must be a permutation of the key columns, party included: sorted copies
    // are compared, so a missing, extra or repeated column throws.
    if (!rowKeyOrder.empty()) {
        std::vector<int> given = rowKeyOrder, keys = keyColumns();
        std::sort(given.begin(), given.end());
        std::sort(keys.begin(), keys.end());
        if (given != keys)
            throw std::logic_error("QuoteProfile: the row key order names not every key column");
    }
    // A side's quote set and the new quote layout's QuoteSet field must be both present or both
    // absent, because fillProductFields writes one only through the other.
    for (const QuoteSide &s : sides)
        if (bool(s.quoteSet) != (fields.quoteSet.width > 0))
            throw std::logic_error(
                std::string("QuoteProfile: the side ") + s.typeName +
                (s.quoteSet ? " names a quote set its record lacks" : " names no quote set"));
}

int QuoteProfile::partyColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].role == QuoteRole::Party)
            return c;
    return -1;
}

std::vector<int> QuoteProfile::keyColumns() const
{
    std::vector<int> keys;
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].role == QuoteRole::Key)
            keys.push_back(c);
    // The party column goes after the key columns, which keep grid order.
    keys.push_back(partyColumn());
    return keys;
}

std::vector<int> QuoteProfile::rowKeyColumns() const
{
    return rowKeyOrder.empty() ? keyColumns() : rowKeyOrder;
}

bool QuoteProfile::isSideColumn(int column) const
{
    return column >= 0 && column < columnCount() && columns[size_t(column)].side >= 0;
}

int QuoteProfile::sideOf(int column) const
{
    return column >= 0 && column < columnCount() ? columns[size_t(column)].side : -1;
}

LayoutRows QuoteProfile::layoutRows() const
{
    const QuoteRecordFields &f = fields;
    LayoutRows rows;
    rows.fields(newCode, {f.flag, f.seq, f.ticket, f.quantity, f.rate, f.anonymity, f.range,
                          f.count, keyField, f.side})
        .items(newCode, {f.party})
        .length(newCode, f.newQuoteLength)
        .fields(modifyCode, {f.modFlag, f.modSeq, f.modTicket, f.modChange, f.modRate,
                             f.modAnonymity, f.modRange})
        .length(modifyCode, f.modifyLength)
        .fields(deleteCode, {f.delFlag, f.delSeq, f.delTicket})
        .length(deleteCode, f.deleteLength)
        .fields(replyCode, {f.replyRef, f.replyQuantity})
        .fields(dealCode, {f.dealTime, f.dealTicket, f.dealParty, f.dealQuantity, f.dealRate})
        .fields("0590", {f.noticeDigit});
    // The optional fields are declared for the new quote only when its layout has them.
    for (const RecordField &o : {f.quoteSet, f.rateIndex})
        if (o.width > 0)
            rows.fields(newCode, {o});
    return rows;
}

QuoteRole QuoteProfile::roleOf(int column) const
{
    return columns[size_t(column)].role;
}

int QuoteProfile::groupOf(int column) const
{
    // Block bounds are inclusive, and the first block containing the column wins.
    for (size_t g = 0; g < groups.size(); ++g)
        if (column >= groups[g].first && column <= groups[g].last)
            return int(g);
    return -1;
}

unsigned QuoteProfile::focusColour(int column) const
{
    // Listed columns keep the grid's colour first. Key and party columns use keyFocusColour. A
    // side column uses its block's colour, or sideFocusColour when it lies outside every block.
    if (std::find(gridFocusColumns.begin(), gridFocusColumns.end(), column) !=
        gridFocusColumns.end())
        return kNoBlockColour;
    if (!isSideColumn(column))
        return keyFocusColour;
    const int g = groupOf(column);
    return g >= 0 ? groups[size_t(g)].focusColour : sideFocusColour;
}

} // namespace korz
