// The deal query engine with every desk's profile built so far, one expected
// column per desk: the query record byte for byte, a deal line into its
// cells, the conversions, the trader's limit (a label for FRA, the limits
// per tenor for IRS), the print widths, the fallback order, the own deals,
// the copy and print heads, a value no conversion reads, the waits, the
// selectors after the file and the log lines. The bond forward window
// (bond, term in weeks, maturity) and the bond option window (bond, strike,
// call or put, volatility, premium and Delta) join the cases every desk
// shares and have their own columns below.
#include "../../DeskDownloads.h"
#include "../../DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/products/TIrs.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "desks/bondforward/engine/ForDealQueryProfile.h"
#include "desks/bondoption/engine/OptDealQueryProfile.h"
#include "desks/common/engine/DealQueryEngine.h"
#include "desks/fra/engine/FraDealQueryProfile.h"
#include "desks/irs/engine/IrsDealQueryProfile.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using korztest::DeskDownloads;

namespace
{

std::string twinPad(const std::string &s, size_t n)
{
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

// One deal as both desks write it: the product is the FRA contract or the
// IRS tenor; the maturity only the IRS line has.
struct TwinDeal {
    std::string ticket;
    const char *trader;
    std::string time, product, maturity;
    char side;
    std::string rate, notional, firm, other, number, index;
};

// The bytes the windows do not read hold digits, so that a field read a
// byte off, or from its neighbour, shows.
std::string fraTwinLine(const TwinDeal &d)
{
    return "0001" + d.ticket + twinPad(big5(d.trader), 10) + "20261214" + d.time + "77" +
           d.product + d.side + "442" + d.rate + d.notional + "7" + d.firm + "6465666768" +
           d.other + d.number + twinPad(d.index, 15);
}

std::string irsTwinLine(const TwinDeal &d)
{
    return "0001" + d.ticket + twinPad(big5(d.trader), 10) + "20261214" + d.time + "77" +
           d.product + d.maturity + d.side + "442" + d.rate + d.notional + "7" + d.firm +
           "6465666768" + d.other + d.number + twinPad(d.index, 15);
}

// The bond forward line: the index is the bond (7 bytes), the product's
// first two digits the term in weeks.
std::string forTwinLine(const TwinDeal &d)
{
    return "0001" + d.ticket + twinPad(big5(d.trader), 10) + "20261214" + d.time + "77" +
           twinPad(d.index, 7) + d.product.substr(0, 2) + d.maturity + d.side + "442" + d.rate +
           d.notional + "7891234567890" + d.firm + "6465666768" + d.other + d.number;
}

// The bond option line: the index is the bond, the rate the volatility; a
// call at strike 1.75 whose Delta follows the side.
std::string optTwinLine(const TwinDeal &d)
{
    return "0001" + d.ticket + twinPad(big5(d.trader), 10) + "20261214" + d.time + "77" +
           twinPad(d.index, 7) + "88" + "001.75" + "001.6800" + d.maturity + "C" + d.side + "442" +
           d.rate + d.notional + "000001234567" + (d.side == 'B' ? "  0.5000" : " -0.5000") + "7" +
           d.firm + "6465666768" + d.other + d.number;
}

struct TwinDesk {
    const char *name;
    const DealQueryProfile &(*profile)();
    std::string (*line)(const TwinDeal &);
    const char *query, *reply, *own;
    size_t lineLength;
    int tag;               // the menu table's
    const char *rateTitle; // the column of the deal's rate
};

const TwinDesk kTwinDesks[] = {
    {"FRA", FraDealQueryProfile, fraTwinLine, "0520", "0521", "0522", 99, 105, "成交利率"},
    {"IRS", IrsDealQueryProfile, irsTwinLine, "0540", "0541", "0542", 107, 205, "成交利率"},
    {"FOR", ForDealQueryProfile, forTwinLine, "0560", "0561", "0562", 109, 305, "成交利率"},
    {"OPT", OptDealQueryProfile, optTwinLine, "0580", "0581", "0582", 132, 405, "波動度"},
};
constexpr size_t kFra = 0, kIrs = 1, kFor = 2, kOpt = 3;

const TwinDeal kD1{"Q0001",    "王大明",  "093000", "0200",  "20281214", 'B',
                   "001.8500", "   5.00", "0002",   "T0007", "000001",   "Taibor"};
const TwinDeal kD2{"T0002",    "王大明",  "101500", "0503",  "20310115", 'S',
                   "001.7000", "  10.00", "0003",   "Q0004", "000002",   "Taibor"};
const TwinDeal kD3{"T0003",    "王大明",  "111500", "0100",  "20271214", 'B',
                   "001.6000", "   2.50", "0002",   "Q0009", "000003",   "CP90"};

// A quota line of 246 bytes: firm, number, ID and name, then nine quotas of
// 24 bytes (the quota in 10 000 yuan and what remains of it).
std::string twinQuotaLine(const std::string &number, const long long (&quotas)[9])
{
    std::string line = "0001" + number + "dealer1 " + twinPad(big5("王大明"), 10);
    for (long long q : quotas) {
        char slot[32];
        std::snprintf(slot, sizeof slot, "%012lld%012lld", q, q);
        line += slot;
    }
    return twinPad(line, 246);
}

// A line of the firm's user file: code 1-4, number 21-25, ID 26-33, name 42-51.
std::string twinUserLine(const char *firm, const std::string &number, const std::string &id,
                         const char *name)
{
    return twinPad(twinPad(twinPad(firm, 20) + number + twinPad(id, 16) + big5(name), 51), 111);
}

// A deal query window of the desk, of dealer1 (王大明, 10001) on 2026-12-14.
class TwinWindow
{
  public:
    explicit TwinWindow(const TwinDesk &d)
        : desk(d), frame(spec(d), own.Handle()), profile(d.profile())
    {
        env.user.UserName = big5("王大明");
        env.user.UserNumber = "10001";
        env.ap->Today = "20261214";
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("永昌票券")};
        IrsObj = &irs;
        UserTable = &users;
        UserQuota = &quota;
        quota.Lines = {
            twinQuotaLine("10001", {500000, 0, 0, 300000, 250000, 200000, 150000, 100000, 55000})};
        DeskDownloads::write("UXX",
                             twinUserLine("0001", "10001", "dealer1", "王大明") + "\r\n" +
                                 twinUserLine("0001", "10002", "manager1", "林經理") + "\r\n" +
                                 twinUserLine("0002", "20001", "dealer2", "陳小姐") + "\r\n");
        frame.Register();
        DealQueryHooks hooks;
        hooks.askSort = [this](std::string &spec) {
            spec = sortAnswer;
            return !sortAnswer.empty();
        };
        hooks.copy = [this](const std::string &t) { copied = t; };
        hooks.print = [this](const std::vector<std::string> &l) { printed = l; };
        engine = std::make_unique<DealQueryEngine>(
            frame, profile, hooks, DealQueryUser{"0001", "dealer1", big5("王大明"), "10001"});
    }
    ~TwinWindow()
    {
        engine.reset();
        frame.Unregister();
        UserTable = nullptr;
        UserQuota = nullptr;
        IrsObj = nullptr;
    }
    static FrameSpec spec(const TwinDesk &d)
    {
        FrameSpec s;
        s.tag = d.tag;
        return s;
    }
    std::string reply(const char *fn, const char *error, const std::string &body = "") const
    {
        return std::string(fn) + frame.FormID() + "101010" + error + body;
    }
    std::string ownDeal(const std::string &line) const
    {
        return std::string(desk.own) + "00000000101500" + "0000" + line;
    }
    // Created, the trader list read: the user's own deals are asked for.
    void openToQuery()
    {
        engine->FormCreate();
        engine->ProcessTcpData(reply("0594", "0000", "UXX"));
        engine->FileDone("0000UXX");
    }
    void answerWithDeals(const std::vector<TwinDeal> &deals)
    {
        std::string file;
        for (const TwinDeal &d : deals)
            file += desk.line(d) + "\r\n";
        DeskDownloads::write("777", file);
        engine->ProcessTcpData(reply(desk.reply, "0000", "777"));
        engine->FileDone("0000777");
    }
    void openWithDeals(const std::vector<TwinDeal> &deals)
    {
        openToQuery();
        answerWithDeals(deals);
    }
    // The shown column under that title, its data rows.
    std::vector<std::string> column(const char *title) const
    {
        const DealQueryEngine::Table &t = engine->shown();
        std::vector<std::string> out;
        for (size_t c = 0; c < t[0].size(); ++c)
            if (t[0][c] == big5(title))
                for (size_t r = 1; r < t.size(); ++r)
                    out.push_back(t[r][c]);
        return out;
    }

    const TwinDesk &desk;
    korztest::LoggedInDealer env;
    korztest::MainStandIn main;
    korztest::MessageSink own;
    ScopedClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0))};
    DeskFrame frame;
    const DealQueryProfile &profile;
    TIrs irs;
    TUserTable users;
    TUserQuota quota;
    DeskDownloads downloads;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<DealQueryEngine> engine;
    std::string copied, sortAnswer;
    std::vector<std::string> printed;
};

