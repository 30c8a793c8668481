// The login table: identity, counters, dealers, groups, the queries and
// menus by rights, the first login, and the rate-index menus with colours.
#include "core/login/LoginTable.h"
#include "LoginTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginSetup.h"
#include "core/text/CommandCodes.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

// Fixture giving each test fresh ClientObjects, a FakePort that records sent lines and UI events,
// a session bound to that port and a file queue. The tests drive the session's table object and
// check what reaches the port and the shared objects.
class Table : public ::testing::Test
{
  protected:
    // The user ID is set before SetUserDir, and the resulting directory is created before
    // Group.ini is written there. The FRA range is a whole number, the IRS range is not, the OPT
    // range is empty and the fourth product has none. The read test checks each of these cases,
    // along with the single no-inquiry group g1.
    void SetUp() override
    {
        objs.user.UserID = "dealer01";
        objs.ap->SetUserDir();
        QDir().mkpath(QString::fromStdString(objs.ap->UserDir));
        writeFileBytes(objs.ap->UserDir + "Group.ini",
                       "[COMMON]\r\nFraBpRange=3\r\nIrsBpRange=x\r\nOptBpRange=\r\n"
                       "[FRA_NO_INQUIRY_BROKER]\r\ng1=g1,V01T\r\n");
    }
    // Writes Login.tbl with the given type strings and returns its path. Each BrokerList value is
    // a four-character code, a Big5 name padded to 16 bytes, then the products it deals in. V01T
    // lists all four products and V02T only IRS, giving two IRS brokers and one FRA broker.
    // IrsTradeNumber is not a number, and the read test expects 1 back for it.
    std::string table(const std::string &userType, const std::string &brokerType)
    {
        const std::string path = objs.sys() + "Login.tbl";
        writeFileBytes(path, "UserName=" + big5("王小明") + "\r\nBrokerName=" + big5("甲銀行") +
                                 "\r\nUserType=" + userType + "\r\nBrokerType=" + brokerType +
                                 "\r\nUserNumber=00012\r\nTicketNumber=41\r\n"
                                 "FraQuoteNumber=7\r\nIrsTradeNumber=x\r\n"
                                 "BrokerList=V01T" +
                                 PadRight(big5("甲銀行"), 16, ' ') +
                                 "FRA IRS FOR OPT\r\n"
                                 "BrokerList=V02T" +
                                 PadRight(big5("乙銀行"), 16, ' ') + "IRS\r\n");
        return path;
    }
    // Function codes of the records sent, in order.
    std::vector<std::string> sentCodes() const
    {
        std::vector<std::string> codes;
        // The function code is taken from characters 2 to 5 of each sent line, so "020583..."
        // gives "0583".
        for (const std::string &l : port.lines)
            codes.push_back(l.substr(2, 4));
        return codes;
    }

    // port is declared before session because session is built with a reference to it.
    ClientObjects objs;
    FakePort port;
    TMainSession session{port};
    RecordingFileQueue files;
};

} // namespace

TEST_F(Table, ReadsIdentityCountersDealersAndGroups)
{
    // The fixed clock is what makes Today come out as 20240301.
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    // This server index decides the bracketed host name in the caption checked below.
    port.serverIndex = 1;
    session.Table().GrainRcvLoginData(table("15", "15"));
    EXPECT_EQ(objs.user.UserName, big5("王小明"));
    EXPECT_EQ(objs.user.UserNumber, "00012");
    EXPECT_EQ(objs.user.SeqNo, 41);
    EXPECT_EQ(objs.fra.QuoteNumber, 7);
    EXPECT_EQ(objs.irs.TradeNumber, 1); // no number: 1
    EXPECT_EQ(objs.fra.PersonalBpRange, 3);
    EXPECT_EQ(objs.irs.PersonalBpRange, 1);  // no whole number
    EXPECT_EQ(objs.bfor.PersonalBpRange, 5); // missing
    EXPECT_EQ(objs.opt.PersonalBpRange, 1);  // written empty: no whole number
    // Broker lines are stored without the "BrokerList=" prefix, keeping the padding and CRLF
    // endings.
    EXPECT_EQ(readFileBytes(objs.sys() + "plixBrokerList"),
              "V01T" + PadRight(big5("甲銀行"), 16, ' ') + "FRA IRS FOR OPT\r\n" + "V02T" +
                  PadRight(big5("乙銀行"), 16, ' ') + "IRS\r\n");
    EXPECT_EQ(objs.ap->GetBrokerName("V02T"), big5("乙銀行"));
    // Both brokers list IRS, but only V01T lists FRA.
    EXPECT_EQ(objs.irs.Brokers.size(), 2u);
    EXPECT_EQ(objs.fra.Brokers.size(), 1u);
    ASSERT_FALSE(objs.fra.NoInquiryGroups.empty());
    EXPECT_EQ(objs.fra.NoInquiryGroups[0].Name, "g1");
    EXPECT_EQ(objs.ap->Today, "20240301");
    EXPECT_EQ(port.caption, QString::fromUtf8("[測試主機]  交易商：甲銀行  使用者：王小明"));
    // After an ordinary login the state is 3, menus are set by state and the login command is
    // relabelled as logout.
    EXPECT_EQ(session.State.LoginState, 3);
    EXPECT_TRUE(port.has("menus by state"));
    EXPECT_TRUE(port.has("hide mnuHelp"));
    EXPECT_EQ(port.loginCaption, QString::fromUtf8("系統登出"));
}

