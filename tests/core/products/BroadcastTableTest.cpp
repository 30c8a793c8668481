// Every quote-book broadcast of the product objects, well-formed, cut short
// and over-counted: a bad record changes nothing and logs one level-1 line.
#include "CoreTestSupport.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Holds one of each product object, so a table row can apply its broadcast and read the addressed
// buy side back.
struct Objects {
    TFra fra;
    TIrs irs;
    TFor bfor;
    TOpt opt;
    Objects()
    {
        // TOpt only books quotes for a strike index present in its trade-bond table. This record
        // gives A95101 two strikes, so index 02 in a 0573 record resolves to 101.50.
        opt.UpdateTradeBond(broadcastRecord("0585", "A95101 Y02"
                                                    "100.00"
                                                    "101.50"));
    }
};

struct Broadcast {
    const char *code;
    std::string keys; // body up to and including the side byte
    // Bytes per book entry: 20 for the full quote books and 8 for the 0543 public book.
    int width;
    std::function<void(Objects &, const std::string &)> apply;
    // The buy side the record addresses (nullptr while it has no node).
    std::function<const std::vector<std::string> *(Objects &)> side;
};

std::vector<Broadcast> broadcasts()
{
    return {
        {"0513", "X0306B01", 20, [](Objects &o, const std::string &r) { o.fra.UpdateQuoteBook(r); },
         [](Objects &o) -> const std::vector<std::string> * {
             // FRA nodes sit in a plain vector, and the 0513 record creates the first one.
             return o.fra.FraQuoteNodes.empty() ? nullptr : &o.fra.FraQuoteNodes[0]->BuyList;
         }},
        {"0533", "X0505B01", 20, [](Objects &o, const std::string &r) { o.irs.UpdateQuoteBook(r); },
         [](Objects &o) -> const std::vector<std::string> * {
             // Key bytes "0505" give tenor and set "05", "05", followed by rate index "01".
             const TQNode *n = o.irs.FindIrsNode("05", "05", "", "", "01");
             return n ? &n->BuyList : nullptr;
         }},
        {"0543", "X0505B01", 8,
         [](Objects &o, const std::string &r) { o.irs.UpdatePublicQuoteBook(r); },
         [](Objects &o) -> const std::vector<std::string> * {
             const TQNode *n = o.irs.FindPublicNode("05", "05", "", "", "01");
             return n ? &n->BuyList : nullptr;
         }},
        {"0553", "XA95101 01B", 20,
         [](Objects &o, const std::string &r) { o.bfor.UpdateQuoteBook(r); },
         [](Objects &o) -> const std::vector<std::string> * {
             const TQNode *n = o.bfor.FindNode("A95101 ", "01", "", "");
             return n ? &n->BuyList : nullptr;
         }},
        {"0573", "XA95101 0102CB", 20,
         [](Objects &o, const std::string &r) { o.opt.UpdateQuoteBook(r); },
         [](Objects &o) -> const std::vector<std::string> * {
             // Tenor 01, with strike index 02 resolved through the trade-bond table to 101.50,
             // call side.
             const TQNode *n = o.opt.FindNode("A95101 ", "01", "101.50", "C");
             return n ? &n->BuyList : nullptr;
         }},
    };
}
} // namespace

TEST(QuoteBookBroadcasts, WellFormedShortAndOverCounted)
{
    // A fresh Objects per row, so every broadcast starts from empty books.
    for (const Broadcast &b : broadcasts()) {
        Objects o;
        const std::string e1(b.width, 'a'), e2(b.width, 'b');
        // Keys, count 2 and two entries of the row's width must fill the buy side with exactly
        // those two entries.
        b.apply(o, broadcastRecord(b.code, b.keys + "2" + e1 + e2));
        ASSERT_NE(b.side(o), nullptr) << b.code;
        EXPECT_EQ(*b.side(o), (std::vector<std::string>{e1, e2})) << b.code;

        korztest::LogRecorder log;
        // Each record is malformed in a different way. Every one must be refused whole, leave the
        // side as it was, and write one level-1 line.
        const std::string bad[] = {
            broadcastRecord(b.code, b.keys + "3" + e1 + e2), // promises more than it holds
            broadcastRecord(b.code, b.keys + "2" + e1 + e2.substr(0, 3)), // last entry cut
            broadcastRecord(b.code, b.keys),                              // no count
            broadcastRecord(b.code, b.keys.substr(0, 3)),                 // cut in the keys
            std::string(b.code),                                          // header only
            std::string(),
        };
        for (const std::string &r : bad)
            b.apply(o, r);
        EXPECT_EQ(log.count(1), 6) << b.code;
        EXPECT_EQ(*b.side(o), (std::vector<std::string>{e1, e2})) << b.code;

        // A count of 0 is well formed and empties the side. The node remains, so side() still
        // returns a pointer.
        b.apply(o, broadcastRecord(b.code, b.keys + "0"));
        EXPECT_TRUE(b.side(o)->empty()) << b.code;
    }
}

TEST(QuoteBookBroadcasts, TradeBondBroadcast0585)
{
    Objects o;
    korztest::LogRecorder log;
    // The five records are refused in turn: count 3 with two strikes, a last strike of three
    // bytes, no count, the count "-1", and a header alone.
    for (const std::string &r : {broadcastRecord("0585", "A95101 Y03"
                                                         "100.00"
                                                         "101.50"),
                                 broadcastRecord("0585", "A95101 Y02"
                                                         "100.00"
                                                         "101"),
                                 broadcastRecord("0585", "A95101 Y"),
                                 broadcastRecord("0585", "A95101 Y-1"), std::string("0585")})
        o.opt.UpdateTradeBond(r);
    EXPECT_EQ(log.count(1), 5);
    // The strikes loaded by the Objects constructor survive all five rejected records.
    EXPECT_EQ(o.opt.TradeBonds["A95101 "].Strikes, (std::vector<std::string>{"100.00", "101.50"}));
    // Flag N with count 00 is valid and clears the strike list.
    o.opt.UpdateTradeBond(broadcastRecord("0585", "A95101 N00"));
    EXPECT_TRUE(o.opt.TradeBonds["A95101 "].Strikes.empty());
}
