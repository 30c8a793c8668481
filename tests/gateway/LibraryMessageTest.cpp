// The library's message channel (msgCliFixConn, msgCliSend, msgCliRecv,
// msgCliFixDisconn) against korzgw's message server on a loopback port,
// with the real data/ziravor.ini on both sides: logins, a second login of the
// same user, a dealer removed while logged on, pushed records and notices,
// injected failures, the lockout, the session numbers korzgw keeps and the
// resends that fill their gaps.
#include "FixedWidth.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LibraryChannels.h"
#include "TestFiles.h"
#include "fix/msgcli.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using korztest::kSampleDataDir;

namespace
{

using korztest::codes;
using korztest::loginLine;
using korztest::MsgTerminal;
using korztest::recordLine;

// Every byte of the files under a folder (the library's logs among them).
std::string folderText(const std::string &dir)
{
    std::string text;
    std::FILE *p = ::popen(("find '" + dir + "' -type f -exec cat {} + 2>/dev/null").c_str(), "r");
    if (!p)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    ::pclose(p);
    return text;
}

// The all-quotes queries of FRA and IRS as the client sends them.
std::string quoteQuery(const char *funCode)
{
    return recordLine(funCode, "??????");
}

std::string msgName(const std::string &line)
{
    return korzgw::RecordConverter::msgName(line.substr(2, 4));
}

class LibraryMessage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzgw-msgcli-XXXXXX";
        dir = ::mkdtemp(tmpl);
        ASSERT_TRUE(startGateway()) << gw.error();
    }

    void TearDown() override
    {
        EXPECT_EQ(first.close(), 0);
        EXPECT_EQ(second.close(), 0);
        EXPECT_EQ(gw.stop(), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // korzgw with the test's store, as often as needed, on the port it picks.
    bool startGateway()
    {
        const bool started = gw.start(
            {"--data", kSampleDataDir, "--store", dir + "/store", "--log", dir + "/korzgw.log"});
        port = gw.port();
        return started;
    }

    // The terminal connected as sender and, when user is given, logged in
    // with both login answers taken.
    void connect(MsgTerminal &t, const std::string &sender, const std::string &user = "",
                 const std::string &pw = "", const std::string &firm = "")
    {
        ASSERT_EQ(t.open(sender, dir + "/" + sender, port), 0) << sender;
        if (user.empty())
            return;
        ASSERT_EQ(t.logIn(user, pw, firm), "0202 0000, 0202 1000") << user;
    }

    // korzgw's log lines that hold every one of the parts.
    std::vector<std::string> logLines(const std::vector<std::string> &parts)
    {
        std::vector<std::string> lines;
        const std::string all = korztest::readFileBytes(dir + "/korzgw.log");
        size_t at = 0;
        while (at < all.size()) {
            const size_t end = std::min(all.find('\n', at), all.size());
            const std::string line = all.substr(at, end - at);
            bool hasAll = true;
            for (const std::string &p : parts)
                hasAll = hasAll && line.find(p) != std::string::npos;
            if (hasAll)
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }

    // Waits (a few seconds at most) until korzgw has logged n such lines.
    bool logged(const std::vector<std::string> &parts, size_t n)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (logLines(parts).size() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return logLines(parts).size() == n;
    }

    std::string dir;
    int port = 0;
    korztest::LibraryClock clock;
    korztest::GatewayProcess gw;
    MsgTerminal first;
    MsgTerminal second;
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

TEST_F(LibraryMessage, WrongPasswordsLockTheUserIdForAWhile)
{
    connect(first, "KORZT011");
    struct Attempt {
        const char *user, *password, *firm;
        int times;
        const char *answer;
    } attempts[] = {
        {"dealer1", "pass9999", "0001", 5, "0202 0003"},
        // Locked: the right password is refused too, with the locked-user
        // error of the error table.
        {"dealer1", "pass1111", "0001", 1, "0202 1001"},
        // A made-up user ID gets the same answers, so they tell nothing.
        {"nobody", "pass9999", "0001", 5, "0202 0003"},
        {"nobody", "pass9999", "0001", 1, "0202 1001"},
        // Other users go on as before.
        {"dealer2", "pass2222", "0002", 1, "0202 0000, 0202 1000"},
    };
    for (const Attempt &a : attempts) {
        for (int i = 0; i < a.times; ++i)
            EXPECT_EQ(first.logIn(a.user, a.password, a.firm), a.answer) << a.user << " " << i;
    }
    EXPECT_EQ(gw.command("users"), "OK dealer2=KORZT011");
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
    ASSERT_EQ(second.send("L03", recordLine("0203")), 0);
    EXPECT_EQ(codes(second.recv()), "0204 0000");
    EXPECT_EQ(gw.command("users"), "OK");
}

// dealer1, deleted by manager1 while he stays logged on, is told on his
// terminal when the deletion takes effect, with the record that cuts off a
// login and an error code of its own; nobody else is told anything.
TEST_F(LibraryMessage, ADealerRemovedWhileLoggedOnIsToldOnHisTerminal)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    connect(second, "KORZT021", "manager1", "boss1111", "0001");
    const std::string deletion = "10001" + korztest::pad("dealer1", 8) + std::string(8, ' ') +
                                 "0001" + std::string(10 + 8 + 12 + 3 + 10 + 5, ' ') +
                                 "0000131087" + "AD" + "00000" + "D";
    ASSERT_EQ(second.send(korzgw::RecordConverter::msgName("0401"), recordLine("0401", deletion)),
              0);
    EXPECT_EQ(codes(second.recv()), "0402 0000");
    EXPECT_TRUE(first.quiet()) << "a deletion acts from the next day";

    EXPECT_EQ(gw.command("nextday"), "OK 1");
    const std::string told = first.recv();
    EXPECT_EQ(codes(told), "0204 0004") << told;
    EXPECT_EQ(told.size(), 24u);
    EXPECT_TRUE(first.quiet()) << "told once";
    EXPECT_TRUE(second.quiet());
    EXPECT_EQ(gw.command("users"), "OK manager1=KORZT021");
    EXPECT_EQ(logLines({"the login of removed user dealer1 on KORZT011 ended", "0204 0004"}).size(),
              1u);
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
    ASSERT_EQ(second.send("L03", recordLine("0203")), 0);
    EXPECT_EQ(codes(second.recv()), "0204 0009");
}

TEST_F(LibraryMessage, AnInquiryListOfMoreThanFitsReachesTheClientWithTheOldest)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    // Each desk's inquiries: the command that asks, the desk's digit and the
    // width of an item of its list. A bond forward or option contract date
    // two weeks after korzgw's day, within the bond's life.
    struct Desk {
        std::string ask;
        const char *digit;
        size_t itemWidth;
    };
    const time_t later = time(nullptr) + 14 * 24 * 3600;
    struct tm local;
    localtime_r(&later, &local);
    char date[16];
    strftime(date, sizeof date, "%Y%m%d", &local);
    const Desk desks[] = {
        {"fra-ask dealer1 01 0306 5", "1", 40},
        {"for-ask dealer1 A140101 " + std::string(date) + " 5", "3", 49},
        {"opt-ask dealer1 A140101 " + std::string(date) + " 1.50 P F 5", "4", 57}};
    for (const Desk &d : desks) {
        SCOPED_TRACE(d.ask);
        const std::string digit = d.digit;
        std::vector<std::string> serials;
        for (int i = 0; i < 25; ++i) {
            const std::string asked = gw.command(d.ask);
            ASSERT_EQ(asked.compare(0, 3, "OK "), 0) << asked;
            serials.push_back(asked.substr(3));
            ASSERT_EQ(codes(first.recv()), digit + "102 0000");
        }
        const std::string ask = recordLine(digit + "114");
        ASSERT_EQ(first.send(msgName(ask), ask), 0);
        const std::string list = first.recv();
        ASSERT_EQ(codes(list), digit + "115 0000") << list;
        const size_t n = static_cast<size_t>(std::atoi(list.substr(24, 2).c_str()));
        ASSERT_EQ(list.size(), 26 + d.itemWidth * n);
        EXPECT_GT(n, 0u);
        EXPECT_LT(n, serials.size());
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(list.substr(26 + d.itemWidth * i, 5), serials[i]) << i;
        EXPECT_TRUE(
            logged({digit + "115 to dealer1: only the oldest " + std::to_string(n) + " of 25"}, 1));
    }
    // The session goes on.
    ASSERT_EQ(first.send("L03", recordLine("0203")), 0);
    EXPECT_EQ(codes(first.recv()), "0204 0000");
}

TEST_F(LibraryMessage, LogonsForSessionsKorzgwDoesNotHoldGetTheirConnectCode)
{
    struct Case {
        const char *sender, *target;
        int errCode; // as the client shows it: 3 wrong target, 11 sender ID
        const char *reason;
    } cases[] = {
        {"KORZT011", "otherSvr", 3, "Wrong TargetCompID(56) [otherSvr]"},
        {"NOBODY01", "korzMsgSvr", 11, "Access denied: invalid SenderCompID(49) [NOBODY01]"},
    };
    for (const Case &c : cases) {
        MsgTerminal t;
        EXPECT_EQ(t.open(c.sender, dir + "/" + c.sender + c.target, port, c.target), c.errCode)
            << c.reason;
        // The reason comes as a Reject, then again in a Logout.
        EXPECT_EQ(logLines({"logon refused (", c.reason}).size(), 1u) << c.reason;
        const std::string libraryLog = folderText(dir + "/" + c.sender + c.target);
        EXPECT_NE(libraryLog.find(std::string("58=") + c.reason), std::string::npos) << c.reason;
    }
    // The terminal's own session was never touched.
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
}

// The numbers of korzgw's answers to the logons of one terminal, in order.
std::vector<int> logonNumbers(const std::vector<std::string> &lines)
{
    std::vector<int> numbers;
    for (const std::string &l : lines) {
        const size_t at = l.find("|34=");
        numbers.push_back(at == std::string::npos ? -1 : std::atoi(l.c_str() + at + 4));
    }
    return numbers;
}

TEST_F(LibraryMessage, KorzgwKeepsTheSessionNumbersAcrossLogonsAndRestarts)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    ASSERT_EQ(first.close(), 0);
    connect(first, "KORZT011");
    ASSERT_EQ(first.close(), 0);
    ASSERT_EQ(gw.stop(), 0);
    ASSERT_TRUE(startGateway()) << gw.error();
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");

    // Each logon answer goes on with korzgw's numbers of the day, after a
    // restart as well; the client's numbers fit korzgw's, so no resend.
    std::vector<int> numbers = logonNumbers(logLines({"KORZT011 fix out ", "|35=A|"}));
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_GT(numbers[1], numbers[0]);
    EXPECT_GT(numbers[2], numbers[1]);
    EXPECT_TRUE(logLines({"|35=2|"}).empty());
}

