/*
 * Reads the login table the host sends after login, and from it sets up the session's user, his
 * dealers and groups, his products' quote queries, the menus his rights allow and the rate-index
 * menu items. GrainRcvLoginData drives the sequence. It loads the table into lines_, lets the
 * login set-up restore a held profile, then reads the dealer list and the user folder's Group.ini,
 * and finally marks the session logged in. Helpers in the anonymous namespace map product numbers
 * 0 to 3 onto the product objects and the user's rights. Colours for the rate indexes go into the
 * shared login state's ColorTable, which GetRateIndexColors later splits.
 */
#include "core/login/LoginTable.h"

#include "core/login/LoginPort.h"
#include "core/login/LoginSession.h"
#include "core/login/LoginSetup.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TRateIndexList.h"
#include "core/session/HostLineOut.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace korz
{

namespace
{

// Gives nullptr for a product number outside 0..3, or when that product's object does not exist,
// so callers skip it.
TTradeObj *objectOf(int p)
{
    TTradeObj *objs[4] = {FraObj, IrsObj, ForObj, OptObj};
    return p >= 0 && p < 4 ? objs[p] : nullptr;
}

// Has no range check and reads UserData directly, so callers must pass 0..3 and have a non-null
// UserData.
bool deskRight(int p)
{
    const bool r[4] = {UserData->CanFra, UserData->CanIrs, UserData->CanFor, UserData->CanOpt};
    return r[p];
}

bool firmFlag(int p)
{
    const bool r[4] = {UserData->FirmFra, UserData->FirmIrs, UserData->FirmFor, UserData->FirmOpt};
    return r[p];
}

const char *const kPrefixes[4] = {"FRA", "IRS", "FOR", "OPT"};

// The colour pairs of the rate indexes other than the two fixed ones, in
// code order; the last repeats.
const char *const kColorSequence[] = {"$0031CAEA,clBlack", "$00BFBFFF,clBlack",
                                      "$007EA378,clBlack", "$003809F7,clBlack",
                                      "$00365BC9,clBlack", "$00009595,clBlack"};

// When plixAP is null this is empty, and the file names built on it become bare relative names.
std::string tableDir()
{
    return plixAP ? plixAP->GetSystemDataDir() : std::string();
}

} // namespace

LoginTable::LoginTable(LoginSession &session) : s_(session) {}

// Index 5 of every list is the product's transaction-query item, which ProductQueryMenus relies
// on.
std::vector<std::string> LoginTable::ProductMenus(int Product)
{
    switch (Product) {
    case 0:
        return {"mnuFra",        "mnuFraQuote",    "mnuFraTrade",
                "mnuFraInquiry", "mnuFraInquiryC", "mnuFraTransactionQuery",
                "mnuFraMarket"};
    case 1:
        return {"mnuIRS",         "mnuIRSQuote",
                "mnuIRSTrade",    "mnuIRSInquiry",
                "mnuIRSInquiryC", "mnuIRSTransactionQuery",
                "mnuIRSMarket",   "mnuIRSPublicMarketQuote"};
    case 2:
        return {"mnuFor",        "mnuForQuote",    "mnuForTrade",
                "mnuForInquiry", "mnuForInquiryC", "mnuForTransactionQuery",
                "mnuForMarket"};
    case 3:
        return {"mnuOpt",        "mnuOptQuote",    "mnuOptTrade",
                "mnuOptInquiry", "mnuOptInquiryC", "mnuOptTransactionQuery",
                "mnuOptMarket"};
    }
    return {};
}

std::pair<std::string, std::string> LoginTable::ProductQueryMenus(int Product)
{
    const std::vector<std::string> m = ProductMenus(Product);
    // For example, product 1 gives {"mnuIRS", "mnuIRSTransactionQuery"}. An unknown product gives
    // two empty names.
    return m.empty() ? std::pair<std::string, std::string>() : std::make_pair(m[0], m[5]);
}

// Only the text before the first '=' is compared, case-insensitively via big5EqualsNoCase, and the
// first matching line wins. Everything after that '=' is returned, so "UserName=a=b" gives "a=b".
// A missing key gives an empty string.
std::string LoginTable::value(const std::string &Key) const
{
    for (const std::string &line : lines_) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && big5EqualsNoCase(line.substr(0, eq), Key))
            return line.substr(eq + 1);
    }
    return std::string();
}

