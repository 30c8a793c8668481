/*
 * Restores and saves a quote grid's rows, column visibility and function panel flag in one section
 * of an ini file. Each keyed row is stored as Row<n>, numbered from the profile's firstRowKey,
 * together with a RowCount, one show flag per side and its key texts. On load, rows whose keys are
 * no longer offered, that name no known party, or that duplicate a complete row already in the
 * grid are skipped. Saving writes only keyed rows, and renumbers them without gaps so that load
 * reads them all back.
 */
#include "desks/common/engine/QuoteStoredRows.h"

#include "core/objects/TplixAP.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/QuoteWindowEngine.h"

#include <algorithm>

namespace korz
{

// Empty when there is no plixAP or no user folder, and both load and save return at once for an
// empty file name.
std::string QuoteStoredRows::groupIni()
{
    return plixAP && !plixAP->UserFolder.empty() ? plixAP->UserFolder + "Group.ini" : std::string();
}

void QuoteStoredRows::LoadLastQuotation(const std::string &file, const std::string &section)
{
    if (file.empty())
        return;
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    const std::vector<int> keyCols = p.keyColumns();
    const int rows = intOrDefault(ReadIniValue(section, "RowCount", file), 0);
    // Reads RowCount rows starting at the profile's first row number; a missing count reads as 0,
    // so no rows are loaded.
    for (int i = p.firstRowKey; i < p.firstRowKey + rows; ++i) {
        const std::string value = ReadIniValue(section, "Row" + std::to_string(i), file);
        std::vector<std::string> keys;
        std::vector<char> flags;
        if (value.empty() || !p.parseStoredRow(value, keys, flags) || keys.size() != keyCols.size())
            continue;
        // Each key against the list of the row as it stands so far; a key
        // after the first that the profile could not give back (a strike
        // that is gone) stays empty and the row waits for it.
        bool known = true, complete = true;
        std::vector<std::string> sofar(keys.size());
        // Checks every key except the last, which names the party, against the list offered for
        // the keys read so far. For example, a strike must appear in the list built from the
        // contract before it.
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            if (keys[k].empty() && k > 0) {
                complete = false;
                continue;
            }
            const std::vector<std::string> list = e_.keyListFor(keyCols[k], sofar);
            known = known && std::find(list.begin(), list.end(), keys[k]) != list.end();
            sofar[k] = keys[k];
        }
        const PartyBroker *party = e_.partyByName(keys.back());
        std::string key;
        for (int c : p.rowKeyColumns())
            for (size_t k = 0; k < keyCols.size(); ++k)
                if (keyCols[k] == c)
                    key += keys[k];
        // Only a complete row can be a duplicate, because only complete rows get a row key through
        // setRowKey below; incomplete rows get no starting quantity either.
        if (!known || !party || (complete && m.rowOfKey(key) >= 0))
            continue;
        // The grid's last row is reused when all its key columns are blank, and a new row is
        // appended otherwise.
        bool lastEmpty = true;
        for (int c : keyCols)
            lastEmpty = lastEmpty && trimText(m.text(c, m.rowCount() - 1)).empty();
        if (!lastEmpty)
            m.appendRow();
        const int r = m.rowCount() - 1;
        for (size_t k = 0; k < keys.size(); ++k)
            m.cell(keyCols[k], r).text = keys[k];
        m.row(r).members = party->members;
        m.row(r).partyKnown = true;
        for (int s = 0; s < int(p.sides.size()); ++s) {
            if (complete)
                m.cell(p.sides[size_t(s)].quantityColumn, r).text = "1";
            // A side with no stored flag shows 'Y', and any flag other than 'N' also becomes 'Y'.
            const char flag = size_t(s) < flags.size() ? flags[size_t(s)] : 'Y';
            m.side(r, s).shown = m.side(r, s).confirmed = flag == 'N' ? 'N' : 'Y';
        }
        if (complete)
            m.setRowKey(key, r);
    }
    const std::string visibility = ReadIniValue(section, "Visibility", file);
    std::vector<std::string> items;
    int count = 0;
    SplitStr(visibility, count, ",", items);
    // One character per column also without the commas, where the desk
    // stores it so.
    if (p.visibilityByCharacter && items.size() == 1 && int(visibility.size()) == p.columnCount()) {
        items.clear();
        for (char ch : visibility)
            items.emplace_back(1, ch);
    }
    // Column 0 is never changed here. An empty Visibility value, or a column with no item, is
    // shown, and only an item of exactly "T" counts as shown.
    for (int c = 1; c < p.columnCount(); ++c) {
        const bool shown =
            visibility.empty() || size_t(c) >= items.size() || items[size_t(c)] == "T";
        e_.setColumnShown(c, shown);
    }
    bool anyKeyed = false;
    for (int r = m.firstRow(); r < m.rowCount(); ++r)
        anyKeyed = anyKeyed || m.keyed(r);
    // The cursor goes to the first shown side column when any row is keyed, and to the first key
    // column otherwise. The function panel is hidden only by a stored "F".
    e_.moveTo(anyKeyed ? e_.firstShownSideColumn() : keyCols.front(), m.firstRow());
    e_.setFunctionPanel(ReadIniValue(section, "FunctionPanel", file) != "F");
    MarkProfileChanged();
    e_.changed();
}

void QuoteStoredRows::SaveLastQuotation(const std::string &file, const std::string &section) const
{
    if (file.empty())
        return;
    const QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    int n = 0;
    for (int r = m.firstRow(); r < m.rowCount(); ++r) {
        if (!m.keyed(r))
            continue;
        std::vector<char> flags;
        for (int s = 0; s < int(p.sides.size()); ++s)
            flags.push_back(m.side(r, s).shown);
        // The keys as the lists hold them, so that they are found again.
        std::vector<std::string> keys;
        // The party column, and every key column when the profile trims its key lists, is saved
        // trimmed so that the key list lookups on load find the text again.
        for (int c : p.keyColumns())
            keys.push_back(c == p.partyColumn() || p.trimKeyList ? trimText(m.text(c, r))
                                                                 : m.text(c, r));
        WriteIniValue(section, "Row" + std::to_string(p.firstRowKey + n), file,
                      p.storedRow(keys, flags));
        ++n;
    }
    // Written after the rows so it equals the rows just written; rows left over from an earlier,
    // longer save sit past the count and are not read.
    WriteIniValue(section, "RowCount", file, std::to_string(n));
    std::string visibility;
    for (int c = 0; c < p.columnCount(); ++c)
        visibility += std::string(c ? "," : "") + (e_.columnShown(c) ? "T" : "F");
    WriteIniValue(section, "Visibility", file, visibility);
    WriteIniValue(section, "FunctionPanel", file, e_.functionPanel() ? "T" : "F");
}

} // namespace korz