std::vector<std::string> twinLines(const std::string &text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
}

std::vector<std::string> big5All(std::initializer_list<const char *> texts)
{
    std::vector<std::string> out;
    for (const char *t : texts)
        out.push_back(big5(t));
    return out;
}

} // namespace

TEST(DealQueryTwins, TheQueryRecordByteForByte)
{
    for (const TwinDesk &d : kTwinDesks) {
        TwinWindow w(d);
        w.openToQuery();
        EXPECT_EQ(w.main.lastRecord(),
                  d.query + w.frame.FormID() + "093000" + "0000" + "0001" + "10001")
            << d.name;
        // The whole firm's traders.
        w.engine->TraderChanged(0);
        EXPECT_EQ(w.main.lastRecord(),
                  d.query + w.frame.FormID() + "093000" + "0000" + "0001" + "?????")
            << d.name;
    }
}

TEST(DealQueryTwins, ADealLineIntoItsCells)
{
    const std::vector<std::string> expected[] = {
        big5All({"1", "5.0", "大華證券", "王大明", "Q0001", "T0007", "2x0", "Taibor", "買進",
                 "1.850", "09:30:00", "000001"}),
        // Display column 7 (the rate index) upper-cased.
        big5All({"1", "2028/12/14", "大華證券", "王大明", "Q0001", "T0007", "2年0月", "TAIBOR",
                 "買進", "1.850", "5.0", "09:30:00", "000001"}),
    };
    const std::vector<std::string> titles[] = {
        big5All({"序號", "名目本金", "成交對象", "交易員", "己方單號", "對方單號", "契約形式",
                 "連結指標", "買賣別", "成交利率", "成交時間", "成交編號"}),
        big5All({"序號", "到期日", "成交對象", "交易員", "己方單號", "對方單號", "契約年限",
                 "連結指標", "買賣別", "成交利率", "名目本金", "成交時間", "成交編號"}),
    };
    for (size_t i = 0; i < 2; ++i) {
        const TwinDesk &d = kTwinDesks[i];
        ASSERT_EQ(d.line(kD1).size(), d.lineLength) << d.name;
        TwinWindow w(d);
        w.openWithDeals({kD1});
        ASSERT_EQ(w.engine->shown().size(), 2u) << d.name;
        EXPECT_EQ(w.engine->shown()[0], titles[i]) << d.name;
        EXPECT_EQ(w.engine->shown()[1], expected[i]) << d.name;
        EXPECT_EQ(w.boxes.count(), 0) << d.name;
    }
    // A blank firm shows "****" on the IRS desk, nothing on the FRA desk.
    TwinDeal unknown = kD1;
    unknown.firm = "    ";
    const char *firm[] = {"", "****"};
    for (size_t i = 0; i < 2; ++i) {
        TwinWindow w(kTwinDesks[i]);
        w.openWithDeals({unknown});
        EXPECT_EQ(w.column("成交對象"), std::vector<std::string>{firm[i]}) << kTwinDesks[i].name;
    }
}

TEST(DealQueryTwins, DisplayConversions)
{
    struct Case {
        int display;
        const char *raw;
        const char *shown[2];
        int logged[2]; // level-1 lines
    } cases[] = {
        {0, " abc ", {"abc", "abc"}, {0, 0}},
        {2, "X", {"", ""}, {0, 0}},
        {6, "001.8500", {"1.850", "1.850"}, {0, 0}},
        {7, "1234.6", {"1,234.6", "1,235"}, {0, 0}},
        {7, "   5.00", {"5.0", "5"}, {0, 0}},
        {11, "  ", {"", ""}, {0, 0}},
        {11, "1234.5678", {"1234.5678", "1,234.568"}, {0, 0}},
        {11, "  10.00", {"  10.00", "10.0"}, {0, 0}},
        {15, "0200", {"2x0", "2年0月"}, {0, 0}},
        {15, "1006", {"10x6", "10年6月"}, {0, 0}},
        {15, "ab06", {"0x6", "0年6月"}, {0, 0}},
        {16, "20281214", {"", "2028/12/14"}, {0, 0}},
        {16, "2028", {"", "2028//"}, {0, 0}},
        {10, "093005", {"09:30:05", "09:30:05"}, {0, 0}},
        // A number no conversion reads shows as it came, trimmed, and is logged.
        {6, " 1.8x ", {"1.8x", "1.8x"}, {1, 1}},
        {11, " x ", {" x ", "x"}, {0, 1}},
    };
    for (const Case &c : cases)
        for (size_t i = 0; i < 2; ++i) {
            korztest::LogRecorder log;
            EXPECT_EQ(kTwinDesks[i].profile().format(c.display, c.raw), big5(c.shown[i]))
                << kTwinDesks[i].name << " " << c.display << " [" << c.raw << "]";
            EXPECT_EQ(log.count(1), c.logged[i])
                << kTwinDesks[i].name << " " << c.display << " [" << c.raw << "]";
        }
}

