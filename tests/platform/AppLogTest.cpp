/*
 * Checks that appLog passes text and level (0 when omitted) to the sink set by setLogSink, which
 * returns the previous sink so it can be restored.
 */
#include "platform/AppLog.h"

#include <gtest/gtest.h>
#include <vector>

TEST(AppLog, SinkReceivesLinesAndCanBeReplaced)
{
    std::vector<std::pair<std::string, int>> seen;
    auto old = korz::setLogSink([&](const std::string &t, int l) { seen.emplace_back(t, l); });
    korz::appLog("a");
    korz::appLog("b", 2);
    korz::setLogSink(old);
    korz::appLog("dropped");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("a"), 0));
    EXPECT_EQ(seen[1], std::make_pair(std::string("b"), 2));
}
