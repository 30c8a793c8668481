// The quote window family, one table of cases run on every desk built so far
// with one expected column per desk: the records each desk sends, the rules
// its profile changes (sets, deal texts, its 0590 digit, its deal codes, its
// stored rows, the direction of its buy/sell check) and the mends every desk
// keeps through the shared engine.
#include "QuoteEngineFixture.h"
#include "TestFiles.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/engine/ForQuoteProfile.h"
#include "desks/bondoption/engine/OptQuoteProfile.h"
#include "desks/common/engine/QuoteStoredRows.h"
#include "desks/irs/engine/IrsQuoteProfile.h"

using namespace korz;
using namespace korztest;

// Named: the unity build puts several desks' case tables in one unit.
namespace quote_family_test
{

enum DeskId { Fra, Irs, For, Opt };

// What a case needs of a desk: its window, two row keys and the sides of its
// first set.
struct Desk {
    DeskId id;
    const char *name;
    const QuoteProfile *profile;
    const char *key;      // a row key of the product
    const char *otherKey; // another one
    int buy, sell;        // the sides of the first set
    // A buy and a sell that pass the desk's buy/sell check together, and the
    // buy as its cell shows it.
    const char *buyRate, *sellRate, *buyShown;
    // The keys after the first (the option's strike and week).
    std::vector<const char *> moreKeys = {};
};

class QuoteFamilyTest : public QuoteEngineFixture
{
  protected:
    std::vector<Desk> desks() const
    {
        return {
            {Fra, "FRA", &fra, "3x6", "6x9", 0, 1, "1.6", "1.7", "1.600"},
            {Irs, "IRS", &irs, "05", "10", 0, 1, "1.6", "1.7", "1.600"},
            {For, "FOR", &bf, "A140101", "A140102", 0, 1, "1.7", "1.6", "1.7000"},
            {Opt, "OPT", &opt, "A140101", "A140102", 0, 1, "1.6", "1.7", "1.60", {"1.50", "01週"}}};
    }
    // A new window of the desk, its first data row keyed to the whole market.
    void openKeyed(const Desk &d, const char *party = "全市場")
    {
        desk = d.profile;
        moreKeys = d.moreKeys;
        freshWindow();
        keyRow(firstRow(), d.key, party);
    }
    TTradeObj &product() const { return *desk->product(); }
    // The desk's column of a case: the FRA, the IRS, the bond forward or the
    // bond option value.
    template <class T> static T of(const Desk &d, T fra, T irs, T bf, T opt)
    {
        return d.id == Fra ? fra : d.id == Irs ? irs : d.id == For ? bf : opt;
    }

    FraQuoteProfile fra;
    IrsQuoteProfile irs;
    ForQuoteProfile bf;
    OptQuoteProfile opt;
};

// A new quote of typed input, byte for byte.
TEST_F(QuoteFamilyTest, TypedInputGivesEachDesksNewQuote)
{
    struct Case {
        const char *name;
        const char *party;
        int fraSide, irsSide, forSide, optSide;
        const char *fra, *irs, *bf, *opt; // the record after the FormID
        size_t fraSize, irsSize, forSize, optSize;
    } cases[] = {
        {"the last side to the whole market", "全市場", 1, 3, 7, 3,
         "1011120000N00001Q00010306S001001.6500Y00501000",
         "1011120000N00001Q000105S05001001.6500Y00501000",
         "1011120000N00001Q0001A14010104S001001.6500Y005000",
         "1011120000N00001Q0001A14010101001.50PS001001.6500Y005000", 58, 58, 61, 68},
        {"the first side to a group of three dealers", "三家", 0, 0, 0, 0,
         "1011120000N00001Q00010306B001001.6500Y00501003000100020004",
         "1011120000N00001Q000105B03001001.6500Y00501003000100020004",
         "1011120000N00001Q0001A14010101B001001.6500Y005003000100020004",
         "1011120000N00001Q0001A14010101001.50CB001001.6500Y005003000100020004", 70, 70, 73, 80},
        {"a group whose members hold A goes to the whole market", "全部", 0, 2, 4, 2,
         "1011120000N00001Q00010306B001001.6500Y00501000",
         "1011120000N00001Q000105B05001001.6500Y00501000",
         "1011120000N00001Q0001A14010103B001001.6500Y005000",
         "1011120000N00001Q0001A14010101001.50PB001001.6500Y005000", 58, 58, 61, 68},
        {"the first sell to a group of two dealers", "兩家", 1, 1, 1, 1,
         "1011120000N00001Q00010306S001001.6500Y0050100200030005",
         "1011120000N00001Q000105S03001001.6500Y0050100200030005",
         "1011120000N00001Q0001A14010101S001001.6500Y00500200030005",
         "1011120000N00001Q0001A14010101001.50CS001001.6500Y00500200030005", 66, 66, 69, 76},
        // The bond desks send the codes sorted, FRA and IRS as the group stores them.
        {"a group stored out of order", "倒序", 0, 0, 0, 0,
         "1011120000N00001Q00010306B001001.6500Y0050100200050002",
         "1011120000N00001Q000105B03001001.6500Y0050100200050002",
         "1011120000N00001Q0001A14010101B001001.6500Y00500200020005",
         "1011120000N00001Q0001A14010101001.50CB001001.6500Y00500200020005", 66, 66, 69, 76},
    };
    for (TTradeObj *obj : std::vector<TTradeObj *>{&env.fra, &env.irs, &env.bf, &env.opt}) {
        obj->QuoteGroups.push_back({"****", big5("兩家"), "0003,0005"});
        obj->QuoteGroups.push_back({"****", big5("倒序"), "0005,0002"});
    }
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            openKeyed(d, c.party);
            edit(rateCol(of(d, c.fraSide, c.irsSide, c.forSide, c.optSide)), firstRow(), "1.65");
            ASSERT_EQ(main.records().size(), 1u) << c.name << " " << d.name;
            const std::string expected =
                desk->newCode + formID() + of(d, c.fra, c.irs, c.bf, c.opt);
            EXPECT_EQ(main.lastRecord(), expected) << c.name << " " << d.name;
            EXPECT_EQ(main.lastRecord().size(), of(d, c.fraSize, c.irsSize, c.forSize, c.optSize))
                << c.name << " " << d.name;
        }
}