TEST(DealQueryTwins, AValueNoConversionReadsShowsAsItCame)
{
    TwinDeal odd = kD1;
    odd.rate = "1.8x    ";
    for (const TwinDesk &d : kTwinDesks) {
        TwinWindow w(d);
        korztest::LogRecorder log;
        w.openWithDeals({odd});
        EXPECT_EQ(w.column(d.rateTitle), std::vector<std::string>{"1.8x"}) << d.name;
        EXPECT_TRUE(log.has(big5("成：數值無法轉換[1.8x]"), 1)) << d.name;
        EXPECT_EQ(w.boxes.count(), 0) << d.name;
    }
}

TEST(DealQueryTwins, ASideOtherThanBOrSShowsNothingAndCountsAsASell)
{
    TwinDeal odd = kD1;
    odd.side = 'X';
    for (const TwinDesk &d : kTwinDesks) {
        TwinWindow w(d);
        w.openWithDeals({odd, kD3});
        // The bond forward and option windows show the later deal (kD3) first.
        const bool latestFirst = &d == &kTwinDesks[kFor] || &d == &kTwinDesks[kOpt];
        EXPECT_EQ(w.column("買賣別"), latestFirst ? big5All({"買進", ""}) : big5All({"", "買進"}))
            << d.name;
        EXPECT_EQ(w.engine->total(0), "      2.5") << d.name;
        EXPECT_EQ(w.engine->total(1), "      5.0") << d.name;
    }
}

TEST(DealQueryTwins, TheTradersLimit)
{
    auto lines = [](std::initializer_list<const char *> numbers) {
        const char *captions[] = {"一年期 ", "二年期 ", "三年期 ",
                                  "四年期 ", "五年期 ", "五年以上 "};
        std::vector<std::string> out;
        size_t i = 0;
        for (const char *n : numbers)
            out.push_back(big5(captions[i++]) + n);
        return out;
    };
    const std::vector<std::string> own =
        lines({"        30", "        25", "        20", "        15", "        10", "      5"});
    const std::vector<std::string> none =
        lines({"         0", "         0", "         0", "         0", "         0", "      0"});
    struct Case {
        const char *what;
        int trader; // index in the trader selector; -1 the user himself
        const char *error;
        const char *limit[2];
        std::vector<std::string> quotaLines[2];
    } cases[] = {
        {"his own limits", -1, "0000", {"50 億元", "一年期         30"}, {{}, own}},
        // A trader without a quota line; the refill also after "no deals".
        {"no quota line", 2, "0001", {"0 億元", "一年期          0"}, {{}, none}},
        {"no right", 2, "0002", {"0 億元", "一年期          0"}, {{}, none}},
    };
    for (const Case &c : cases)
        for (size_t i = 0; i < 2; ++i) {
            TwinWindow w(kTwinDesks[i]);
            w.openToQuery();
            if (c.trader >= 0)
                w.engine->TraderChanged(c.trader);
            w.engine->ProcessTcpData(w.reply(kTwinDesks[i].reply, c.error, "777"));
            EXPECT_EQ(w.engine->limitText(), big5(c.limit[i])) << c.what << kTwinDesks[i].name;
            EXPECT_EQ(w.engine->quotaLines(), c.quotaLines[i]) << c.what << kTwinDesks[i].name;
        }

    // Another trader: the FRA label empties, the IRS limits stay until the
    // next reply; another line of them can be chosen.
    const char *kept[] = {"", "一年期         30"};
    for (size_t i = 0; i < 2; ++i) {
        TwinWindow w(kTwinDesks[i]);
        w.openToQuery();
        w.engine->ProcessTcpData(w.reply(kTwinDesks[i].reply, "0001"));
        w.engine->TraderChanged(2);
        EXPECT_EQ(w.engine->limitText(), big5(kept[i])) << kTwinDesks[i].name;
        w.engine->BrokerChanged(0);
        EXPECT_EQ(w.engine->limitText(), big5(kept[i])) << kTwinDesks[i].name;
    }
    TwinWindow w(kTwinDesks[kIrs]);
    w.openToQuery();
    w.engine->ProcessTcpData(w.reply("0541", "0001"));
    w.engine->QuotaChanged(5);
    EXPECT_EQ(w.engine->limitText(), big5("五年以上       5"));
    // The next reply chooses the first line again.
    w.engine->cmdQueryClick();
    w.engine->ProcessTcpData(w.reply("0541", "0001"));
    EXPECT_EQ(w.engine->quotaIndex(), 0);
}

TEST(DealQueryTwins, AWindowGoneWhileItsNoDealsBoxIsOpenRefillsNothing)
{
    TwinWindow w(kTwinDesks[kIrs]);
    w.openToQuery();
    w.boxes.onShow([&w](const MessageBoxRequest &) { w.engine.reset(); });
    w.engine->ProcessTcpData(w.reply("0541", "0001"));
    EXPECT_FALSE(w.engine);
    EXPECT_EQ(w.boxes.count(), 1);
}

TEST(DealQueryTwins, ARateIndexPrintsInItsColumnsWidth)
{
    TwinDeal longIndex = kD1;
    longIndex.index = "Taibir02";
    // FRA prints 15 bytes of it, IRS 6 (upper-cased as shown).
    const char *cell[] = {" Taibir02        ", " TAIBIR "};
    for (size_t i = 0; i < 2; ++i) {
        TwinWindow w(kTwinDesks[i]);
        w.openWithDeals({longIndex});
        w.engine->BtnPrnClick();
        ASSERT_EQ(w.printed.size(), 14u) << kTwinDesks[i].name;
        EXPECT_NE(w.printed[12].find(cell[i]), std::string::npos)
            << kTwinDesks[i].name << " [" << w.printed[12] << "]";
    }
}