TEST_F(LibraryMessage, ALogonBelowTheExpectedNumberIsLoggedOutUntilTheStoreIsEmptied)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    ASSERT_EQ(first.close(), 0);

    // The same terminal with the session files of a fresh install: its
    // numbers start at 1 again; korzgw says why it logs it out.
    const std::string fresh = dir + "/fresh";
    ASSERT_EQ(second.open("KORZT011", fresh, port), -2015);
    EXPECT_NE(folderText(fresh).find("58=MsgSeqNum too low, expecting "), std::string::npos);

    EXPECT_EQ(gw.command("reset KORZT011"), "OK 1");
    EXPECT_EQ(second.open("KORZT011", fresh, port), 0);
    EXPECT_EQ(second.logIn("dealer1", "pass1111", "0001"), "0202 0000, 0202 1000");
}

TEST_F(LibraryMessage, ALogonAheadOfKorzgwGetsTheDaysMessagesResent)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    const std::string query = quoteQuery("0511");
    ASSERT_EQ(first.send(msgName(query), query), 0);
    EXPECT_EQ(codes(first.recv()), "0512 0000");
    ASSERT_EQ(first.close(), 0);

    // korzgw forgets the day: the client's next logon is ahead of it, and
    // korzgw asks for everything from 1.
    EXPECT_EQ(gw.command("reset"), "OK 3");
    connect(first, "KORZT011");
    EXPECT_TRUE(logged({"KORZT011 fix out ", "|35=2|", "|7=1|"}, 1));
    // The library resends the query; the login it gap-fills, since it
    // carried a password, so nobody is logged in to get an answer.
    EXPECT_TRUE(logged({"KORZT011 recv 020511"}, 2));
    EXPECT_EQ(logLines({"KORZT011 recv 020201"}).size(), 1u);
    EXPECT_TRUE(first.quiet());

    // Both sides agree on the numbers afterwards.
    EXPECT_EQ(first.logIn("dealer1", "pass1111", "0001"), "0202 0000, 0202 1000");
}

