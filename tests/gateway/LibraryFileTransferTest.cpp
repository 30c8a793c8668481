#include "BaseArchive.h"
#include "GatewayProcess.h"
#include "MarketBook.h"
#include "MemberFiles.h"
#include "RawFixTerminal.h"
#include "dllkorzclir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{

const std::string kDataDir = std::string(KORZ_SOURCE_DIR) + "/data";

// korzgw on free loopback ports with a copy of the sample data, and the
// library's file channel connected to it as the client's terminal KORZT013.
class LibraryFileTransfer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzgw-filecli-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::string cmd = "cp -r '" + kDataDir + "' '" + dir + "/data' && mkdir -p '" + dir +
                          "/data/gateway/files' '" + dir + "/lib'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // 100 kB with every byte value, served under a code of its own.
        for (size_t i = 0; i < 100 * 1024; ++i)
            big += static_cast<char>((i * 7 + i / 256) & 0xff);
        std::ofstream(dir + "/data/gateway/files/X01", std::ios::binary) << big;

        ASSERT_TRUE(gw.start({"--data", dir + "/data", "--port",
                              std::to_string(korztest::GatewayProcess::freePort()), "--store",
                              dir + "/store", "--log", dir + "/korzgw.log"}))
            << gw.error();
        h = fileCliFixConn("KORZT013", "korzFileSvr", (dir + "/lib").c_str(), "127.0.0.1",
                           gw.filePort(), 6, (kDataDir + "/ziravor.ini").c_str());
        ASSERT_NE(h, nullptr);

        std::string error;
        ASSERT_TRUE(layouts.loadFile(kDataDir + "/ziravor.ini", error)) << error;
        ASSERT_TRUE(data.load(kDataDir + "/gateway", error)) << error;
        ASSERT_TRUE(book.load(kDataDir + "/gateway", error)) << error;
        converter.reset(new korzgw::RecordConverter(layouts));
        terminal.reset(new korztest::RawFixTerminal(*converter));
    }

    // The user logs in over korzgw's message port on the terminal whose file
    // channel the library holds: both login replies arrive.
    bool logIn(const std::string &user, const std::string &password, const std::string &firm)
    {
        const std::string &r = gw.readyLine();
        const int port = std::atoi(r.substr(r.find("port=") + 5).c_str());
        std::string u = user, p = password;
        u.resize(8, ' ');
        p.resize(8, ' ');
        return terminal->logon(port, "KORZT011") &&
               terminal->send("0201VQR     1015000000" + u + p + firm + "02100") &&
               terminal->next().substr(18, 4) == "0000" && terminal->next().substr(18, 4) == "1000";
    }

    // An upload as the client runs it: F01, F02, F03 chunks of at most 1600
    // bytes and an empty one, F04. The first status that is not "0000".
    std::string upload(const std::string &code, const std::string &bytes)
    {
        const std::string head = "02"
                                 "0101"
                                 "userdefi"
                                 "101500"
                                 "0000";
        const std::string f01 = head + code;
        EXPECT_EQ(fileCliSend(h, "F01", static_cast<int>(f01.size()), f01.data()), 0);
        std::string r = recv();
        if (r.size() < 24 || r.substr(2, 4) != "0102")
            return "no F02: " + r;
        if (r.substr(20, 4) != "0000")
            return r.substr(20, 4);
        for (size_t at = 0;; at += 1600) {
            const std::string part = bytes.substr(std::min(at, bytes.size()), 1600);
            char n[16];
            std::snprintf(n, sizeof n, "%8.8d", static_cast<int>(part.size()));
            const std::string f03 = "02"
                                    "0103"
                                    "userdefi"
                                    "101500"
                                    "0000" +
                                    std::string(n) + part;
            EXPECT_EQ(fileCliSend(h, "F03", static_cast<int>(f03.size()), f03.data()), 0);
            if (part.empty())
                break;
        }
        r = recv();
        return r.size() >= 6 && r.substr(2, 4) == "0104" ? "0000" : "no F04: " + r;
    }
    void TearDown() override
    {
        if (h) {
            EXPECT_EQ(fileCliFixDisconn(h), 0);
        }
        EXPECT_EQ(gw.stop(), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The next record, polled as the client's transfer thread polls.
    std::string recv()
    {
        std::string buf(2048, '\0');
        for (int i = 0; i < 20000; ++i) {
            int rc = fileCliRecv(h, static_cast<int>(buf.size()), &buf[0]);
            if (rc != 0)
                return rc > 0 ? buf.substr(0, static_cast<size_t>(rc))
                              : "error " + std::to_string(rc);
        }
        return "nothing";
    }

    // A download as the client runs it: F11, F12, F13 chunks up to an empty
    // one, F14. The status of the first answer that is not "0000".
    std::string download(const std::string &code, std::string &bytes)
    {
        bytes.clear();
        const std::string f11 = "02"
                                "0111"
                                "userdefi"
                                "101500"
                                "0000" +
                                code + " ";
        EXPECT_EQ(fileCliSend(h, "F11", static_cast<int>(f11.size()), f11.data()), 0);
        std::string r = recv();
        if (r.size() < 24 || r.substr(2, 4) != "0112")
            return "no F12: " + r;
        if (r.substr(20, 4) != "0000")
            return r.substr(20, 4);
        for (;;) {
            r = recv();
            if (r.size() < 32 || r.substr(2, 4) != "0113")
                return "no F13: " + r;
            if (r.substr(20, 4) != "0000")
                return r.substr(20, 4);
            const size_t n = static_cast<size_t>(std::atoi(r.substr(24, 8).c_str()));
            if (n == 0)
                break;
            EXPECT_EQ(r.size(), 32 + n);
            bytes += r.substr(32, n);
        }
        const std::string f14 = "02"
                                "0114"
                                "userdefi"
                                "101500"
                                "0000";
        EXPECT_EQ(fileCliSend(h, "F14", static_cast<int>(f14.size()), f14.data()), 0);
        return "0000";
    }

    std::string dir;
    std::string big;
    korztest::GatewayProcess gw;
    fileCliHdl *h = nullptr;
    korzgw::RecordLayouts layouts;
    korzgw::GatewayData data;
    korzgw::MarketBook book;
    std::unique_ptr<korzgw::RecordConverter> converter;
    std::unique_ptr<korztest::RawFixTerminal> terminal;
};

} // namespace