// A bond forward yield across the market's best of its bond and tenor asks
// first: the sample's seven-character bond, its book's best 1-week sell at
// 1.3000 and a buy below it.
TEST_F(QuoteFamilyTest, ABondForwardYieldAcrossTheMarketsBestAsksFirst)
{
    env.bf.UpdateQuoteBook("0553" + std::string("00000000") + "093000" + "0000" + "X" + "A140101" +
                           "01" + "S" + "1" + "00081" + "0002" + "001.3000" + "005");
    const Desk d = desks()[2];
    ASSERT_STREQ(d.name, "FOR");
    const struct {
        const char *rate;
        int answer; // 0: no question
        bool sent;
    } cases[] = {{"1.25", mrYes, true}, {"1.25", mrNo, false}, {"1.30", 0, true}};
    for (const auto &c : cases) {
        openKeyed(d);
        boxes.clear();
        if (c.answer)
            boxes.answer(c.answer);
        edit(rateCol(d.buy), firstRow(), c.rate);
        if (c.answer) {
            ASSERT_EQ(boxes.count(), 1) << c.rate;
            EXPECT_EQ(boxes.lastText(),
                      QString::fromUtf8("提醒您:\r\n\r\n您的報價利率有異! [") +
                          QString::fromUtf8(c.rate) +
                          QString::fromUtf8("00]\r\n(   市場最佳利率  [1.3000]  )") +
                          QString::fromUtf8("\r\n\r\n請再次確認!\r\n\r\nYes︰繼續將資料傳送到VQR；"
                                            "No︰返回修改價格"))
                << c.rate;
        } else {
            EXPECT_EQ(boxes.count(), 0) << c.rate;
        }
        EXPECT_EQ(main.records().size(), c.sent ? 1u : 0u) << c.rate << " " << c.answer;
    }
}