TEST_F(LibraryMessage, AMessageLostOnTheWayIsResentAndAnswered)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    EXPECT_EQ(gw.command("drop KORZT011"), "OK");
    const std::string lost = quoteQuery("0511");
    const std::string next = quoteQuery("0531");
    ASSERT_EQ(first.send(msgName(lost), lost), 0);
    ASSERT_EQ(first.send(msgName(next), next), 0);

    // The gap shows at the next message: korzgw asks for a resend, the
    // library resends, and both queries are answered once, in order.
    EXPECT_EQ(codes(first.recv()), "0512 0000");
    EXPECT_EQ(codes(first.recv()), "0532 0000");
    EXPECT_TRUE(first.quiet());
    EXPECT_EQ(logLines({"KORZT011 message lost on the way"}).size(), 1u);
    EXPECT_EQ(logLines({"KORZT011 fix out ", "|35=2|"}).size(), 1u);
    EXPECT_EQ(logLines({"KORZT011 fix in ", "|43=Y|", "|80002=0511|"}).size(), 1u);

    ASSERT_EQ(first.send("L03", recordLine("0203")), 0);
    EXPECT_EQ(codes(first.recv()), "0204 0000");
}

// A caller that takes nothing for three heartbeat intervals (its user-
// interface thread behind) while korzgw sends it 5,000 inquiry lists, far
// more than the channel's sockets hold: the session thread goes on reading
// korzgw, so korzgw's answers to its TestRequests arrive, and every record
// waits for the caller, in order.
TEST_F(LibraryMessage, ACallerThatTakesNothingForAWhileKeepsItsSessionAndEveryRecord)
{
    connect(first, "KORZT011", "dealer1", "pass1111", "0001");
    const fixs_t &session = first.h->session;
    // Fifteen inquiries of 40 bytes: about 1.6 kB on the wire, 8 MB in all,
    // sent in bursts of 1,000 that korzgw's queue for the terminal holds.
    std::string list = "1115"
                       "00000000"
                       "101700"
                       "0000"
                       "15";
    for (int i = 1; i <= 15; ++i) {
        char item[48];
        std::snprintf(item, sizeof item, "%05d0306%010d%05d0102000510170001", i, i, i);
        list += item;
    }
    ASSERT_EQ(list.size(), 24u + 15 * 40);
    const int kRecords = 5000, kBurst = 1000;
    const uint32_t before = __atomic_load_n(&session.inCount, __ATOMIC_ACQUIRE);
    for (int sent = 0; sent < kRecords; sent += kBurst) {
        // Numbered from 1 in each burst: the caller sees them in bursts.
        ASSERT_EQ(gw.command("burst dealer1 " + std::to_string(kBurst) + " " + list),
                  "OK " + std::to_string(kBurst));
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (__atomic_load_n(&session.inCount, __ATOMIC_ACQUIRE) - before <
                   uint32_t(sent + kBurst) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(session.inCount - before, uint32_t(sent + kBurst)) << "korzgw is not read";
    }

    // Each interval runs out on the library's clock: korzgw has been silent
    // that long for it, so it asks with a TestRequest; korzgw's answer, read
    // behind what waits, gives the session its next interval.
    for (int interval = 1; interval <= 3; ++interval) {
        SCOPED_TRACE(interval);
        clock.advance(34 * 1000);
        const int64_t advancedTo = uNow();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(__atomic_load_n(&session.remoteHBDeadline, __ATOMIC_ACQUIRE) > advancedTo &&
                 __atomic_load_n(&session.state, __ATOMIC_ACQUIRE) == FIX_ST_LOGON) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(session.remoteHBDeadline, advancedTo) << "nothing read from korzgw";
        ASSERT_EQ(session.state, FIX_ST_LOGON);
    }

    int taken = 0;
    std::string bad;
    std::string buf(2048, '\0');
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (taken < kRecords && bad.empty() && std::chrono::steady_clock::now() < until) {
        const int rc = msgCliRecv(first.h, static_cast<int>(buf.size()), &buf[0]);
        if (rc < 0)
            bad = "error " + std::to_string(rc);
        if (rc <= 0)
            continue;
        char key[9];
        std::snprintf(key, sizeof key, "%08d", taken % kBurst + 1);
        const std::string line = buf.substr(0, static_cast<size_t>(rc));
        if (line != "02" + list.substr(0, 4) + key + list.substr(12))
            bad = "record " + std::to_string(taken + 1) + " is " + line.substr(0, 30);
        ++taken;
    }
    EXPECT_EQ(bad, "");
    EXPECT_EQ(taken, kRecords);
    EXPECT_TRUE(first.quiet());
    ASSERT_EQ(first.send("L03", recordLine("0203")), 0);
    EXPECT_EQ(codes(first.recv()), "0204 0000");
}

} // namespace