TEST_F(LibraryFileTransfer, DownloadsArriveByteForByte)
{
    std::string bytes;
    ASSERT_EQ(download("X01", bytes), "0000");
    EXPECT_TRUE(bytes == big) << "100 kB differ, got " << bytes.size() << " bytes";

    korzgw::BaseArchive base;
    std::string error;
    ASSERT_TRUE(base.build(kDataDir + "/gateway", error)) << error;
    ASSERT_EQ(download("001", bytes), "0000");
    EXPECT_TRUE(bytes == base.gzip()) << "the base data differs from a fresh build";
    ASSERT_EQ(download("003", bytes), "0000");
    EXPECT_EQ(bytes, book.bulletin());
    const std::pair<const char *, const char *> quoteFiles[] = {
        {"512", "FRA"}, {"532", "IRS"}, {"545", "IRSPUB"}, {"552", "FOR"}, {"572", "OPT"}};
    for (const auto &q : quoteFiles) {
        ASSERT_EQ(download(q.first, bytes), "0000") << q.first;
        EXPECT_EQ(bytes, book.quoteFile(q.second)) << q.first;
    }
}

TEST_F(LibraryFileTransfer, StatusesOfFilesThatCannotBeServed)
{
    std::string bytes;
    EXPECT_EQ(download("ZZZ", bytes), "0003");
    // Nobody is logged in on the terminal: no login table, no profile.
    EXPECT_EQ(download("004", bytes), "0003");
    EXPECT_EQ(download("U01", bytes), "0002");
    // The keep-alive file: F12 "0000", then F13 "0001", which the client
    // takes for its normal keep-alive result.
    EXPECT_EQ(download("999", bytes), "0001");
    // The channel is still usable afterwards.
    EXPECT_EQ(download("003", bytes), "0000");
}

