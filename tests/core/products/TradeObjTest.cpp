/*
 * Tests TTradeObj's quote book, price checks, running numbers, dealer lists and group pickers,
 * each with the fixed-width strings it parses. A quote book keeps its nodes in the order of their
 * joined keys. A price check reads the rate bytes of the first entry on the other side. The three
 * counters stop at their last four-digit number and raise a box and a log line. The dealers are
 * loaded per product and then feed group membership and the combo and list fillers.
 */
#include "CoreTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/products/TTradeObj.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korz;

namespace
{
// A 20-byte quote entry: ticket (5), dealer (4), rate (8, bytes 10-17), qty (3).
std::string tradeEntry(const std::string &rate, const std::string &dealer = "V01T")
{
    // The rate is padded to 8 bytes so that the rate and quantity fields land at fixed offsets,
    // e.g. "2.5000" gains two trailing spaces.
    std::string r = rate;
    r.resize(8, ' ');
    return "Q0001" + dealer + r + "010";
}
} // namespace

TEST(TTradeObj, QuoteBookStaysSortedByJoinedKeys)
{
    TTradeObj t;
    // Nodes are inserted out of order; the later asserts show that the book sorts "A"+"01" before
    // "A"+"02" before "B"+"01".
    TQNode *b = t.FindOrAddNode("B", "01", "", "");
    TQNode *a = t.FindOrAddNode("A", "02", "", "");
    TQNode *c = t.FindOrAddNode("A", "01", "", "");
    ASSERT_EQ(t.QuoteNodes.Count(), 3);
    EXPECT_EQ(&t.QuoteNodes[0], c);
    EXPECT_EQ(&t.QuoteNodes[1], a);
    EXPECT_EQ(&t.QuoteNodes[2], b);
    // Asking again for an existing key returns the same node and adds nothing.
    EXPECT_EQ(t.FindOrAddNode("A", "02", "", ""), a);
    EXPECT_EQ(t.QuoteNodes.Count(), 3);
    EXPECT_EQ(t.FindNode("A", "02", "", ""), a);
    EXPECT_EQ(t.FindNode("A", "03", "", ""), nullptr);
    t.ClearQuoteNodes();
    EXPECT_EQ(t.QuoteNodes.Count(), 0);
}

TEST(TTradeObj, PriceChecksAgainstTheOtherSidesBestEntry)
{
    // A buy passes when its rate is at most the best sell and a sell when it is at least the best
    // buy; on a numeric entry the rate passed in comes back as that entry's rate, e.g. a buy of
    // 2.4 returns 2.5.
    struct Case {
        const char *what;
        std::vector<std::string> other; // first entry of the other side
        bool buy;
        double want, gotRate;
        bool ok;
    } cases[] = {
        {"buy equal to best sell", {tradeEntry("2.5000")}, true, 2.5, 2.5, true},
        {"buy above best sell", {tradeEntry("2.5000")}, true, 2.6, 2.5, false},
        {"buy below best sell", {tradeEntry("2.5000")}, true, 2.4, 2.5, true},
        {"sell equal to best buy", {tradeEntry("2.5000")}, false, 2.5, 2.5, true},
        {"sell below best buy", {tradeEntry("2.5000")}, false, 2.4, 2.5, false},
        {"all-blank first entry", {std::string(20, ' '), tradeEntry("1.0")}, true, 9.0, 9.0, true},
        {"blank rate bytes", {"Q0001V01T        010"}, true, 9.0, 9.0, false},
        {"no number", {tradeEntry("abc")}, false, 9.0, 9.0, false},
        {"empty side", {}, true, 9.0, 9.0, true},
    };
    for (const Case &c : cases) {
        TTradeObj t;
        TQNode *n = t.FindOrAddNode("BOND001", "01", "", "");
        (c.buy ? n->SellList : n->BuyList) = c.other;
        double rate = c.want;
        korztest::LogRecorder log;
        const bool ok =
            c.buy ? t.IsValidBuyPrice("BOND00101", rate) : t.IsValidSellPrice("BOND00101", rate);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_DOUBLE_EQ(rate, c.gotRate) << c.what;
        const std::string side = c.buy ? "Buy" : "Sell";
        // Every check logs its result at level 0, whichever way it goes.
        EXPECT_TRUE(log.has("Is Valid " + side + " Price Result := " + (ok ? "True" : "False"), 0))
            << c.what;
    }
    TTradeObj t;
    double rate = 5;
    EXPECT_TRUE(t.IsValidBuyPrice("NONE", rate)); // no node
}