// Buy not above sell holds within one set: a side against the confirmed rate
// of the other side of its own set only. Yields rank the other way: a bond
// forward buy may not lie below the sell of its tenor.
TEST_F(QuoteFamilyTest, BuyNotAboveSellWithinItsSet)
{
    constexpr int kNoSide = -1; // the desk has no such case
    constexpr int kNone = -2;   // no rate confirmed before
    struct DeskSides {
        int saved, entered;
        bool sent;
    };
    constexpr DeskSides kNo = {kNoSide, kNoSide, false};
    struct Case {
        const char *name;
        const char *saved, *entered;
        DeskSides fra, irs, bf, opt;
    } cases[] = {
        {"buy above the sell of its set",
         "1.5",
         "1.6",
         {1, 0, false},
         {1, 0, false},
         {1, 0, true},
         {1, 0, false}},
        {"buy equal to the sell of its set",
         "1.6",
         "1.6",
         {1, 0, true},
         {1, 0, true},
         {1, 0, true},
         {1, 0, true}},
        {"sell below the buy of its set",
         "1.6",
         "1.5",
         {0, 1, false},
         {2, 3, false},
         {0, 1, true},
         {2, 3, false}},
        {"sell above the buy of its set",
         "1.5",
         "1.6",
         {0, 1, true},
         {0, 1, true},
         {0, 1, false},
         {0, 1, true}},
        {"buy below the sell of its set",
         "1.6",
         "1.5",
         {1, 0, true},
         {1, 0, true},
         {1, 0, false},
         {3, 2, true}},
        {"sell above the buy of another set",
         "1.5",
         "1.6",
         kNo,
         {2, 1, true},
         {2, 1, true},
         {2, 1, true}},
        {"a sell with no buy confirmed",
         "",
         "1.6",
         {kNone, 1, true},
         {kNone, 1, true},
         {kNone, 1, true},
         {kNone, 3, true}},
        {"a buy with no sell confirmed",
         "",
         "1.6",
         {kNone, 0, true},
         {kNone, 0, true},
         {kNone, 0, true},
         {kNone, 2, true}},
        {"a buy of 999.99 with no sell confirmed", "", "999.99", kNo, kNo, kNo, {kNone, 0, true}},
        {"3億 buy above the 5億 sell", "1.5", "1.6", kNo, {3, 0, true}, kNo, kNo},
        {"5億 buy above the 3億 sell", "1.5", "1.6", kNo, {1, 2, true}, kNo, kNo},
        {"5億 sell below the 3億 buy", "1.6", "1.5", kNo, {0, 3, true}, kNo, kNo},
        {"call buy above the put sell", "1.5", "1.6", kNo, kNo, kNo, {3, 0, true}},
        {"put buy above the call sell", "1.5", "1.6", kNo, kNo, kNo, {1, 2, true}},
        {"put buy above the put sell", "1.5", "1.6", kNo, kNo, kNo, {3, 2, false}},
    };
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            const DeskSides s = of(d, c.fra, c.irs, c.bf, c.opt);
            if (s.saved == kNoSide)
                continue;
            openKeyed(d);
            if (s.saved != kNone)
                postConfirmed(firstRow(), rateCol(s.saved), c.saved);
            main.clear();
            boxes.clear();
            boxes.answer(mrOk);
            edit(rateCol(s.entered), firstRow(), c.entered);
            runPosted();
            EXPECT_EQ(main.records().size(), s.sent ? 1u : 0u) << c.name << " " << d.name;
            EXPECT_EQ(boxes.count(), s.sent ? 0 : 1) << c.name << " " << d.name;
            if (!s.sent) {
                EXPECT_EQ(cell(rateCol(s.entered), firstRow()), "") << c.name << " " << d.name;
                EXPECT_EQ(boxes.lastText(), QString::fromUtf8(desk->texts.buySellWrong.get()))
                    << c.name << " " << d.name;
            }
        }
}

// The deal notice names the side by the desk's text and the row's key.
TEST_F(QuoteFamilyTest, DealTextOfEverySide)
{
    const std::vector<const char *> fraTexts = {"10：16：00 確定買進 3x6 1.6000 0002",
                                                "10：16：00 確定賣出 3x6 1.6000 0002"};
    const std::vector<const char *> irsTexts = {
        "10：16：00 3億買進 05 1.6000 0002", "10：16：00 3億賣出 05 1.6000 0002",
        "10：16：00 5億買進 05 1.6000 0002", "10：16：00 5億賣出 05 1.6000 0002"};
    const std::vector<const char *> forTexts = {
        "10：16：00 1週買進 A140101 1.6000 0002", "10：16：00 1週賣出 A140101 1.6000 0002",
        "10：16：00 2週買進 A140101 1.6000 0002", "10：16：00 2週賣出 A140101 1.6000 0002",
        "10：16：00 3週買進 A140101 1.6000 0002", "10：16：00 3週賣出 A140101 1.6000 0002",
        "10：16：00 4週買進 A140101 1.6000 0002", "10：16：00 4週賣出 A140101 1.6000 0002"};
    const std::vector<const char *> optTexts = {
        "10：16：00 CALL買進 A140101 1.6000 0002", "10：16：00 CALL賣出 A140101 1.6000 0002",
        "10：16：00 PUT買進 A140101 1.6000 0002", "10：16：00 PUT賣出 A140101 1.6000 0002"};
    for (const Desk &d : desks()) {
        const std::vector<const char *> &texts = of(d, fraTexts, irsTexts, forTexts, optTexts);
        ASSERT_EQ(texts.size(), d.profile->sides.size()) << d.name;
        for (size_t s = 0; s < texts.size(); ++s) {
            openKeyed(d);
            postConfirmed(firstRow(), rateCol(int(s)), "1.6", "002");
            receive(deal("Q0001", "001", "001.6000"));
            const auto notices = main.texts(WM_CHILDREQUEST, cmDealNotice);
            ASSERT_EQ(notices.size(), 1u) << d.name << " " << s;
            EXPECT_EQ(notices[0], big5(texts[s])) << d.name << " " << s;
            EXPECT_EQ(side(firstRow(), int(s)).savedQty, "1") << d.name << " " << s;
        }
    }
}

