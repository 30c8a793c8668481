// The message channel's exports end to end against a scripted gateway on
// loopback with the real record-layout profile: connect, records both ways,
// every error code, and a whole session whose logs never hold a password.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "FixPeer.h"
#include "RefusingPort.h"
#include "dllkorzclir.h"
#include "fix/bndconv.h"
#include "fix/cob2fix.h"
#include "fix/fixapi.h"
#include "fix/msgcli.h"

namespace
{

const std::string kProfile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";

std::string padRight(const std::string &s, size_t width)
{
    return (s + std::string(width, ' ')).substr(0, width);
}

std::string loginRecord(const std::string &user, const std::string &password)
{
    return "020201VQR     0930150000" + padRight(user, 8) + padRight(password, 8) + "0123" +
           "02100";
}

// msgCliFixConn with the gateway accepting and answering the Logon.
msgCliHdl *connect(FixPeer &p, const std::string &answer, int *errCode,
                   const std::string &profile = kProfile)
{
    std::thread t([&] {
        if (!p.gw().acceptOne())
            return;
        p.read();
        if (!answer.empty())
            p.send(answer);
    });
    msgCliHdl *h = msgCliFixConn("KORZ01", "GW01", p.base().c_str(), "127.0.0.1", p.gw().port(), 30,
                                 profile.c_str(), errCode);
    t.join();
    return h;
}

int disconnect(FixPeer &p, msgCliHdl *h)
{
    std::thread t([&] {
        std::string m = p.readType("5");
        if (!m.empty())
            p.send(p.msg("5", ""));
    });
    int rc = msgCliFixDisconn(h);
    t.join();
    return rc;
}

int recvWait(msgCliHdl *h, int size, char *buf)
{
    for (int i = 0; i < 2000; ++i) {
        int rc = msgCliRecv(h, size, buf);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// The answer window's inquiry list (1115) as a gateway sends it: the header,
// the count, then each inquiry's serial, firm, trader, number, months,
// amount, time and rate index; a Text(58) of pad bytes, which no record
// reads, sets the message's length.
std::string inquiryList(FixPeer &p, int entries, size_t pad)
{
    char count[8];
    std::snprintf(count, sizeof count, "%02d", entries);
    std::string body =
        "80001=02|80002=1115|80003=00000104|80004=093015|80005=0000|296=" + std::string(count) +
        "|";
    for (int i = 1; i <= entries; ++i) {
        char serial[16];
        std::snprintf(serial, sizeof serial, "%05d", i);
        body += "80016=" + std::string(serial) + "|375=0002|80018=dealer2   |131=I" +
                std::string(serial + 1) + "|80300=03|80301=06|38=05.0|80015=093015|80361=01|";
    }
    return p.msg("UFI15", body + "58=" + std::string(pad, 'x') + "|", 2);
}

} // namespace

TEST(MsgCli, ConnectFailureCodes)
{
    struct {
        int rc, errCode;
    } rows[] = {{-2009, 1}, {-2007, 2},  {-2027, 3},  {-2020, 4},  {-2001, 5},     {-2026, 6},
                {-2011, 9}, {-2021, 10}, {-2029, 11}, {-2030, 12}, {-2015, -2015}, {-3002, -3002}};
    for (const auto &r : rows)
        EXPECT_EQ(r.errCode, msgCliConnErrCode(r.rc)) << r.rc;
}

TEST(MsgCli, ConnectOutcomes)
{
    {
        FixPeer p;
        int err = 99;
        EXPECT_EQ(nullptr, connect(p, p.msg("3", "45=1|58=Wrong TargetCompID(56)|"), &err));
        EXPECT_EQ(3, err);
    }
    {
        FixPeer p;
        int err = 99;
        EXPECT_EQ(nullptr, connect(p, p.logonAnswer("98=0|"), &err));
        EXPECT_EQ(5, err);
    }
    {
        // A port nobody listens on.
        FixPeer p;
        const korztest::RefusingPort refusing;
        ASSERT_NE(refusing.port(), 0);
        int err = 99;
        EXPECT_EQ(nullptr, msgCliFixConn("KORZ01", "GW01", p.base().c_str(), "127.0.0.1",
                                         refusing.port(), 30, kProfile.c_str(), &err));
        EXPECT_EQ(1, err);
    }
    {
        FixPeer p;
        int err = 99;
        EXPECT_EQ(nullptr,
                  msgCliFixConn("KORZ01", "GW01", p.base().c_str(), "127.0.0.1", p.gw().port(), 30,
                                (p.base() + "/missing.ini").c_str(), &err));
        EXPECT_EQ(99, err) << "a missing profile leaves errCode";
    }
}

TEST(MsgCli, RecordsBothWaysAndErrorCodes)
{
    FixPeer p;
    int err = 99;
    msgCliHdl *h = connect(p, p.logonAnswer(), &err);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(0, err);

    std::string login = loginRecord("dealer1", "pw");
    EXPECT_EQ(0, msgCliSend(h, "L01", (int)login.size(), login.data()));
    std::string m = p.read();
    EXPECT_EQ("UL01", fixField(m, 35));
    EXPECT_EQ("2", fixField(m, 34));
    EXPECT_EQ("dealer1 ", fixField(m, 80006)) << "blank-padded";

    EXPECT_EQ(-1, msgCliSend(nullptr, "L01", 5, login.data())) << "length comes first";
    EXPECT_EQ(-2, msgCliSend(nullptr, "L01", (int)login.size(), login.data()));
    msgCliHdl *stranger = (msgCliHdl *)&err;
    EXPECT_EQ(-2, msgCliSend(stranger, "L01", (int)login.size(), login.data()));
    std::string unknown = login;
    unknown.replace(2, 4, "9999");
    EXPECT_EQ(-3, msgCliSend(h, "L01", (int)unknown.size(), unknown.data()));
    EXPECT_EQ(-4, msgCliSend(h, "L03", (int)login.size(), login.data()));
    EXPECT_EQ(-4, msgCliSend(h, "l01", (int)login.size(), login.data())) << "case counts";

    char buf[4096];
    EXPECT_EQ(0, msgCliRecv(h, sizeof buf, buf)) << "nothing waiting";
    EXPECT_EQ(-1, msgCliRecv(nullptr, sizeof buf, buf));
    // A login answer: record "02" 0202 ...; an unknown type is consumed.
    p.send(p.msg("UZZ99", "80001=02|"));
    EXPECT_EQ(-6, recvWait(h, sizeof buf, buf));
    std::string answer = p.msg("UL02", "80001=02|80002=0202|80003=VQR|80004=093015|80005=0000|");
    p.send(answer);
    EXPECT_EQ(-7, recvWait(h, 10, buf)) << "never cut to fit";
    p.send(answer);
    int n = recvWait(h, sizeof buf, buf);
    ASSERT_LT(24, n);
    EXPECT_EQ("020202VQR     0930150000", std::string(buf, 24));

    EXPECT_EQ(-2, msgCliAlterHB(nullptr, 0)) << "handle comes first";
    EXPECT_EQ(-1, msgCliAlterHB(h, 0));
    EXPECT_EQ(0, msgCliAlterHB(h, 20));
    m = p.readType("A");
    EXPECT_EQ("20", fixField(m, 108));

    EXPECT_EQ(-1, msgCliFixDisconn(nullptr));
    EXPECT_EQ(-3, msgCliFixDisconn(stranger));
    EXPECT_EQ(0, disconnect(p, h));
    EXPECT_EQ(-2, msgCliFixDisconn(h));
    EXPECT_EQ(-2, msgCliSend(h, "L01", (int)login.size(), login.data()));
}

TEST(MsgCli, NoPasswordByteInAnyLog)
{
    FixPeer p;
    std::ofstream(p.base() + "/GW01.ini") << "[CLIENT]\r\nLogBody=Y\r\nLogSendAPMsg=Y\r\n";
    int err = 99;
    msgCliHdl *h = connect(p, p.logonAnswer(), &err);
    ASSERT_NE(nullptr, h);
    const std::string secret = "Zq7Secr";
    std::string login = loginRecord("dealer1", secret);
    ASSERT_EQ(0, msgCliSend(h, "L01", (int)login.size(), login.data()));
    EXPECT_EQ(secret + " ", fixField(p.read(), 80007));
    // The user update's new password goes the same way.
    const std::string newSecret = "Nw9Pass";
    std::string upd =
        fixFrame(soh("35=UU01|49=KORZ01|56=GW01|34=0|52=" + std::string(kFixTestNowText) +
                     "|80006=dealer1|80017=" + newSecret + "|"));
    ASSERT_LT(0, FixSend(&h->session, (int)upd.size(), upd.data()));
    EXPECT_EQ(newSecret, fixField(p.read(), 80017));
    // Refused records show in the error lines with their password starred.
    std::string unknown = login;
    unknown.replace(2, 4, "9999");
    EXPECT_EQ(-3, msgCliSend(h, "L01", (int)unknown.size(), unknown.data()));
    EXPECT_EQ(-4, msgCliSend(h, "L03", (int)login.size(), login.data()));
    // The gateway echoes both in a message of its own.
    p.send(p.msg("UL02", "80001=02|80002=0202|80003=VQR|80004=093015|80005=0000|80007=" + secret +
                             "|80017=" + newSecret + "|"));
    char buf[4096];
    recvWait(h, sizeof buf, buf);
    EXPECT_EQ(0, disconnect(p, h));

    int logs = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(p.base())) {
        std::string path = e.path().string();
        // The day's journal and the session store count too: a password
        // rests in no file.
        if (!e.is_regular_file())
            continue;
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++logs;
        EXPECT_EQ(std::string::npos, text.find(secret)) << path;
        EXPECT_EQ(std::string::npos, text.find(newSecret)) << path;
        EXPECT_EQ(std::string::npos, text.find("Zq7")) << path;
    }
    EXPECT_LE(2, logs);
}

TEST(MsgCli, RefusedRecordsAreLoggedWithoutTheirPassword)
{
    FixPeer p;
    int err = 99;
    msgCliHdl *h = connect(p, p.logonAnswer(), &err);
    ASSERT_NE(nullptr, h);
    std::string login = loginRecord("dealer1", "Zq7Secr");
    std::string unknown = login;
    unknown.replace(2, 4, "9999");
    EXPECT_EQ(-3, msgCliSend(h, "L01", (int)unknown.size(), unknown.data()));
    EXPECT_EQ(-4, msgCliSend(h, "L03", (int)login.size(), login.data()));
    EXPECT_EQ(0, disconnect(p, h));
    std::string logText = p.logText();
    // The login's layout names its password; a code without a layout keeps
    // only the header.
    EXPECT_NE(std::string::npos,
              logText.find("msgCliSend, msgName(L03) is not the msg name of "
                           "msg[020201VQR     0930150000dealer1 ********012302100]"));
    EXPECT_NE(std::string::npos, logText.find("msgCliSend, getBndConvEntry, "
                                              "msg[029999VQR     0930150000" +
                                              std::string(login.size() - 24, '*') + "]"));
}

// The readiness descriptor: quiet once msgCliRecv has answered 0, readable
// when the next record or the session's end is there, never in the way of a
// caller that keeps polling msgCliRecv.
TEST(MsgCli, RecvDescriptorTurnsReadableWhenARecordOrTheEndArrives)
{
    FixPeer p;
    int err = 99;
    msgCliHdl *h = connect(p, p.logonAnswer(), &err);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(-1, msgCliRecvFd(nullptr));
    EXPECT_EQ(-1, msgCliRecvFd((msgCliHdl *)&err));
    const int fd = msgCliRecvFd(h);
    ASSERT_LE(0, fd);
    auto readable = [fd](int ms) {
        struct pollfd q = {fd, POLLIN, 0};
        return poll(&q, 1, ms) == 1;
    };
    char buf[4096];
    EXPECT_EQ(0, msgCliRecv(h, sizeof buf, buf));
    EXPECT_FALSE(readable(0)) << "nothing arrived";

    // Two records in one piece: both are taken before the wait.
    const std::string first =
        p.msg("UL02", "80001=02|80002=0202|80003=VQR|80004=093015|80005=0000|");
    const std::string second =
        p.msg("UL02", "80001=02|80002=0202|80003=VQR|80004=093016|80005=0000|");
    p.send(first + second);
    ASSERT_TRUE(readable(5000));
    std::vector<std::string> got;
    for (int n; (n = msgCliRecv(h, sizeof buf, buf)) > 0;)
        got.push_back(std::string(buf + 14, 6));
    EXPECT_EQ((std::vector<std::string>{"093015", "093016"}), got);
    EXPECT_FALSE(readable(0)) << "everything was taken";

    // The gateway ends the session: the descriptor wakes the caller, whose
    // receive fails.
    p.send(p.msg("5", ""));
    ASSERT_TRUE(readable(5000));
    int rc = 0;
    for (int i = 0; i < 100 && rc == 0; ++i)
        rc = msgCliRecv(h, sizeof buf, buf);
    EXPECT_EQ(-4, rc);
    EXPECT_EQ(0, msgCliFixDisconn(h));
    EXPECT_EQ(-1, msgCliRecvFd(h)) << "released";
}

// The library takes a message into 2,048 bytes with its NUL: one byte more
// ends the session (the gateway must never send such a list); the client's
// receive reports the end.
TEST(MsgCli, AMessageLongerThanTheLibraryReadsEndsTheSession)
{
    const struct {
        size_t bytes;
        bool read;
    } cases[] = {{2047, true}, {2048, false}};
    for (const auto &c : cases) {
        FixPeer p;
        int err = 99;
        msgCliHdl *h = connect(p, p.logonAnswer(), &err);
        ASSERT_NE(nullptr, h);
        const size_t shortest = inquiryList(p, 19, 1).size();
        ASSERT_LT(shortest, c.bytes);
        const std::string list = inquiryList(p, 19, 1 + c.bytes - shortest);
        ASSERT_EQ(c.bytes, list.size());
        p.send(list);
        char buf[4096];
        const int rc = recvWait(h, sizeof buf, buf);
        std::string logText;
        for (const auto &e : std::filesystem::recursive_directory_iterator(p.base() + "/plog")) {
            std::ifstream in(e.path().string(), std::ios::binary);
            if (e.is_regular_file())
                logText.append(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
        const bool refused =
            logText.find("System limitation, buffer is not enough to receive data") !=
            std::string::npos;
        if (c.read) {
            ASSERT_EQ(26 + 19 * 40, rc) << c.bytes;
            EXPECT_EQ("021115", std::string(buf, 6));
            EXPECT_FALSE(refused);
            EXPECT_EQ(0, disconnect(p, h));
        } else {
            EXPECT_EQ(-4, rc) << c.bytes;
            EXPECT_TRUE(refused) << logText;
            EXPECT_EQ(0, msgCliFixDisconn(h));
        }
    }
}

namespace
{

// A new FRA quote (1001) offered to count firms, its message as the channel
// packs it bytes bytes long: Rate(223) and Quantity(80107) are cut short by a
// zero byte (a column's value ends there) to reach the length exactly. Empty
// when no cut reaches it.
std::string quoteOfLength(msgCliHdl *h, int count, size_t bytes)
{
    char head[64];
    std::snprintf(head, sizeof head,
                  "021001000000010930150000 000010000101060030002.1250 00501%03d", count);
    std::string record = head;
    for (int i = 0; i < count; ++i) {
        char firm[8];
        std::snprintf(firm, sizeof firm, "%04d", i % 10000);
        record += firm;
    }
    const bndConvMap_t *entry = getBndConvEntry(BND_MSG_TABLE, BND_BY_FUNCID, "1001");
    cobConv_t cv = {COB_MSG_CHANNEL, h->prof, nullptr, &h->session};
    for (int rate = 8; rate >= 1; --rate) {
        for (int quantity = 3; quantity >= 1; --quantity) {
            std::string r = record;
            if (rate < 8)
                r[43 + rate] = '\0';
            if (quantity < 3)
                r[40 + quantity] = '\0';
            char out[4096];
            if (cob2Fix(&cv, entry, (int)r.size(), r.data(), sizeof out, out) == (int)bytes)
                return r;
        }
    }
    return std::string();
}

} // namespace

// The session sends messages of at most 2047 bytes, as it reads them: the
// channel refuses a longer one with its conversion error, as it refuses any
// record too long to convert, and never takes one that the session then
// drops.
TEST(MsgCli, AMessageOfUpTo2047BytesIsSentALongerOneRefused)
{
    const struct {
        size_t bytes;
        int rc;
    } cases[] = {{2047, 0}, {2048, -5}, {2049, -5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        FixPeer p;
        int err = 99;
        msgCliHdl *h = connect(p, p.logonAnswer(), &err);
        ASSERT_NE(nullptr, h);
        std::string quote;
        for (int count = 200; count < 240 && quote.empty(); ++count)
            quote = quoteOfLength(h, count, c.bytes);
        ASSERT_FALSE(quote.empty());
        EXPECT_EQ(c.rc, msgCliSend(h, "FQ01", (int)quote.size(), quote.data()));
        // A short record behind it: the gateway gets the quote first when it
        // was sent.
        const std::string login = loginRecord("dealer1", "pw");
        ASSERT_EQ(0, msgCliSend(h, "L01", (int)login.size(), login.data()));
        std::string m = p.read();
        if (c.rc == 0) {
            EXPECT_EQ("UFQ01", fixField(m, 35));
            EXPECT_EQ(c.bytes, m.size());
            m = p.read();
        }
        EXPECT_EQ("UL01", fixField(m, 35));
        EXPECT_EQ(0, disconnect(p, h));
    }
}
