// A record korzgw builds comes out where its layout puts each field, at its
// layout's length; a value that does not fit is refused, never cut, and a
// record that does not come out whole is logged and not sent.
#include "stores/RecordBuilder.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"

#include <gtest/gtest.h>

using namespace korzgw;

namespace
{

// The quote window's reply (1020) and the quote-book broadcast (0513) of the
// repository's layouts.
class RecordBuilderTest : public ::testing::Test
{
  protected:
    // Each call makes a fresh reply with FormID "00000007", time "093005" and "0000". The header
    // is 4+8+6+4 = 22 bytes; the 8-byte body holds QuoteReference (5) and Quantity (3), which
    // gives the 30 bytes the errors quote.
    RecordBuilder reply() const
    {
        return RecordBuilder(fields.header(), replyShape, "00000007", "093005", "0000");
    }

    // Members initialise in declaration order, so fields must come first: replyShape and the spots
    // are read from it.
    RecordFields fields{korztest::layouts()};
    const RecordShape replyShape = fields.shape("1020");
    const FieldSpot seq = fields.spot("1020", "QuoteReference");
    const FieldSpot quantity = fields.spot("1020", "Quantity");
};

TEST_F(RecordBuilderTest, FieldsGoWhereTheLayoutPutsThem)
{
    std::string record, error;
    RecordBuilder b = reply();
    // set returns the builder, so calls chain. Setting Quantity before QuoteReference shows that
    // each value lands at its spot whatever the call order.
    ASSERT_TRUE(b.set(quantity, "005").set(seq, "0001").build(record, error)) << error;
    // A shorter value is padded with blanks; an unset field stays blank.
    EXPECT_EQ(record, "1020"
                      "00000007"
                      "093005"
                      "0000"
                      "0001 "
                      "005");
    // With nothing set, the 8 body bytes are all blanks.
    ASSERT_TRUE(reply().build(record, error));
    EXPECT_EQ(record, "1020"
                      "00000007"
                      "093005"
                      "0000" +
                          std::string(8, ' '));
}

TEST_F(RecordBuilderTest, WhatDoesNotFitIsRefusedNeverCut)
{
    // Each builder already holds its bad value, so the failure has to come from build. The shapes
    // in the cases: a 4-byte value in a 3-byte field, a spot at offset 40 in a 30-byte record, a
    // 5-byte body giving 22+5 = 27, and a 9-byte body giving 31.
    struct Case {
        const char *what;
        RecordBuilder builder;
        const char *reason;
    } cases[] = {
        {"a value wider than its field", RecordBuilder(reply()).set(quantity, "1000"),
         "1020: Quantity of 4 bytes is wider than its 3"},
        {"a field outside the record", RecordBuilder(reply()).set(FieldSpot{"Far", 40, 2}, "x"),
         "1020: Far lies outside it"},
        {"a body shorter than the layout", RecordBuilder(reply()).setBody("00001"),
         "1020: 27 bytes where its layout has 30"},
        {"a body longer than the layout", RecordBuilder(reply()).setBody("00001005X"),
         "1020: 31 bytes where its layout has 30"},
        {"a header value too wide",
         RecordBuilder(fields.header(), replyShape, "000000007", "093005", "0000"),
         "1020: FormID of 9 bytes is wider than its 8"},
        {"an item too wide",
         RecordBuilder(reply()).add(RecordBuilder::item(3).set(FieldSpot{"Code", 0, 3}, "ABCD")),
         "1020: an item: Code of 4 bytes is wider than its 3"},
    };
    // A refused build must leave the output string as it was, which "untouched" checks.
    for (const Case &c : cases) {
        std::string record = "untouched", error;
        EXPECT_FALSE(c.builder.build(record, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_EQ(record, "untouched") << c.what;
    }
    // The reason never shows the value: it may be anybody's.
    std::string record, error;
    // "secret" is 6 bytes against QuoteReference's 5, so it is refused, and the message must not
    // echo the value.
    EXPECT_FALSE(reply().set(seq, "secret").build(record, error));
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
}

TEST_F(RecordBuilderTest, ABodyOrItemsMakeTheWholeRecord)
{
    std::string record, error;
    // An 8-byte body fills the record to exactly 30 bytes.
    ASSERT_TRUE(reply().setBody("00001005").build(record, error)) << error;
    EXPECT_EQ(record, "1020"
                      "00000007"
                      "093005"
                      "0000"
                      "00001005");
    const RecordShape book = fields.shape("0513");
    const size_t width = fields.itemWidth("0513");
    RecordBuilder broadcast(fields.header(), book, "00000000", "093005", "0000");
    // GroupCount is written by hand; it is not counted from the items added.
    broadcast.set(fields.spot("0513", "GroupCount"), "2");
    for (const char *rate : {"001.6500", "001.6400"})
        broadcast.add(RecordBuilder::item(width)
                          .set(fields.itemSpot("0513", "QuoteID"), "00001")
                          .set(fields.itemSpot("0513", "Rate"), rate));
    ASSERT_TRUE(broadcast.build(record, error)) << error;
    // Items follow the fixed part in the order they were added, each width bytes long.
    EXPECT_EQ(record.size(), book.length + 2 * width);
    // First item: "00001" (5), four blanks, "001.6500" (8), then three blanks, 20 bytes in all.
    EXPECT_EQ(record.substr(book.length, width), "00001    001.6500   ");
}

// The logic sends what was made and logs what could not be, sending nothing.
TEST(RecordSendingTest, ARecordThatCannotBeMadeIsLoggedAndNotSent)
{
    GatewayData data;
    data.addFirm("0001");
    // A firm and the user dealer1, so that push to "dealer1" has someone to reach once T1 has sent
    // its 0201 record with dealer1 and pw.
    data.addUser({"dealer1", "pw", "0001", false, 'N'});
    ExchangeLogic logic(data, korztest::layouts(), &korztest::nineThirty);
    std::vector<std::string> logged;
    logic.setLog([&logged](const std::string &line) { logged.push_back(line); });
    logic.receive("T1", "0201VQR     0929590000dealer1 pw      000102100");
    const RecordShape reply = logic.fields().shape("1020");
    const FieldSpot quantity = logic.fields().spot("1020", "Quantity");

    std::vector<Envelope> out;
    // send appends to out; after it and push, out holds two envelopes.
    logic.send(out, "T1", logic.record(reply, "00000007", "0000").set(quantity, "005"));
    EXPECT_TRUE(logic.push("dealer1", logic.record(reply, "00000007", "0000"), out));
    ASSERT_EQ(out.size(), 2u);
    // The header takes its time from the nineThirty clock. The five blanks are the unset
    // QuoteReference.
    EXPECT_EQ(out[0].record, "102000000007" + korztest::kTime + "0000     005");
    EXPECT_TRUE(logged.empty());

    // Quantity "1000" is too wide, so nothing is appended and the reason is logged with the prefix
    // "record not sent:".
    logic.send(out, "T1", logic.record(reply, "00000007", "0000").set(quantity, "1000"));
    // An empty body leaves 22 bytes, which is refused and logged.
    EXPECT_FALSE(logic.push("dealer1", logic.record(reply, "00000007", "0000").setBody(""), out));
    // An unknown user makes push return false without a log line, which is why logged has only two
    // entries.
    EXPECT_FALSE(logic.push("nobody", logic.record(reply, "00000007", "0000"), out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "record not sent: 1020: Quantity of 4 bytes is wider than its 3",
                          "record not sent: 1020: 22 bytes where its layout has 30"}));
}

} // namespace