// 0590 drops the window's quotes only for its own desk's digit; the rows stay.
TEST_F(QuoteFamilyTest, AllQuotesNoticeActsOnTheDesksDigit)
{
    struct Case {
        char digit;
        bool fra, irs, bf, opt; // the window's quotes dropped
    } cases[] = {{'1', true, false, false, false},
                 {'2', false, true, false, false},
                 {'3', false, false, true, false},
                 {'4', false, false, false, true}};
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            openKeyed(d);
            postConfirmed(firstRow(), rateCol(d.buy), d.buyRate);
            postConfirmed(firstRow(), rateCol(d.sell), d.sellRate);
            ASSERT_EQ(engine->model().tickets().size(), 2u) << c.digit << " " << d.name;
            receive(allQuotes(c.digit));
            const bool dropped = of(d, c.fra, c.irs, c.bf, c.opt);
            EXPECT_EQ(engine->model().tickets().empty(), dropped) << c.digit << " " << d.name;
            EXPECT_EQ(cell(rateCol(d.buy), firstRow()), dropped ? "" : d.buyShown)
                << c.digit << " " << d.name;
            EXPECT_EQ(cell(desk->keyColumns().front(), firstRow()), d.key)
                << c.digit << " " << d.name;
        }
}

// A deal notice by its ErrorCode: "0006" concerns no quote; one that is no
// number counts as a deal at FRA and is refused at IRS.
TEST_F(QuoteFamilyTest, DealNoticeCodes)
{
    struct Case {
        const char *error;
        // the quote's quantity after it ("": gone)
        const char *fraLeft, *irsLeft, *forLeft, *optLeft;
        int fraLogs, irsLogs, forLogs, optLogs; // level-1 lines
    } cases[] = {
        {"0000", "3", "3", "3", "3", 0, 0, 0, 0}, {"0006", "5", "5", "5", "5", 0, 0, 0, 0},
        {"0013", "", "", "", "", 0, 0, 0, 0},     {"0009", "5", "5", "5", "5", 0, 0, 0, 0},
        {"00a0", "3", "5", "5", "5", 0, 1, 1, 1}, {"    ", "3", "5", "5", "5", 0, 1, 1, 1},
    };
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            openKeyed(d);
            postConfirmed(firstRow(), rateCol(d.sell), "1.7", "005");
            main.clear();
            log.lines.clear();
            receive(deal("Q0001", "002", "001.7000", c.error));
            const std::string left = of(d, c.fraLeft, c.irsLeft, c.forLeft, c.optLeft);
            EXPECT_EQ(side(firstRow(), d.sell).savedQty, left) << c.error << " " << d.name;
            EXPECT_EQ(side(firstRow(), d.sell).ticket, left.empty() ? "" : "Q0001")
                << c.error << " " << d.name;
            EXPECT_EQ(log.count(1), of(d, c.fraLogs, c.irsLogs, c.forLogs, c.optLogs))
                << c.error << " " << d.name;
            EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmDealNotice).size(), left == "3" ? 1u : 0u)
                << c.error << " " << d.name;
        }
}

