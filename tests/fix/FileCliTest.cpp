// The file channel's exports against a scripted file server on loopback,
// with the real record-layout profile: the upload and download exchanges
// as the client's file component runs them, and every error code.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "ConvTestUtil.h"
#include "ScriptedGateway.h"
#include "dllkorzclir.h"
#include "fix/filechan.h"
#include "ut/log.h"

namespace
{

using convtest::Fields;
using convtest::fixText;
using convtest::splitFix;

const std::string kFileProfile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";

// "02" + function + "userdefi" + time + status: the 24-byte record header.
std::string head(const char *fn, const char *status = "0000")
{
    return std::string("02") + fn + "userdefi" + "093005" + status;
}

// A server message: the header columns, then extra fields.
std::string serverMsg(const char *type, const char *fn, const char *status, Fields extra = {})
{
    Fields f = {{52, "20260310-01:30:05"}, {80001, "02"},     {80002, fn},
                {80003, "userdefi"},       {80004, "093005"}, {80005, status}};
    f.insert(f.end(), extra.begin(), extra.end());
    return fixText(type, f);
}

std::string chunkMsg(const std::string &data)
{
    char n[16];
    snprintf(n, sizeof n, "%08d", (int)data.size());
    Fields extra = {{95, n}};
    if (!data.empty())
        extra.push_back({96, data});
    return serverMsg("UF13", "0113", "0000", extra);
}

std::string field(const std::string &msg, int tag)
{
    for (const auto &f : splitFix(msg))
        if (f.first == tag)
            return f.second;
    return "<none>";
}

std::string binaryFile(size_t n)
{
    std::string s(n, '\0');
    unsigned x = 12345;
    for (char &c : s) {
        x = x * 1103515245u + 12345u;
        c = (char)(x >> 16);
    }
    return s;
}

class FileCli : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzfilecliXXXXXX";
        base = mkdtemp(tmpl);
        h = fileCliFixConn("KORZ01", "korzFileSvr", base.c_str(), "127.0.0.1", gw.port(), 6,
                           kFileProfile.c_str());
        ASSERT_NE(nullptr, h);
        ASSERT_TRUE(gw.acceptOne());
    }
    void TearDown() override
    {
        if (h) {
            EXPECT_EQ(0, fileCliFixDisconn(h));
        }
        std::string cmd = "rm -rf " + base;
        EXPECT_EQ(0, system(cmd.c_str()));
    }
    // Polls as the client's thread does; the first answer other than 0.
    std::string recv(int bufSize = 2048)
    {
        std::string buf(bufSize, '\0');
        for (int i = 0; i < 5000; i++) {
            rc = fileCliRecv(h, bufSize, &buf[0]);
            if (rc != 0)
                return rc > 0 ? buf.substr(0, rc) : std::string();
        }
        return std::string();
    }
    // The upload as the file component runs it; the data the server got.
    std::string upload(const std::string &file, int *chunks)
    {
        std::string f01 = head("0101") + "042";
        EXPECT_EQ(0, fileCliSend(h, "F01", (int)f01.size(), f01.data()));
        std::string m = gw.readMessage();
        EXPECT_EQ("UF01", field(m, 35));
        EXPECT_EQ("042", field(m, 80011));
        EXPECT_EQ("0", field(m, 34)) << "the file channel never counts";
        gw.send(serverMsg("UF02", "0102", "0000"));
        EXPECT_EQ("0102", recv().substr(2, 4));
        std::string got;
        *chunks = 0;
        for (size_t at = 0;; at += 1600) {
            std::string part = file.substr(std::min(at, file.size()), 1600);
            char n[9];
            snprintf(n, sizeof n, "%8.8d", (int)part.size());
            std::string f03 = head("0103") + n + part;
            EXPECT_EQ(0, fileCliSend(h, "F03", (int)f03.size(), f03.data()));
            m = gw.readMessage();
            ++*chunks;
            EXPECT_EQ(n, field(m, 95));
            if (part.empty()) {
                EXPECT_EQ("<none>", field(m, 96));
                break;
            }
            got += field(m, 96);
        }
        gw.send(serverMsg("UF04", "0104", "0000"));
        EXPECT_EQ("0104", recv().substr(2, 4));
        return got;
    }
    // The download with the server's chunks of the given size.
    std::string download(const std::string &file, size_t chunk)
    {
        std::string f11 = head("0111") + "042" + "A";
        EXPECT_EQ(0, fileCliSend(h, "F11", (int)f11.size(), f11.data()));
        std::string m = gw.readMessage();
        EXPECT_EQ("UF11", field(m, 35));
        EXPECT_EQ("A", field(m, 80029));
        std::string stream = serverMsg("UF12", "0112", "0000", {{80011, "042"}});
        for (size_t at = 0; at < file.size(); at += chunk)
            stream += chunkMsg(file.substr(at, chunk));
        stream += chunkMsg("");
        gw.sendLater(stream, 0);
        EXPECT_EQ(head("0112") + "042", recv()) << "the answer names its file";
        std::string got;
        for (;;) {
            std::string rec = recv();
            EXPECT_GE(rec.size(), 32u);
            if (rec.size() < 32)
                return got;
            EXPECT_EQ(head("0113"), rec.substr(0, 24));
            size_t n = strtoul(rec.substr(24, 8).c_str(), nullptr, 10);
            EXPECT_EQ(rec.size(), 32 + n);
            if (n == 0)
                break;
            got += rec.substr(32);
        }
        std::string f14 = head("0114");
        EXPECT_EQ(0, fileCliSend(h, "F14", (int)f14.size(), f14.data()));
        EXPECT_EQ("UF14", field(gw.readMessage(), 35));
        return got;
    }

    ScriptedGateway gw;
    std::string base;
    fileCliHdl *h = nullptr;
    int rc = 0;
};