TEST_F(Table, QueriesAndMenusByRights)
{
    // Each row pairs a user type and broker type with the codes expected after the first record,
    // the menus left enabled and the timer state. The risk-officer row sends no queries but
    // enables four query menus. The back-office row sends four 0595 requests, then 0583 and 0571,
    // and turns the daily timer on.
    struct Case {
        const char *what;
        std::string userType, brokerType;
        std::vector<std::string> codes; // after the quota request
        std::set<std::string> menus;
        bool dailyTimer;
    } cases[] = {
        {"all desks, all products",
         "15",
         "15",
         {"0511", "0531", "0544", "0551", "0583", "0571"},
         {},
         false},
        {"IRS desk, firm without IRS", "2", "8", {}, {}, false},
        {"FRA desk, FRA firm", "1", "8", {"0511"}, {}, false},
        {"risk officer of an FRA and IRS firm",
         std::to_string(1 << 18),
         "12",
         {},
         {"mnuFra", "mnuFraTransactionQuery", "mnuIRS", "mnuIRSTransactionQuery"},
         false},
        {"back office",
         std::to_string((1 << 16) | 8),
         "1",
         {"0595", "0595", "0595", "0595", "0583", "0571"},
         {},
         true},
    };
    // Lines, events and menus are reset each round, so codes and enabled menus belong to that
    // login alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        port.lines.clear();
        port.events.clear();
        port.DisableMenus();
        session.Table().GrainRcvLoginData(table(c.userType, c.brokerType));
        // 0121 is expected first in every case, whatever the rights.
        std::vector<std::string> expected{"0121"};
        expected.insert(expected.end(), c.codes.begin(), c.codes.end());
        EXPECT_EQ(sentCodes(), expected);
        EXPECT_EQ(port.enabled(), c.menus);
        EXPECT_TRUE(port.has(c.dailyTimer ? "daily timer on" : "daily timer off"));
    }
    // The all-quotes queries and the day's deals requests, byte for byte.
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12)));
    port.lines.clear();
    // QueryAllQuote sends one 0583 and one 0571 record. RequestDailyTrades sends one 0595 for each
    // of FRA, IRS, FOR and OPT, each ending with its ordinal 1 to 4. The clock's 10:11:12 appears
    // as 101112 in every record.
    session.Table().QueryAllQuote(3);
    session.Login().RequestDailyTrades();
    EXPECT_EQ(port.lines, (std::vector<std::string>{
                              "020583000000001011120000",
                              "020571000000001011120000????????????",
                              "0205950000FRA 1011120000"
                              "1",
                              "0205950000IRS 1011120000"
                              "2",
                              "0205950000FOR 1011120000"
                              "3",
                              "0205950000OPT 1011120000"
                              "4",
                          }));
}

TEST_F(Table, FirstLoginLeavesTheMenusShutAndAsksForUserMaintenance)
{
    // LoginKind "F" is what takes the table down the first-login path.
    objs.user.LoginKind = "F";
    ScriptedMessageBoxes boxes;
    // mnuFra is enabled first, so an empty enabled set shows the login closed the menus rather
    // than never opening them.
    port.EnableMenu("mnuFra", true);
    session.Table().GrainRcvLoginData(table("15", "15"));
    EXPECT_EQ(sentCodes(), std::vector<std::string>{"0121"}); // no quotes queried
    EXPECT_TRUE(port.enabled().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("請注意：本帳號為首次登入\r\n必需先變更密碼，才能正常使用！"));
    // The user-maintenance command is posted, not sent, so it only reaches the port after posted
    // events are delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(port.has("posted " + std::to_string(cmOpenUserMaintain)));
}

