// What korzgw told comes back unchanged from its day store on every desk: an
// inquiry korzgw asked as the other dealer (kept as every open inquiry is,
// answered and taken after the restart), and the deals with their boards
// and quotas, byte for byte in the deal query files, also the awkward
// amounts of inquiries (2.3億) and the largest values each field holds.
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace korzgw;
using korztest::KorzgwDay;
using korztest::onDay;
using korztest::to;

namespace
{

// An inquiry of each desk, in the desks' order: korzgw's firm that asks,
// the rate index, the instrument and a rate of a quote on it.
struct DeskInquiry {
    std::string firm, index, instrument;
    long long rate;
};
const DeskInquiry kAsked[] = {
    {"0003", "01", "0306", 16500},
    {"0003", "01", "0206", 16500},
    {"0004", "", "A14010120260320", 12500},
    {"0001", "", "A14010120260320001.50VC", 200000},
};

// dealer1 buys from dealer2 on the day.
Deal aDeal(long long rate)
{
    Deal d;
    d.date = "20260305";
    d.time = "093000";
    d.rate = rate;
    d.buyer = {"dealer1", "0001", "T0001"};
    d.seller = {"dealer2", "0002", "Q9001"};
    return d;
}

// A deal on the i-th desk's inquiry (kAsked) of another instrument, as the
// inquiry's deal makes it.
Deal inquiryDeal(size_t desk, const std::string &instrument, double amount, long long rate)
{
    const DeskTables &t = korzgwDesks()[desk];
    Deal d = aDeal(rate);
    d.index = kAsked[desk].index;
    if (t.inquiries->inquiryDeal) {
        t.inquiries->inquiryDeal(instrument, amount, d);
    } else {
        d.key.assign(std::max<size_t>(t.quotes.keyParts.size(), 1), std::string());
        d.key[0] = instrument;
        d.quantity = amount;
    }
    return d;
}

// A deal on the books of the i-th desk of the quantity and rate.
Deal bookDeal(size_t desk, int quantity, long long rate)
{
    const std::vector<std::vector<std::string>> keys = {
        {"0306"}, {"02", "03"}, {"A140101", "01"}, {"A140101", "01", "001.50", "C"}};
    Deal d = aDeal(rate);
    d.index = korzgwDesks()[desk].quotes.indexField ? "01" : "";
    d.key = keys[desk];
    d.quantity = quantity;
    return d;
}

class DayRoundTripTest : public ::testing::Test
{
  protected:
    void SetUp() override { folder = korztest::tempDir(); }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string file() const { return folder + "/day.store"; }

    std::string folder;
};

// korzgw's own inquiries of every desk, asked before the restart and never
// answered, are listed to the firm asked after it, and can be answered and
// taken; so is a dealer's own inquiry.
TEST_F(DayRoundTripTest, KorzgwsOwnInquiriesAreKeptAsEveryOpenInquiry)
{
    std::vector<std::string> serials;
    std::string dealers;
    {
        KorzgwDay day(onDay(5, 9, 30));
        ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
        for (size_t i = 0; i < korzgwDesks().size(); ++i) {
            const DeskInquiry &a = kAsked[i];
            std::vector<Envelope> out;
            std::string serial, error;
            ASSERT_TRUE(day.exchange.inquiries(korzgwDesks()[i].quotes)
                            .houseInquiry(a.firm, "0002", a.index, a.instrument, "05.0", serial,
                                          out, error))
                << error;
            ASSERT_TRUE(day.logic.dayStore().flush());
            serials.push_back(serial);
        }
        day.login("KORZT011", "dealer1", "pass1111", "0001");
        day.logic.receive("KORZT011", "110100000103093000" + std::string("0000") +
                                          "N00052I0031060905.0010010002");
        ASSERT_EQ(day.inquiries.inquiries().back().user, "dealer1");
        dealers = day.inquiries.inquiries().back().counterparties.front().serial;
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    KorzgwDay again(onDay(5, 9, 31));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    again.login("KORZT021", "dealer2", "pass2222", "0002");
    for (size_t i = 0; i < korzgwDesks().size(); ++i) {
        const DeskTables &t = korzgwDesks()[i];
        SCOPED_TRACE(t.quotes.name);
        const std::string code = std::to_string(i + 1);
        const auto list =
            to(again.logic.receive("KORZT021", code + "114" + "00000104" + "093100" + "0000"),
               "KORZT021");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].substr(22, 2), i == 0 ? "02" : "01");
        EXPECT_NE(list[0].find(serials[i]), std::string::npos) << list[0];
        if (i == 0)
            EXPECT_NE(list[0].find(dealers), std::string::npos) << list[0];
        DeskInquiries &inquiries = again.exchange.inquiries(t.quotes);
        std::vector<Envelope> out;
        std::string ticket = "Q0018", trade, error;
        ASSERT_TRUE(inquiries.quote({"dealer2", "0002", "dealer2", "00000104"}, serials[i], ticket,
                                    'S', kAsked[i].rate, "05.0", out, error))
            << error;
        const size_t deals = again.deals.deals(t.quotes.deals).size();
        out.clear();
        ASSERT_TRUE(inquiries.houseTrade(serials[i], ticket, trade, out, error)) << error;
        EXPECT_EQ(again.deals.deals(t.quotes.deals).size(), deals + 1);
        const auto told = to(out, "KORZT021");
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told[0].substr(0, 4) + told[0].substr(18, 4), code + "2200000");
    }
}