// A counter past its width sends nothing: never "T10000", never "T0001" again.
TEST(TTradeObj, CountersStopAtTheirLastNumber)
{
    struct Case {
        const char *name;
        std::function<std::string(TTradeObj &)> next;
        // A pointer to member lets one loop preset and read back whichever counter field a case
        // names.
        int TTradeObj::*counter;
        const char *last;
        const char *boxNames;
    } cases[] = {
        {"trade", [](TTradeObj &t) { return t.NewTicketNo(); }, &TTradeObj::TradeNumber, "T9999",
         "交易單號"},
        {"inquiry", [](TTradeObj &t) { return t.NewInquiryNo(); }, &TTradeObj::IOINumber, "I9999",
         "詢價單號"},
        {"quote", [](TTradeObj &t) { return t.NewQuoteNo(); }, &TTradeObj::QuoteNumber, "Q9999",
         "報價單號"},
    };
    for (const Case &c : cases) {
        ScriptedMessageBoxes boxes;
        korztest::LogRecorder log;
        TTradeObj t;
        // Starting at 9998, one more number fits, and every call after it is refused.
        t.*c.counter = 9998;
        EXPECT_EQ(c.next(t), c.last) << c.name;
        EXPECT_EQ(c.next(t), "") << c.name;
        EXPECT_EQ(c.next(t), "") << c.name;
        EXPECT_EQ(t.*c.counter, 9999) << c.name;
        // Each refused call shows one box naming the counter and its last number, and logs once at
        // level 1.
        ASSERT_EQ(boxes.count(), 2) << c.name;
        EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8(c.boxNames))) << c.name;
        EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8(c.last))) << c.name;
        EXPECT_EQ(log.count(1), 2) << c.name;
    }
}

TEST(TTradeObj, RunningNumbers)
{
    TTradeObj t;
    // The next number is the stored one plus one, zero-padded to four digits.
    t.SetIOINumber("9998");
    EXPECT_EQ(t.NewInquiryNo(), "I9999");
    t.SetTradeNumber("12");
    EXPECT_EQ(t.NewTicketNo(), "T0013");
    // A non-number resets the trade counter, here read back as 1.
    t.SetTradeNumber("x");
    EXPECT_EQ(t.TradeNumber, 1);
    t.SetIOINumber("x");
    EXPECT_EQ(t.NewInquiryNo(), "I0001");
    t.SetQuoteNumber("7");
    EXPECT_EQ(t.QuoteCounter, 7); // the desks' name of QuoteNumber
    EXPECT_EQ(t.NewQuoteNo(), "Q0008");
    EXPECT_EQ(t.QuoteNumber, 8);
    t.SetCurrentIOI("");
    EXPECT_EQ(t.CurrentIOI, 0);
    EXPECT_EQ(t.PersonalBpRange, 10);
    EXPECT_EQ(t.NoInquiryIndex, 0);
    EXPECT_FALSE(t.NoInquiryOn);
}

namespace
{
// Dealer list lines: code (4), name (16), products from byte 21.
std::vector<std::string> dealerLines()
{
    // The name is padded to 16 bytes so that the product list starts right after it.
    auto line = [](const std::string &code, const std::string &name, const std::string &prods) {
        std::string n = name;
        n.resize(16, ' ');
        return code + n + prods;
    };
    // V01T lists "fra" in lower case yet counts for FRA; "V04TShort" is too short to carry any
    // products.
    return {line("V02T", big5("乙銀行"), "FRA,IRS"), line("V01T", big5("甲銀行"), "fra,For"),
            line("V03T", "Third", "OPT"), "V04TShort"};
}

void groupedFra(TTradeObj &t)
{
    t.ProductName = "FRA";
    const auto lines = dealerLines();
    t.LoadBrokers(&lines);
    // Rows are owner, name and members; member "A" stands for every dealer.
    t.NoInquiryGroups = {{"****", "G1", "V01T,V02T"},
                         {"****", big5("全市場"), "A"},
                         {"V01T", big5("甲銀行"), "V01T"}};
}
} // namespace