TEST_F(Table, RateIndexMenusInCodeOrderWithTheirColours)
{
    // Each line is a two-digit code then a name, written out of order. Menus come out sorted by
    // code: X (01), Taibir02 (02), Y (03). Quote items carry 1010 plus the position from 0,
    // public-market items 2090 plus it, and other items 0. For example, Y is third and gets 1012
    // and 2092.
    writeFileBytes(objs.sys() + "korzfrate", "02Taibir02\r\n01X\r\n03Y\r\n");
    session.Table().BuildRateIndexMenus();
    EXPECT_EQ(port.items, (std::vector<std::string>{"mnuFraTrade/X/0",
                                                    "mnuFraQuote/X/1010",
                                                    "mnuFraInquiry/X/0",
                                                    "mnuIRSTrade/X/0",
                                                    "mnuIRSQuote/X/2010",
                                                    "mnuIRSInquiry/X/0",
                                                    "mnuIRSPublicMarketQuote/X/2090",
                                                    "mnuFraTrade/Taibir02/0",
                                                    "mnuFraQuote/Taibir02/1011",
                                                    "mnuFraInquiry/Taibir02/0",
                                                    "mnuIRSTrade/Taibir02/0",
                                                    "mnuIRSQuote/Taibir02/2011",
                                                    "mnuIRSInquiry/Taibir02/0",
                                                    "mnuIRSPublicMarketQuote/Taibir02/2091",
                                                    "mnuFraTrade/Y/0",
                                                    "mnuFraQuote/Y/1012",
                                                    "mnuFraInquiry/Y/0",
                                                    "mnuIRSTrade/Y/0",
                                                    "mnuIRSQuote/Y/2012",
                                                    "mnuIRSInquiry/Y/0",
                                                    "mnuIRSPublicMarketQuote/Y/2092"}));
    using Pair = std::pair<std::string, std::string>;
    // X and Y take pairs by position from the list. Taibir02 and Taibor have fixed pairs, and
    // Taibor has one even though it is absent from the file. An unknown name like Z gets the
    // lowercase clwhite pair.
    EXPECT_EQ(session.Table().GetRateIndexColors("X"), Pair("$0031CAEA", "clBlack"));
    EXPECT_EQ(session.Table().GetRateIndexColors("Y"), Pair("$00BFBFFF", "clBlack"));
    EXPECT_EQ(session.Table().GetRateIndexColors("Taibir02"), Pair("$003E5F80", "clWhite"));
    EXPECT_EQ(session.Table().GetRateIndexColors("Taibor"), Pair("$006D1B29", "clWhite"));
    EXPECT_EQ(session.Table().GetRateIndexColors("Z"), Pair("clwhite", "clwhite"));

    // Seven others: the sixth and the seventh share the last pair.
    objs.rates.Clear();
    std::string lines;
    // Produces "01R1\r\n" through "07R7\r\n", so R1 to R7 take positions 0 to 6.
    for (int i = 1; i <= 7; ++i)
        lines += "0" + std::to_string(i) + "R" + std::to_string(i) + "\r\n";
    writeFileBytes(objs.sys() + "korzfrate", lines);
    session.Table().BuildRateIndexMenus();
    EXPECT_EQ(session.Table().GetRateIndexColors("R5"), Pair("$00365BC9", "clBlack"));
    EXPECT_EQ(session.Table().GetRateIndexColors("R6"), Pair("$00009595", "clBlack"));
    EXPECT_EQ(session.Table().GetRateIndexColors("R7"), Pair("$00009595", "clBlack"));

    // Without the file only the two fixed pairs.
    objs.rates.Clear();
    port.items.clear();
    ::unlink((objs.sys() + "korzfrate").c_str());
    session.Table().BuildRateIndexMenus();
    EXPECT_TRUE(port.items.empty());
    EXPECT_EQ(session.Table().GetRateIndexColors("R5"), Pair("clwhite", "clwhite"));
}

TEST_F(Table, TheTestMenuShowsOnlyForADevelopersSwitch)
{
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    // The empty string stands for the variable being unset. Only "1" shows mnuHelp, while "0"
    // hides it like the unset case.
    for (const char *value : {"", "0", "1"}) {
        if (*value)
            qputenv("KORZ_TEST_MENU", value);
        else
            qunsetenv("KORZ_TEST_MENU");
        port.events.clear();
        session.Table().GrainRcvLoginData(table("15", "15"));
        const bool shown = std::string(value) == "1";
        EXPECT_TRUE(port.has(shown ? "show mnuHelp" : "hide mnuHelp")) << value;
    }
    // The switch is removed so later tests run without it.
    qunsetenv("KORZ_TEST_MENU");
}
