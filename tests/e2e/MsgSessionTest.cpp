/*
 * Runs the message and file session components against a local korzgw gateway. SetUp points the
 * message channel at the gateway's message port and collects each delivered line and receive error
 * in two vectors. waitFor pumps the Qt event loop until a condition holds, because deliveries only
 * arrive while events are processed. logIn connects, sends the login record prefixed with "02" and
 * waits for two replies. The tests cover refused and rejected connects, records held while
 * dispatch is off, a lost gateway, a long poll pause, and profile upload and download
 * acknowledgements.
 */
#include "GatewayFixture.h"
#include "NoonTimeZone.h"
#include "RefusingPort.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "platform/Big5Text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

const char kLogin[] = "0201VQR     1015000000dealer1 pass1111000102100";

// The message and file components with the library's channels, connected to
// korzgw as the client's terminal KORZT011 / KORZT013.
class MsgSession : public ::testing::Test
{
  protected:
    // The ASSERT stops each test before it reaches a gateway that failed to start.
    void SetUp() override
    {
        ASSERT_TRUE(gw.ok()) << gw.error();
        msg.SenderID = "KORZT011";
        msg.TargetID = "korzMsgSvr";
        msg.Host = "127.0.0.1";
        msg.Port = gw.msgPort();
        msg.heartbeat = 30;
        msg.BasePath = gw.root() + "msg";
        msg.Profile = korztest::Gateway::sourceData() + "/ziravor.ini";
        msg.PInterval = 5;
        msg.OnReceiveData = [this](const std::string &l) { received.push_back(l); };
        msg.OnReceiveError = [this](const std::string &e) { errors.push_back(e); };
    }
    // Runs after every test, including one that stopped at a failed ASSERT, so channels the test
    // opened are closed here.
    void TearDown() override
    {
        file.Disconnect();
        msg.Disconnect();
    }
    // Each pass handles events for up to 10 ms. The final call to done() counts a condition that
    // became true right at the deadline.
    template <class Done> bool waitFor(Done done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    bool logIn()
    {
        if (msg.Connect() != 0)
            return false;
        msg.Send(std::string("02") + kLogin);
        // The two replies are the ones the dispatch test checks as 0202/0000 followed by
        // 0202/1000.
        return waitFor([&] { return received.size() >= 2; });
    }

    // Members are built in declaration order and destroyed in reverse, so local time stays near
    // noon for as long as the gateway and both channels exist.
    korztest::NoonTimeZone noon;
    korztest::Gateway gw;
    TFIXMSG msg;
    TFIXFILE file;
    std::vector<std::string> received, errors;
};

// A line shorter than 24 characters comes back whole. Otherwise characters 2–5 and 20–23 are
// joined by a slash, giving for example "0202/0000".
std::string funCodeAndError(const std::string &line)
{
    return line.size() < 24 ? line : line.substr(2, 4) + "/" + line.substr(20, 4);
}

} // namespace

TEST_F(MsgSession, ConnectCodesOfAFailedConnect)
{
    const korztest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    msg.Port = refusing.port();
    // A refused TCP connect yields code 1, and Description must be exactly the text
    // connectCodeText gives for that code.
    const int refused = msg.Connect();
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(msg.Connected());
    EXPECT_EQ(msg.Description(), connectCodeText(refused));

    // korzgw answers a logon for a session it does not hold with its reason,
    // which the library turns into the connect code.
    msg.Port = gw.msgPort();
    // Each case pairs a sender and target the gateway does not hold with the connect code and Big5
    // text it must produce.
    struct Case {
        const char *sender, *target;
        int code;
        const char *text;
    } cases[] = {
        {"KORZT011", "otherSvr", 3, "FIX 無法連線：錯誤的 TargetID"},
        {"KORZT091", "korzMsgSvr", 11, "FIX 無法連線：請檢查 Sender ID 參數"},
    };
    for (const Case &c : cases) {
        msg.SenderID = c.sender;
        msg.TargetID = c.target;
        EXPECT_EQ(msg.Connect(), c.code) << c.target;
        EXPECT_FALSE(msg.Connected());
        EXPECT_EQ(msg.Description(), korz::big5(c.text)) << c.target;
    }
}

