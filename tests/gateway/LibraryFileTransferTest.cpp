#include "FileMessages.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LibraryChannels.h"
#include "LoopbackConnect.h"
#include "stores/BaseArchive.h"
#include "stores/MarketBook.h"
#include "stores/MemberFiles.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <poll.h>

using korztest::kSampleDataDir;

namespace
{

using korztest::FileTerminal;
using korztest::MsgTerminal;

// korzgw on free loopback ports with a copy of the sample data; terminal
// KORZT011/KORZT013 of the library: its message channel logged on (nobody
// logged in yet), its file channel connected.
class LibraryFileTransfer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzgw-filecli-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::string cmd = "cp -r '" + kSampleDataDir + "' '" + dir + "/data' && mkdir -p '" + dir +
                          "/data/gateway/files'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // 100 kB with every byte value, served under a code of its own.
        for (size_t i = 0; i < 100 * 1024; ++i)
            big += static_cast<char>((i * 7 + i / 256) & 0xff);
        std::ofstream(dir + "/data/gateway/files/X01", std::ios::binary) << big;

        ASSERT_TRUE(gw.start(
            {"--data", dir + "/data", "--store", dir + "/store", "--log", dir + "/korzgw.log"}))
            << gw.error();
        msgPort = gw.port();
        ASSERT_EQ(msg.open("KORZT011", dir + "/lib", msgPort), 0);
        ASSERT_TRUE(file.open("KORZT013", dir + "/lib", gw.filePort()));

        std::string error;
        ASSERT_TRUE(data.load(kSampleDataDir + "/gateway", error)) << error;
        ASSERT_TRUE(book.load(kSampleDataDir + "/gateway", error)) << error;
    }

    void TearDown() override
    {
        EXPECT_EQ(file.close(), 0);
        EXPECT_EQ(msg.close(), 0);
        EXPECT_EQ(gw.stop(), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The user logs in on the terminal whose file channel the test holds.
    bool logIn(const std::string &user, const std::string &password, const std::string &firm)
    {
        return msg.logIn(user, password, firm) == "0202 0000, 0202 1000";
    }
    // A host record over the message channel, and the next one that comes.
    bool send(const std::string &record)
    {
        return msg.send(korzgw::RecordConverter::msgName(record.substr(0, 4)), "02" + record) == 0;
    }
    std::string next() { return msg.recv().substr(2); }
    std::string download(const std::string &code, std::string &bytes)
    {
        return file.download(code, bytes);
    }
    std::string upload(const std::string &code, const std::string &bytes)
    {
        return file.upload(code, bytes);
    }

    std::string dir;
    std::string big;
    int msgPort = 0;
    korztest::LibraryClock clock;
    korztest::GatewayProcess gw;
    MsgTerminal msg;
    FileTerminal file;
    korzgw::GatewayData data;
    korzgw::MarketBook book;
};

} // namespace

