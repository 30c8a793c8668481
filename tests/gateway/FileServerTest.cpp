#include "FileSession.h"
#include "GatewayProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using korzgw::FileCatalog;
using korzgw::FileFrameReader;
using korzgw::FileSession;
using korzgw::FixField;

namespace
{

std::string tempDir()
{
    char tmpl[] = "/tmp/korzgw-files-XXXXXX";
    const char *d = ::mkdtemp(tmpl);
    return d ? d : "/tmp";
}

// A client message of the file channel, as the client library packs it.
std::string clientMessage(const std::string &funCode, const std::string &extra = std::string(),
                          const std::string *data = nullptr)
{
    std::vector<FixField> body = {
        {80001, "02"}, {80002, funCode}, {80003, "00000042"}, {80004, "101500"}, {80005, "0000"}};
    if (funCode == "0101")
        body.push_back({80011, extra});
    if (funCode == "0111") {
        body.push_back({80011, extra});
        body.push_back({80029, " "});
    }
    if (data) {
        char len[16];
        std::snprintf(len, sizeof len, "%8.8d", static_cast<int>(data->size()));
        body.push_back({95, len});
        if (!data->empty())
            body.push_back({96, *data});
    }
    return korzgw::packFileMessage("UF" + funCode.substr(2), "KORZT013", "korzFileSvr", 1,
                                   "20261214-02:15:00", body);
}

struct Answer {
    std::string msgType, funCode, formID, status, data;
    size_t wireSize = 0;
};

std::vector<Answer> answers(const std::string &wire)
{
    FileFrameReader reader;
    reader.append(wire.data(), wire.size());
    std::vector<Answer> out;
    std::string m;
    while (reader.next(m)) {
        std::vector<FixField> fields;
        EXPECT_TRUE(korzgw::parseFileMessage(m, fields));
        Answer a;
        a.wireSize = m.size();
        for (const FixField &f : fields) {
            if (f.tag == 35)
                a.msgType = f.value;
            else if (f.tag == 80002)
                a.funCode = f.value;
            else if (f.tag == 80003)
                a.formID = f.value;
            else if (f.tag == 80005)
                a.status = f.value;
            else if (f.tag == 96)
                a.data = f.value;
        }
        out.push_back(a);
    }
    EXPECT_EQ(reader.pending(), 0u);
    return out;
}

class FileSessionTest : public ::testing::Test
{
  protected:
    FileSessionTest()
        : dir_(tempDir()), catalog_(dir_, dir_ + "/profiles"),
          session_(
              catalog_,
              [this](const std::string &sender) { return sender == "KORZT013" ? user_ : ""; },
              [](const std::string &) {})
    {
        session_.setClock([] { return std::string("101500"); });
    }

    std::vector<Answer> send(const std::string &wire)
    {
        std::string out;
        session_.receive(wire.data(), wire.size(), out);
        return answers(out);
    }

    std::vector<Answer> download(const std::string &code)
    {
        return send(clientMessage("0111", code));
    }

    // The F13 data joined, after an F12 "0000"; empty with a failure.
    std::string downloaded(const std::string &code)
    {
        std::vector<Answer> a = download(code);
        std::string bytes;
        if (a.empty() || a[0].funCode != "0112" || a[0].status != "0000")
            return bytes;
        for (size_t i = 1; i < a.size(); ++i) {
            EXPECT_EQ(a[i].funCode, "0113");
            EXPECT_LT(a[i].wireSize, 2048u);
            // The record the client gets: 32 header bytes and the data.
            EXPECT_LE(32 + a[i].data.size(), 2048u);
            bytes += a[i].data;
        }
        EXPECT_TRUE(a.back().data.empty());
        return bytes;
    }

    std::string dir_;
    std::string user_ = "dealer1";
    FileCatalog catalog_;
    FileSession session_;
};

TEST_F(FileSessionTest, LargeFileDownloadsByteForByteInFramesUnder2048)
{
    std::string big;
    for (int i = 0; i < 100 * 1024; ++i)
        big.push_back(static_cast<char>((i * 131 + i / 7) & 0xff)); // SOH and NUL included
    catalog_.put("005", big);
    std::vector<Answer> a = download("005");
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a[0].msgType, "UF12");
    EXPECT_EQ(a[0].formID, "00000042");
    EXPECT_EQ(downloaded("005"), big);
}

TEST_F(FileSessionTest, StatusesOfUnknownCodeKeepAliveAndMissingProfile)
{
    std::vector<Answer> a = download("777");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0112");
    EXPECT_EQ(a[0].status, "0003");

    // The keep-alive: accepted, then one F13 that says "empty".
    a = download("999");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].status, "0000");
    EXPECT_EQ(a[1].funCode, "0113");
    EXPECT_EQ(a[1].status, "0001");

    a = download("U01");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, "0002");

    // A path in the code never leaves the files folder.
    a = download("../x");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, "0003");
}

