// korzgw reads and writes the fields of a record by the names of the record
// layouts' tables: the tables are read strictly, every name korzgw asks for is
// resolved once, and a name the tables lack stops korzgw with all of them
// listed.
#include "stores/RecordFields.h"
#include "GatewayTestSupport.h"
#include "stores/RecordLayouts.h"

#include <gtest/gtest.h>

using namespace korzgw;

namespace
{

const char *const kHeader = "*,SystemID,80001,0,1\n"
                            "*,FunCode,80002,2,5\n"
                            "*,FormID,80003,6,13\n"
                            "*,MsgTime,80004,14,19\n"
                            "*,ErrorCode,80005,20,23\n";

TEST(RecordLayoutsTest, FieldsByNameFromTheLayoutsTables)
{
    RecordLayouts layouts;
    std::string error;
    // The header may stand in a later file than the records it opens.
    ASSERT_TRUE(layouts.parseFields({{"fra.csv", "# quotes\r\n"
                                                 "FQ20,QuoteReference,80035,24,28\r\n"
                                                 "FQ20,Quantity,80107,29,31\r\n"
                                                 "C14\r\n"},
                                     {"core.csv", kHeader}},
                                    "C13,Rate,223,9,16\nC13,QuoteID,117,0,4\n", error))
        << error;
    const FieldLayout *reply = layouts.record("FQ20");
    ASSERT_TRUE(reply);
    // Host-record positions: the system identifier is not counted.
    const NamedField *quantity = reply->find("Quantity");
    ASSERT_TRUE(quantity);
    EXPECT_EQ(quantity->spot.at, 27u);
    EXPECT_EQ(quantity->spot.width, 3u);
    EXPECT_EQ(quantity->tag, 80107);
    EXPECT_EQ(reply->find("FormID")->spot.at, 4u);
    EXPECT_EQ(reply->length, 30u);
    EXPECT_FALSE(reply->find("SystemID"));
    // A record of its header alone.
    ASSERT_TRUE(layouts.record("C14"));
    EXPECT_EQ(layouts.record("C14")->length, 22u);
    // Items count from their own first byte, in the order of their positions.
    const FieldLayout *item = layouts.item("C13");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->length, 17u);
    EXPECT_EQ(item->fields.front().spot.name, "QuoteID");
    EXPECT_FALSE(layouts.record("FQ01"));
    EXPECT_FALSE(layouts.item("FQ20"));
}