// Every desk's window opens on its own order: FRA by 名目本金 (largest
// first, as numbers), IRS by 到期日 (latest first), the bond desks by 成交時間
// (latest first); rows equal there by 成交對象, then 交易員. Seven deals whose
// keys come in another order in the file, and would come in yet another by
// any other key, direction or comparison (191 億 before 5 億 only as numbers;
// equal dates or times leave 大華證券 before 永昌票券; equal firms too leave
// 王大明 before 李小華, first in Big5 and last in Unicode, against the order
// of their numbers and of the file).
TEST(DealQueryTwins, EachDeskOpensOnItsOwnOrder)
{
    const auto deal = [](const char *number, const char *time, const char *maturity,
                         const char *notional, const char *firm, const char *trader = "王大明") {
        return TwinDeal{"T0001",    trader,   time, "0200",  maturity, 'B',
                        "001.8500", notional, firm, "Q0001", number,   "Taibor"};
    };
    const std::vector<TwinDeal> deals = {
        deal("000001", "093000", "20281214", "   5.00", "0003"),
        deal("000006", "100000", "20300101", "  50.00", "0002", "李小華"),
        deal("000002", "101500", "20271214", " 191.00", "0002"),
        deal("000003", "111500", "20310115", "   1.00", "0003"),
        deal("000004", "090500", "20290601", "  10.00", "0003"),
        deal("000005", "090500", "20290601", "  10.00", "0002"),
        deal("000007", "100000", "20300101", "  50.00", "0002"),
    };
    const std::vector<std::string> byNotional = {"000002", "000007", "000006", "000005",
                                                 "000004", "000001", "000003"};
    const std::vector<std::string> byMaturity = {"000003", "000007", "000006", "000005",
                                                 "000004", "000001", "000002"};
    const std::vector<std::string> byTime = {"000003", "000002", "000007", "000006",
                                             "000001", "000005", "000004"};
    const struct {
        size_t desk;
        const char *first; // the column the order shows first
        const std::vector<std::string> &numbers;
    } cases[] = {
        {kFra, "名目本金", byNotional},
        {kIrs, "到期日", byMaturity},
        {kFor, "成交時間", byTime},
        {kOpt, "成交時間", byTime},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(kTwinDesks[c.desk].name);
        TwinWindow w(kTwinDesks[c.desk]);
        w.openWithDeals(deals);
        ASSERT_EQ(w.engine->shown().size(), deals.size() + 1);
        EXPECT_EQ(w.engine->shown()[0][1], big5(c.first));
        EXPECT_EQ(w.column("成交編號"), c.numbers);
    }
}

TEST(DealQueryTwins, ALayoutWithoutPAR0OrdersTheNextFillByTheFallback)
{
    struct Case {
        const char *title;
        std::vector<std::string> column;
    } cases[] = {
        {"成交時間", {"11:15:00", "10:15:00", "09:30:00"}},
        {"到期日", {"2031/01/15", "2028/12/14", "2027/12/14"}},
    };
    for (size_t i = 0; i < 2; ++i) {
        TwinWindow w(kTwinDesks[i]);
        w.openWithDeals({kD1, kD2, kD3});
        // Another order first: 成交編號 ascending.
        w.sortAnswer = i == kFra ? "b123456789a,000000" : "c123456789ab,000000";
        w.engine->BtnSortClick();
        ASSERT_EQ(w.engine->shown()[0][1], big5("成交編號")) << kTwinDesks[i].name;

        const std::string file = w.env.ap->UserDir + "layout.ini";
        w.engine->LoadSortSpec(file + ",Window1");
        w.engine->cmdQueryClick();
        w.answerWithDeals({kD1, kD2, kD3});
        EXPECT_EQ(w.engine->shown()[0][1], big5(cases[i].title)) << kTwinDesks[i].name;
        EXPECT_EQ(w.column(cases[i].title), cases[i].column) << kTwinDesks[i].name;
        // An order one data column short is refused the same way.
        WriteIniValue("Window2", "PAR0", file, w.engine->sortSpec().substr(1));
        w.engine->LoadSortSpec(file + ",Window2");
        EXPECT_EQ(w.engine->sortSpec(), w.profile.fallbackSpec) << kTwinDesks[i].name;
    }
}

TEST(DealQueryTwins, AnOwnDealWithAListedNumberReplacesItsLine)
{
    for (const TwinDesk &d : kTwinDesks) {
        TwinWindow w(d);
        w.openWithDeals({kD1, kD2});
        TwinDeal changed = kD1;
        changed.notional = "   7.00";
        w.engine->ProcessTcpData(w.ownDeal(d.line(changed)));
        EXPECT_EQ(w.engine->ownDeals(), (std::vector<std::string>{d.line(changed), d.line(kD2)}))
            << d.name;
        std::vector<std::string> notional =
            w.column(w.profile.columns[size_t(w.profile.amountColumn)].title);
        std::sort(notional.begin(), notional.end());
        EXPECT_EQ(notional, (std::vector<std::string>{"10.0", "7.0"})) << d.name;
        // A new number comes first.
        w.engine->ProcessTcpData(w.ownDeal(d.line(kD3)));
        EXPECT_EQ(w.engine->ownDeals().front(), d.line(kD3)) << d.name;
        EXPECT_EQ(w.engine->shown().size(), 4u) << d.name;
    }
}

