#include "core/main/ChildWindowTable.h"

#include "core/login/TfrmFixSetup.h"
#include "core/main/TfrmMain.h"
#include "platform/AppFolders.h"

#include <map>

namespace korz
{
namespace
{

using CI = ChildInstances;
constexpr unsigned kQuote = csCaption | csHint | csColours | csNormal;
constexpr unsigned kTrade = csTitleText | csColours | csInitQuery;
constexpr unsigned kInquiry = csCaption | csColours;

const std::vector<ChildWindowEntry> kTable = {
    // menu item, handler, class, tag, own tag, instances, rate index, stay on top, set-up, texts
    {"mnuFraQuote", "mnuFraQuoteClick", "TfrmFraQuote", 1010, false, CI::PerRateIndex, true, false,
     kQuote, "遠期利率(", ") - 報價輸入"},
    {"mnuFraTrade", "mnuFraTradeClick", "TfrmFraTrade", 102, false, CI::Many, true, false, kTrade,
     "遠期利率交易(", ")"},
    {"mnuFraInquiry", "mnuFraInquiryClick", "TfrmFraInquiry", 103, false, CI::Many, true, false,
     kInquiry, "遠期利率契約(", ") - 線上詢價"},
    {"mnuFraInquiryC", "mnuFraInquiryCClick", "TfrmFraInquiryC", 104, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuFraTransactionQuery", "mnuFraTransactionQueryClick", "TfrmFraTransactionQuery", 105, false,
     CI::One, false, false, csNone, "", ""},
    {"mnuFraMarket", "mnuFraMarketClick", "TfrmFraMarket", 106, false, CI::One, false, false,
     csNone, "", ""},

    {"mnuIRSQuote", "mnuIRSQuoteClick", "TfrmIrsQuote", 2010, false, CI::PerRateIndex, true, false,
     kQuote, "利率交換(", ") - 報價輸入"},
    {"mnuIRSTrade", "mnuIRSTradeClick", "TfrmIrsTrade", 202, false, CI::Many, true, false, kTrade,
     "利率交換交易(", ")"},
    {"mnuIRSInquiry", "mnuIRSInquiryClick", "TfrmIrsInquiry", 203, false, CI::Many, true, false,
     kInquiry, "利率交換(", ") - 線上詢價"},
    {"mnuIRSInquiryC", "mnuIRSInquiryCClick", "TfrmIrsInquiryC", 204, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuIRSTransactionQuery", "mnuIRSTransactionQueryClick", "TfrmIrsTransactionQuery", 205, false,
     CI::One, false, false, csNone, "", ""},
    {"mnuIRSMarket", "mnuIRSMarketClick", "TfrmIrsMarket", 206, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuIRSPublicMarketQuote", "mnuIRSPublicMarketQuoteClick", "TIrsPublicMarketOuoteFrm", 209,
     false, CI::Many, true, false, kQuote, "利率交換(", ") - 公開報價"},

    {"mnuForQuote", "mnuForQuoteClick", "TfrmForQuote", 301, false, CI::One, false, false, csNormal,
     "", ""},
    {"mnuForTrade", "mnuForTradeClick", "TfrmForTrade", 302, false, CI::Many, false, false,
     csInitQuery, "", ""},
    {"mnuForInquiry", "mnuForInquiryClick", "TfrmForInquiry", 303, false, CI::Many, false, false,
     csNone, "", ""},
    {"mnuForInquiryC", "mnuForInquiryCClick", "TfrmForInquiryC", 304, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuForTransactionQuery", "mnuForTransactionQueryClick", "TfrmForTransactionQuery", 305, false,
     CI::One, false, false, csNone, "", ""},
    {"mnuForMarket", "mnuForMarketClick", "TfrmForMarket", 306, false, CI::One, false, false,
     csNone, "", ""},

    {"mnuOptQuote", "mnuOptQuoteClick", "TfrmOptQuote", 401, false, CI::One, false, false, csNormal,
     "", ""},
    {"mnuOptTrade", "mnuOptTradeClick", "TfrmOptTrade", 402, false, CI::Many, false, false,
     csInitQuery, "", ""},
    {"mnuOptInquiry", "mnuOptInquiryClick", "TfrmOptInquiry", 403, false, CI::Many, false, false,
     csNone, "", ""},
    {"mnuOptInquiryC", "mnuOptInquiryCClick", "TfrmOptInquiryC", 404, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuOptTransactionQuery", "mnuOptTransactionQueryClick", "TfrmOptTransactionQuery", 405, false,
     CI::One, false, false, csNone, "", ""},
    {"mnuOptMarket", "mnuOptMarketClick", "TfrmOptMarket", 406, false, CI::One, false, false,
     csNone, "", ""},

    {"mnuReport", "mnuReportClick", "TfrmReports", 98, false, CI::One, false, false, csNone, "",
     ""},
    {"mnuAnnouncement0", "mnuAnnouncementClick", "TfrmBroadcast", 99, false, CI::One, false, false,
     csTagLast, "", ""},
    {"mnuBrokerGrp", "mnuBrokerGrpClick", "TfrmBrokerGRP", 95, false, CI::One, false, false, csNone,
     "", ""},
    {"mnuQuota", "mnuQuotaClick", "TfrmQuota", 96, false, CI::One, false, false, csNone, "", ""},
    {"mnuUserMaintain", "mnuUserMaintainClick", "TfrmUserMaintain", 97, false, CI::One, false,
     false, csNone, "", ""},
    {"mnuBpRange", "mnuBpRangeClick", "TfrmBpRange", 84, true, CI::One, false, false, csNone, "",
     ""},
    {"mnuBondMaintain", "mnuBondMaintainClick", "TFrmBondQuery", 94, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuBrokerQuery", "mnuBrokerQueryClick", "TFrmBrokerQuery", 93, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuOpenDate", "mnuOpenDateClick", "TfrmOpenDateQuery", 92, false, CI::One, false, false,
     csNone, "", ""},
    {"mnuYield_Dollar", "mnuYield_DollarClick", "TfrmOptCalculator", 91, true, CI::One, false, true,
     csNone, "", ""},
    {"N5", "N5Click", "TfrmBondMarket", 82, false, CI::One, false, false, csNone, "", ""},
    {"mnuFIX", "mnuFIXClick", "TfrmFixSetup", 1000, true, CI::One, false, true, csNone, "", ""},
};

std::map<std::string, ChildWindowClass> &classes()
{
    // The window classes that exist; each later window adds its line here.
    static std::map<std::string, ChildWindowClass> m = {
        {"TfrmFixSetup",
         {[]() -> Form * {
              if (auto *main = qobject_cast<TfrmMain *>(Form::mainForm()))
                  return new TfrmFixSetup(main->Config().IniPath(), main->Config().ProgramDir());
              const AppFolders &f = AppFolders::current();
              return new TfrmFixSetup(f.programIniPath(), f.programDir());
          },
          {}}},
    };
    return m;
}

} // namespace

const std::vector<ChildWindowEntry> &childWindowTable()
{
    return kTable;
}

const ChildWindowEntry *childWindowEntry(const std::string &menuItem)
{
    for (const ChildWindowEntry &e : kTable)
        if (menuItem == e.menuItem)
            return &e;
    return nullptr;
}

const ChildWindowClass *childWindowClass(const std::string &className)
{
    const auto it = classes().find(className);
    return it == classes().end() ? nullptr : &it->second;
}

void setChildWindowClass(const std::string &className, ChildWindowClass cls)
{
    if (cls.create)
        classes()[className] = std::move(cls);
    else
        classes().erase(className);
}

} // namespace korz