// The open inquiries of every desk, as a restart must find them.
std::string described(KorzgwDay &day)
{
    std::string text;
    for (const DeskTables &t : korzgwDesks())
        for (const korzgw::DeskInquiry &inq : day.exchange.inquiries(t.quotes).inquiries()) {
            text += std::string(t.quotes.name) + " " +
                    DayStore::fields({inq.user, inq.firm, inq.trader, inq.formID, inq.inquiryNo,
                                      inq.contract, inq.amount, inq.index, inq.time}) +
                    "\n";
            for (const korzgw::InquiryCounterparty &cp : inq.counterparties) {
                text +=
                    " " +
                    DayStore::fields({cp.serial, cp.firm, cp.answer, std::to_string(cp.arrivedAt),
                                      cp.scriptedDone ? "1" : "0"}) +
                    "\n";
                for (const korzgw::InquiryQuote &q : cp.quotes)
                    text += "  " +
                            DayStore::fields(
                                {q.ticket, std::string(1, q.side), std::to_string(q.rate), q.amount,
                                 q.answerer.user, q.answerer.formID, std::to_string(q.sentAt),
                                 std::to_string(int(q.state)), q.endTold ? "1" : "0"}) +
                            "\n";
            }
        }
    return text;
}

// Each change of an open inquiry is in the day store once its pass is
// written: a korzgw started on the store after any pass finds every desk's
// open inquiries as they stand (asked, quoted, a quote replaced, withdrawn,
// expired, declined, dealt, an inquiry gone with its dealer).
TEST_F(DayRoundTripTest, EachChangeOfAnOpenInquiryIsKeptByItsPass)
{
    KorzgwDay day(onDay(5, 9, 30));
    ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
    day.login("KORZT011", "dealer1", "pass1111", "0001");
    day.login("KORZT021", "dealer2", "pass2222", "0002");
    auto restartFinds = [&](const std::string &step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(day.logic.dayStore().flush());
        // A store folder of the copy's own.
        const std::string copy = folder + "/copy/day.store";
        ::mkdir((folder + "/copy").c_str(), 0700);
        korztest::writeText(copy, korztest::fileText(file()));
        KorzgwDay again(day.now);
        ASSERT_EQ(again.open(copy), DayStore::Start::Resumed) << again.logText();
        EXPECT_EQ(described(again), described(day));
    };
    const korzgw::InquiryAnswerer dealer2{"dealer2", "0002", "dealer2", "00000104"};
    std::vector<Envelope> out;
    std::string error;
    std::vector<std::string> asked, declined;
    for (size_t i = 0; i < korzgwDesks().size(); ++i) {
        DeskInquiries &inquiries = day.exchange.inquiries(korzgwDesks()[i].quotes);
        for (auto *serials : {&asked, &declined}) {
            std::string serial;
            ASSERT_TRUE(inquiries.houseInquiry(kAsked[i].firm, "0002", kAsked[i].index,
                                               kAsked[i].instrument, "05.0", serial, out, error))
                << error;
            serials->push_back(serial);
        }
    }
    day.logic.receive("KORZT011",
                      "110100000103093000" + std::string("0000") + "N00052I0031060905.0010010002");
    ASSERT_EQ(day.inquiries.inquiries().back().user, "dealer1");
    restartFinds("asked");
    auto quote = [&](size_t i, std::string ticket, char side) {
        ASSERT_TRUE(day.exchange.inquiries(korzgwDesks()[i].quotes)
                        .quote(dealer2, asked[i], ticket, side, kAsked[i].rate, "05.0", out, error))
            << error;
    };
    for (size_t i = 0; i < korzgwDesks().size(); ++i)
        quote(i, "Q0001", 'S');
    restartFinds("quoted");
    for (size_t i = 0; i < korzgwDesks().size(); ++i) {
        quote(i, "Q0002", 'S');
        quote(i, "Q0003", 'B');
    }
    restartFinds("replaced");
    for (size_t i = 0; i < korzgwDesks().size(); ++i)
        ASSERT_TRUE(
            day.exchange.inquiries(korzgwDesks()[i].quotes).withdraw(dealer2, "Q0003", out, error))
            << error;
    restartFinds("withdrawn");
    day.now = onDay(5, 9, 32);
    for (size_t i = 0; i < korzgwDesks().size(); ++i)
        day.exchange.inquiries(korzgwDesks()[i].quotes).tick(out);
    restartFinds("expired");
    for (size_t i = 0; i < korzgwDesks().size(); ++i)
        ASSERT_TRUE(day.exchange.inquiries(korzgwDesks()[i].quotes)
                        .decline(dealer2, declined[i], i % 2 == 0, out, error))
            << error;
    restartFinds("declined");
    for (size_t i = 0; i < korzgwDesks().size(); ++i) {
        quote(i, "Q0004", 'S');
        std::string trade;
        ASSERT_TRUE(day.exchange.inquiries(korzgwDesks()[i].quotes)
                        .houseTrade(asked[i], "Q0004", trade, out, error))
            << error;
    }
    restartFinds("dealt");
    day.logic.receive("KORZT011", "020300000103093200" + std::string("0000"));
    ASSERT_NE(day.inquiries.inquiries().back().user, "dealer1");
    restartFinds("gone");
}

