/*
 * Builds the IRS deal query profile once from its table, then adds the hooks that differ from the
 * shared ones: dealer names from IrsObj, the IRS cell conversions, and the print head with its
 * caption and amount unit.
 */
#include "desks/irs/engine/IrsDealQueryProfile.h"

#include "core/products/TIrs.h"
#include "core/text/CoreText.h"
#include "desks/common/engine/DealCellFormat.h"
#include "desktables/IrsDealQuery.h"
#include "platform/Big5Text.h"

namespace korz
{
namespace
{

void giveIrsDealHooks(DealQueryProfile &p)
{
    p.placeLineFields();
    // The dealer list's name, "****" for a firm it lacks a name for.
    p.brokerName = [](const std::string &code) {
        // Without IrsObj, every code gets the placeholder.
        return IrsObj ? IrsObj->GetBrokerName(code) : std::string("****");
    };
    p.format = IrsDealCellText;
    p.printHead = [](const DealHead &h) {
        return DealPrintHeadLines(h, big5("利率交換-成交狀況查詢"), big5("億元"));
    };
}

} // namespace

std::string IrsDealCellText(int display, const std::string &raw)
{
    // Display numbers without an IRS rule fall through to the shared conversions.
    switch (display) {
    case 7:
        return DealNumberText(raw, 0, 0);
    case 11:
        return DealNumberText(raw, 1, 3);
    case 15:
        return DealPairText(raw, big5("年"), big5("月"));
    case 16:
        return DealSlashDateText(raw);
    default:
        return DealSharedCellText(display, raw);
    }
}

const DealQueryProfile &IrsDealQueryProfile()
{
    // Built on the first call and shared by every later caller.
    static const DealQueryProfile profile =
        tableProfile(2, desktables::irsDealQuery, giveIrsDealHooks);
    return profile;
}

} // namespace korz
