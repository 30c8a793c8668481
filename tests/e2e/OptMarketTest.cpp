// The bond option deal query and market board against korzgw: another
// firm's call sell of A140101 (one week, strike 1.50) bought by dealer1
// comes into his open deal query through the own-deal broadcast 0582 with
// its premium and Delta, onto the board's row of the series through 0576,
// and into its call detail.
#include "MainWindowLogin.h"
#include "core/main/TfrmMain.h"
#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptMarket.h"
#include "desks/bondoption/TfrmOptTransactionQuery.h"
#include "platform/Big5Text.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace korz;

namespace optmarkete2e
{

using korztest::waitFor;

// The board's call latest; the query's shown columns in the initial order.
constexpr int kBoardCallLatest = 4;
enum ShownColumn {
    kBond = 6,
    kStrike = 7,
    kType = 10,
    kSide = 11,
    kVolatility = 12,
    kFace = 13,
    kPremium = 14,
    kDelta = 16
};

class OptGatewayTest : public korztest::MainWindowAtGateway
{
  protected:
    void registerDeskWindows() override { registerBondOptionWindows(); }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // dealer2's firm sells 3 calls of A140101, one week, strike 1.50 (the
    // second of the list) at 19; dealer1 buys one of them.
    std::string dealOneCall()
    {
        const std::string quote = command("opt-quote 0002 A140101 01 2 C S 3 19");
        if (quote.rfind("OK ", 0) != 0)
            return quote;
        const std::string ticket = quote.substr(3, quote.find(' ', 3) - 3);
        return command("opt-trade " + ticket + " 1 dealer1");
    }
    static std::vector<std::vector<std::string>> deals(const QPointer<TfrmOptTransactionQuery> &w)
    {
        std::vector<std::vector<std::string>> out;
        if (!w)
            return out;
        const auto &shown = w->engine().shown();
        for (size_t r = 1; r < shown.size(); ++r)
            if (!shown[r][15].empty())
                out.push_back(shown[r]);
        return out;
    }
    static int seriesRow(const QPointer<TfrmOptMarket> &b)
    {
        if (!b)
            return -1;
        const auto &rows = b->engine().rows();
        for (size_t r = 2; r < rows.size(); ++r)
            if (rows[r][1] == "A140101" && rows[r][2] == "01" && rows[r][3] == "001.50")
                return int(r);
        return -1;
    }
};

class OptDeskAtGateway : public OptGatewayTest
{
};

TEST_F(OptDeskAtGateway, ADealComesIntoTheQueryWithItsPremiumAndDelta)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return OptObj && !OptObj->TradeBonds.empty(); })) << logText();
    QPointer<TfrmOptTransactionQuery> q =
        openFromMenu<TfrmOptTransactionQuery>("mnuOptTransactionQuery");
    ASSERT_TRUE(q) << logText();
    EXPECT_EQ(q->Tag(), 405);
    ASSERT_TRUE(waitFor([&] { return q->engine().queryEnabled(); })) << logText();
    const size_t before = deals(q).size();

    const std::string dealt = dealOneCall();
    ASSERT_EQ(dealt.rfind("OK ", 0), 0u) << dealt;
    // Through 0582, at the top (the latest deal first).
    ASSERT_TRUE(waitFor([&] { return deals(q).size() == before + 1; })) << logText();
    const std::vector<std::string> bought = deals(q)[0];
    EXPECT_EQ(bought[kBond], "A140101");
    EXPECT_EQ(bought[kStrike], "1.50");
    EXPECT_EQ(bought[kType], "Call");
    EXPECT_EQ(bought[kSide], big5("買進"));
    EXPECT_EQ(bought[kVolatility], "19.00");
    EXPECT_EQ(bought[kFace], "1.0");
    // korzgw's model at 19% over the week to maturity of the sample bond's
    // yield: the premium of 1億 and the buyer's Delta, in the sum too.
    EXPECT_EQ(bought[kPremium], "21,292");
    EXPECT_EQ(bought[kDelta], "0.6046");
    double sum = 0;
    for (const std::vector<std::string> &d : deals(q)) {
        double delta = 0;
        ASSERT_TRUE(parseDecimalText(d[kDelta], delta)) << d[kDelta];
        sum += delta;
    }
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.4f", sum);
    EXPECT_EQ(trimText(q->engine().sumText()), expected);
    EXPECT_NE(logText().find("0582"), std::string::npos);

    // Asked again, the file has it too.
    q->engine().cmdQueryClick();
    ASSERT_TRUE(waitFor([&] {
        return q->engine().queryEnabled() && deals(q).size() == before + 1;
    })) << logText();
    EXPECT_EQ(deals(q)[0][kPremium], bought[kPremium]);
}

class OptMarketAtGateway : public OptGatewayTest
{
};

TEST_F(OptMarketAtGateway, ADealOnTheBoardAndInItsCallDetail)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return OptObj && !OptObj->TradeBonds.empty(); })) << logText();
    QPointer<TfrmOptMarket> b = openFromMenu<TfrmOptMarket>("mnuOptMarket");
    ASSERT_TRUE(b) << logText();
    EXPECT_EQ(b->Tag(), 406);
    ASSERT_TRUE(waitFor([&] { return b->btnCall->isEnabled(); })) << logText();

    const std::string dealt = dealOneCall();
    ASSERT_EQ(dealt.rfind("OK ", 0), 0u) << dealt;
    // Through 0576: the series' row and its call latest.
    ASSERT_TRUE(waitFor([&] {
        const int r = seriesRow(b);
        return r > 0 && b->engine().rows()[size_t(r)][kBoardCallLatest] == "19.00";
    })) << logText();

    // Its call detail: the deal of the day.
    b->AllGrid->SetRow(seriesRow(b));
    b->btnCall->click();
    ASSERT_TRUE(waitFor([&] { return b->engine().detailShown() && b->btnCall->isEnabled(); }))
        << logText() << shownText();
    EXPECT_EQ(b->engine().detail().caption, big5("A140101∥01∥001.50∥CALL"));
    bool found = false;
    for (const auto &deal : b->engine().detail().rows)
        found = found || (deal[2] == "19.00" && deal[4] == "1.0");
    EXPECT_TRUE(found) << b->engine().detail().rows.size();
}

} // namespace optmarkete2e
