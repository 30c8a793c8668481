#include "BaseArchive.h"
#include "GatewayProcess.h"
#include "MarketBook.h"
#include "dllkorzclir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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
};

} // namespace

TEST_F(LibraryFileTransfer, DownloadsArriveByteForByte)
{
    std::string bytes;
    ASSERT_EQ(download("X01", bytes), "0000");
    EXPECT_TRUE(bytes == big) << "100 kB differ, got " << bytes.size() << " bytes";

    korzgw::BaseArchive base;
    korzgw::MarketBook book;
    std::string error;
    ASSERT_TRUE(base.build(kDataDir + "/gateway", error)) << error;
    ASSERT_TRUE(book.load(kDataDir + "/gateway", error)) << error;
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
