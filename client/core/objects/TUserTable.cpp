/*
 * Keeps the downloaded trader lines and builds the dealer and trader pick lists from them.
 * fillBrokers writes one row per run of equal dealer codes. fillTraders reads the dealer code back
 * out of the chosen dealer row's bytes 26-29. select chains the two fills so the trader list
 * matches the picked dealer, then picks the trader. The row layouts built here are what
 * GetTraderKey and select re-read at fixed offsets, so the fills and the readers must change
 * together.
 */
#include "core/objects/TUserTable.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

namespace korz
{
namespace
{
// These placeholders sit where a real dealer code or trader number would, so fillTraders and
// GetTraderKey recognise the all-rows by value.
const char *const kAllDealers = "????";
const char *const kAllTraders = "?????";
} // namespace

TUserTable *UserTable = nullptr;

void TUserTable::LoadFromFile(const std::string &FileName)
{
    // Cleared first, so a missing or unreadable file leaves an empty table rather than the
    // previous lines.
    Lines.clear();
    std::vector<std::string> lines;
    if (fileExists(FileName) && readTextLines(FileName, lines))
        Lines = std::move(lines);
}

void TUserTable::fillBrokers(PickList &Combo, bool withAll) const
{
    Combo.Clear();
    std::vector<std::string> rows;
    std::string last;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string code = midText(Lines[i], 1, 4);
        // Only a code equal to the previous line's is skipped, so a dealer whose lines are not
        // adjacent gets one row per run.
        if (i > 0 && code == last)
            continue;
        last = code;
        // Without the environment object the code also serves as the name.
        const std::string name = plixAP ? plixAP->GetBrokerName(code) : code;
        // With the default widths the row is code (4), a space, name padded to 20, then the code
        // again at bytes 26-29, e.g. 29 bytes for a name of at most 20. Changing CodeWidth or
        // NameWidth moves that second code away from byte 26, where fillTraders and select read
        // it.
        rows.push_back(PadLeft(code, CodeWidth, ' ') + " " + PadRight(name, NameWidth, ' ') +
                       PadLeft(code, CodeWidth, ' '));
    }
    // The label padded to 25 puts the placeholder at bytes 26-29, the same place as a dealer row's
    // code; it is added only with two or more dealers.
    if (withAll && rows.size() > 1)
        Combo.Add(PadRight(big5("全公司"), 25, ' ') + kAllDealers);
    for (const std::string &r : rows)
        Combo.Add(r);
    if (Combo.Count() > 0)
        Combo.SetItemIndex(0);
    // A one-row list is disabled since there is nothing to choose.
    Combo.SetEnabled(Combo.Count() > 1);
}

void TUserTable::FillBrokerCombo(PickList &Combo) const
{
    fillBrokers(Combo, true);
}

void TUserTable::FillBrokerComboNoAll(PickList &Combo) const
{
    fillBrokers(Combo, false);
}

void TUserTable::fillTraders(const std::string &BrokerRow, PickList &Combo, bool allForDealer) const
{
    Combo.Clear();
    const std::string code = midText(BrokerRow, 26, 4);
    // The company row matches every line, so it lists all the firm's traders.
    const bool company = code == kAllDealers;
    std::vector<std::string> rows;
    for (const std::string &line : Lines)
        if (company || midText(line, 1, 4) == code)
            rows.push_back(PadRight(midText(line, 42, 10), TraderNameWidth, ' ') +
                           PadLeft(midText(line, 21, 5), 5, ' '));
    // For the company row the all-traders row is added even with one trader or none; for a dealer
    // only when allForDealer is set and there are at least two traders.
    if (company || (allForDealer && rows.size() > 1))
        Combo.Add(PadRight(big5("全部人員"), TraderNameWidth, ' ') + kAllTraders);
    for (const std::string &r : rows)
        Combo.Add(r);
    // Unlike the dealer list, a one-row trader list stays enabled.
    if (Combo.Count() > 0) {
        Combo.SetItemIndex(0);
        Combo.SetEnabled(true);
    } else {
        Combo.SetEnabled(false);
    }
}

void TUserTable::FillTraderCombo(const std::string &BrokerRow, PickList &Combo) const
{
    fillTraders(BrokerRow, Combo, true);
}

void TUserTable::FillTraderComboNoAll(const std::string &BrokerRow, PickList &Combo) const
{
    fillTraders(BrokerRow, Combo, false);
}

std::string TUserTable::GetTraderKey(const std::string &BrokerRow,
                                     const std::string &TraderRow) const
{
    std::string code = midText(BrokerRow, 26, 4);
    const std::string number = midText(TraderRow, 31, 5);
    // A number no line holds keeps the dealer row's code: the number itself
    // is no dealer code.
    if (number != kAllTraders && !GetTraderLine(number).empty())
        code = GetBrokerOfTrader(number);
    return code + number;
}

std::string TUserTable::GetBrokerOfTrader(const std::string &Number) const
{
    const std::string line = GetTraderLine(Number);
    return line.empty() ? Number : midText(line, 1, 4);
}

std::string TUserTable::GetTraderLine(const std::string &Number) const
{
    for (const std::string &line : Lines)
        if (line.size() >= 25 && midText(line, 21, 5) == Number)
            return line;
    return std::string();
}

const std::string *TUserTable::lineOf(const std::string &Code, const std::string &TraderID) const
{
    const std::string id = trimText(TraderID);
    for (const std::string &line : Lines)
        if (midText(line, 1, 4) == Code && trimText(midText(line, 26, 8)) == id)
            return &line;
    return nullptr;
}

std::string TUserTable::GetTraderNumber(const std::string &Code, const std::string &TraderID) const
{
    const std::string *line = lineOf(Code, TraderID);
    return line ? midText(*line, 21, 5) : std::string();
}

bool TUserTable::TraderExists(const std::string &Code, const std::string &TraderID) const
{
    return lineOf(Code, TraderID) != nullptr;
}

void TUserTable::select(const std::string &Code, const std::string &TraderID, PickList &BrokerCombo,
                        PickList &TraderCombo, bool withAll) const
{
    fillBrokers(BrokerCombo, withAll);
    int row = -1;
    for (int i = 0; i < BrokerCombo.Count() && row < 0; ++i)
        if (midText(BrokerCombo.Item(i), 1, 4) == Code)
            row = i;
    // An unknown dealer leaves the dealer list filled and the trader list as it was.
    if (row < 0)
        return;
    BrokerCombo.SetItemIndex(row);
    fillTraders(BrokerCombo.Item(row), TraderCombo, withAll);
    const std::string number = GetTraderNumber(Code, TraderID);
    // With no such trader, the first row stays selected, which is the all-traders row when one was
    // added.
    if (number.empty())
        return;
    for (int i = 0; i < TraderCombo.Count(); ++i)
        if (midText(TraderCombo.Item(i), 31, 5) == number) {
            TraderCombo.SetItemIndex(i);
            break;
        }
}

void TUserTable::SelectTrader(const std::string &Code, const std::string &TraderID,
                              PickList &BrokerCombo, PickList &TraderCombo) const
{
    select(Code, TraderID, BrokerCombo, TraderCombo, true);
}

void TUserTable::SelectTraderNoAll(const std::string &Code, const std::string &TraderID,
                                   PickList &BrokerCombo, PickList &TraderCombo) const
{
    select(Code, TraderID, BrokerCombo, TraderCombo, false);
}

} // namespace korz