TEST(DealQueryTwins, CopyAndPrintHeads)
{
    const std::string t = "\t";
    const std::string fourth[] = {
        big5("累計成交") + t + "     15.0" + t + big5("億元") + t + big5("交易員限額") + t +
            big5("50 億元") + t + big5("億元"),
        big5("累計成交") + t + "     15.0" + t + big5("億元") + t + big5("交易員限額") + t +
            big5("一年期         30") + t + big5("億元"),
    };
    const std::string first[] = {std::string(70, ' ') + big5("遠期利率協定-成交狀況查詢"),
                                 std::string(70, ' ') + big5("利率交換-成交狀況查詢")};
    const std::string ninth[] = {
        twinPad(big5("累計成交 : ") + "     15.0" + big5("億元"), 31) + " " +
            big5("交易員限額 : 50 億元"),
        twinPad(big5("累計成交 : ") + "     15.0" + big5("億元"), 31) + " " +
            big5("交易員限額 : 一年期         30億元"),
    };
    for (size_t i = 0; i < 2; ++i) {
        TwinWindow w(kTwinDesks[i]);
        w.openWithDeals({kD1, kD2});
        w.engine->BtnCopyClick(DealSelection{0, 1, 3, 1});
        const std::vector<std::string> copy = twinLines(w.copied);
        ASSERT_EQ(copy.size(), 6u) << kTwinDesks[i].name;
        EXPECT_EQ(copy[3], fourth[i]) << kTwinDesks[i].name;
        w.engine->BtnPrnClick();
        ASSERT_EQ(w.printed.size(), 15u) << kTwinDesks[i].name;
        EXPECT_EQ(w.printed[0], first[i]) << kTwinDesks[i].name;
        EXPECT_EQ(w.printed[8], ninth[i]) << kTwinDesks[i].name;
    }

    // The IRS title and row lines: twelve cells after column 0, each in the
    // print width of the column the order names there.
    TwinWindow w(kTwinDesks[kIrs]);
    w.openWithDeals({kD1});
    w.engine->QuotaChanged(5);
    w.engine->BtnCopyClick(DealSelection{0, 1, 3, 1});
    EXPECT_NE(w.copied.find(big5("交易員限額\t五年以上       5\t億元")), std::string::npos);
    w.engine->BtnPrnClick();
    ASSERT_EQ(w.printed.size(), 14u);
    EXPECT_EQ(w.printed[10],
              big5("序號") + " " + std::string(9, ' ') + big5("到期日") + " " + big5("成交對象") +
                  "   " + big5("交易員") + "     " + big5("己方單號") + " " + big5("對方單號") +
                  " " + big5("契約年限") + " " + big5("連結指") + " " + big5("買賣別") + " " +
                  big5("成交利率") + " " + std::string(7, ' ') + big5("名目本金") + " " +
                  big5("成交時間") + " " + big5("成交編號") + "  ");
    EXPECT_EQ(w.printed[12], "   1 " + std::string(5, ' ') + "2028/12/14 " + big5("大華證券") +
                                 "   " + big5("王大明") + "     Q0001    T0007    " +
                                 big5("2年0月") + "   TAIBOR " + big5("買進") + "      1.850 " +
                                 std::string(12, ' ') + "5.0 09:30:00 000001    ");
}

TEST(DealQueryTwins, AQueryOrItsDownloadEndsOnTheSixteenthTick)
{
    for (const TwinDesk &d : kTwinDesks)
        for (bool downloading : {false, true}) {
            TwinWindow w(d);
            w.openToQuery();
            if (downloading)
                w.engine->ProcessTcpData(w.reply(d.reply, "0000", "777"));
            for (int i = 0; i < 15; ++i)
                w.engine->queryWait().tick();
            EXPECT_FALSE(w.engine->queryEnabled()) << d.name << downloading;
            w.engine->queryWait().tick();
            ASSERT_EQ(w.boxes.count(), 1) << d.name << downloading;
            EXPECT_EQ(w.boxes.lastText(), QString::fromUtf8("超過查詢時間！"));
            EXPECT_TRUE(w.engine->queryEnabled()) << d.name << downloading;
        }
}

TEST(DealQueryTwins, TheSelectorsAfterTheFile)
{
    const bool enabled[] = {false, true};
    for (const char *status : {"0000", "0003"})
        for (size_t i = 0; i < 2; ++i) {
            TwinWindow w(kTwinDesks[i]);
            w.openToQuery();
            w.engine->traders().SetEnabled(false);
            w.engine->brokers().SetEnabled(false);
            DeskDownloads::write("777", kTwinDesks[i].line(kD1) + "\r\n");
            w.engine->ProcessTcpData(w.reply(kTwinDesks[i].reply, "0000", "777"));
            w.engine->FileDone(std::string(status) + "777");
            // Three traders (all, 王大明, 林經理) and three firm entries.
            EXPECT_EQ(w.engine->traders().Enabled(), enabled[i]) << kTwinDesks[i].name << status;
            EXPECT_EQ(w.engine->brokers().Enabled(), enabled[i]) << kTwinDesks[i].name << status;
        }
}

TEST(DealQueryTwins, TheQuerysLogLines)
{
    const bool logged[] = {true, false};
    for (size_t i = 0; i < 2; ++i) {
        TwinWindow w(kTwinDesks[i]);
        korztest::LogRecorder log;
        w.openWithDeals({kD1});
        EXPECT_EQ(log.has("It is FDisplayMySelfData", 0), logged[i]) << kTwinDesks[i].name;
        EXPECT_EQ(log.has(big5("成交資料有 1 筆資料"), 0), logged[i]) << kTwinDesks[i].name;
    }
}

TEST(DealQueryTwins, TheTraderListsDownloadEndsOnTheThirtyFirstTick)
{
    for (const TwinDesk &d : kTwinDesks) {
        TwinWindow w(d);
        w.engine->FormCreate();
        for (int i = 0; i < 10; ++i)
            w.engine->traderListWait().tick();
        // The list is ready but its file never comes: the wait goes on.
        w.engine->ProcessTcpData(w.reply("0594", "0000", "UXX"));
        for (int i = 10; i < 30; ++i)
            w.engine->traderListWait().tick();
        EXPECT_EQ(w.boxes.count(), 0) << d.name;
        w.engine->traderListWait().tick();
        ASSERT_EQ(w.boxes.count(), 1) << d.name;
        EXPECT_EQ(w.boxes.lastText(), QString::fromUtf8("無法取得交易員名單,查詢失敗！"));
        EXPECT_EQ(w.engine->info(), big5("查詢失敗！")) << d.name;
        // A list that comes after the window gave up asks nothing.
        const size_t sent = w.main.records().size();
        w.engine->FileDone("0000UXX");
        EXPECT_EQ(w.main.records().size(), sent) << d.name;
        EXPECT_FALSE(w.engine->queryEnabled()) << d.name;
    }
}

// The bond forward window's own column: its deal line, conversions, limit,
// totals, print head and fallback order.
namespace
{
const TwinDeal kF1{"Q0001",    "王大明",  "093000", "0300",  "20281214", 'B',
                   "001.8500", "   5.00", "0002",   "T0007", "000001",   "a10101"};
const TwinDeal kF2{"T0002",    "王大明",  "101500", "0100",  "20270115", 'S',
                   "001.7000", "  10.25", "0003",   "Q0004", "000002",   "B20202"};
const TwinDeal kF3{"T0003",    "王大明",  "111500", "0000",  "20270122", 'X',
                   "001.6000", "   2.50", "0002",   "Q0009", "000003",   "C3"};
} // namespace