// The stored rows: FRA's keys count from Row1, IRS's and the bond forward's
// from Row2; a row of the lists comes back with its flags, one whose key is
// not there is skipped. A flag the row lacks reads as anonymous, at the bond
// forward desk as named.
TEST_F(QuoteFamilyTest, StoredRowsFromTheDesksFirstKey)
{
    struct Stored {
        const char *section;     // what Group.ini holds
        const char *keys[2];     // the rows loaded
        std::vector<char> flags; // of the first loaded row
        const char *rows[2];     // written back: the first key's row and the next
    };
    const Stored fraRows = {"[Fra_Last_Quotation]\r\nRowCount=2\r\nRow1=全市場,3x6,N,Y\r\n"
                            "Row2=三家,1x3\r\nRow3=全市場,6x9\r\n",
                            {"3x6", "1x3"},
                            {'N', 'Y'},
                            {"全市場,3x6,N,Y", "三家,1x3,Y,Y"}};
    const Stored irsRows = {"[Irs_Last_QUOTATION]\r\nRowCount=2\r\nRow1=全市場,01\r\n"
                            "Row2=全市場,05,N,Y,Y,N\r\nRow3=三家,10\r\n",
                            {"05", "10"},
                            {'N', 'Y', 'Y', 'N'},
                            {"全市場,05,N,Y,Y,N", "三家,10,Y,Y,Y,Y"}};
    const Stored forRows = {"[For_Last_Quotation]\r\nRowCount=2\r\nRow1=全市場,A140103\r\n"
                            "Row2=全市場,A140101,N,Y,Y,N,Y,Y,Y\r\nRow3=三家,A140102\r\n",
                            {"A140101", "A140102"},
                            {'N', 'Y', 'Y', 'N', 'Y', 'Y', 'Y', 'N'},
                            {"全市場,A140101,N,Y,Y,N,Y,Y,Y,N", "三家,A140102,N,N,N,N,N,N,N,N"}};
    // The option's term padded, its strike by its place in the bond's list.
    const Stored optRows = {"[Opt_Last_Quotation]\r\nRowCount=2\r\nRow1=全市場,A140102,01,01\r\n"
                            "Row2=全市場,A140101,1,02,N,Y,Y,N\r\nRow3=三家,A140102,02,02\r\n",
                            {"A140101", "A140102"},
                            {'N', 'Y', 'Y', 'N'},
                            {"全市場,A140101,01,02,N,Y,Y,N", "三家,A140102,02,02,N,N,N,N"}};
    for (const Desk &d : desks()) {
        desk = d.profile;
        freshWindow();
        const Stored &s = of(d, fraRows, irsRows, forRows, optRows);
        const std::string ini = env.groupIni();
        writeFileBytes(ini, big5(s.section));
        QuoteStoredRows rows(*engine);
        rows.LoadLastQuotation(ini, desk->lastQuotationRead);
        ASSERT_EQ(engine->model().rowCount(), firstRow() + 2) << d.name;
        const int keyCol = desk->keyColumns().front();
        EXPECT_EQ(cell(keyCol, firstRow()), s.keys[0]) << d.name;
        EXPECT_EQ(cell(keyCol, firstRow() + 1), s.keys[1]) << d.name;
        for (size_t f = 0; f < s.flags.size(); ++f)
            EXPECT_EQ(side(firstRow(), int(f)).shown, s.flags[f]) << d.name << " " << f;
        for (size_t f = 0; f < s.flags.size(); ++f)
            EXPECT_EQ(cell(qtyCol(int(f)), firstRow() + 1), "1") << d.name << " " << f;
        EXPECT_EQ(engine->currentRow(), firstRow()) << d.name;

        writeFileBytes(ini, "");
        rows.SaveLastQuotation(ini, desk->lastQuotationWrite);
        const std::string section = desk->lastQuotationWrite;
        const int first = desk->firstRowKey;
        EXPECT_EQ(ReadIniValue(section, "RowCount", ini), "2") << d.name;
        EXPECT_EQ(ReadIniValue(section, "Row" + std::to_string(first), ini), big5(s.rows[0]))
            << d.name;
        EXPECT_EQ(ReadIniValue(section, "Row" + std::to_string(first + 1), ini), big5(s.rows[1]))
            << d.name;
        EXPECT_EQ(ReadIniValue(section, "Row" + std::to_string(first + 2), ini), "") << d.name;
    }
}

// ---- the mends every desk keeps

// A reply is handled by the request its sequence number names: a late one,
// while another request waits, goes to its own quote and the wait goes on.
TEST_F(QuoteFamilyTest, ALateReplyGoesToItsOwnQuote)
{
    for (const Desk &d : desks()) {
        openKeyed(d);
        edit(rateCol(d.buy), firstRow(), "1.6"); // 00001 Q0001
        engine->requests().replyWait().tick();
        edit(rateCol(d.sell), firstRow(), "1.7"); // 00002 Q0002, waits
        ASSERT_EQ(engine->requests().pendingSeq(), "00002") << d.name;
        receive(reply("00001"));
        EXPECT_EQ(side(firstRow(), d.buy).ticket, "Q0001") << d.name;
        EXPECT_TRUE(engine->requests().replyWait().running()) << d.name;
        EXPECT_FALSE(engine->inputEnabled()) << d.name;
        receive(reply("00002"));
        EXPECT_EQ(side(firstRow(), d.sell).ticket, "Q0002") << d.name;
        EXPECT_TRUE(engine->inputEnabled()) << d.name;
    }
}

