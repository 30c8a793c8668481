// korzgw with two firms of one dealer each logged in and the sample
// markets, its clock the test's: where the market board's tests deal and
// read the board's files.
#ifndef KORZ_TESTS_BOARDEXCHANGE_H
#define KORZ_TESTS_BOARDEXCHANGE_H

#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korztest
{

// Two firms of one dealer each (alice of 0001 on T1, bob of 0002 on T2)
// beside the sample markets.
inline korzgw::GatewayData boardFirms()
{
    korzgw::GatewayData d;
    for (const char *f : {"0001", "0002"})
        d.addFirm(f);
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    for (const char *t : {"T1", "T2"})
        d.addTerminal({t, std::string(t) + "F"});
    addSampleMarkets(d);
    return d;
}

inline korzgw::LocalTime boardClock(int hour, int minute)
{
    korzgw::LocalTime t;
    t.hour = hour;
    t.minute = minute;
    t.second = 5;
    return t;
}

class BoardExchange : public ::testing::Test
{
  protected:
    void SetUp() override { logIn(); }
    void logIn()
    {
        struct Login {
            const char *terminal, *user, *pw, *firm;
        };
        for (const Login &l :
             {Login{"T1", "alice", "pw1", "0001"}, Login{"T2", "bob", "pw2", "0002"}})
            logic.receive(l.terminal, "0201VQR     0929590000" + pad(l.user, 8) + pad(l.pw, 8) +
                                          l.firm + "02100");
    }
    std::string file(const std::string &code, const std::string &user)
    {
        std::string bytes;
        EXPECT_EQ(catalog.download(code, user, bytes), "0000") << code;
        return bytes;
    }
    // The records of one function code among the envelopes.
    static std::vector<korzgw::Envelope> recordsOf(const std::vector<korzgw::Envelope> &out,
                                                   const char *code)
    {
        std::vector<korzgw::Envelope> b;
        for (const korzgw::Envelope &e : out)
            if (e.record.compare(0, 4, code) == 0)
                b.push_back(e);
        return b;
    }

    korzgw::LocalTime now = boardClock(9, 30);
    Exchange exchange{boardFirms(), [this] { return now; }};
    korzgw::ExchangeLogic &logic = exchange.logic();
    korzgw::FileCatalog &catalog = exchange.catalog();
};

} // namespace korztest

#endif
