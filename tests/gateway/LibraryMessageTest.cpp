// The library's message channel (msgCliFixConn, msgCliSend, msgCliRecv,
// msgCliFixDisconn) against korzgw's message server on a free loopback port,
// with the real data/ziravor.ini on both sides: logins, a second login of the
// same user, pushed records and notices, injected failures.
#include "FixedWidth.h"
#include "GatewayProcess.h"
#include "dllkorzclir.h"
#include "ut/uclock.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{

const std::string kDataDir = std::string(KORZ_SOURCE_DIR) + "/data";
const std::string kProfile = kDataDir + "/ziravor.ini";

using korztest::pad;

// The client's queued login line: SystemID, then the 0201 record.
std::string loginLine(const std::string &user, const std::string &pw, const std::string &firm)
{
    return "02"
           "0201"
           "VQR     "
           "101500"
           "0000" +
           pad(user, 8) + pad(pw, 8) + firm + "02100";
}

// The library refuses sessions within ten minutes of local midnight; its clock
// is moved an hour away from midnight when the test runs that close to it.
int64_t shiftedClock(void *arg)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (int64_t)tv.tv_sec * 1000 + tv.tv_usec / 1000 + *static_cast<int64_t *>(arg);
}

int64_t midnightShift()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    int sinceMidnight = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    if (sinceMidnight < 30 * 60)
        return 3600 * 1000;
    if (sinceMidnight > 23 * 3600 + 30 * 60)
        return -3600 * 1000;
    return 0;
}

// One terminal of the client: its message channel to korzgw.
class Terminal
{
  public:
    ~Terminal() { close(); }

    int open(const std::string &sender, const std::string &baseDir, int port)
    {
        std::string cmd = "mkdir -p '" + baseDir + "'";
        if (std::system(cmd.c_str()) != 0)
            return -100;
        int err = -99;
        h = msgCliFixConn(sender.c_str(), "korzMsgSvr", baseDir.c_str(), "127.0.0.1", port, 30,
                          kProfile.c_str(), &err);
        return h != nullptr ? 0 : err;
    }

    int close()
    {
        int rc = h != nullptr ? msgCliFixDisconn(h) : 0;
        h = nullptr;
        return rc;
    }

    int send(const std::string &msgName, const std::string &line)
    {
        return msgCliSend(h, msgName.c_str(), static_cast<int>(line.size()), line.data());
    }

    // The next record, polled as the client's polling thread polls; "nothing"
    // after five seconds, "error N" for a failed receive.
    std::string recv()
    {
        std::string buf(2048, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            int rc = msgCliRecv(h, static_cast<int>(buf.size()), &buf[0]);
            if (rc > 0)
                return buf.substr(0, static_cast<size_t>(rc));
            if (rc < 0)
                return "error " + std::to_string(rc);
        }
        return "nothing";
    }

    // Nothing more arrives within a short while.
    bool quiet()
    {
        std::string buf(2048, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            if (msgCliRecv(h, static_cast<int>(buf.size()), &buf[0]) != 0)
                return false;
        }
        return true;
    }

    msgCliHdl *h = nullptr;
};

// Function code and error code of a received line (SystemID first).
std::string codes(const std::string &line)
{
    return line.size() >= 24 ? line.substr(2, 4) + " " + line.substr(20, 4) : "short: " + line;
}

