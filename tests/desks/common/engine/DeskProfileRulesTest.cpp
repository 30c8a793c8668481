// What a desk's profiles take from its digit, and what a desk must give
// itself: a value left out is named before any window opens, never taken
// from another desk.
#include "desks/common/engine/AutoTradeEngine.h"
#include "desks/common/engine/DealQueryProfile.h"
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/engine/MarketBoardProfile.h"
#include "desks/common/engine/QuoteProfile.h"
#include "desks/common/engine/TradeBoardProfile.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "desktables/FraQuote.h"
#include "desktables/IrsTrade.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace korz;

namespace
{

TEST(DeskDigitTest, CodesFollowTheDigit)
{
    const struct {
        int digit;
        const char *own, *market, *file, *dealQuery;
    } cases[] = {
        {1, "1201", "0513", "512", "0522"},
        {2, "2201", "0533", "532", "0542"},
        {3, "3201", "0553", "552", "0562"},
        {4, "4201", "0573", "572", "0582"},
    };
    for (const auto &c : cases) {
        const DeskDigit d(c.digit);
        EXPECT_EQ(d.code("201"), c.own) << c.digit;
        EXPECT_EQ(d.marketCode(3), c.market) << c.digit;
        EXPECT_EQ(d.marketFile(2), c.file) << c.digit;
        EXPECT_EQ(d.dealQueryCode(2), c.dealQuery) << c.digit;
    }
    EXPECT_THROW(DeskDigit(0), std::logic_error);
    EXPECT_THROW(DeskDigit(5), std::logic_error);
}

// The message of the std::logic_error that f throws; "" when it throws none.
std::string refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::logic_error &e) {
        return e.what();
    }
    return std::string();
}

TEST(DeskProfileRulesTest, AValueTheDeskLeftOutIsNamed)
{
    const struct {
        const char *what;
        std::function<void()> build;
        const char *named;
    } cases[] = {
        {"automatic trade without tag", [] { AutoTradeProfile(2).check(); }, "tag"},
        {"automatic trade without memo rule",
         [] {
             AutoTradeProfile p(2);
             p.tag = 506;
             p.caption = "x";
             p.unreadableInterval = 1;
             p.ticketLog.everyEntry = true;
             p.check();
         },
         "ticketLog.asNumber"},
        {"automatic trade without the interval that is no number",
         [] {
             AutoTradeProfile p(3);
             p.tag = 507;
             p.caption = "x";
             p.check();
         },
         "unreadableInterval"},
        {"board without cross order",
         [] { MarketBoardProfile(2, {"IrsTenor"}, "QuoteSet").check(); }, "crossTake"},
        {"board without look",
         [] {
             MarketBoardProfile p(2, {"IrsTenor"}, "QuoteSet");
             p.crossTake = 2;
             p.captionRawKey = true;
             p.browseButton = false;
             p.look.width = 514;
             p.check();
         },
         "look.topHeight"},
        {"deal query without selector rule", [] { DealQueryProfile(2).check(); },
         "enableSelectorsAfterFile"},
        // A desk's table gives its values, its profile the rules that are code.
        {"quote window with its table but no hooks",
         [] {
             QuoteProfile p(1);
             desktables::fraQuote(p);
             p.check();
         },
         "hook"},
        {"trade board with its table but no hooks",
         [] {
             TradeBoardProfile p(2);
             desktables::irsTrade(p);
             p.confirm = &FraTradeProfile::confirmProfile();
             p.check();
         },
         "hook"},
        // A name the layouts lack, in the key or the group.
        {"board key not in layout", [] { MarketBoardProfile(1, {"IrsTenor"}, ""); }, "IrsTenor"},
        {"board group not in layout", [] { MarketBoardProfile(2, {"IrsTenor"}, "Strike"); },
         "Strike"},
    };
    for (const auto &c : cases) {
        const std::string message = refusal(c.build);
        EXPECT_NE(message.find(c.named), std::string::npos) << c.what << ": [" << message << "]";
    }
}

TEST(DeskProfileRulesTest, BoardFieldsComeFromTheDigitsLayouts)
{
    // FRA keys its rows by two months, IRS by the tenor within a quote set:
    // the same names find each desk's own positions.
    const MarketBoardProfile fra(1, {"StartMonth", "EndMonth"}, "");
    const MarketBoardProfile irs(2, {"IrsTenor"}, "QuoteSet");
    EXPECT_EQ(fra.queryCode, "0514");
    EXPECT_EQ(irs.detailReplyCode, "0538");
    ASSERT_EQ(fra.line.key.size(), 2u);
    EXPECT_EQ(fra.line.key[1].pos, 5);
    EXPECT_EQ(fra.line.group.width, 0);
    ASSERT_EQ(irs.broadcast.key.size(), 1u);
    EXPECT_EQ(irs.broadcast.key[0].pos, 29);
    EXPECT_EQ(irs.broadcast.group.pos, 31);
    EXPECT_EQ(irs.detail.firstEntry, 77);
    EXPECT_EQ(irs.detail.minuteWidth, 21);
}

} // namespace