TEST_F(LibraryFileTransfer, DownloadsArriveByteForByte)
{
    std::string bytes;
    ASSERT_EQ(download("X01", bytes), "0000");
    EXPECT_TRUE(bytes == big) << "100 kB differ, got " << bytes.size() << " bytes";

    korzgw::BaseArchive base;
    std::string error;
    ASSERT_TRUE(base.build(kSampleDataDir + "/gateway", error)) << error;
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
    // The terminal is logged on, but nobody logged in there: no login table,
    // no profile.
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
    ASSERT_TRUE(logIn("dealer1", "pass1111", "0001"));

    // The user's profile: none stored yet; an upload is kept and comes back
    // unchanged.
    std::string bytes;
    EXPECT_EQ(download("U01", bytes), "0002");
    const std::string profile = big.substr(0, 3 * 1600 + 77);
    ASSERT_EQ(upload("U01", profile), "0000");
    ASSERT_EQ(download("U01", bytes), "0000");
    EXPECT_TRUE(bytes == profile) << "the profile changed on its way";

    // 0121 -> 0122 and 0115 naming the file, the file over the library, 0116.
    // The sample deals of the day used 7 億元 of dealer1's FRA quota and 3 of
    // manager1's, 3 of dealer1's 五年期 IRS quota and 2.5 of his bond forward
    // quota (units of 10 000 yuan).
    korzgw::GatewayData quotas = data;
    quotas.findUser("dealer1")->quotaUsed = {70000, 25000, 0, 0, 0, 0, 0, 30000};
    quotas.findUser("manager1")->quotaUsed = {30000};
    const std::pair<std::string, std::string> requested[] = {
        {"004", korzgw::loginTable(data, *data.findUser("dealer1"))},
        {"022", korzgw::quotaList(quotas, *quotas.findUser("dealer1"))}};
    for (const auto &file : requested) {
        ASSERT_TRUE(send("012100000000101500"
                         "0000" +
                         file.first + std::string(100, ' ')));
        const std::string ack = next();
        EXPECT_EQ(ack.substr(0, 12) + ack.substr(18), "012200000000"
                                                      "0000" +
                                                          file.first);
        const std::string ready = next();
        ASSERT_EQ(ready.substr(0, 4), "0115");
        ASSERT_EQ(download(ready.substr(22, 3), bytes), "0000");
        EXPECT_EQ(bytes, file.second) << file.first;
        ASSERT_TRUE(send("011600000000101500"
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
        ASSERT_TRUE(send(q.first));
        // 0116 above had no answer: the next record answers this query.
        const std::string reply = next();
        ASSERT_EQ(reply.size(), 25u) << reply;
        EXPECT_EQ(std::atoi(reply.substr(0, 4).c_str()),
                  std::atoi(q.first.substr(0, 4).c_str()) + 1);
        EXPECT_EQ(reply.substr(18, 4), "0000");
        ASSERT_EQ(download(reply.substr(22, 3), bytes), "0000");
        EXPECT_EQ(bytes, q.second) << q.first;
    }

    // The notices: new announcements (0597), a file to fetch (0599).
    EXPECT_EQ(gw.command("notice 0597 0000"), "OK 1");
    EXPECT_EQ(next().substr(0, 4), "0597");
    ASSERT_EQ(download("003", bytes), "0000");
    EXPECT_EQ(bytes, book.bulletin());
    EXPECT_EQ(gw.command("push dealer1 0599000000001015000000512"), "OK");
    const std::string offer = next();
    EXPECT_EQ(offer.substr(0, 4), "0599");
    ASSERT_EQ(download(offer.substr(22, 3), bytes), "0000");
    EXPECT_EQ(bytes, book.quoteFile("FRA"));
}

TEST_F(LibraryFileTransfer, BackOfficeFetchesTheDaysDeals)
{
    ASSERT_TRUE(logIn("backoff2", "back2222", "0002"));
    const char *keys[] = {"FRA ", "IRS ", "FOR ", "OPT "};
    const char *products[] = {"FRA", "IRS", "FOR", "OPT"};
    for (int p = 0; p < 4; ++p) {
        const std::string formID = std::string("0000") + keys[p];
        ASSERT_TRUE(send("0595" + formID +
                         "101500"
                         "0000" +
                         std::to_string(p + 1)));
        const std::string notice = next();
        ASSERT_EQ(notice.substr(0, 22), "0596" + formID + notice.substr(12, 6) + "0000");
        std::string bytes;
        ASSERT_EQ(download(notice.substr(22, 3), bytes), "0000");
        EXPECT_EQ(bytes, book.dailyTrades(products[p]));
    }
}

TEST_F(LibraryFileTransfer, FilesGoOnlyToLoggedOnTerminalsAndProfilesOnlyToTheirUser)
{
    ASSERT_TRUE(logIn("dealer1", "pass1111", "0001"));
    const std::string dealer1 = big.substr(0, 2000);
    ASSERT_EQ(upload("U01", dealer1), "0000");

    // Terminal 2's file channel while its message session is not logged on:
    // nothing, whatever it asks for.
    FileTerminal other;
    ASSERT_TRUE(other.open("KORZT023", dir + "/other", gw.filePort()));
    std::string bytes;
    EXPECT_EQ(other.download("003", bytes), "0004");
    EXPECT_EQ(other.download("U01", bytes), "0004");
    EXPECT_EQ(other.startUpload("U01"), "0004");

    // Logged on: the common files; a profile only once someone logs in, and
    // then only his own.
    MsgTerminal otherMsg;
    ASSERT_EQ(otherMsg.open("KORZT021", dir + "/other", msgPort), 0);
    EXPECT_EQ(other.download("003", bytes), "0000");
    EXPECT_EQ(other.download("U01", bytes), "0002");
    ASSERT_EQ(otherMsg.logIn("dealer2", "pass2222", "0002"), "0202 0000, 0202 1000");
    EXPECT_EQ(other.download("U01", bytes), "0002");
    const std::string dealer2 = big.substr(5000, 3300);
    ASSERT_EQ(other.upload("U01", dealer2), "0000");
    ASSERT_EQ(other.download("U01", bytes), "0000");
    EXPECT_TRUE(bytes == dealer2);
    ASSERT_EQ(download("U01", bytes), "0000");
    EXPECT_TRUE(bytes == dealer1);

    // Once the message session is gone, so is the file channel's service.
    ASSERT_EQ(otherMsg.close(), 0);
    EXPECT_EQ(other.download("003", bytes), "0004");
}

TEST_F(LibraryFileTransfer, UploadsThatAreNotWholeAreRefusedAndTheStoredCopyStays)
{
    ASSERT_TRUE(logIn("dealer1", "pass1111", "0001"));
    const std::string stored = big.substr(0, 4000);
    ASSERT_EQ(upload("U01", stored), "0000");

    // (The library itself sends no chunk that is not whole: those cases are
    // korzgw's file session's own tests.)
    struct Case {
        const char *name;
        std::vector<std::string> chunks; // F03 records after the F02
    };
    const std::string part = big.substr(100, 1600);
    std::vector<std::string> tooLarge;
    for (size_t at = 0; at <= 1024 * 1024; at += 1600)
        tooLarge.push_back(FileTerminal::chunk(part));
    tooLarge.push_back(FileTerminal::chunk(""));
    const Case cases[] = {
        {"start and end alone", {FileTerminal::chunk("")}},
        {"larger than korzgw keeps", tooLarge},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(file.startUpload("U01"), "0000") << c.name;
        for (const std::string &chunk : c.chunks)
            ASSERT_EQ(file.send("F03", chunk), 0) << c.name;
        EXPECT_EQ(file.endOfUpload(), "0004") << c.name;
        std::string bytes;
        ASSERT_EQ(download("U01", bytes), "0000") << c.name;
        EXPECT_TRUE(bytes == stored) << c.name;
    }
    // The channel goes on: a whole upload is stored.
    ASSERT_EQ(upload("U01", part), "0000");
    std::string bytes;
    ASSERT_EQ(download("U01", bytes), "0000");
    EXPECT_TRUE(bytes == part);
}

// An upload is stored only with every chunk of it, in order. The library
// sends its chunks full but the last and unnumbered; a short chunk before the
// last, or numbered chunks whose numbers jump or repeat, mean one went missing.
TEST_F(LibraryFileTransfer, AnUploadWithAChunkMissingIsRefusedAndNothingStored)
{
    ASSERT_TRUE(logIn("dealer1", "pass1111", "0001"));
    std::string stored = big.substr(0, 4000);
    ASSERT_EQ(upload("U01", stored), "0000");
    const std::string thousand = big.substr(0, 1000);
    // Three chunks of 1000 bytes, the last of them left out.
    ASSERT_EQ(file.startUpload("U01"), "0000");
    ASSERT_EQ(file.send("F03", FileTerminal::chunk(thousand)), 0);
    ASSERT_EQ(file.send("F03", FileTerminal::chunk(thousand)), 0);
    ASSERT_EQ(file.send("F03", FileTerminal::chunk("")), 0);
    EXPECT_EQ(file.endOfUpload(), "0004");
    std::string bytes;
    ASSERT_EQ(download("U01", bytes), "0000");
    EXPECT_TRUE(bytes == stored);

    // Numbered chunks on a connection of the same terminal.
    const int fd = loopbackConnect(gw.filePort());
    ASSERT_GE(fd, 0);
    auto answers = [fd](size_t expected) {
        std::string in;
        auto complete = [&in] {
            korzgw::FileFrameReader r;
            r.append(in.data(), in.size());
            std::string m;
            size_t n = 0;
            while (r.next(m))
                ++n;
            return n;
        };
        for (int i = 0; i < 100 && complete() < expected; ++i) {
            pollfd p{fd, POLLIN, 0};
            char buf[4096];
            if (::poll(&p, 1, 50) == 1) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                in.append(buf, static_cast<size_t>(n));
            }
        }
        return korztest::summary(korztest::answers(in));
    };
    const std::string full = big.substr(1000, 1600), rest = big.substr(3000, 500), end;
    struct Case {
        const char *name;
        int numbers[5]; // F01, three chunks, the end
        const char *status;
    } cases[] = {
        {"a number left out", {1, 2, 4, 5, 6}, "0004"},
        {"a number twice", {1, 2, 2, 3, 4}, "0004"},
        {"numbers going back", {7, 8, 9, 8, 9}, "0004"},
        {"numbered and unnumbered", {1, 2, 0, 3, 4}, "0004"},
        {"every number in order", {11, 12, 13, 14, 15}, "0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wire =
            korztest::clientMessage("0101", "U01", nullptr, "KORZT013", c.numbers[0]) +
            korztest::clientMessage("0103", "", &full, "KORZT013", c.numbers[1]) +
            korztest::clientMessage("0103", "", &full, "KORZT013", c.numbers[2]) +
            korztest::clientMessage("0103", "", &rest, "KORZT013", c.numbers[3]) +
            korztest::clientMessage("0103", "", &end, "KORZT013", c.numbers[4]);
        ASSERT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(wire.size()));
        EXPECT_EQ(answers(2), "0102/0000 0104/" + std::string(c.status));
        if (std::string(c.status) == "0000")
            stored = full + full + rest;
        ASSERT_EQ(download("U01", bytes), "0000");
        EXPECT_TRUE(bytes == stored);
    }
    ::close(fd);
}