class LibraryMessage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzgw-msgcli-XXXXXX";
        dir = ::mkdtemp(tmpl);
        port = korztest::GatewayProcess::freePort();
        ASSERT_TRUE(gw.start({"--data", kDataDir, "--port", std::to_string(port), "--store",
                              dir + "/store", "--log", dir + "/korzgw.log"}))
            << gw.error();
        shift = midnightShift();
        uClockSet(shiftedClock, &shift);
    }

    void TearDown() override
    {
        EXPECT_EQ(first.close(), 0);
        EXPECT_EQ(second.close(), 0);
        uClockSet(nullptr, nullptr);
        EXPECT_EQ(gw.stop(), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The terminal connected as sender and, when user is given, logged in
    // with both login answers taken.
    void connect(Terminal &t, const std::string &sender, const std::string &user = "",
                 const std::string &pw = "", const std::string &firm = "")
    {
        ASSERT_EQ(t.open(sender, dir + "/" + sender, port), 0) << sender;
        if (user.empty())
            return;
        ASSERT_EQ(t.send("L01", loginLine(user, pw, firm)), 0);
        ASSERT_EQ(codes(t.recv()), "0202 0000") << user;
        ASSERT_EQ(codes(t.recv()), "0202 1000") << user;
    }

    std::string dir;
    int port = 0;
    int64_t shift = 0;
    korztest::GatewayProcess gw;
    Terminal first;
    Terminal second;
};

TEST_F(LibraryMessage, LoginAnswersTwiceAndRefusalsCarryTheirCode)
{
    connect(first, "KORZT011");
    // Refusals first: each answers once and leaves the terminal logged out.
    struct Refusal {
        const char *what;
        std::string line;
        const char *error;
    } refusals[] = {
        {"wrong password", loginLine("dealer1", "pass9999", "0001"), "0003"},
        {"disabled user", loginLine("retired", "old00000", "0002"), "0004"},
    };
    for (const Refusal &r : refusals) {
        ASSERT_EQ(first.send("L01", r.line), 0) << r.what;
        std::string answer = first.recv();
        EXPECT_EQ(codes(answer), std::string("0202 ") + r.error) << r.what;
        EXPECT_EQ(answer.substr(25, 5), "02100") << r.what;
    }
    EXPECT_TRUE(first.quiet());
    EXPECT_EQ(gw.command("users"), "OK");

    // A user who must change his password: both answers, the second with "F".
    ASSERT_EQ(first.send("L01", loginLine("newuser", "first123", "0001")), 0);
    std::string accepted = first.recv();
    EXPECT_EQ(accepted.substr(0, 14), "020202VQR     ") << accepted;
    EXPECT_EQ(accepted.substr(20, 10), "0000 02100") << accepted;
    std::string kind = first.recv();
    EXPECT_EQ(kind.substr(20, 10), "1000F02100") << kind;
    EXPECT_EQ(gw.command("users"), "OK newuser=KORZT011");
}

TEST_F(LibraryMessage, SecondLoginOfTheSameUserCutsOffTheFirstTerminal)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    connect(second, "KORZT021", "dealer1", "pass1111", "0001");
    std::string notice = first.recv();
    EXPECT_EQ(codes(notice), "0204 0001") << notice;
    EXPECT_EQ(notice.size(), 24u);
    EXPECT_EQ(gw.command("users"), "OK dealer1=KORZT021");
    EXPECT_TRUE(second.quiet());

    // Logout on the second terminal: 0204 "0000".
    ASSERT_EQ(second.send("L03", "02"
                                 "0203"
                                 "00000000"
                                 "101600"
                                 "0000"),
              0);
    EXPECT_EQ(codes(second.recv()), "0204 0000");
    EXPECT_EQ(gw.command("users"), "OK");
}

TEST_F(LibraryMessage, PushedRecordsNoticesAndInjectedFailuresArrive)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    connect(second, "KORZT021", "dealer2", "pass2222", "0002");

    // An FRA quote-book broadcast with two entries comes through both
    // conversions byte for byte, group items included.
    const std::string book = "0513"
                             "00000000"
                             "101700"
                             "0000"
                             " "
                             "0306"
                             "B"
                             "01"
                             "2"
                             "A00010012002.1250010"
                             "A00020034002.1300005";
    EXPECT_EQ(gw.command("push dealer1 " + book), "OK");
    EXPECT_EQ(first.recv(), "02" + book);
    EXPECT_TRUE(second.quiet());

    // A link notice to everyone logged in.
    EXPECT_EQ(gw.command("notice 0298 0000"), "OK 2");
    EXPECT_EQ(codes(first.recv()), "0298 0000");
    EXPECT_EQ(codes(second.recv()), "0298 0000");

    // The next logout is answered with the injected error code.
    EXPECT_EQ(gw.command("fail 0203 0009"), "OK");
    ASSERT_EQ(second.send("L03", "02"
                                 "0203"
                                 "00000000"
                                 "101800"
                                 "0000"),
              0);
    EXPECT_EQ(codes(second.recv()), "0204 0009");
}

} // namespace