// After the time-out the unanswered side keeps its pending look and says so,
// until a late reply; neither a deal nor another desk's 0590 ends the wait.
TEST_F(QuoteFamilyTest, TheTimeOutLook)
{
    for (const Desk &d : desks()) {
        openKeyed(d);
        edit(rateCol(d.buy), firstRow(), "1.6");
        receive(deal("Q0009", "001", "001.6000"));
        receive(allQuotes(of(d, '2', '1', '1', '1')));
        EXPECT_TRUE(engine->requests().replyWait().running()) << d.name;
        engine->requests().replyWait().tick();
        EXPECT_TRUE(engine->inputEnabled()) << d.name;
        const QuoteCell &rate = engine->model().cell(rateCol(d.buy), firstRow());
        EXPECT_TRUE(rate.italic) << d.name;
        EXPECT_EQ(rate.hint, big5("伺服器遲未回應, 請重新查詢")) << d.name;
        receive(reply("00001"));
        EXPECT_FALSE(engine->model().cell(rateCol(d.buy), firstRow()).italic) << d.name;
        EXPECT_EQ(side(firstRow(), d.buy).ticket, "Q0001") << d.name;
    }
}

// A reload that loses a row's counterparty keeps the name without members;
// the row sends nothing until a known counterparty is chosen.
TEST_F(QuoteFamilyTest, AReloadThatLosesTheCounterparty)
{
    for (const Desk &d : desks()) {
        openKeyed(d, "三家");
        const std::vector<TBrkGRPRec> groups = product().QuoteGroups;
        product().QuoteGroups.erase(product().QuoteGroups.begin());
        engine->LoadPartyBrokers();
        product().QuoteGroups = groups;
        EXPECT_EQ(cell(desk->partyColumn(), firstRow()), big5("三家")) << d.name;
        EXPECT_TRUE(engine->model().row(firstRow()).members.empty()) << d.name;
        EXPECT_EQ(log.count(2), 1) << d.name;
        boxes.answer(mrOk);
        edit(rateCol(d.buy), firstRow(), "1.6");
        EXPECT_TRUE(main.records().empty()) << d.name;
        edit(desk->partyColumn(), firstRow(), "**** - 全市場");
        edit(rateCol(d.buy), firstRow(), "1.6");
        EXPECT_EQ(main.records().size(), 1u) << d.name;
        log.lines.clear();
    }
}

// A counter that would pass its width gives nothing: no record, a box that
// names it, a log line, input on again.
TEST_F(QuoteFamilyTest, CountersStopAtTheirWidth)
{
    struct Case {
        const char *counter;
        int quoteNumber, seqNo;
    } cases[] = {{"報價單號", 9999, 0}, {"訊息序號", 0, 99999}};
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            openKeyed(d);
            product().QuoteNumber = c.quoteNumber;
            env.user.SeqNo = c.seqNo;
            edit(rateCol(d.buy), firstRow(), "1.6");
            EXPECT_TRUE(main.records().empty()) << c.counter << " " << d.name;
            EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8(c.counter)))
                << c.counter << " " << d.name;
            EXPECT_TRUE(engine->inputEnabled()) << c.counter << " " << d.name;
            EXPECT_TRUE(engine->model().tickets().empty()) << c.counter << " " << d.name;
        }
}

// A key an open window still holds is never given to a new window: replies
// keep reaching the window they are for.
TEST_F(QuoteFamilyTest, AKeyStillHeldIsNotGivenAgain)
{
    for (const Desk &d : desks()) {
        openKeyed(d);
        ASSERT_EQ(frame->Key(), "0001") << d.name;
        for (int i = 2; i <= 9997; ++i) {
            std::string key;
            WindowHandle h = 100000 + i;
            env.ap->FormList.FormRegistry(desk->tag(), frRegister, key, h);
            env.ap->FormList.FormRegistry(0, frUnregister, key, h);
        }
        MessageSink second;
        FrameSpec spec;
        spec.tag = desk->tag();
        DeskFrame other(spec, second.Handle());
        ASSERT_TRUE(other.Register()) << d.name;
        EXPECT_NE(other.FormID(), formID()) << d.name;
        EXPECT_EQ(FindTargetForm(desk->replyCode + formID()), self.Handle()) << d.name;
        EXPECT_EQ(FindTargetForm(desk->replyCode + other.FormID()), second.Handle()) << d.name;
        other.Unregister();
    }
}

// A value that does not fit its field is refused with a box, never cut.
TEST_F(QuoteFamilyTest, AValueThatDoesNotFitIsRefused)
{
    for (const Desk &d : desks()) {
        openKeyed(d);
        product().QuoteRange = 1000;
        boxes.answer(mrOk);
        edit(rateCol(d.sell), firstRow(), "1.6");
        EXPECT_TRUE(main.records().empty()) << d.name;
        ASSERT_EQ(boxes.count(), 1) << d.name;
        EXPECT_TRUE(boxes.lastText().contains("QuoteRange")) << d.name;
        EXPECT_TRUE(engine->inputEnabled()) << d.name;
        EXPECT_TRUE(engine->model().tickets().empty()) << d.name;
        product().QuoteRange = 5;
    }
}