TEST_F(FileSessionTest, UploadedProfileComesBackUnchangedPerUser)
{
    std::string profile;
    for (int i = 0; i < 4000; ++i)
        profile.push_back(static_cast<char>(i % 251));
    std::vector<Answer> a = send(clientMessage("0101", "U01"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0102");
    EXPECT_EQ(a[0].status, "0000");
    std::string wire;
    for (size_t p = 0; p < profile.size(); p += 1600) {
        std::string chunk = profile.substr(p, 1600);
        wire += clientMessage("0103", "", &chunk);
    }
    std::string end;
    wire += clientMessage("0103", "", &end);
    a = send(wire); // every chunk in one read
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].funCode, "0104");
    EXPECT_EQ(a[0].status, "0000");
    EXPECT_EQ(downloaded("U01"), profile);

    user_ = "trader3";
    EXPECT_EQ(download("U01")[0].status, "0002");
    // Only profiles are taken, and only from a logged-in user.
    EXPECT_EQ(send(clientMessage("0101", "001"))[0].status, "0003");
    user_.clear();
    EXPECT_EQ(send(clientMessage("0101", "U01"))[0].status, "0002");
}

TEST_F(FileSessionTest, AHeldDownloadAndWhatFollowsItWaitForTheRelease)
{
    catalog_.put("001", "base");
    catalog_.put("003", "news");
    catalog_.hold("001");
    std::string out;
    std::string wire = clientMessage("0111", "001") + clientMessage("0111", "003");
    session_.receive(wire.data(), wire.size(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(session_.waiting());
    session_.resume(out); // still held
    EXPECT_TRUE(out.empty());

    catalog_.release("001");
    session_.resume(out);
    EXPECT_FALSE(session_.waiting());
    std::vector<Answer> a = answers(out);
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[1].data, "base");
    EXPECT_EQ(a[4].data, "news");
}

TEST_F(FileSessionTest, AHeldUploadIsStoredAtTheRelease)
{
    catalog_.hold("U01");
    const std::string chunk = "profile", end;
    std::string wire = clientMessage("0101", "U01") + clientMessage("0103", "", &chunk) +
                       clientMessage("0103", "", &end);
    std::string out;
    session_.receive(wire.data(), wire.size(), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(session_.waiting());

    catalog_.release("U01");
    session_.resume(out);
    std::vector<Answer> a = answers(out);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].funCode, "0104");
    EXPECT_EQ(downloaded("U01"), "profile");
}

TEST_F(FileSessionTest, GarbledFramesAreSkippedAndSplitMessagesWait)
{
    catalog_.put("003", "news");
    std::string good = clientMessage("0111", "003");
    std::string bad = good;
    bad.replace(bad.find("35="), 3, "36="); // body not led by MsgType
    std::string wire = "noise" + bad + good;
    std::string out;
    session_.receive(wire.data(), wire.size() - 3, out);
    EXPECT_TRUE(out.empty());
    session_.receive(wire.data() + wire.size() - 3, 3, out);
    std::vector<Answer> a = answers(out);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].data, "news");
}

TEST(FileFrameTest, FrameRules)
{
    const std::string soh = "\x01";
    struct Case {
        const char *name;
        std::string wire;
        bool accepted;
    } cases[] = {
        {"checksum without digits", "8=FIX.4.3" + soh + "9=8" + soh + "35=UF14" + soh + "10=" + soh,
         true},
        {"four checksum digits",
         "8=FIX.4.3" + soh + "9=8" + soh + "35=UF14" + soh + "10=1234" + soh, false},
        {"body length 0", "8=FIX.4.3" + soh + "9=0" + soh + "10=000" + soh, false},
        {"no 9= after version", "8=FIX.4.3" + soh + "35=UF14" + soh + "10=000" + soh, false},
    };
    for (const Case &c : cases) {
        FileFrameReader r;
        r.append(c.wire.data(), c.wire.size());
        std::string m;
        EXPECT_EQ(r.next(m), c.accepted) << c.name;
    }
}

// A raw TCP client against korzgw itself.
int connectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<Answer> exchange(int fd, const std::string &wire, size_t expected)
{
    EXPECT_EQ(::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(wire.size()));
    std::string in;
    std::vector<Answer> a;
    for (int i = 0; i < 200 && a.size() < expected; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, static_cast<size_t>(n));
        FileFrameReader r;
        r.append(in.data(), in.size());
        std::string m;
        size_t count = 0;
        while (r.next(m))
            ++count;
        if (count >= expected)
            a = answers(in);
    }
    return a;
}

TEST(FileServerTest, KorzgwServesFilesOverTcp)
{
    const std::string dir = tempDir();
    korztest::GatewayProcess gw;
    ASSERT_TRUE(gw.start({"--data", KORZ_SOURCE_DIR "/data", "--port",
                          std::to_string(korztest::GatewayProcess::freePort()), "--store",
                          dir + "/store", "--log", dir + "/korzgw.log"}))
        << gw.error();
    ASSERT_GT(gw.filePort(), 0);
    int fd = connectTo(gw.filePort());
    ASSERT_GE(fd, 0);
    std::vector<Answer> a = exchange(fd, clientMessage("0111", "999"), 2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].status, "0001");
    a = exchange(fd, clientMessage("0111", "ZZZ"), 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, "0003");
    // Nobody is logged in on this terminal: no profile.
    a = exchange(fd, clientMessage("0111", "U01"), 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, "0002");
    ::close(fd);
    EXPECT_EQ(gw.stop(), 0);
}

} // namespace