void LoginTable::GrainRcvLoginData(const std::string &FileName)
{
    LoginPort &port = s_.Port;
    // The quota request goes out first, before any of the table is read.
    s_.Login().RequestUserQuota();
    appLog("GrainRcvLoginData", 0);
    LoadLoginTable(FileName);
    // Before the dealer groups and ranges are read from the user folder: whose
    // it is is known only now.
    s_.Login().PersonRead();
    // The dealer list is written out from the table and then read back, so LoadDealerLists sees
    // this login's dealers.
    ExtractBrokerList(tableDir() + "plixBrokerList");
    LoadDealerLists(tableDir() + "plixBrokerList");
    // BuildGroupData and LoadBpRanges read plixAP->UserDir, so they must follow PersonRead.
    BuildGroupData();
    LoadBpRanges();
    LogUserPrivilege();

    // Only the back office gets the daily-trade requests and the running timer. Everyone else has
    // the timer switched off.
    if (UserData && UserData->IsBackOffice) {
        // Yesterday's deals must not pass for today's: the answers to these
        // requests are stored in the system data folder under these names.
        for (const char *name : {"FraDailyTrades.dat", "IrsDailyTrades.dat", "ForDailyTrades.dat",
                                 "OptDailyTrades.dat"})
            ::unlink((tableDir() + name).c_str());
        s_.Login().RequestDailyTrades();
        port.SetDailyTradeTimer(true);
    } else {
        port.SetDailyTradeTimer(false);
    }
    if (plixAP)
        plixAP->Today = Clock::yyyymmdd();

    QString caption;
    if (port.ServerIndex() == 1)
        caption += QString::fromUtf8("[測試主機]");
    if (UserData)
        caption += QString::fromUtf8("  交易商：") + fromBig5(UserData->BrokerName) +
                   QString::fromUtf8("  使用者：") + fromBig5(UserData->UserName);
    port.AppendCaption(caption);

    // If the application is shutting down, it returns before the session is marked logged in and
    // before any menus change.
    if (port.Terminating())
        return;
    port.SetLoginMenu(true, QString::fromUtf8("系統登出"));
    s_.State.LoggedIn = true;
    appLog(big5("登入 主機 成功！"), 0);
    // 3 is the final state, meaning the login table has been processed.
    s_.State.LoginState = 3;
    port.EnableMenusByState();
    appLog(big5("完成開放功能列"), 0);
    port.HideSystemLog();
    // The test tools send real orders: only a developer's KORZ_TEST_MENU=1 shows them.
    const bool testMenu = qEnvironmentVariableIntValue("KORZ_TEST_MENU") == 1;
    port.SetMenuVisible("mnuHelp", testMenu);
    port.EnableMenu("mnuHelp", testMenu);
    if (!UserData)
        return;

    // Any LoginKind other than "F" is a normal login. For each product the user has both the desk
    // right and the firm flag for, the all-quotes query is sent. A risk officer also gets the menu
    // and transaction-query item of every firm-flagged product.
    if (UserData->LoginKind != "F") {
        for (int p = 0; p < 4; ++p)
            if (deskRight(p) && firmFlag(p))
                QueryAllQuote(p);
        if (UserData->IsRiskOfficer)
            for (int p = 0; p < 4; ++p)
                if (firmFlag(p)) {
                    const auto menus = ProductQueryMenus(p);
                    port.EnableMenu(menus.first, true);
                    port.EnableMenu(menus.second, true);
                }
        return;
    }
    // A first login: nothing until the password has been changed.
    port.DisableMenus();
    MessageBox(MsgKind::Warning,
               QString::fromUtf8("請注意：本帳號為首次登入\r\n必需先變更密碼，才能正常使用！"),
               mbOK);
    PostMessage(port.MainHandle(), WM_CHILDREQUEST, cmOpenUserMaintain, 0);
}