// A new quote to so many dealers that it would be 1024 bytes or more is not
// sent: the frame refuses it and the side goes back.
TEST_F(QuoteFamilyTest, ARecordOf1024BytesIsRefused)
{
    struct Case {
        int members;
        bool fra, irs, bf, opt; // sent
    } cases[] = {
        {238, true, true, true, true},     // 58 + 4n, 61 + 4n, 68 + 4n: 1010, 1013, 1020
        {239, true, true, true, false},    // 1014, 1017, 1024
        {240, true, true, true, false},    // 1018, 1021, 1028
        {241, true, true, false, false},   // 1022, 1025
        {242, false, false, false, false}, // 1026, 1029
    };
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            const bool sent = of(d, c.fra, c.irs, c.bf, c.opt);
            desk = d.profile;
            moreKeys = d.moreKeys;
            std::string codes;
            for (int m = 0; m < c.members; ++m)
                codes += (m ? "," : "") + std::to_string(1000 + m);
            product().QuoteGroups.push_back({"****", big5("大組"), codes});
            freshWindow();
            keyRow(firstRow(), d.key, "大組");
            log.lines.clear();
            edit(rateCol(d.buy), firstRow(), "1.6");
            product().QuoteGroups.pop_back();
            EXPECT_EQ(main.records().size(), sent ? 1u : 0u) << c.members << " " << d.name;
            if (sent) {
                EXPECT_EQ(main.lastRecord().size(), size_t(of(d, 58, 58, 61, 68) + 4 * c.members))
                    << d.name;
                continue;
            }
            EXPECT_GE(log.count(1), 1) << c.members << " " << d.name;
            EXPECT_TRUE(engine->inputEnabled()) << c.members << " " << d.name;
            EXPECT_TRUE(engine->model().tickets().empty()) << c.members << " " << d.name;
            EXPECT_FALSE(engine->requests().pending()) << c.members << " " << d.name;
        }
}

// A stored Visibility shorter than the columns leaves the columns it does not
// name shown; the key columns are shown whatever it says (the option's strike
// in column 1 too).
TEST_F(QuoteFamilyTest, AShortVisibilityShowsTheRest)
{
    for (const Desk &d : desks()) {
        desk = d.profile;
        freshWindow();
        const std::string ini = env.groupIni();
        writeFileBytes(ini, "[" + desk->lastQuotationRead.get() + "]\r\nRowCount=0\r\n" +
                                "Visibility=F,F,T,F\r\n");
        QuoteStoredRows(*engine).LoadLastQuotation(ini, desk->lastQuotationRead);
        for (int col = 0; col < desk->columnCount(); ++col)
            EXPECT_EQ(engine->columnShown(col), (col != 1 || d.id == Opt) && col != 3)
                << d.name << " " << col;
    }
}

// A modify carries the change of quantity: as three digits, or when it
// lowers the quantity as "-" and two.
TEST_F(QuoteFamilyTest, TheQuantityChangeOfAModify)
{
    struct Case {
        const char *name;
        const char *savedQty;
        bool onRate;
        const char *text;
        const char *fra, *irs, *bf, *opt; // the modify record from the sequence number on
    } cases[] = {
        {"lower 5 to 3", "005", false, "3", "00002Q0001-02001.6000Y005",
         "00002Q0001-02001.6000Y005", "00002Q0001-02001.6000Y005", "00002Q0001-02001.6000Y005"},
        {"raise 1 to 4", "001", false, "4", "00002Q0001003001.6000Y005",
         "00002Q0001003001.6000Y005", "00002Q0001003001.6000Y005", "00002Q0001003001.6000Y005"},
        {"only the rate", "005", true, "1.61", "00002Q0001000001.6100Y005",
         "00002Q0001000001.6100Y005", "00002Q0001000001.6100Y005", "00002Q0001000001.6100Y005"},
    };
    for (const Case &c : cases)
        for (const Desk &d : desks()) {
            openKeyed(d);
            postConfirmed(firstRow(), rateCol(d.buy), "1.6", c.savedQty);
            ASSERT_EQ(side(firstRow(), d.buy).ticket, "Q0001") << c.name << " " << d.name;
            main.clear();
            edit(c.onRate ? rateCol(d.buy) : qtyCol(d.buy), firstRow(), c.text);
            ASSERT_EQ(main.records().size(), 1u) << c.name << " " << d.name;
            const std::string rec = main.lastRecord();
            EXPECT_EQ(rec.size(), 48u) << c.name << " " << d.name;
            EXPECT_EQ(rec.substr(0, 23), desk->modifyCode + formID() + "1011120000N")
                << c.name << " " << d.name;
            EXPECT_EQ(rec.substr(23), of(d, c.fra, c.irs, c.bf, c.opt)) << c.name << " " << d.name;
        }
}

