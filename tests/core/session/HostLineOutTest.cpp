/*
 * Checks that SendHostRecord queues each record with "02" in front of it and logs it under a
 * three-character label. The login and maintenance records have their eight-character password
 * field replaced by asterisks in the log. Even with no channel, the record is still logged.
 */
#include "core/session/HostLineOut.h"
#include "LogRecorder.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korz;

TEST(HostLineOut, QueuesTheLineWithItsSystemIDAndLogsItWithoutPasswords)
{
    // The login password starts at offset 30 (4+8+6+4+8), so the expected log masks characters 30
    // to 37.
    const std::string login = "0201" + std::string("VQR     ") + "093000" + "0000" + "dealer01" +
                              "Secret#1" + "0001" + "02100";
    // Here the password starts at offset 35 (4+8+6+4+4+9), after the 9-character user field.
    const std::string maint = "0401" + std::string("00000012") + "093000" + "0000" + "V02T" +
                              "dealer02 " + "pw123456" + "rest";
    const std::string table = "0121" + std::string("00000000") + "093000" + "0000" + "004";
    const struct {
        std::string rec, logged;
    } cases[] = {
        {login, "L01==>02" + login.substr(0, 30) + "********" + login.substr(38)},
        {maint, "Y01==>02" + maint.substr(0, 35) + "********" + "rest"},
        {table, "F21==>02" + table},
        {"0583", "XXX==>020583"},
    };
    std::vector<std::string> queued;
    const HostLineOut out([&](const std::string &line) { queued.push_back(line); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rec);
        korztest::LogRecorder log;
        queued.clear();
        out.SendHostRecord(c.rec);
        EXPECT_EQ(queued, std::vector<std::string>{"02" + c.rec});
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::make_pair(big5("送出 ") + c.logged, 0));
    }
}

TEST(HostLineOut, WithoutAChannelTheRecordIsStillLogged)
{
    korztest::LogRecorder log;
    // A null channel has nothing to queue into, yet the send is still logged.
    HostLineOut(nullptr).SendHostRecord("0583000000000930000000");
    EXPECT_TRUE(log.has(big5("送出 ") + "C83==>020583000000000930000000", 0));
}
