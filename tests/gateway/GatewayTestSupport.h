#pragma once
// What several of korzgw's tests share: the sample data folder and its
// markets, a morning clock, the records a terminal got and a scratch folder.
#include "exchange/ExchangeLogic.h"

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

inline std::string tempDir()
{
    char tmpl[] = "/tmp/korzgw-files-XXXXXX";
    const char *d = ::mkdtemp(tmpl);
    return d ? d : "/tmp";
}

} // namespace korztest