TEST(DealQueryTwins, TheBondForwardDealLineIntoItsCells)
{
    TwinWindow w(kTwinDesks[kFor]);
    ASSERT_EQ(forTwinLine(kF1).size(), 109u);
    w.openWithDeals({kF1, kF2, kF3});
    // 成交時間 first, the latest deal first; the bond (shown column 6)
    // upper-cased; a term of 0 weeks and a side neither B nor S empty.
    const std::vector<std::vector<std::string>> expected = {
        big5All({"序號", "成交時間", "成交對象", "交易員", "己方單號", "對方單號", "債券代號",
                 "契約期限", "到期日", "買賣別", "成交利率", "面額(億)", "成交編號"}),
        big5All({"1", "11:15:00", "大華證券", "王大明", "T0003", "Q0009", "C3", "", "2027/01/22",
                 "", "1.6000", "2.5", "000003"}),
        big5All({"2", "10:15:00", "永昌票券", "王大明", "T0002", "Q0004", "B20202", "1 週",
                 "2027/01/15", "賣出", "1.7000", "10.25", "000002"}),
        big5All({"3", "09:30:00", "大華證券", "王大明", "Q0001", "T0007", "A10101", "3 週",
                 "2028/12/14", "買進", "1.8500", "5.0", "000001"}),
    };
    EXPECT_EQ(w.engine->shown(), expected);
    // The other side counts as a sale.
    const std::string totals[] = {"      5.0", "    12.75", "    17.75", "    -7.75"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.engine->total(i), totals[i]) << i;
    EXPECT_EQ(w.boxes.count(), 0);
}