TEST(TTradeObj, BrokersOfTheProductSorted)
{
    TTradeObj t;
    t.ProductName = "FRA";
    // Null lines leave the broker list empty.
    t.LoadBrokers(nullptr);
    EXPECT_TRUE(t.Brokers.empty());
    const auto lines = dealerLines();
    t.LoadBrokers(&lines);
    // Entries come out as code=name, sorted by code, with the name's padding dropped.
    EXPECT_EQ(t.Brokers,
              (std::vector<std::string>{"V01T=" + big5("甲銀行"), "V02T=" + big5("乙銀行")}));
    EXPECT_EQ(t.BrokerNameOf("V02T"), big5("乙銀行"));
    EXPECT_EQ(t.BrokerNameOf("V09T"), "");
}

TEST(TTradeObj, GroupMembershipForAutomaticRefusal)
{
    TTradeObj t;
    groupedFra(t);
    // An index outside the group table makes no one a member.
    t.RefuseGroupIndex = -1;
    EXPECT_FALSE(t.IsGroupMember("V01T"));
    t.RefuseGroupIndex = 3; // past the list
    EXPECT_FALSE(t.IsGroupMember("V01T"));
    t.RefuseGroupIndex = 0;
    EXPECT_TRUE(t.IsGroupMember("V01T"));
    // The code is trimmed before it is matched against the members.
    EXPECT_TRUE(t.IsGroupMember(" V02T "));
    EXPECT_FALSE(t.IsGroupMember("V03T"));
    t.RefuseGroupIndex = 1; // whole market
    EXPECT_TRUE(t.IsGroupMember("V09T"));
    t.RefuseGroupIndex = 2; // a single dealer
    EXPECT_TRUE(t.IsGroupMember("V01T"));
    EXPECT_FALSE(t.IsGroupMember("V02T"));
}

TEST(TTradeObj, CombosAndListsOfGroupsAndDealers)
{
    TTradeObj t;
    groupedFra(t);
    t.QuoteGroups = t.NoInquiryGroups;
    t.InquiryGroups = {{"****", "G1", "V01T,V09T"}, {"V01T", big5("甲銀行"), "V01T"}};

    StringPickList combo;
    t.FillInquiryCombo(combo);
    // The inquiry combo shows the owner, three spaces, then the group name.
    EXPECT_EQ(combo.items, (std::vector<std::string>{"****   G1", "V01T   " + big5("甲銀行")}));
    t.FillNoInquiryGroupCombo(combo);
    // Only the groups owned by "****" appear here, and the first one is selected.
    EXPECT_EQ(combo.items, (std::vector<std::string>{"G1", big5("全市場")}));
    EXPECT_EQ(combo.ItemIndex(), 0);

    StringPickList list;
    // The stale entry shows that listing clears the list first.
    list.Add("old");
    t.ListGroupMembers(list, 1, " G1 "); // unknown V09T is skipped
    EXPECT_EQ(list.items, (std::vector<std::string>{"V01T - " + big5("甲銀行")}));
    // The whole-market group lists every loaded broker of the product.
    t.ListGroupMembers(list, 0, big5("全市場"));
    EXPECT_EQ(list.items,
              (std::vector<std::string>{"V01T - " + big5("甲銀行"), "V02T - " + big5("乙銀行")}));
    t.ListGroupMembers(list, 7, "G1");
    EXPECT_TRUE(list.items.empty());

    t.ProductCodes = {"0306", "0609"};
    t.ProductNames = {"3x6", "6x9"};
    // The product list pairs each code with its name; the combo shows codes only.
    t.FillProductList(combo);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"0306 - 3x6", "0609 - 6x9"}));
    t.FillProductCombo(combo);
    EXPECT_EQ(combo.items, (std::vector<std::string>{"0306", "0609"}));
    EXPECT_EQ(CommaToLines("a,b"), "a\r\nb");
}
