#pragma once
// What several of korzgw's tests share: the sample data folder and its
// markets, a morning clock, the records a terminal got and a scratch folder.
#include "exchange/ExchangeAssembly.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/MarketBoard.h"

#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

namespace korztest
{

const std::string kSampleDataDir = std::string(KORZ_SOURCE_DIR) + "/data";

// 09:30:05, the time korzgw stamps on the records of a test's morning.
const std::string kTime = "093005";
inline korzgw::LocalTime nineThirty()
{
    korzgw::LocalTime t;
    t.hour = 9;
    t.minute = 30;
    t.second = 5;
    return t;
}

// The records of out that go to terminal t, in order.
inline std::vector<std::string> to(const std::vector<korzgw::Envelope> &out, const std::string &t)
{
    std::vector<std::string> r;
    for (const korzgw::Envelope &e : out)
        if (e.terminal == t)
            r.push_back(e.record);
    return r;
}

// The day's markets of the sample base data (FRA contracts 0103 to 1224 and
// the inquiry window's contracts, rate indexes 01 to 03), for a market made
// up by a test.
inline void addSampleMarkets(korzgw::GatewayData &d)
{
    std::string error;
    d.loadMarkets(kSampleDataDir + "/gateway/base", error);
}

// The repository's record layouts as korzgw reads them: the profile, the
// password tags and the layouts' tables.
inline const korzgw::RecordLayouts &layouts()
{
    static const korzgw::RecordLayouts read = [] {
        korzgw::RecordLayouts l;
        std::string error;
        if (!l.loadFile(kSampleDataDir + "/ziravor.ini", error) ||
            !l.loadSecretTags(kSampleDataDir + "/layouts/tags.csv", error) ||
            !l.loadFields(kSampleDataDir + "/layouts", error))
            throw std::runtime_error("the record layouts: " + error);
        return l;
    }();
    return read;
}

// korzgw's exchange built as the program builds it, with the test's clock:
// on the sample data and its market, or on the test's own firms and users
// with the sample market's quotes, deals and lists left out. Nothing is kept
// unless the test names a store folder.
inline korzgw::ExchangeOptions exchangeOptions(korzgw::ExchangeLogic::Clock clock,
                                               const korzgw::GatewayData *data = nullptr)
{
    korzgw::ExchangeOptions o;
    o.dataDir = kSampleDataDir;
    o.clock = std::move(clock);
    o.data = data;
    o.sampleMarket = data == nullptr;
    return o;
}

class Exchange : public korzgw::ExchangeAssembly
{
  public:
    explicit Exchange(korzgw::ExchangeOptions options) : korzgw::ExchangeAssembly(options)
    {
        std::string error;
        if (!build(error))
            throw std::runtime_error("korzgw's exchange does not build: " + error);
    }
    Exchange(const korzgw::GatewayData &data, korzgw::ExchangeLogic::Clock clock)
        : Exchange(exchangeOptions(std::move(clock), &data))
    {
    }
};

inline std::string tempDir()
{
    char tmpl[] = "/tmp/korzgw-files-XXXXXX";
    const char *d = ::mkdtemp(tmpl);
    return d ? d : "/tmp";
}

} // namespace korztest