TEST(DealQueryTwins, TheBondForwardConversions)
{
    const struct {
        int display;
        const char *raw;
        const char *shown;
    } cases[] = {
        {6, "001.8500", "1.8500"},
        {6, "  12345.6", "12,345.6000"},
        {6, "  ", ""},
        {11, "  10.00", "10.0"},
        {11, "1234.5678", "1,234.568"},
        {11, "  ", ""},
        {16, "20281214", "2028/12/14"},
        {16, "2028121", "2028121"},
        {16, "", ""},
        {17, "03", "3 週"},
        {17, "12", "12 週"},
        {17, "00", ""},
        {17, "-1", ""},
        {17, "2x", ""},
        {17, "  ", ""},
        {2, "S", "賣出"},
        {10, "093005", "09:30:05"},
        {0, " a1 ", "a1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ForDealCellText(c.display, c.raw), big5(c.shown))
            << c.display << " [" << c.raw << "]";
}

TEST(DealQueryTwins, TheBondForwardLimitIsQuotaFieldOne)
{
    const struct {
        const char *what;
        int trader; // index in the trader selector; -1 the user himself
        const char *error;
        const char *limit;
    } cases[] = {
        {"his own limit", -1, "0000", "7 億元"},
        {"no quota line", 2, "0001", "0 億元"},
        {"no right", 2, "0002", "0 億元"},
    };
    for (const auto &c : cases) {
        TwinWindow w(kTwinDesks[kFor]);
        // Field 0 would show 50, field 2 40.
        w.quota.Lines = {twinQuotaLine("10001", {500000, 70000, 400000, 0, 0, 0, 0, 0, 0})};
        w.openToQuery();
        if (c.trader >= 0)
            w.engine->TraderChanged(c.trader);
        w.engine->ProcessTcpData(w.reply("0561", c.error, "777"));
        EXPECT_EQ(w.engine->limitText(), big5(c.limit)) << c.what;
    }
}

TEST(DealQueryTwins, TheBondForwardPrintAndFallbackOrder)
{
    TwinWindow w(kTwinDesks[kFor]);
    w.quota.Lines = {twinQuotaLine("10001", {500000, 70000, 0, 0, 0, 0, 0, 0, 0})};
    w.openWithDeals({kF1, kF2});
    w.engine->BtnPrnClick();
    ASSERT_EQ(w.printed.size(), 14u);
    EXPECT_EQ(w.printed[0], std::string(50, ' ') + big5("債券遠期-成交狀況查詢"));
    EXPECT_EQ(w.printed[2], std::string(96, ' ') + big5("列表日期:") + "2026/12/14");
    EXPECT_EQ(w.printed[4], std::string(120, '='));
    EXPECT_EQ(w.printed[6], twinPad(big5("累計買進 : ") + "      5.0" + big5("億元"), 31) + " " +
                                twinPad(big5("累計成交 : ") + "    15.25" + big5("億元"), 27) +
                                " " + big5("成交日期 : ") + "2026/12/14");
    EXPECT_EQ(w.printed[7], twinPad(big5("累計賣出 : ") + "    10.25" + big5("億元"), 31) + " " +
                                twinPad(big5("買賣超　 : ") + "    -5.25" + big5("億元"), 27) +
                                " " + big5("交易員限額 : ") + big5("7 億元"));
    EXPECT_EQ(w.printed[8], std::string(120, '-'));
    EXPECT_EQ(w.printed[10], std::string(120, '-'));
    EXPECT_EQ(w.printed[13], std::string(120, '='));

    // A layout without PAR0, or with one too short, gives the initial order.
    const std::string file = w.env.ap->UserDir + "layout.ini";
    WriteIniValue("Window2", "PAR0", file, "c123456789ab,00000");
    for (const char *section : {"Window1", "Window2"}) {
        w.sortAnswer = "c123456789ab,000000";
        w.engine->BtnSortClick();
        w.engine->LoadSortSpec(file + "," + section);
        EXPECT_EQ(w.engine->sortSpec(), "b123456789ac,100000") << section;
    }
}

// The bond option window's own column: its deal line, conversions, the Delta
// sum, limit, copy and print heads and fallback order.
namespace
{
struct OptDeal {
    std::string ticket, time, bond, strike, underlying, maturity;
    char type, side;
    std::string volatility, face, premium, delta, firm, other, number;
};

// The bytes the window does not read hold digits.
std::string optDealLine(const OptDeal &d)
{
    return "0001" + d.ticket + twinPad(big5("王大明"), 10) + "20261214" + d.time + "77" +
           twinPad(d.bond, 7) + "88" + d.strike + d.underlying + d.maturity + d.type + d.side +
           "442" + d.volatility + d.face + d.premium + d.delta + "7" + d.firm + "6465666768" +
           d.other + d.number;
}

const OptDeal kO1{"Q0001",        "093000",   "a140101", "001.75",   "001.6800",
                  "20261221",     'C',        'B',       "012.5000", "   5.00",
                  "000001234567", "  0.5432", "0002",    "T0007",    "000001"};
const OptDeal kO2{"T0002",        "101500",   "B150202", "002.00",   "001.9000",
                  "20261228",     'P',        'S',       "013.2500", "  10.25",
                  "000000987654", " -0.4321", "0003",    "Q0004",    "000002"};
// A type neither C nor P, a short maturity, no underlying rate and no premium.
const OptDeal kO3{"T0003",        "111500",   "C3",   "001.50",   "        ",
                  "202701  ",     'X',        'B',    "000.0000", "   2.50",
                  "            ", "  1.2000", "0002", "Q0009",    "000003"};
} // namespace

TEST(DealQueryTwins, TheBondOptionDealLineIntoItsCells)
{
    TwinWindow w(kTwinDesks[kOpt]);
    ASSERT_EQ(optDealLine(kO1).size(), 132u);
    w.openToQuery();
    DeskDownloads::write("777", optDealLine(kO1) + "\r\n" + optDealLine(kO2) + "\r\n" +
                                    optDealLine(kO3) + "\r\n");
    w.engine->ProcessTcpData(w.reply("0581", "0000", "777"));
    w.engine->FileDone("0000777");
    // 成交時間 first, the latest deal first; the bond upper-cased.
    const std::vector<std::vector<std::string>> expected = {
        big5All({"序號", "成交時間", "成交對象", "交易員", "己方單號", "對方單號", "債券代號",
                 "履約利率", "標的利率", "到期日", "買賣權", "買賣別", "波動度", "面額(億)",
                 "權利金(元)", "成交編號", "Delta"}),
        big5All({"1", "11:15:00", "大華證券", "王大明", "T0003", "Q0009", "C3", "1.50", "",
                 "2027/01/  ", "", "買進", "0.00", "2.5", "", "000003", "1.20"}),
        big5All({"2", "10:15:00", "永昌票券", "王大明", "T0002", "Q0004", "B150202", "2.00",
                 "1.9000", "2026/12/28", "Put", "賣出", "13.25", "10.25", "987,654", "000002",
                 "-0.4321"}),
        big5All({"3", "09:30:00", "大華證券", "王大明", "Q0001", "T0007", "A140101", "1.75",
                 "1.6800", "2026/12/21", "Call", "買進", "12.50", "5.0", "1,234,567", "000001",
                 "0.5432"}),
    };
    EXPECT_EQ(w.engine->shown(), expected);
    // The face by side; the Delta of every deal, sales too.
    const std::string totals[] = {"      7.5", "    10.25", "    17.75", "    -2.75"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.engine->total(i), totals[i]) << i;
    EXPECT_EQ(w.engine->sumText(), "   1.3111");
    EXPECT_EQ(w.boxes.count(), 0);

    // The own deal 0582 of the user (trader at 32-41) replaces its line by
    // the deal number at 127-132 and the sum follows.
    OptDeal changed = kO2;
    changed.delta = " -1.0000";
    w.engine->ProcessTcpData(w.ownDeal(optDealLine(changed)));
    EXPECT_EQ(w.engine->sumText(), "   0.7432");
    EXPECT_EQ(w.engine->shown().size(), 4u);
}

TEST(DealQueryTwins, TheBondOptionConversions)
{
    const struct {
        int display;
        const char *raw;
        const char *shown;
    } cases[] = {
        {4, "001.6800", "1.6800"},
        {4, "1234.5", "1,234.5000"},
        {4, "  ", ""},
        {6, "012.5000", "12.50"},
        {6, "1.23456", "1.2346"},
        {6, "1234.1", "1,234.10"},
        // A sale's Delta under 1 keeps its sign; one that rounds to zero has none.
        {6, " -0.4321", "-0.4321"},
        {6, "-0.00001", "0.00"},
        {7, "000001234567", "1,234,567"},
        {7, "  ", ""},
        {11, "   5.00", "5.0"},
        {16, "20261221", "2026/12/21"},
        // Cut by position, whatever its length.
        {16, "2027012", "2027/01/2"},
        {16, "", "//"},
        {19, "C", "Call"},
        {19, " P ", "Put"},
        {19, "c", ""},
        {19, "X", ""},
        {2, "S", "賣出"},
        {10, "093005", "09:30:05"},
        {0, " a1 ", "a1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OptDealCellText(c.display, c.raw), big5(c.shown))
            << c.display << " [" << c.raw << "]";
}

TEST(DealQueryTwins, TheBondOptionLimitIsQuotaFieldTwo)
{
    const struct {
        const char *what;
        int trader; // index in the trader selector; -1 the user himself
        const char *error;
        const char *limit;
    } cases[] = {
        {"his own limit", -1, "0000", "40 億元"},
        {"no quota line", 2, "0001", "0 億元"},
        {"no right", 2, "0002", "0 億元"},
    };
    for (const auto &c : cases) {
        TwinWindow w(kTwinDesks[kOpt]);
        // Field 0 would show 50, field 1 7.
        w.quota.Lines = {twinQuotaLine("10001", {500000, 70000, 400000, 0, 0, 0, 0, 0, 0})};
        w.openToQuery();
        if (c.trader >= 0)
            w.engine->TraderChanged(c.trader);
        w.engine->ProcessTcpData(w.reply("0581", c.error, "777"));
        EXPECT_EQ(w.engine->limitText(), big5(c.limit)) << c.what;
    }
}

TEST(DealQueryTwins, TheBondOptionCopyPrintAndFallbackOrder)
{
    TwinWindow w(kTwinDesks[kOpt]);
    w.quota.Lines = {twinQuotaLine("10001", {0, 0, 400000, 0, 0, 0, 0, 0, 0})};
    w.openToQuery();
    DeskDownloads::write("777", optDealLine(kO1) + "\r\n" + optDealLine(kO2) + "\r\n");
    w.engine->ProcessTcpData(w.reply("0581", "0000", "777"));
    w.engine->FileDone("0000777");

    // The copy: "證券商", the titles straight after the sales, neither the
    // limit nor the Delta sum.
    const std::string t = "\t";
    w.engine->BtnCopyClick(DealSelection{0, 1, 2, 1});
    std::vector<std::string> copy = twinLines(w.copied);
    ASSERT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy[0].substr(0, 7), big5("證券商") + t);
    copy.erase(copy.begin());
    EXPECT_EQ(copy,
              (std::vector<std::string>{big5("累計買進") + t + "      5.0" + t + big5("億元") + t +
                                            big5("買賣超") + t + "    -5.25" + t + big5("億元") +
                                            t + big5("成交日期") + t + "2026/12/14",
                                        big5("累計賣出") + t + "    10.25" + t + big5("億元"),
                                        big5("序號") + t + big5("成交時間") + t + big5("成交對象"),
                                        "1" + t + "10:15:00" + t + big5("永昌票券")}));

    w.engine->BtnPrnClick();
    ASSERT_EQ(w.printed.size(), 15u);
    EXPECT_EQ(w.printed[0], std::string(65, ' ') + big5("債券選擇權-成交狀況查詢"));
    EXPECT_EQ(w.printed[1], std::string(120, ' '));
    EXPECT_EQ(w.printed[2], std::string(120, ' ') + big5("列表日期:") + "2026/12/14");
    EXPECT_EQ(w.printed[4], std::string(158, '='));
    EXPECT_EQ(w.printed[6], twinPad(big5("累計買進 : ") + "      5.0" + big5("億元"), 31) + " " +
                                twinPad(big5("買賣超 :  ") + "    -5.25" + big5("億元"), 27) + " " +
                                big5("成交日期 : ") + "2026/12/14");
    EXPECT_EQ(w.printed[7], twinPad(big5("累計賣出 : ") + "    10.25" + big5("億元"), 31));
    EXPECT_EQ(w.printed[8], twinPad(big5("累計成交 : ") + "    15.25" + big5("億元"), 31) + " ");
    EXPECT_EQ(w.printed[9], std::string(158, '-'));
    EXPECT_EQ(w.printed[11], std::string(158, '-'));
    EXPECT_EQ(w.printed[14], std::string(158, '='));
    // Sixteen cells after the number, each in its print width: the Delta
    // last in 8.
    EXPECT_EQ(w.printed[12].substr(w.printed[12].size() - 9), "  -0.4321");

    // A layout without PAR0, or with one shorter than 23, gives the initial order.
    const std::string file = w.env.ap->UserDir + "layout.ini";
    WriteIniValue("Window2", "PAR0", file, "g123456789abcdef,00000");
    for (const char *section : {"Window1", "Window2"}) {
        w.sortAnswer = "g123456789abcdef,000000";
        w.engine->BtnSortClick();
        w.engine->LoadSortSpec(file + "," + section);
        EXPECT_EQ(w.engine->sortSpec(), "e123456789abcdfg,100000") << section;
    }
}

namespace
{

// A sort specification: the three key columns first, then the others in
// their order; directions and types as given.
std::string twinSpec(const DealQueryProfile &p, std::vector<int> keys, const char *directions,
                     const char *types)
{
    auto ch = [](int c) { return char(c < 10 ? '0' + c : 'a' + c - 10); };
    std::string order;
    for (int c : keys)
        order += ch(c);
    for (int c = 1; c < int(p.columns.size()); ++c)
        if (std::find(keys.begin(), keys.end(), c) == keys.end())
            order += ch(c);
    return order + "," + directions + types;
}

// The n-th deal of a day whose values repeat, so that rows sort equal on
// every key now and then; a new deal number each.
TwinDeal twinDealNumbered(int n, int number)
{
    static const char *const products[] = {"0200", "0503", "0100"};
    static const char *const maturities[] = {"20281214", "20310115", "20271214"};
    static const char *const rates[] = {"001.8500", "001.7000", "001.6000", "001.7000"};
    static const char *const notionals[] = {"   5.00", "  10.00", "   2.50", "   5.00", "  12.00"};
    char time[8], ticket[8], other[8], num[8];
    std::snprintf(time, sizeof time, "%02d%02d00", 9 + n % 5, (n * 7) % 60);
    std::snprintf(ticket, sizeof ticket, "T%04d", n % 10000);
    std::snprintf(other, sizeof other, "Q%04d", (n * 3) % 10000);
    std::snprintf(num, sizeof num, "%06d", number);
    return TwinDeal{ticket,
                    "王大明",
                    time,
                    products[n % 3],
                    maturities[n % 3],
                    n % 3 == 1 ? 'S' : 'B',
                    rates[n % 4],
                    notionals[n % 5],
                    n % 2 ? "0002" : "0003",
                    other,
                    num,
                    n % 4 == 3 ? "CP90" : "Taibor"};
}

} // namespace

// An own deal costs its row: it is placed where a fill of the own-deal list
// places it (rows that sort equal stay in the list's order), a listed one is
// taken out and placed anew, and the totals follow; after each, a query that
// fills the window from the same lines shows the same rows and totals. Every
// desk, by its first order and by orders with many equal keys.
TEST(DealQueryTwins, AnOwnDealIsPlacedWhereAFillOfTheListPlacesIt)
{
    for (const TwinDesk &d : kTwinDesks) {
        const DealQueryProfile &p = d.profile();
        const std::vector<std::string> specs = {
            p.initialSpec,
            twinSpec(p, {p.amountColumn, p.sideColumn, p.brokerColumn}, "100", "100"),
            twinSpec(p, {p.sideColumn, p.brokerColumn, p.amountColumn}, "010", "001"),
        };
        for (const std::string &spec : specs) {
            TwinWindow w(d);
            std::vector<TwinDeal> deals;
            for (int n = 0; n < 12; ++n)
                deals.push_back(twinDealNumbered(n, 100 + n));
            w.openWithDeals(deals);
            w.sortAnswer = spec;
            w.engine->BtnSortClick();
            ASSERT_EQ(w.engine->sortSpec(), spec);
            w.engine->TakeShownChanges();
            for (int n = 12; n < 40; ++n) {
                // Every third a listed deal again, with its new values.
                TwinDeal deal = twinDealNumbered(n, n % 3 ? 100 + n : 100 + (n * 7 + 3) % n);
                const std::string what = std::string(d.name) + " " + spec + " deal " +
                                         std::to_string(n) + " number " + deal.number;
                const size_t before = w.engine->shown().size();
                w.engine->ProcessTcpData(w.ownDeal(d.line(deal)));
                const DealShownChanges changes = w.engine->TakeShownChanges();
                ASSERT_FALSE(changes.whole) << what;
                ASSERT_EQ(changes.edits.size(), 1u) << what;
                const DealShownEdit &e = changes.edits[0];
                EXPECT_EQ(e.from < 0, w.engine->shown().size() == before + 1) << what;
                const std::vector<std::string> &row = w.engine->shown()[size_t(e.to)];
                EXPECT_NE(std::find(row.begin(), row.end(), deal.number), row.end()) << what;
                const DealQueryEngine::Table placed = w.engine->shown();
                const std::string totals[5] = {w.engine->total(0), w.engine->total(1),
                                               w.engine->total(2), w.engine->total(3),
                                               w.engine->sumText()};
                EXPECT_EQ(w.engine->info(), big5("成交狀況查詢成功！")) << what;
                EXPECT_TRUE(w.engine->queryEnabled()) << what;

                // The same list filled anew by a query of the user's deals.
                std::string file;
                for (const std::string &l : w.engine->ownDeals())
                    file += l + "\r\n";
                w.engine->cmdQueryClick();
                DeskDownloads::write("778", file);
                w.engine->ProcessTcpData(w.reply(d.reply, "0000", "778"));
                w.engine->FileDone("0000778");
                ASSERT_TRUE(w.engine->TakeShownChanges().whole) << what;
                EXPECT_EQ(placed, w.engine->shown()) << what;
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(totals[i], w.engine->total(i)) << what << " total " << i;
                EXPECT_EQ(totals[4], w.engine->sumText()) << what;
            }
        }
    }
}