TEST_F(MsgSession, RecordsHeldWhileDispatchIsOffComeOutInOrder)
{
    ASSERT_EQ(msg.Connect(), 0) << msg.Description();
    // With dispatch off, incoming records are held instead of being passed to OnReceiveData.
    msg.SetDispatch(false);
    msg.Send(std::string("02") + kLogin);
    // Both login replies arrive and wait.
    QElapsedTimer t;
    t.start();
    // A fixed 1.5 s wait gives both replies time to arrive while they stay held.
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(received.empty());
    msg.SetDispatch(true);
    ASSERT_TRUE(waitFor([&] { return received.size() >= 2; }));
    EXPECT_EQ(funCodeAndError(received[0]), "0202/0000");
    EXPECT_EQ(funCodeAndError(received[1]), "0202/1000");
    EXPECT_TRUE(errors.empty());
}

TEST_F(MsgSession, LostGatewayIsOneReceiveErrorAndTheChannelCloses)
{
    ASSERT_TRUE(logIn()) << msg.Description();
    ASSERT_EQ(gw.gw.stop(), 0);
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    EXPECT_FALSE(msg.Connected());
    // The extra 300 ms would catch a second error reported for the same loss.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(errors.size(), 1u);
}

// The polling thread waits on the library's readiness, not on its pause:
// with a pause longer than the test the login's replies, a record korzgw
// pushes and korzgw's end still arrive as they come.
TEST_F(MsgSession, WithAPauseLongerThanTheTestRecordsArriveAsTheyCome)
{
    // A 600 s pause would delay every record past waitFor's 10 s limit if polling waited on it.
    msg.PInterval = 600000;
    ASSERT_TRUE(logIn()) << msg.Description();
    const size_t before = received.size();
    ASSERT_EQ(gw.gw.command("push dealer1 0597000000000930000000"), "OK");
    ASSERT_TRUE(waitFor([&] { return received.size() > before; }));
    EXPECT_EQ(funCodeAndError(received.back()), "0597/0000");
    ASSERT_EQ(gw.gw.stop(), 0);
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    EXPECT_FALSE(msg.Connected());
}

TEST_F(MsgSession, ProfileUploadedAndDownloadedByALoggedInTerminal)
{
    ASSERT_TRUE(logIn()) << msg.Description();
    file.SenderID = "KORZT013";
    file.TargetID = "korzFileSvr";
    file.Host = "127.0.0.1";
    file.Port = gw.filePort();
    file.BasePath = gw.root() + "file";
    file.Profile = korztest::Gateway::sourceData() + "/ziravor.ini";
    std::vector<std::string> acks;
    file.OnFileTransferAck = [&](const std::string &form, const std::string &code,
                                 const std::string &status, const std::string &) {
        acks.push_back(form + " " + code + " " + status);
    };
    ASSERT_EQ(file.Connect(), 0);
    std::string profile;
    // The 5000 bytes cycle through the values 0 to 250, zero bytes included, so the round trip
    // checks binary content.
    for (int i = 0; i < 5000; ++i)
        profile += static_cast<char>(i % 251);
    korztest::writeFileBytes(gw.root() + "up.tar", profile);
    // The three requests are acknowledged in queue order. The first download finds nothing stored
    // yet and gets 0122.
    file.AddDownload("00000007", "U01", gw.root() + "none.tar", ' ');
    file.AddUpload("00000008", "U01", gw.root() + "up.tar");
    file.AddDownload("00000009", "U01", gw.root() + "down.tar", ' ');
    ASSERT_TRUE(waitFor([&] { return acks.size() >= 3; }));
    EXPECT_EQ(acks[0], "00000007 U01 0122"); // nothing stored yet
    EXPECT_EQ(acks[1], "00000008 U01 0000");
    EXPECT_EQ(acks[2], "00000009 U01 0000");
    EXPECT_TRUE(korztest::readFileBytes(gw.root() + "down.tar") == profile);
}
