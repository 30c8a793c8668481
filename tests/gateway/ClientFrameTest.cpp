// Every record kind of the layouts, at its longest, is one the client reads:
// korzgw's framing of it with the widest header stays within the library's
// 2,047 bytes, its line within the client's poll, and korzgw's own measure
// (ClientFrame) is that framing's. A list whose count could say more than
// fits is one korzgw fills only while it fits; the tests of those lists
// build korzgw's longest (DeskInquiriesTest, CompanyRangesTest).
#include "stores/ClientFrame.h"
#include "GatewayTestSupport.h"
#include "LongestMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

using namespace korzgw;

TEST(ClientFrameTest, TheLongestRecordOfEveryKindFitsWhatTheClientReads)
{
    const RecordLayouts &layouts = korztest::layouts();
    const RecordConverter converter(layouts);
    const ClientFrame frame(layouts);
    std::map<std::string, std::string> funCodes;
    for (int c = 0; c < 10000; ++c) {
        char code[8];
        std::snprintf(code, sizeof code, "%04d", c);
        funCodes.emplace(RecordLayouts::msgName(code), code);
    }
    const std::set<std::string> filledWhileTheyFit = {"FI15", "II15", "WI15", "OI15", "Y10"};
    size_t kinds = 0;
    for (const std::string &name : layouts.names()) {
        const RecordLayout *layout = layouts.find(name);
        ASSERT_TRUE(layout && funCodes.count(name)) << name;
        // Every column full; a group as many items as its count can say.
        std::string line(layout->fixedLength(), '9');
        line.replace(0, 6, "02" + funCodes[name]);
        const size_t itemWidth = converter.groupItemWidth(name);
        if (itemWidth > 0) {
            const Column &count = layout->columns.back();
            size_t most = 1;
            for (size_t i = 0; i < count.length; ++i)
                most *= 10;
            line += std::string((most - 1) * itemWidth, '9');
        }
        const std::string record = line.substr(2);
        const size_t message = korztest::longestMessage(converter, record);
        ASSERT_GT(message, 0u) << name;
        EXPECT_EQ(frame.longestMessage(record), message) << name;
        const bool fits = message <= korztest::kLibraryReads && line.size() <= 1500;
        EXPECT_EQ(fits, frame.readable(record)) << name;
        if (filledWhileTheyFit.count(name))
            EXPECT_FALSE(fits) << name << " needs no filling while it fits";
        else
            EXPECT_TRUE(fits) << name << ": " << message << " bytes, a line of " << line.size();
        ++kinds;
    }
    EXPECT_GT(kinds, filledWhileTheyFit.size());
}
