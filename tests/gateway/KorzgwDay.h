#pragma once
// korzgw's day as korzgw puts it together (the exchange on the sample market,
// its quotes and deals) with a clock the test sets, for the tests of what a
// restart on the same day keeps; and the store files they read and write.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/DayStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korztest
{

using korzgw::DayStore;
using korzgw::DealFile;
using korzgw::DeskInquiries;
using korzgw::ExchangeLogic;
using korzgw::LocalTime;
using korzgw::QuoteMarket;

inline LocalTime onDay(int day, int hour, int minute, int second = 5)
{
    LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

inline std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The day a journal names in its first line after its head; empty when it
// names none there.
inline std::string dayOf(const std::string &journal)
{
    const std::string head = "korzgw day journal chained\n";
    const size_t day = journal.find(" day\t", head.size());
    return journal.compare(0, head.size(), head) == 0 && day == head.size() + 18
               ? journal.substr(day + 5, 8)
               : std::string();
}

inline void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// korzgw's FRA day as korzgw puts it together, on the sample market (its
// quotes and deals), with a clock the test sets.
class KorzgwDay
{
  public:
    explicit KorzgwDay(LocalTime at) : now(at)
    {
        // The control's trades deal as the firms' traders, whose quotas
        // these days never reach.
        for (korzgw::GatewayUser &u : logic.mutableData().mutableUsers())
            u.quotas.assign(9, "999999999999");
    }
    DayStore::Start open(const std::string &file, bool setAsideUnread = false)
    {
        return logic.dayStore().open(
            file, logic.today(), [this](const std::string &line) { logged.push_back(line); },
            setAsideUnread);
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    // What a restart must keep.
    std::string dealsOf(const std::string &user, const std::string &key)
    {
        std::string code;
        return deals.query(kFraDeals, user, key, code);
    }
    std::string logText() const
    {
        std::string text;
        for (const std::string &l : logged)
            text += l + "\n";
        return text;
    }

    LocalTime now;
    korztest::Exchange exchange{korztest::exchangeOptions([this] { return now; })};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
    QuoteMarket &irs = exchange.market(kIrsDesk);
    QuoteMarket &bf = exchange.market(kForDesk);
    QuoteMarket &bo = exchange.market(kOptDesk);
    DealFile &deals = exchange.deals();
    DeskInquiries &inquiries = exchange.inquiries(kFraDesk);
    DeskInquiries &irsInquiries = exchange.inquiries(kIrsDesk);
    DeskInquiries &forInquiries = exchange.inquiries(kForDesk);
    DeskInquiries &optInquiries = exchange.inquiries(kOptDesk);
    std::vector<std::string> logged;
};

// A test of a day store in a folder of its own, removed after the test.
class DayStoreFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override { folder = tempDir(); }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string file() const { return folder + "/day.store"; }
    // Where korzgw marks how far the day got.
    std::string markFile() const { return folder + "/day.mark"; }

    // A trade of the control as firm 0001 on a book quote; its deal number.
    static int trade(korzgw::QuoteMarket &market, const std::string &book, int quantity)
    {
        std::vector<korzgw::Envelope> out;
        std::string ticket, error;
        EXPECT_TRUE(market.trade(book, quantity, "0001", out, ticket, error)) << error;
        return market.lastDealNumber();
    }

    std::string folder;
};

} // namespace korztest