TEST(RecordLayoutsTest, ABadRowIsRefusedWithItsFileAndLine)
{
    struct Case {
        const char *rows;
        const char *items;
        const char *reason;
    } cases[] = {
        {"FQ20,Quantity,80107,31,29", "", "fra.csv:2: expected msgName,field,tag,first,last"},
        {"FQ20,Quantity,x,29,31", "", "fra.csv:2: expected"},
        {"FQ20,Quantity", "", "fra.csv:2: expected"},
        {"FQ20,Quantity,80107,29,31\nFQ20,Quantity,80107,32,34", "", "FQ20 names Quantity twice"},
        {"*,Marker,80099,1,3", "", "fra.csv:2: Marker lies before the host record"},
        {"", "C13,Rate,223,9\n", "items.csv:1: expected"},
        {"", "C13,Rate,223,9,16", "items.csv line 1 is cut short"},
        {"", "C13\n", "items.csv: C13 has no item fields"},
    };
    for (const Case &c : cases) {
        RecordLayouts layouts;
        std::string error;
        EXPECT_FALSE(layouts.parseFields(
            {{"core.csv", kHeader}, {"fra.csv", std::string("# quotes\n") + c.rows + "\n"}},
            c.items, error))
            << c.rows << c.items;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Offsets count from the system identifier: without it they mean nothing.
    RecordLayouts unanchored;
    std::string error;
    EXPECT_FALSE(unanchored.parseFields({{"fra.csv", "FQ20,Quantity,80107,29,31\n"}}, "", error));
    EXPECT_EQ(error, "the header has no SystemID");
    RecordLayouts none;
    EXPECT_FALSE(none.loadFields("/nonexistent", error));
    EXPECT_NE(error.find("/nonexistent"), std::string::npos);
}

// The lines of the files korzgw writes are laid out by file code, from the
// line's first byte, an item of a line under "<code>.item".
TEST(RecordLayoutsTest, FileLinesByName)
{
    RecordLayouts layouts;
    std::string error;
    ASSERT_TRUE(layouts.parseLines("# a market line\n"
                                   "515,LastRate,80143,6,13\n515,RateIndex,80023,0,1\n"
                                   "518.item,MinuteTime,80910,0,3\n",
                                   error))
        << error;
    RecordFields fields(layouts);
    EXPECT_EQ(fields.lineSpot("515", "RateIndex").at, 0u);
    EXPECT_EQ(fields.lineSpot("515", "LastRate").at, 6u);
    EXPECT_EQ(fields.lineWidth("515"), 14u);
    EXPECT_EQ(fields.lineItemSpot("518", "MinuteTime").width, 4u);
    EXPECT_EQ(fields.lineItemWidth("518"), 4u);
    EXPECT_EQ(fields.lineSpot("515", "LowRate").width, 0u);
    fields.lineWidth("535");
    fields.lineSpot("518", "MinuteCount");
    EXPECT_FALSE(fields.complete(error));
    EXPECT_EQ(error, "the record layouts have no *.FunCode, *.FormID, *.MsgTime, *.ErrorCode, "
                     "the file line 515.LowRate, the file line 535, the file line 518");
    for (const char *bad : {"515,LastRate,80143,13,6\n", "515\n",
                            "515,LastRate,80143,6,13\n"
                            "515,LastRate,80143,14,21\n",
                            "515,LastRate,80143,6,13\n515,RateIndex,80023,0,1"}) {
        EXPECT_FALSE(layouts.parseLines(bad, error)) << bad;
        EXPECT_NE(error.find("filelines.csv"), std::string::npos) << error;
    }
}

// The names are asked for once, when korzgw's parts are made; every one the
// tables lack is listed in the one message that stops korzgw.
TEST(RecordFieldsTest, AMissingNameStopsKorzgwWithEveryNameListed)
{
    RecordFields fields(korztest::layouts());
    std::string error;
    EXPECT_EQ(fields.spot("1101", "FraContract").at, 33u);
    EXPECT_EQ(fields.shape("1001").length, 58u);
    EXPECT_EQ(fields.itemSpot("0513", "Rate").at, 9u);
    EXPECT_EQ(fields.itemWidth("1115"), 40u);
    EXPECT_EQ(fields.header().formID.at, 4u);
    // A field some desks' records lack is no missing name; its record is.
    EXPECT_EQ(fields.optionalSpot("1118", "Amount").width, 0u);
    EXPECT_EQ(fields.optionalSpot("1105", "Amount").width, 4u);
    EXPECT_TRUE(fields.complete(error)) << error;

    EXPECT_EQ(fields.spot("1101", "FraKontract").width, 0u);
    fields.spot("1220", "DealTime");
    fields.spot("1220", "DealTim");
    fields.shape("1199");
    fields.itemSpot("0513", "Yield");
    fields.itemWidth("1001x");
    fields.spot("1101", "FraKontract"); // once in the list
    fields.optionalSpot("1198", "Amount");
    EXPECT_FALSE(fields.complete(error));
    EXPECT_EQ(error, "the record layouts have no FI01.FraKontract, FT20.DealTim, FI99, "
                     "C13's item.Yield, 1001x's item, FI98");

    RecordLayouts headless;
    ASSERT_TRUE(headless.parseFields(
        {{"fra.csv", "*,SystemID,80001,0,1\nFQ20,Quantity,80107,29,31\n"}}, "", error));
    RecordFields without(headless);
    EXPECT_FALSE(without.complete(error));
    EXPECT_EQ(error, "the record layouts have no *.FunCode, *.FormID, *.MsgTime, *.ErrorCode");
}

} // namespace
