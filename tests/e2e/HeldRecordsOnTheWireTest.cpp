// Records korzgw sends while the main window loads the base data wait, and
// come out in the order they arrived once it is loaded. korzgw holds the base
// data back until the test has its records on the wire.
#include "MainWindowLogin.h"
#include "core/objects/TplixAP.h"
#include "core/session/TFIXMSG.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

using HeldRecords = korztest::MainWindowAtGateway;

// The index of the first log line holding the part; -1 when none does.
int lineOf(const korztest::LogRecorder &log, const std::string &part)
{
    for (size_t i = 0; i < log.lines.size(); ++i)
        if (log.lines[i].first.find(part) != std::string::npos)
            return int(i);
    return -1;
}

} // namespace

TEST_F(HeldRecords, ArriveDuringTheBaseDataAndComeOutAfterItInArrivalOrder)
{
    korztest::GatewayProcess &control = gw().gw;
    ASSERT_EQ(control.command("hold 001"), "OK");
    submitLogin("0001", "dealer1", "pass1111");
    // Logged in, the base data asked for and waiting at korzgw.
    ASSERT_TRUE(waitFor([&] {
        return main->LoginState == 1 && control.command("waiting") == "OK 1";
    })) << shownText();

    const std::string noLink = "029900000000120000"
                               "0201";
    const std::string deals = "0595"
                              "0000FRA "
                              "120000"
                              "0000"
                              "1";
    ASSERT_EQ(control.command("push dealer1 " + noLink), "OK");
    ASSERT_EQ(control.command("push dealer1 " + deals), "OK");
    // The second login reply and both records wait in the channel.
    ASSERT_TRUE(waitFor([&] { return main->FixMsg->Waiting() == 3; })) << main->FixMsg->Waiting();
    EXPECT_EQ(lineOf(*log, "==>[1000]0202"), -1);

    ASSERT_EQ(control.command("release 001"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return main->LoginState == 3; })) << logText();
    const int loaded = lineOf(*log, big5("登入Gateway 開放部份功能"));
    const int reply = lineOf(*log, "==>[1000]0202");
    const int first = lineOf(*log, "==>[0201]" + noLink);
    const int second = lineOf(*log, "==>[0000]" + deals);
    ASSERT_GE(loaded, 0) << logText();
    EXPECT_LT(loaded, reply);
    EXPECT_LT(reply, first);
    EXPECT_LT(first, second);
    // Each handled once: the level-1 line of the lost link, the day's deal.
    EXPECT_TRUE(log->has(big5("主：L99 無法與VQR主機連線，所以指令無法使用"), 1));
    const QStringList dealFiles =
        QDir(QString::fromStdString(plixAP->GetLogDir()))
            .entryList({QStringLiteral("AllDailyTrades-*.dat")}, QDir::Files);
    ASSERT_EQ(dealFiles.size(), 1);
    EXPECT_EQ(korztest::readFileBytes(plixAP->GetLogDir() + dealFiles[0].toStdString()),
              deals + "\r\n");
    EXPECT_EQ(boxes.count(), 0) << shownText();
}