TEST_F(FileCli, UploadsTravelInChunksOfAtMost1600Bytes)
{
    struct Case {
        size_t size;
        int chunks;
    } cases[] = {{0, 1}, {1600, 2}, {1601, 3}, {5000, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        std::string file = binaryFile(c.size);
        int chunks = 0;
        EXPECT_EQ(file, upload(file, &chunks));
        EXPECT_EQ(c.chunks, chunks);
    }
}

TEST_F(FileCli, DownloadsComeBackByteForByteInAnyChunkSize)
{
    std::string small = binaryFile(3000);
    for (size_t chunk : {1, 700, 1600, 1800}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(chunk == 1 ? small.substr(0, 40) : small,
                  download(chunk == 1 ? small.substr(0, 40) : small, chunk));
    }
    std::string big = binaryFile(100 * 1024);
    EXPECT_EQ(big, download(big, 1600));
    EXPECT_EQ("", download("", 1600)) << "empty file";
}

TEST_F(FileCli, StatusOtherThanZerosReachesTheCaller)
{
    std::string f11 = head("0111") + "042" + "A";
    ASSERT_EQ(0, fileCliSend(h, "F11", (int)f11.size(), f11.data()));
    gw.readMessage();
    gw.send(serverMsg("UF12", "0112", "0003"));
    EXPECT_EQ(head("0112", "0003") + "   ", recv()) << "a server that names no file";
}

TEST_F(FileCli, SecondMessageOfOneReadIsTakenWithoutWaiting)
{
    gw.send(serverMsg("UF02", "0102", "0000") + serverMsg("UF04", "0104", "0000"));
    EXPECT_EQ(head("0102") + "   ", recv());
    EXPECT_EQ(1, filePending(h));
    // Nothing is left on the socket: only the buffer can answer at once.
    char buf[64];
    EXPECT_EQ(27, fileCliRecv(h, sizeof buf, buf));
    EXPECT_EQ(head("0104") + "   ", std::string(buf, 27));
    EXPECT_EQ(0, fileCliRecv(h, sizeof buf, buf)) << "then nothing";
}

// The "> recv" lines of a burst reach the log file once the burst is taken,
// not only at the disconnect.
TEST_F(FileCli, ABurstsReceiveLinesAreInTheLogFileWhenItIsTaken)
{
    ASSERT_EQ(0, dlogSetPath((base + "/plog/F.dll").c_str()));
    const int kChunks = 5;
    std::string burst = serverMsg("UF12", "0112", "0000", {{80011, "042"}});
    for (int i = 0; i < kChunks; ++i)
        burst += chunkMsg(binaryFile(100));
    gw.send(burst);
    for (int i = 0; i <= kChunks; ++i)
        EXPECT_FALSE(recv().empty()) << i;
    EXPECT_EQ(0, filePending(h));
    std::string log;
    for (const auto &e : std::filesystem::recursive_directory_iterator(base + "/plog")) {
        std::ifstream in(e.path().string(), std::ios::binary);
        if (e.is_regular_file())
            log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    dlogSetPath(nullptr);
    int lines = 0;
    for (size_t at = log.find("> recv "); at != std::string::npos; at = log.find("> recv ", at + 1))
        ++lines;
    EXPECT_EQ(kChunks + 1, lines);
}

// Each message is converted with the profile file as it stands when its
// bytes are read: a layout changed between two answers shapes the second,
// whether the file was replaced by a new one or written over in place (the
// same file, its device and inode unchanged).
TEST_F(FileCli, TheProfileAsItStandsShapesEachAnswer)
{
    const std::string profile = base + "/ziravor.ini";
    // The file code's column is dropped from F12's layout.
    const std::string sed =
        "sed 's/^colName = 80001,80002,80003,80004,80005,80011$/colName = "
        "80001,80002,80003,80004,80005/; s/^cobOffset = "
        "0-1,2-5,6-13,14-19,20-23,24-26$/cobOffset = 0-1,2-5,6-13,14-19,20-23/'";
    struct Row {
        const char *name;
        std::function<void()> change;
    } rows[] = {
        {"replaced by sed -i",
         [&] { ASSERT_EQ(0, system((sed + " -i '" + profile + "'").c_str())); }},
        {"written over in place",
         [&] {
             const std::string changed = base + "/changed.ini";
             ASSERT_EQ(0, system((sed + " <'" + profile + "' >'" + changed + "'").c_str()));
             std::ifstream in(changed, std::ios::binary);
             std::string text((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
             std::ofstream(profile, std::ios::binary | std::ios::trunc) << text;
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(0, system(("cp '" + kFileProfile + "' '" + profile + "'").c_str()));
        ASSERT_EQ(0, fileCliFixDisconn(h));
        gw.closeClient();
        h = fileCliFixConn("KORZ01", "korzFileSvr", base.c_str(), "127.0.0.1", gw.port(), 6,
                           profile.c_str());
        ASSERT_NE(nullptr, h);
        ASSERT_TRUE(gw.acceptOne());
        const std::string f12 = serverMsg("UF12", "0112", "0000", {{80011, "042"}});
        gw.send(f12);
        EXPECT_EQ(head("0112") + "042", recv());
        r.change();
        gw.send(f12);
        EXPECT_EQ(head("0112"), recv());
    }
}

TEST_F(FileCli, SendErrorCodes)
{
    std::string f01 = head("0101") + "042";
    std::string unknown = head("9999") + "042";
    EXPECT_EQ(-1, fileCliSend(nullptr, "F01", 5, f01.data())) << "length comes first";
    EXPECT_EQ(-2, fileCliSend(nullptr, "F01", 27, f01.data()));
    fileCliHdl *stranger = (fileCliHdl *)&rc;
    EXPECT_EQ(-2, fileCliSend(stranger, "F01", 27, f01.data()));
    EXPECT_EQ(-3, fileCliSend(h, "F01", 27, unknown.data()));
    EXPECT_EQ(-4, fileCliSend(h, "F11", 27, f01.data()));
    EXPECT_EQ(-4, fileCliSend(h, "f01", 27, f01.data())) << "case counts";
    std::string f03 = head("0103") + "00000100" + "short";
    EXPECT_EQ(-5, fileCliSend(h, "F03", (int)f03.size(), f03.data()))
        << "length promising more than the record holds";
    shutdown(h->sock, SHUT_WR);
    EXPECT_EQ(-6, fileCliSend(h, "F01", 27, f01.data()));
}

TEST_F(FileCli, RecvErrorCodesLeaveTheHandleUsable)
{
    char buf[2048];
    EXPECT_EQ(-1, fileCliRecv(nullptr, sizeof buf, buf));
    EXPECT_EQ(-1, fileCliRecv((fileCliHdl *)&rc, sizeof buf, buf));
    gw.send(serverMsg("UF99", "0199", "0000"));
    EXPECT_EQ("", recv());
    EXPECT_EQ(-6, rc) << "unknown MsgType";
    gw.send(serverMsg("UF02", "0102", "0000"));
    EXPECT_EQ("", recv(10));
    EXPECT_EQ(-7, rc) << "record larger than the buffer";
    gw.send(serverMsg("UF02", "0102", "0000"));
    EXPECT_EQ(head("0102") + "   ", recv()) << "still usable";
    gw.closeClient();
    EXPECT_EQ("", recv());
    EXPECT_EQ(-4, rc) << "connection lost";
}

// Half a message and then silence: fileCliRecv gives up at the channel's
// time-out, and what comes after the lost message is read again.
TEST_F(FileCli, AHalfMessageIsGivenUpAtTheChannelsTimeOut)
{
    ManualClock clock;
    std::string m = serverMsg("UF12", "0112", "0000");
    gw.send(m.substr(0, 40));
    const int64_t from = uNowMs();
    std::atomic<int64_t> ended{0};
    std::thread reader([&] {
        recv();
        ended = uNowMs();
    });
    // The reader's waits move the clock on; this only keeps it going, a
    // millisecond a millisecond, should they not.
    for (int i = 0; i < 60000 && !ended; ++i) {
        uClockAdvance(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    EXPECT_EQ(-4, rc);
    // From the message's first byte, on the library's clock: 5 s, the
    // channel's bound, neither sooner nor much later.
    EXPECT_GE(ended - from, 5000);
    EXPECT_LE(ended - from, 5000 + 500);
    gw.send(m.substr(40) + serverMsg("UF04", "0104", "0000"));
    EXPECT_EQ(head("0104") + "   ", recv()) << "a server that names no file";
}

// A transfer thread waits in fileCliRecv for the rest of a message; the
// disconnect from another thread ends the wait and releases the handle.
TEST_F(FileCli, DisconnectFromAnotherThreadEndsAWaitingRead)
{
    std::string m = serverMsg("UF12", "0112", "0000");
    gw.send(m.substr(0, 40));
    std::thread reader([&] { recv(); });
    // The reader has taken the bytes off the socket: it waits for the rest.
    int left = 1;
    for (int i = 0; i < 5000 && left > 0; ++i) {
        ioctl(h->sock, FIONREAD, &left);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(0, left);
    EXPECT_EQ(0, fileCliFixDisconn(h));
    reader.join();
    EXPECT_EQ(-4, rc);
    char buf[64];
    EXPECT_EQ(-1, fileCliRecv(h, sizeof buf, buf));
    h = nullptr;
}

TEST(FileCliHandle, ConnectAndDisconnectCodes)
{
    char tmpl[] = "/tmp/korzfilecliXXXXXX";
    std::string base = mkdtemp(tmpl);
    ScriptedGateway gw;
    EXPECT_EQ(nullptr, fileCliFixConn(nullptr, "korzFileSvr", base.c_str(), "127.0.0.1", gw.port(),
                                      6, kFileProfile.c_str()));
    int closedPort = 0;
    {
        ScriptedGateway gone;
        closedPort = gone.port();
    }
    EXPECT_EQ(nullptr, fileCliFixConn("KORZ01", "korzFileSvr", base.c_str(), "127.0.0.1",
                                      closedPort, 6, kFileProfile.c_str()));

    fileCliHdl *h = fileCliFixConn("KORZ01", "korzFileSvr", base.c_str(), "127.0.0.1", gw.port(), 6,
                                   kFileProfile.c_str());
    ASSERT_NE(nullptr, h);
    int notAHandle = 0;
    EXPECT_EQ(-1, fileCliFixDisconn(nullptr));
    EXPECT_EQ(-3, fileCliFixDisconn((fileCliHdl *)&notAHandle));
    EXPECT_EQ(-3, fileCliFixDisconn((fileCliHdl *)base.data()));
    EXPECT_EQ(0, fileCliFixDisconn(h));
    // The handle's memory is released: these answers come without reading it.
    EXPECT_EQ(-2, fileCliFixDisconn(h));
    char buf[64];
    EXPECT_EQ(-1, fileCliRecv(h, sizeof buf, buf));
    EXPECT_EQ(-2, fileCliSend(h, "F14", 24, head("0114").data()));
    std::string cmd = "rm -rf " + base;
    EXPECT_EQ(0, system(cmd.c_str()));
}

} // namespace