// lines_ is emptied first, so value() sees only this file. If the file reads as nothing, every
// field is set from empty strings.
void LoginTable::LoadLoginTable(const std::string &FileName)
{
    lines_.clear();
    readTextLines(FileName, lines_);
    if (UserData) {
        UserData->UserName = value("UserName");
        UserData->BrokerName = value("BrokerName");
        UserData->SetUserType(value("UserType"));
        UserData->SetBrokerType(value("BrokerType"));
        UserData->SetBusinessEntity(value("BusinessEntity"));
        UserData->UserNumber = value("UserNumber");
        UserData->SetSeqNo(value("TicketNumber"));
    }
    const char *names[4] = {"Fra", "Irs", "For", "Opt"};
    for (int p = 0; p < 4; ++p) {
        TTradeObj *obj = objectOf(p);
        if (!obj)
            continue;
        const std::string n = names[p];
        // Keys are built from the product prefix, for example "FraQuoteNumber" or "OptCurrentIOI".
        obj->SetQuoteNumber(value(n + "QuoteNumber"));
        obj->SetTradeNumber(value(n + "TradeNumber"));
        obj->SetIOINumber(value(n + "IOINumber"));
        obj->SetCurrentIOI(value(n + "CurrentIOI"));
    }
    if (UserData) {
        appLog("UserType=" + UserData->UserType, 0);
        appLog("BrokerType=" + UserData->BrokerType, 0);
    }
}

void LoginTable::ExtractBrokerList(const std::string &FileName)
{
    ::unlink(FileName.c_str());
    std::string bytes;
    for (const std::string &line : lines_)
        if (line.compare(0, 10, "BrokerList") == 0)
            bytes += tailText(line, 12) + "\r\n";
    ClientFiles::writeAtomically(ClientFiles::Written::BrokerList, FileName, bytes);
}

void LoginTable::LoadDealerLists(const std::string &FileName)
{
    std::vector<std::string> lines;
    // A missing or unreadable file leaves the environment's and the products' dealer lists as they
    // were.
    if (!fileExists(FileName) || !readTextLines(FileName, lines))
        return;
    if (plixAP)
        plixAP->LoadBrokerList(FileName);
    // Every product object receives the same lines, as a pointer to this local vector.
    for (int p = 0; p < 4; ++p)
        if (TTradeObj *obj = objectOf(p))
            obj->LoadBrokers(&lines);
}

void LoginTable::BuildGroupData()
{
    appLog("BuildGroupData", 0);
    const std::string ini = (plixAP ? plixAP->UserDir : std::string()) + "Group.ini";
    // There are three passes over the four products, one for each group kind. The sections are
    // named like "FRA_QUOTATION_BROKER", "IRS_INQUIRY_BROKER" and "OPT_NO_INQUIRY_BROKER".
    for (int p = 0; p < 4; ++p)
        if (TTradeObj *obj = objectOf(p))
            obj->LoadQuoteGroups(ini, std::string(kPrefixes[p]) + "_QUOTATION_BROKER");
    for (int p = 0; p < 4; ++p)
        if (TTradeObj *obj = objectOf(p))
            obj->LoadInquiryGroups(ini, std::string(kPrefixes[p]) + "_INQUIRY_BROKER");
    for (int p = 0; p < 4; ++p)
        if (TTradeObj *obj = objectOf(p))
            obj->LoadNoInquiryGroups(ini, std::string(kPrefixes[p]) + "_NO_INQUIRY_BROKER");
}