TEST_F(LibraryFileTransfer, LoggedInUsersFetchTheFilesTheirRecordsName)
{
    ASSERT_TRUE(logIn("dealer1", "pass1111", "0001")) << terminal->error();

    // The user's profile: none stored yet; an upload is kept and comes back
    // unchanged.
    std::string bytes;
    EXPECT_EQ(download("U01", bytes), "0002");
    const std::string profile = big.substr(0, 3 * 1600 + 77);
    ASSERT_EQ(upload("U01", profile), "0000");
    ASSERT_EQ(download("U01", bytes), "0000");
    EXPECT_TRUE(bytes == profile) << "the profile changed on its way";

    // 0121 -> 0122 and 0115 naming the file, the file over the library, 0116.
    const std::pair<std::string, std::string> requested[] = {
        {"004", korzgw::loginTable(data, *data.findUser("dealer1"))},
        {"022", korzgw::quotaList(data, *data.findUser("dealer1"))}};
    for (const auto &file : requested) {
        ASSERT_TRUE(terminal->send("012100000000101500"
                                   "0000" +
                                   file.first + std::string(100, ' ')));
        const std::string ack = terminal->next();
        EXPECT_EQ(ack.substr(0, 12) + ack.substr(18), "012200000000"
                                                      "0000" +
                                                          file.first);
        const std::string ready = terminal->next();
        ASSERT_EQ(ready.substr(0, 4), "0115");
        ASSERT_EQ(download(ready.substr(22, 3), bytes), "0000");
        EXPECT_EQ(bytes, file.second) << file.first;
        ASSERT_TRUE(terminal->send("011600000000101500"
                                   "0000" +
                                   file.first));
    }

    // The all-quotes queries and the option bonds, each with its file.
    const std::pair<std::string, std::string> queries[] = {{"0511"
                                                            "00000000"
                                                            "101500"
                                                            "0000"
                                                            "??????",
                                                            book.quoteFile("FRA")},
                                                           {"0531"
                                                            "00000000"
                                                            "101500"
                                                            "0000"
                                                            "??????",
                                                            book.quoteFile("IRS")},
                                                           {"0544"
                                                            "00000000"
                                                            "101500"
                                                            "0000"
                                                            "??????",
                                                            book.quoteFile("IRSPUB")},
                                                           {"0551"
                                                            "00000000"
                                                            "101500"
                                                            "0000"
                                                            "?????????",
                                                            book.quoteFile("FOR")},
                                                           {"0583"
                                                            "00000000"
                                                            "101500"
                                                            "0000",
                                                            book.optionBonds()},
                                                           {"0571"
                                                            "00000000"
                                                            "101500"
                                                            "0000"
                                                            "????????????",
                                                            book.quoteFile("OPT")}};
    for (const auto &q : queries) {
        ASSERT_TRUE(terminal->send(q.first));
        // 0116 above had no answer: the next record answers this query.
        const std::string reply = terminal->next();
        ASSERT_EQ(reply.size(), 25u) << reply;
        EXPECT_EQ(std::atoi(reply.substr(0, 4).c_str()),
                  std::atoi(q.first.substr(0, 4).c_str()) + 1);
        EXPECT_EQ(reply.substr(18, 4), "0000");
        ASSERT_EQ(download(reply.substr(22, 3), bytes), "0000");
        EXPECT_EQ(bytes, q.second) << q.first;
    }

    // The notices: new announcements (0597), a file to fetch (0599).
    EXPECT_EQ(gw.command("notice 0597 0000"), "OK 1");
    EXPECT_EQ(terminal->next().substr(0, 4), "0597");
    ASSERT_EQ(download("003", bytes), "0000");
    EXPECT_EQ(bytes, book.bulletin());
    EXPECT_EQ(gw.command("push dealer1 0599000000001015000000512"), "OK");
    const std::string offer = terminal->next();
    EXPECT_EQ(offer.substr(0, 4), "0599");
    ASSERT_EQ(download(offer.substr(22, 3), bytes), "0000");
    EXPECT_EQ(bytes, book.quoteFile("FRA"));
}

TEST_F(LibraryFileTransfer, BackOfficeFetchesTheDaysDeals)
{
    ASSERT_TRUE(logIn("backoff2", "back2222", "0002")) << terminal->error();
    const char *keys[] = {"FRA ", "IRS ", "FOR ", "OPT "};
    const char *products[] = {"FRA", "IRS", "FOR", "OPT"};
    for (int p = 0; p < 4; ++p) {
        const std::string formID = std::string("0000") + keys[p];
        ASSERT_TRUE(terminal->send("0595" + formID +
                                   "101500"
                                   "0000" +
                                   std::to_string(p + 1)));
        const std::string notice = terminal->next();
        ASSERT_EQ(notice.substr(0, 22), "0596" + formID + notice.substr(12, 6) + "0000");
        std::string bytes;
        ASSERT_EQ(download(notice.substr(22, 3), bytes), "0000");
        EXPECT_EQ(bytes, book.dailyTrades(products[p]));
    }
}
