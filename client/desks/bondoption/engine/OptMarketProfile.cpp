/*
 * Fills the shared market board's profile for bond options from its table and from hooks that
 * convert between the host's strike index and the strike rate shown. A line arrives keyed by bond,
 * term and strike index, and rowKey turns the index into the rate through OptObj. favouriteKey,
 * detailBody and the button caption turn the shown rate back into an index with OptStrikeIndex.
 * The profile is built once, on the first call.
 */
#include "desks/bondoption/engine/OptMarketProfile.h"

#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"
#include "core/text/TextHelpers.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desktables/BondoptionMarket.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{
// The bond field's width: bondKey pads to it, and detailBody refuses any bond longer than it.
constexpr int kBondBytes = 7;
// Group 0 is the call and group 1 the put; groupOf and detailBody both index this array by group.
const char *const kTypes[] = {"C", "P"};

std::string bondKey(const std::string &bond)
{
    return PadRight(trimText(bond), kBondBytes, ' ');
}

std::string strikeRate(const std::string &bond, const std::string &index)
{
    return OptObj ? trimText(OptObj->GetStrikeRate(bondKey(bond), index)) : std::string();
}

// The series' cells: 1 the bond, 2 the term, 3 the strike rate.
const std::string &cell(const std::vector<std::string> &cells, size_t c)
{
    static const std::string none;
    // A cell past the end of the row reads as the empty string, so short rows never index out of
    // range.
    return c < cells.size() ? cells[c] : none;
}
} // namespace

std::string OptStrikeIndex(const std::string &bond, const std::string &strike)
{
    const std::string b = trimText(bond), s = trimText(strike);
    if (b.empty() || s.empty() || !OptObj)
        return std::string();
    std::vector<std::string> list;
    OptObj->GetStrikeList(bondKey(b), list);
    // The index is the 1-based place of the first entry equal after trimming, zero-padded, so the
    // third entry gives "03". The comparison is on text, so "1.5" does not match "1.50".
    for (size_t i = 0; i < list.size(); ++i)
        if (trimText(list[i]) == s)
            return PadLeft(std::to_string(i + 1), 2, '0');
    return std::string();
}

const MarketBoardProfile &OptMarketProfile()
{
    static const MarketBoardProfile p = [] {
        MarketBoardProfile q(4, {"BondID", "OptTenor", "StrikeIndex"}, "PutOrCall", "");
        desktables::bondoptionMarket(q);
        // A type other than call or put has no group: its line is skipped.
        q.groupOf = [](const std::string &field) {
            for (int g = 0; g < 2; ++g)
                if (field == kTypes[g])
                    return g;
            return -1;
        };
        // The strike comes as its place in the bond's list and shows as its
        // rate; one the list lacks leaves the cell empty.
        q.rowKey = [](const std::vector<std::string> &keys, MarketKeyCells &cells) {
            // A line without exactly three keys, or with a blank bond, makes no row.
            if (keys.size() != 3 || trimText(keys[0]).empty())
                return false;
            cells = {trimText(keys[0]), trimText(keys[1]), strikeRate(keys[0], keys[2])};
            return true;
        };
        q.favouriteKey = [](const std::vector<std::string> &cells, std::string &key) {
            const std::string index = OptStrikeIndex(cell(cells, 1), cell(cells, 3));
            // The key is built even when the index is empty, but the hook then reports false.
            key = bondKey(cell(cells, 1)) + PadLeft(trimText(cell(cells, 2)), 2, ' ') + index;
            return !index.empty();
        };
        // The detail query's fields and the record length are captured once, when the profile is
        // built.
        q.detailBody = [fields = q.records.detailQuery, length = layout::length(q.detailCode)](
                           const MarketKeyCells &cells, const std::string &, int group,
                           std::string &body) {
            if (cells.size() != 3 || fields.size() != 4 || group < 0 || group > 1)
                return false;
            const std::string bond = trimText(cells[0]), term = trimText(cells[1]);
            // A bond or term longer than its field would be cut: refused.
            if (bond.empty() || bond.size() > size_t(kBondBytes) || term.size() > 2)
                return false;
            RecordWriter w(length);
            w.text(fields[0], bondKey(bond));
            w.text(fields[1], PadLeft(term, 2, '0'));
            w.text(fields[2], PadLeft(OptStrikeIndex(bond, cells[2]), 2, '0'));
            w.text(fields[3], kTypes[group]);
            // Only the part after the header goes back as the body.
            body = w.record().substr(size_t(kHeaderLength));
            // The result follows the writer's ok(), so a field the writer could not take fails the
            // whole body.
            return w.ok();
        };
        // The button names the strike by its index, the file by its rate.
        q.seriesCaption = [](const std::vector<std::string> &cells, int group, bool button) {
            const std::string bar = big5("∥");
            const std::string strike =
                button ? OptStrikeIndex(cell(cells, 1), cell(cells, 3)) : cell(cells, 3);
            const char *type =
                button ? (group == 0 ? "Call" : "Put") : (group == 0 ? "CALL" : "PUT");
            return cell(cells, 1) + bar + cell(cells, 2) + bar + strike + bar + type;
        };
        // OptObj's unit divided by 10000; 0 when OptObj is absent.
        q.unitVolume = [](int) { return OptObj ? OptObj->UnitValue / 10000.0 : 0.0; };
        q.check();
        return q;
    }();
    return p;
}

} // namespace korz