void LoginTable::LoadBpRanges()
{
    const std::string folder = plixAP ? plixAP->UserDir : std::string();
    const char *keys[4] = {"FraBpRange", "IrsBpRange", "ForBpRange", "OptBpRange"};
    for (int p = 0; p < 4; ++p) {
        TTradeObj *obj = objectOf(p);
        if (!obj)
            continue;
        // A missing key is 5; a key the range window wrote empty is no number: 1.
        const std::string v = folder.empty()
                                  ? std::string("5")
                                  : ReadAppIni(folder, "Group.ini", "COMMON", keys[p], "5");
        obj->PersonalBpRange = intOrDefault(v, 1);
    }
}

void LoginTable::LogUserPrivilege()
{
    if (!UserData)
        return;
    // The labels are written exactly as they appear here. Only the last one has no trailing comma,
    // so a manager with FRA rights logs "User Privilege = Mananger,Fra,".
    const std::pair<bool, const char *> flags[] = {{UserData->IsManager, "Mananger,"},
                                                   {UserData->IsAccountAdmin, "System,"},
                                                   {UserData->IsRiskOfficer, "Risk,"},
                                                   {UserData->IsBackOffice, "BackStage,"},
                                                   {UserData->IsDealReceiver, "Receiver,"},
                                                   {UserData->CanFra, "Fra,"},
                                                   {UserData->CanIrs, "Irs,"},
                                                   {UserData->CanFor, "For,"},
                                                   {UserData->CanOpt, "Opt"}};
    std::string text = "User Privilege = ";
    for (const auto &f : flags)
        if (f.first)
            text += f.second;
    appLog(text, 0);
}

void LoginTable::QueryAllQuote(int Product)
{
    // Every query shares the same head: the main window's form ID, the current time and the OK
    // status.
    const std::string head = HostRecord::MainFormID + NowHHMMSS() + Statuses::Ok;
    TTradeObj *obj = objectOf(Product);
    HeldBroadcasts *book = obj ? &obj->QuoteBroadcasts : nullptr;
    // Each query with the broadcasts that wait for its file.
    std::vector<std::pair<std::string, HeldBroadcasts *>> recs;
    // IRS sends two queries, one for all quotes and one for the public quotes. For options, the
    // bonds are requested first. A product outside 0..3 leaves recs empty, and nothing is sent.
    switch (Product) {
    case 0:
        recs = {{FunCodes::FraAllQuotes + head + "??????", book}};
        break;
    case 1:
        recs = {{FunCodes::IrsAllQuotes + head + "??????", book},
                {FunCodes::IrsPublicQuotes + head + "??????",
                 IrsObj ? &IrsObj->PublicBroadcasts : nullptr}};
        break;
    case 2:
        recs = {{FunCodes::ForAllQuotes + head + "?????????", book}};
        break;
    case 3:
        RequestOptionBonds();
        recs = {{FunCodes::OptAllQuotes + head + "????????????", book}};
        break;
    }
    for (const auto &rec : recs) {
        appLog("QueryAllQuote=" + rec.first, 0);
        // FileAsked is called before the record is sent, so any broadcast that arrives before the
        // quote file is held in that book instead of being applied.
        if (rec.second)
            rec.second->FileAsked();
        s_.LineOut().SendHostRecord(rec.first);
    }
}

void LoginTable::RequestOptionBonds()
{
    // As in QueryAllQuote, the bond broadcasts start waiting before the request goes out.
    if (OptObj)
        OptObj->TradeBondBroadcasts.FileAsked();
    s_.LineOut().SendHostRecord(FunCodes::OptionBonds + std::string(HostRecord::MainFormID) +
                                NowHHMMSS() + Statuses::Ok);
}

void LoginTable::EnableProductMenus(int Product)
{
    for (const std::string &name : ProductMenus(Product))
        s_.Port.EnableMenu(name, true);
}

