/*
 * Makes the FRA deal query profile once from its table. It then gives the profile its hooks: where
 * the line fields sit, broker names from plixAP, the FRA cell conversions by display number and
 * the print head with the window's title.
 */
#include "desks/fra/engine/FraDealQueryProfile.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/DealCellFormat.h"
#include "desktables/FraDealQuery.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

void giveFraDealHooks(DealQueryProfile &p)
{
    p.placeLineFields();
    p.brokerName = [](const std::string &code) {
        // Without plixAP, the broker code itself is shown.
        return plixAP ? plixAP->GetBrokerName(code) : code;
    };
    p.format = FraDealCellText;
    p.printHead = [](const DealHead &h) {
        return DealPrintHeadLines(h, big5("遠期利率協定-成交狀況查詢"), std::string());
    };
}

} // namespace

std::string FraDealCellText(int display, const std::string &raw)
{
    switch (display) {
    case 7:
        return DealNumberText(raw, 1, 3);
    case 11:
        // A cell that is blank or all spaces gives an empty text. Any other cell is kept raw and
        // untrimmed.
        return trimText(raw).empty() ? std::string() : raw;
    case 15:
        return DealPairText(raw, "x");
    default:
        return DealSharedCellText(display, raw);
    }
}

const DealQueryProfile &FraDealQueryProfile()
{
    // The profile is built on the first call as a function-local static, so every caller shares
    // the same profile.
    static const DealQueryProfile profile =
        tableProfile(1, desktables::fraDealQuery, giveFraDealHooks);
    return profile;
}

} // namespace korz
