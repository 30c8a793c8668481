/*
 * Holds the fixed menu-to-window table and a registry of window factories keyed by class name.
 * Lookups scan the table in menu order, by menu item or by the tag of a window group's section.
 * Factories are added or removed at run time through setChildWindowClass. childWindowClass answers
 * from the registry, so a table row whose class is not registered yet yields nullptr.
 */
#include "core/main/ChildWindowTable.h"

#include <map>

namespace korz
{
namespace
{

using CI = ChildInstances;
// Quote windows get caption, hint, rate-index colours and the normal state. Trade windows get
// title text, colours and an initial query, and inquiry windows get caption and colours.
constexpr unsigned kQuote = csCaption | csHint | csColours | csNormal;
constexpr unsigned kTrade = csTitleText | csColours | csInitQuery;
constexpr unsigned kInquiry = csCaption | csColours;

// How a window group's section reopens a window: a new one, or (quote windows)
// the open one with the section's tag; rate-index windows get caption and colours.
constexpr unsigned kGroupRateSetup = csCaption | csColours;
// Field order is inGroups, setup, reuse, textAfter. kNoGroup rows are never found by
// childWindowEntryForGroupTag.
constexpr ChildGroupSetup kNoGroup{false, csNone, false, nullptr};
constexpr ChildGroupSetup kGroupNew{true, csNone, false, nullptr};
constexpr ChildGroupSetup kGroupRate{true, kGroupRateSetup, false, nullptr};
constexpr ChildGroupSetup kGroupReuse{true, csNone, true, nullptr};
// Quote windows are reused by tag and get caption, hint and colours when a group reopens them.
constexpr ChildGroupSetup kGroupQuote{true, kGroupRateSetup | csHint, true, nullptr};

// Tag ranges do not overlap. The two PerRateIndex rows span 1010–1017 and 2010–2017, and every
// other row has a single tag, so a group tag matches at most one row.
const std::vector<ChildWindowEntry> kTable = {
    // menu item, handler, class, tag, own tag, instances, rate index, stay on top, set-up, texts,
    // how a window group reopens it
    // clang-format off
    {"mnuFraQuote", "mnuFraQuoteClick", "TfrmFraQuote", 1010, false, CI::PerRateIndex, true, false, kQuote, "遠期利率(", ") - 報價輸入", kGroupQuote},
    {"mnuFraTrade", "mnuFraTradeClick", "TfrmFraTrade", 102, false, CI::Many, true, false, kTrade, "遠期利率交易(", ")", kGroupRate},
    {"mnuFraInquiry", "mnuFraInquiryClick", "TfrmFraInquiry", 103, false, CI::Many, true, false, kInquiry, "遠期利率契約(", ") - 線上詢價", kGroupRate},
    {"mnuFraInquiryC", "mnuFraInquiryCClick", "TfrmFraInquiryC", 104, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuFraTransactionQuery", "mnuFraTransactionQueryClick", "TfrmFraTransactionQuery", 105, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuFraMarket", "mnuFraMarketClick", "TfrmFraMarket", 106, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuIRSQuote", "mnuIRSQuoteClick", "TfrmIrsQuote", 2010, false, CI::PerRateIndex, true, false, kQuote, "利率交換(", ") - 報價輸入", kGroupQuote},
    {"mnuIRSTrade", "mnuIRSTradeClick", "TfrmIrsTrade", 202, false, CI::Many, true, false, kTrade, "利率交換交易(", ")", kGroupRate},
    {"mnuIRSInquiry", "mnuIRSInquiryClick", "TfrmIrsInquiry", 203, false, CI::Many, true, false, kInquiry, "利率交換(", ") - 線上詢價", kGroupRate},
    {"mnuIRSInquiryC", "mnuIRSInquiryCClick", "TfrmIrsInquiryC", 204, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuIRSTransactionQuery", "mnuIRSTransactionQueryClick", "TfrmIrsTransactionQuery", 205, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuIRSMarket", "mnuIRSMarketClick", "TfrmIrsMarket", 206, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuIRSPublicMarketQuote", "mnuIRSPublicMarketQuoteClick", "TIrsPublicMarketOuoteFrm", 209, false, CI::Many, true, false, kQuote, "利率交換(", ") - 公開報價", {true, kGroupRateSetup, false, ") - 公開行情"}},
    {"mnuForQuote", "mnuForQuoteClick", "TfrmForQuote", 301, false, CI::One, false, false, csNormal, "", "", kGroupReuse},
    {"mnuForTrade", "mnuForTradeClick", "TfrmForTrade", 302, false, CI::Many, false, false, csInitQuery, "", "", kGroupNew},
    {"mnuForInquiry", "mnuForInquiryClick", "TfrmForInquiry", 303, false, CI::Many, false, false, csNone, "", "", kGroupNew},
    {"mnuForInquiryC", "mnuForInquiryCClick", "TfrmForInquiryC", 304, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuForTransactionQuery", "mnuForTransactionQueryClick", "TfrmForTransactionQuery", 305, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuForMarket", "mnuForMarketClick", "TfrmForMarket", 306, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuOptQuote", "mnuOptQuoteClick", "TfrmOptQuote", 401, false, CI::One, false, false, csNormal, "", "", kGroupReuse},
    {"mnuOptTrade", "mnuOptTradeClick", "TfrmOptTrade", 402, false, CI::Many, false, false, csInitQuery, "", "", kGroupNew},
    {"mnuOptInquiry", "mnuOptInquiryClick", "TfrmOptInquiry", 403, false, CI::Many, false, false, csNone, "", "", kGroupNew},
    {"mnuOptInquiryC", "mnuOptInquiryCClick", "TfrmOptInquiryC", 404, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuOptTransactionQuery", "mnuOptTransactionQueryClick", "TfrmOptTransactionQuery", 405, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuOptMarket", "mnuOptMarketClick", "TfrmOptMarket", 406, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuReport", "mnuReportClick", "TfrmReports", 98, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuAnnouncement0", "mnuAnnouncementClick", "TfrmBroadcast", 99, false, CI::One, false, false, csTagLast, "", "", kGroupNew},
    {"mnuBrokerGrp", "mnuBrokerGrpClick", "TfrmBrokerGRP", 95, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuQuota", "mnuQuotaClick", "TfrmQuota", 96, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuUserMaintain", "mnuUserMaintainClick", "TfrmUserMaintain", 97, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuBpRange", "mnuBpRangeClick", "TfrmBpRange", 84, true, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuBondMaintain", "mnuBondMaintainClick", "TFrmBondQuery", 94, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuBrokerQuery", "mnuBrokerQueryClick", "TFrmBrokerQuery", 93, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuOpenDate", "mnuOpenDateClick", "TfrmOpenDateQuery", 92, false, CI::One, false, false, csNone, "", "", kGroupNew},
    {"mnuYield_Dollar", "mnuYield_DollarClick", "TfrmOptCalculator", 91, true, CI::One, false, true, csNone, "", "", kGroupNew},
    {"N5", "N5Click", "TfrmBondMarket", 82, false, CI::One, false, false, csNone, "", "", kNoGroup},
    {"mnuFIX", "mnuFIXClick", "TfrmFixSetup", 1000, true, CI::One, false, true, csNone, "", "", kNoGroup},
    // clang-format on
};

// The window classes that exist, as their folders registered them.
std::map<std::string, ChildWindowClass> &classes()
{
    // A function-local static is built on first use, so a register function running during another
    // file's static initialisation still finds the map.
    static std::map<std::string, ChildWindowClass> m;
    return m;
}

} // namespace

const std::vector<ChildWindowEntry> &childWindowTable()
{
    return kTable;
}

const ChildWindowEntry *childWindowEntry(const std::string &menuItem)
{
    // A linear search that returns the first row whose menu item equals the name; the pointer
    // stays valid because the table never changes.
    for (const ChildWindowEntry &e : kTable)
        if (menuItem == e.menuItem)
            return &e;
    return nullptr;
}

const ChildWindowEntry *childWindowEntryForGroupTag(int tag)
{
    for (const ChildWindowEntry &e : kTable) {
        if (!e.group.inGroups)
            continue;
        // For example, tag 1013 falls in 1010–1017 and returns the FRA quote row, while tag 102
        // matches only the FRA trade row exactly.
        const int last = e.instances == ChildInstances::PerRateIndex ? e.tag + 7 : e.tag;
        if (tag >= e.tag && tag <= last)
            return &e;
    }
    return nullptr;
}

const ChildWindowClass *childWindowClass(const std::string &className)
{
    const auto it = classes().find(className);
    // The pointer refers into the map, so it stays valid while that class stays registered. A
    // later set for the same name changes what it points at.
    return it == classes().end() ? nullptr : &it->second;
}

void setChildWindowClass(const std::string &className, ChildWindowClass cls)
{
    // A class with an empty create removes the name, so childWindowClass returns nullptr for it
    // again.
    if (cls.create)
        classes()[className] = std::move(cls);
    else
        classes().erase(className);
}

} // namespace korz