void LoginTable::EnableLimitedMenus()
{
    LoginPort &port = s_.Port;
    // Everything is disabled first. Then only the auxiliary, report and announcement menus are
    // enabled, plus each of the four products' menu and transaction-query item, whatever the
    // user's rights.
    port.DisableMenus();
    for (const char *name : {"mnuAux", "mnuReport", "mnuAnnouncement0"})
        port.EnableMenu(name, true);
    for (int p = 0; p < 4; ++p) {
        const auto menus = ProductQueryMenus(p);
        port.EnableMenu(menus.first, true);
        port.EnableMenu(menus.second, true);
    }
    // The bond market board keeps its settings in the user folder: not before
    // the login has weighed the folder (whose it is comes with the login
    // table).
    port.EnableMenu("N5", s_.State.Profile.Weighed());
}

void LoginTable::LoadRateIndexFile()
{
    std::vector<std::string> lines;
    const std::string path = tableDir() + "korzfrate";
    // A missing list object, a missing file or a failed read leaves RateIndexList untouched.
    if (!RateIndexList || !fileExists(path) || !readTextLines(path, lines))
        return;
    for (const std::string &line : lines) {
        // Each line holds a code field (midText 1,2) and a name field (midText 3,15), both
        // trimmed. Lines with a blank code are skipped.
        const std::string code = trimText(midText(line, 1, 2));
        if (!code.empty())
            RateIndexList->Add(code, trimText(midText(line, 3, 15)));
    }
}

void LoginTable::BuildRateIndexMenus()
{
    LoadRateIndexFile();
    auto &colors = s_.State.ColorTable;
    // The table is rebuilt from scratch each time. The two fixed indexes keep their own colours
    // even when RateIndexList is null.
    colors.clear();
    colors["Taibor"] = "$006D1B29,clWhite";
    colors["Taibir02"] = "$003E5F80,clWhite";
    if (!RateIndexList)
        return;
    // next advances only for names other than the two fixed ones, and last is 5. With eight such
    // names, the seventh and eighth both get the sixth pair.
    size_t next = 0;
    const size_t last = sizeof kColorSequence / sizeof kColorSequence[0] - 1;
    for (int i = 0; i < RateIndexList->Count(); ++i) {
        const std::string name = (*RateIndexList)[i].Name;
        if (name != "Taibor" && name != "Taibir02")
            colors[name] = kColorSequence[std::min(next++, last)];
        // Item IDs come from the list position i, which also counts the fixed indexes. For
        // example, the index at position 2 gets FRA quote 1012, IRS quote 2012 and public quote
        // 2092. The trade and inquiry items get 0.
        const std::pair<const char *, int> items[] = {{"mnuFraTrade", 0},
                                                      {"mnuFraQuote", 1010 + i},
                                                      {"mnuFraInquiry", 0},
                                                      {"mnuIRSTrade", 0},
                                                      {"mnuIRSQuote", 2010 + i},
                                                      {"mnuIRSInquiry", 0},
                                                      {"mnuIRSPublicMarketQuote", 2090 + i}};
        for (const auto &item : items)
            s_.Port.AddRateIndexItem(item.first, name, item.second);
    }
}

std::pair<std::string, std::string> LoginTable::GetRateIndexColors(const std::string &Name) const
{
    const auto it = s_.State.ColorTable.find(Name);
    // An unknown name gets the lowercase "clwhite" for both colours.
    if (it == s_.State.ColorTable.end())
        return {"clwhite", "clwhite"};
    // The split is at the first comma. "$006D1B29,clWhite" gives {"$006D1B29", "clWhite"}, and a
    // value with no comma gives the whole text and an empty font colour.
    const size_t comma = it->second.find(',');
    return {it->second.substr(0, comma),
            comma == std::string::npos ? std::string() : it->second.substr(comma + 1)};
}

} // namespace korz
