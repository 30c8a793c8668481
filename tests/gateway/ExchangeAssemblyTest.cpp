// korzgw's exchange put together as the program does it: on the sample data
// it starts with the sample market's day, keeps what it keeps only in its
// store folder, and names what stops it.
#include "exchange/ExchangeAssembly.h"
#include "GatewayTestSupport.h"
#include "exchange/SuspendedLists.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace korzgw;
using korztest::kSampleDataDir;

namespace
{

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(ExchangeAssemblyTest, TheSampleDataStartsTheSampleMarketsDay)
{
    korztest::Exchange exchange{korztest::exchangeOptions(&korztest::nineThirty)};
    const auto out = exchange.logic().receive("KORZT011", "0201VQR     0929590000dealer1 "
                                                          "pass1111000102100");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].record.substr(18, 4), "1000");
    // The sample quotes, deals, closes and lists are the day's first.
    EXPECT_EQ(exchange.market(kFraDesk).side("01", "0306", 'B').size(), 2u);
    EXPECT_FALSE(exchange.deals().deals(kFraDeals).empty());
    long long close = 0;
    EXPECT_TRUE(exchange.board(kFraDesk).previousClose("01", "0306", close));
    EXPECT_FALSE(exchange.suspended().list("0002", "FRA").empty());
    // The control commands of the markets come with it; the first set that
    // owns a word runs it.
    ASSERT_EQ(exchange.verbs().size(), 11u);
    EXPECT_TRUE(exchange.verbs()[0]->owns("fra-quote"));
    EXPECT_TRUE(exchange.verbs()[1]->owns("irs-answer"));
    EXPECT_FALSE(exchange.verbs()[1]->owns("irs-quote"));
    EXPECT_TRUE(exchange.verbs()[2]->owns("irs-public"));
    EXPECT_FALSE(exchange.verbs()[2]->owns("irs-quote"));
    EXPECT_TRUE(exchange.verbs()[3]->owns("irs-quote"));
    // The IRS books start from the sample market's IRS quotes.
    EXPECT_EQ(exchange.market(kIrsDesk).side("01", "0203", 'B').size(), 2u);
    EXPECT_TRUE(exchange.verbs()[4]->owns("for-answer"));
    EXPECT_FALSE(exchange.verbs()[4]->owns("for-quote"));
    EXPECT_TRUE(exchange.verbs()[5]->owns("for-quote"));
    EXPECT_TRUE(exchange.verbs()[6]->owns("opt-strikes"));
    EXPECT_FALSE(exchange.verbs()[6]->owns("opt-quote"));
    EXPECT_TRUE(exchange.verbs()[7]->owns("opt-answer"));
    EXPECT_FALSE(exchange.verbs()[7]->owns("opt-quote"));
    EXPECT_TRUE(exchange.verbs()[8]->owns("opt-quote"));
    EXPECT_TRUE(exchange.verbs()[9]->owns("announce"));
    EXPECT_TRUE(exchange.verbs()[10]->owns("bond-spot"));
    // The bond forward books start from the sample market's FOR quotes.
    EXPECT_EQ(exchange.market(kForDesk).side("", "A14010101", 'B').size(), 2u);
    // The bond option books: the sample's series by their strike rate.
    EXPECT_EQ(exchange.market(kOptDesk).side("", "A14010101001.50C", 'B').size(), 2u);
    const auto owner = [&exchange](const std::string &verb) -> ControlVerbs * {
        for (ControlVerbs *v : exchange.verbs())
            if (v->owns(verb))
                return v;
        return nullptr;
    };
    // The public book's and the inquiries' words are not taken by the IRS
    // books, which own "irs-".
    EXPECT_EQ(owner("irs-public"), exchange.verbs()[2]);
    EXPECT_EQ(owner("irs-answer"), exchange.verbs()[1]);
}

TEST(ExchangeAssemblyTest, ATestsOwnMarketStartsEmpty)
{
    GatewayData data;
    data.addFirm("0001");
    data.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    korztest::addSampleMarkets(data);
    korztest::Exchange exchange{data, &korztest::nineThirty};
    EXPECT_TRUE(exchange.market(kFraDesk).side("01", "0306", 'B').empty());
    EXPECT_TRUE(exchange.market(kIrsDesk).side("01", "0203", 'B').empty());
    EXPECT_TRUE(exchange.market(kForDesk).side("", "A14010101", 'B').empty());
    EXPECT_TRUE(exchange.deals().deals(kFraDeals).empty());
    EXPECT_TRUE(exchange.inquiries(kFraDesk).inquiries().empty());
    EXPECT_EQ(exchange.logic().data().users().size(), 1u);
}

// Without a store folder nothing is written anywhere, a user's profile
// included; with one, what korzgw keeps lies there.
TEST(ExchangeAssemblyTest, OnlyTheStoreFolderKeepsAnything)
{
    korztest::Exchange unkept{korztest::exchangeOptions(&korztest::nineThirty)};
    EXPECT_EQ(std::string(unkept.catalog().upload("U01", "dealer1", "profile")),
              FileStatus::NotStored);
    std::string bytes;
    EXPECT_EQ(std::string(unkept.catalog().download("U01", "dealer1", bytes)),
              FileStatus::NoProfile);
    EXPECT_FALSE(exists("/dealer1.tar.gz"));

    const std::string store = korztest::tempDir() + "/kept/here";
    ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty);
    options.storeDir = store;
    {
        korztest::Exchange kept{options};
        EXPECT_EQ(std::string(kept.catalog().upload("U01", "dealer1", "profile")), FileStatus::Ok);
        EXPECT_TRUE(kept.logic().dayStore().flush());
    }
    EXPECT_TRUE(exists(store + "/korzgw.db"));
    EXPECT_TRUE(exists(store + "/day.store"));
    {
        korztest::Exchange again{options};
        EXPECT_EQ(std::string(again.catalog().download("U01", "dealer1", bytes)), FileStatus::Ok);
        EXPECT_EQ(bytes, "profile");
    }
    std::system(("rm -rf '" + store.substr(0, store.size() - 10) + "'").c_str());
}

// What stops korzgw names itself; it is built once.
TEST(ExchangeAssemblyTest, WhatStopsItIsNamed)
{
    const std::string dir = korztest::tempDir();
    // The sample data with a tag list that marks no password.
    ASSERT_EQ(std::system(("mkdir '" + dir + "/layouts' && ln -s '" + kSampleDataDir +
                           "/gateway' '" + dir + "/gateway' && ln -s '" + kSampleDataDir +
                           "/ziravor.ini' '" + dir + "/ziravor.ini'")
                              .c_str()),
              0);
    std::ofstream(dir + "/layouts/tags.csv") << "80007,Password,N,the password\n";
    struct Case {
        const char *what;
        std::string dataDir, profile, reason;
    } cases[] = {
        {"no data folder", "/nonexistent", "", "/nonexistent/gateway"},
        {"no profile", kSampleDataDir, "/nonexistent/p.ini", "/nonexistent/p.ini"},
        {"no password tag", dir, "", "marks no password tag"},
    };
    for (const Case &c : cases) {
        ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty);
        options.dataDir = c.dataDir;
        options.profile = c.profile;
        ExchangeAssembly exchange(options);
        std::string error;
        EXPECT_FALSE(exchange.build(error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::system(("rm -rf '" + dir + "'").c_str());

    korztest::Exchange built{korztest::exchangeOptions(&korztest::nineThirty)};
    std::string error;
    EXPECT_FALSE(built.build(error));
    EXPECT_EQ(error, "korzgw's exchange is built once");
}

} // namespace
