/*
 * Drives TFIXFILE downloads against a live korzgw and checks the ack each one delivers through
 * OnFileTransferAck. The cases are a served file, a refused code and a stopped gateway. Each test
 * queues AddDownload calls and then waits in waitForAcks, which pumps Qt events until enough acks
 * have been appended. The assertions read acks in the order the downloads were queued.
 */
#include "GatewayFixture.h"
#include "NoonTimeZone.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "platform/AppLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Holds the four arguments of OnFileTransferAck in the order the callback receives them.
struct Ack {
    std::string FormID, FileCode, Status, Description;
};

// The file session component with the library's file channel, connected to
// korzgw as the client's terminal KORZT013, whose message channel KORZT011 is
// logged on (korzgw serves no file channel without it).
class FileSession : public ::testing::Test
{
  protected:
    // The message channel connects first because the file channel needs it; TearDown disconnects
    // in the reverse order.
    void SetUp() override
    {
        ASSERT_TRUE(gw.ok()) << gw.error();
        msg.SenderID = "KORZT011";
        msg.TargetID = "korzMsgSvr";
        msg.Host = "127.0.0.1";
        msg.Port = gw.msgPort();
        msg.heartbeat = 30;
        msg.BasePath = gw.root() + "lib";
        msg.Profile = korztest::Gateway::sourceData() + "/ziravor.ini";
        ASSERT_EQ(msg.Connect(), 0) << msg.Description();
        file.SenderID = "KORZT013";
        file.TargetID = "korzFileSvr";
        file.Host = "127.0.0.1";
        file.Port = gw.filePort();
        file.BasePath = gw.root() + "lib";
        file.Profile = korztest::Gateway::sourceData() + "/ziravor.ini";
        file.OnFileTransferAck = [this](const std::string &form, const std::string &code,
                                        const std::string &status, const std::string &text) {
            acks.push_back({form, code, status, text});
        };
        ASSERT_EQ(file.Connect(), 0);
    }
    void TearDown() override
    {
        file.Disconnect();
        msg.Disconnect();
    }

    // Waits for the next completion (at most a few seconds, normally
    // milliseconds).
    bool waitForAcks(size_t n)
    {
        QElapsedTimer t;
        t.start();
        // Processes Qt events in 10 ms slices so the session can deliver its acks; it gives up
        // after 5000 ms and returns false.
        while (acks.size() < n && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return acks.size() >= n;
    }
    std::string local(const std::string &name) const { return gw.root() + name; }

    korztest::NoonTimeZone noon;
    korztest::Gateway gw;
    TFIXMSG msg;
    TFIXFILE file;
    std::vector<Ack> acks;
};

} // namespace

TEST_F(FileSession, DownloadsReachTheWindowThatAsked)
{
    std::string big;
    // 51200 bytes where i*13 runs through every byte value (i=1 gives 13, i=20 gives 260&0xff =
    // 4), so text handling or a stop at a zero byte would break the comparison.
    for (size_t i = 0; i < 50 * 1024; ++i)
        big += static_cast<char>((i * 13 + i / 255) & 0xff);
    gw.serve("X01", big);
    file.AddDownload("00000017", "X01", local("x01.bin"), ' ');
    // Code 003 gets no gw.serve here, so the non-empty check relies on what korzgw already holds
    // for it.
    file.AddDownload("00000042", "003", local("bulletin.dat"), ' ');
    ASSERT_TRUE(waitForAcks(2));
    EXPECT_EQ(acks[0].FormID, "00000017");
    EXPECT_EQ(acks[0].FileCode, "X01");
    EXPECT_EQ(acks[0].Status, "0000") << acks[0].Description;
    EXPECT_TRUE(korztest::readFileBytes(local("x01.bin")) == big);
    EXPECT_EQ(acks[1].FormID, "00000042");
    EXPECT_EQ(acks[1].Status, "0000") << acks[1].Description;
    EXPECT_FALSE(korztest::readFileBytes(local("bulletin.dat")).empty());
}

TEST_F(FileSession, FilesThatCannotBeServedReportTheirStatus)
{
    // Writing keep.txt first lets the test show that the refused ZZZ download leaves it as it was.
    korztest::writeFileBytes(local("keep.txt"), "old");
    file.AddDownload("00000001", "ZZZ", local("keep.txt"), ' ');
    file.AddDownload("00000002", "U01", local("profile.tar"), ' ');
    ASSERT_TRUE(waitForAcks(2));
    // The server's answer comes back as the F12 status of its digit.
    EXPECT_EQ(acks[0].Status, "0123");
    EXPECT_EQ(acks[0].Description.rfind("F12 response error [0003]", 0), 0u);
    EXPECT_EQ(acks[1].Status, "0122");
    // A refused download leaves the file it would have replaced alone.
    EXPECT_EQ(korztest::readFileBytes(local("keep.txt")), "old");
}

TEST_F(FileSession, LostConnectionEndsTheTransferWithAnError)
{
    std::string big(200 * 1024, 'x');
    gw.serve("X02", big);
    // korzgw is stopped before the download is queued, so the transfer can only end in an error
    // ack, and x02.bin stays empty.
    ASSERT_EQ(gw.gw.stop(), 0);
    file.AddDownload("00000003", "X02", local("x02.bin"), ' ');
    ASSERT_TRUE(waitForAcks(1));
    EXPECT_EQ(acks[0].FormID, "00000003");
    EXPECT_NE(acks[0].Status, "0000");
    EXPECT_FALSE(acks[0].Description.empty());
    EXPECT_TRUE(korztest::readFileBytes(local("x02.bin")).empty());
}