// Every desk's deals, on the books and on inquiries, of awkward amounts and
// of the largest values their fields hold, come back after a stop and a start
// as they were told: the deal query files of both parties byte for byte, the
// market boards and what each party's quotas have used.
TEST_F(DayRoundTripTest, EveryDesksDealsComeBackAsTheyWereTold)
{
    struct Shown {
        std::vector<std::string> files;
        std::vector<std::vector<long long>> quotas;
        bool operator==(const Shown &o) const { return files == o.files && quotas == o.quotas; }
    };
    auto shown = [](KorzgwDay &day) {
        Shown s;
        std::string code;
        for (const DeskTables &t : korzgwDesks()) {
            for (const char *key : {"0001?????", "0002?????"})
                s.files.push_back(day.deals.query(
                    t.quotes.deals, key[3] == '1' ? "dealer1" : "dealer2", key, code));
            s.files.push_back(day.exchange.board(t.quotes).marketFile());
        }
        for (const char *user : {"dealer1", "dealer2"})
            s.quotas.push_back(day.logic.data().findUser(user)->quotaUsed);
        return s;
    };
    Shown before;
    {
        KorzgwDay day(onDay(5, 9, 30));
        ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
        for (size_t i = 0; i < korzgwDesks().size(); ++i) {
            const DeskTables &t = korzgwDesks()[i];
            std::vector<Deal> deals = {bookDeal(i, 999, 9999999), bookDeal(i, 200, 12345),
                                       inquiryDeal(i, kAsked[i].instrument, 2.3, kAsked[i].rate),
                                       inquiryDeal(i, kAsked[i].instrument, 2.5, kAsked[i].rate),
                                       inquiryDeal(i, kAsked[i].instrument, 99.9, 9999999)};
            // A bond option inquiry in premiums: 8 digits of yuan per 1億.
            if (t.inquiries->inquiryDeal && kAsked[i].instrument.size() > 15)
                deals.push_back(inquiryDeal(i, "A14010120260320001.50FP", 2.5, 99999999));
            for (const Deal &d : deals) {
                std::vector<Envelope> out;
                day.exchange.market(t.quotes).dealtOffBook(d, false, out);
            }
        }
        ASSERT_TRUE(day.logic.dayStore().flush());
        before = shown(day);
    }
    KorzgwDay again(onDay(5, 9, 31));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    const Shown after = shown(again);
    ASSERT_EQ(after.files.size(), before.files.size());
    for (size_t i = 0; i < before.files.size(); ++i)
        EXPECT_EQ(after.files[i], before.files[i])
            << korzgwDesks()[i / 3].quotes.name << " file " << i % 3;
    EXPECT_EQ(after.quotas, before.quotas);
}

// Every amount an inquiry may ask (0.1億 to 99.9億) and the largest deals on
// the books, on every desk: the deal as the day store keeps it is the deal
// line and the quota use of the deal as it was made.
TEST_F(DayRoundTripTest, EveryAmountOfEveryDeskIsReadBackAsDealt)
{
    KorzgwDay day(onDay(5, 9, 30));
    for (size_t i = 0; i < korzgwDesks().size(); ++i) {
        const DeskTables &t = korzgwDesks()[i];
        const DealDesk &table = t.quotes.deals;
        SCOPED_TRACE(t.quotes.name);
        std::vector<Deal> deals = {bookDeal(i, 999, 9999999)};
        for (int tenths = 1; tenths <= 999; ++tenths)
            deals.push_back(inquiryDeal(i, kAsked[i].instrument, tenths / 10.0, kAsked[i].rate));
        for (const Deal &d : deals) {
            const std::vector<std::string> values = table.dayFields(d);
            std::vector<std::string> kept;
            ASSERT_TRUE(DayStore::split(DayStore::fields(values), values.size(), kept));
            Deal back;
            back.buyer = d.buyer;
            back.seller = d.seller;
            ASSERT_TRUE(table.readDay(kept, back)) << DayStore::fields(values);
            EXPECT_EQ(day.deals.line(table, back, true, 1), day.deals.line(table, d, true, 1))
                << d.quantity;
            EXPECT_EQ(std::llround(table.notional(back) * DealFile::kQuotaUnitsPerYi),
                      std::llround(table.notional(d) * DealFile::kQuotaUnitsPerYi))
                << d.quantity;
        }
    }
}

} // namespace