// 0048 answered Yes: the request goes again, differing from the first only in
// its sequence number and in "000" as the quote range; the quote is the
// same. New quote and modify.
TEST_F(QuoteFamilyTest, Yes0048ResendsWithANewNumberAndNoRange)
{
    for (const bool modify : {false, true})
        for (const Desk &d : desks()) {
            openKeyed(d);
            if (modify)
                postConfirmed(firstRow(), rateCol(d.buy), "1.6", "002");
            main.clear();
            boxes.clear();
            boxes.answer(mrYes);
            edit(rateCol(d.buy), firstRow(), "1.65");
            ASSERT_EQ(main.records().size(), 1u) << modify << " " << d.name;
            const std::string first = main.lastRecord();
            receive(reply(first.substr(23, 5), "0048", "002"));
            ASSERT_EQ(boxes.count(), 1) << modify << " " << d.name;
            ASSERT_EQ(main.records().size(), 2u) << modify << " " << d.name;
            const std::string again = main.records()[1];
            const RecordField &seq = modify ? desk->fields.modSeq : desk->fields.seq;
            const RecordField &range = modify ? desk->fields.modRange : desk->fields.range;
            ASSERT_EQ(again.size(), first.size()) << modify << " " << d.name;
            for (size_t i = 0; i < first.size(); ++i) {
                const int pos = int(i) + 1;
                const bool inSeq = pos >= seq.pos && pos < seq.pos + seq.width;
                const bool inRange = pos >= range.pos && pos < range.pos + range.width;
                if (inRange) {
                    EXPECT_EQ(again[i], '0') << modify << " " << d.name << " " << pos;
                } else if (!inSeq) {
                    EXPECT_EQ(again[i], first[i]) << modify << " " << d.name << " " << pos;
                }
            }
            EXPECT_NE(again.substr(size_t(seq.pos - 1), size_t(seq.width)),
                      first.substr(size_t(seq.pos - 1), size_t(seq.width)))
                << modify << " " << d.name;
            EXPECT_EQ(first.substr(size_t(range.pos - 1), size_t(range.width)), "005")
                << modify << " " << d.name;
        }
}

// A deal on a quote nobody edits lowers it at once; one on the quote being
// edited is counted and taken off what the dealer then asks for.
TEST_F(QuoteFamilyTest, DealsOnAnUneditedAndAnEditedQuote)
{
    for (const Desk &d : desks()) {
        openKeyed(d);
        postConfirmed(firstRow(), rateCol(d.sell), d.sellRate, "005");
        receive(deal("Q0001", "002", "001.6000"));
        EXPECT_EQ(side(firstRow(), d.sell).savedQty, "3") << d.name;
        EXPECT_EQ(cell(qtyCol(d.sell), firstRow()), "3") << d.name;

        engine->cellSelected(qtyCol(d.sell), firstRow());
        engine->entry().beforeEdit(qtyCol(d.sell), firstRow());
        receive(deal("Q0001", "001", "001.6000"));
        EXPECT_EQ(engine->modification().Dealt, 1) << d.name;
        EXPECT_EQ(side(firstRow(), d.sell).savedQty, "3") << d.name;
        main.clear();
        engine->entry().afterEdit(qtyCol(d.sell), firstRow(), "4");
        runPosted();
        // 4 typed while 1 was dealt: 3 asked for where 2 are left, one more.
        ASSERT_EQ(main.records().size(), 1u) << d.name;
        EXPECT_EQ(main.lastRecord().substr(size_t(desk->fields.modChange.pos - 1), 3), "001")
            << d.name;
    }
}

// A rate the window cannot read is a level-2 line that ends the handler:
// nothing is sent and input stays on.
TEST_F(QuoteFamilyTest, AnUnreadableRateIsALevel2LineThatSendsNothing)
{
    for (const Desk &d : desks()) {
        openKeyed(d);
        log.lines.clear();
        edit(rateCol(d.buy), firstRow(), "1.2.3");
        EXPECT_TRUE(main.records().empty()) << d.name;
        EXPECT_EQ(log.count(2), 1) << d.name;
        EXPECT_TRUE(engine->inputEnabled()) << d.name;
        EXPECT_TRUE(engine->model().tickets().empty()) << d.name;
    }
}

} // namespace quote_family_test
