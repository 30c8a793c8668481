// The file channel's transfer machine against a scripted file server: every
// status path of uploads and downloads, stepped by hand.
#include "ScriptedFileServer.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "core/session/FileTransferProtocol.h"
#include "core/session/TFixFileThread.h"
#include "platform/Clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

// notified counts the calls to the thread's notifier, one for each result the thread queues.
struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedServer> serverPtr = std::make_shared<ScriptedServer>();
    ScriptedServer &server = *serverPtr;
    int notified = 0;
    std::shared_ptr<TFixFileThread> threadPtr =
        std::make_shared<TFixFileThread>(serverPtr, "02", [this] { ++notified; });
    TFixFileThread &thread = *threadPtr;
    // The expected records below carry 090807, the time this clock is pinned to.
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 8, 7))};

    std::string path(const char *name) { return QDir(dir.path()).filePath(name).toStdString(); }

    // Steps until a result is queued (or a step bound is hit) and returns it.
    FileResult run(int maxSteps = 200)
    {
        std::string line;
        for (int i = 0; i < maxSteps && !thread.popResult(line); ++i)
            thread.step();
        return parseFileResult(line);
    }
};

} // namespace

TEST(FileTransferProtocol, RequestAndResultLines)
{
    // The layout is a direction digit (0 for download), the form ID padded to 8 digits, and the
    // file code padded to 3. The download's extra character follows, then the path: "123", "7",
    // '3' gives "0" "00000123" "007" "3".
    EXPECT_EQ(makeDownloadRequest("123", "7", "/tmp/a b", '3'), "000000123007"
                                                                "3/tmp/a b");
    // An upload starts with 1 and puts a space where a download puts its extra character.
    EXPECT_EQ(makeUploadRequest("12345678", "101", "p"), "112345678101 p");
    FileRequest r;
    ASSERT_TRUE(parseFileRequest(makeUploadRequest("42", "5", "/x"), r));
    EXPECT_FALSE(r.Download);
    EXPECT_EQ(r.FormID, "00000042");
    EXPECT_EQ(r.FileCode, "005");
    EXPECT_EQ(r.LocalPath, "/x");
    // A line too short to hold the fixed fields does not parse.
    EXPECT_FALSE(parseFileRequest("0000", r));

    r.FormID = "00000042";
    // A 0131 ending is reported as 0001. Its description is the status text followed directly by
    // the path, with no separator.
    const FileResult empty = parseFileResult(makeFileResult(r, "0131"));
    EXPECT_EQ(empty.Status, "0001");
    EXPECT_EQ(empty.Description, "F13 response error [0001]/x");
}

TEST(FileTransferProtocol, StatusTexts)
{
    const std::pair<const char *, const char *> cases[] = {
        {"0000", "Successful"},
        {"0025", "F02 Response Error[0005]"},
        {"0123", "F12 response error [0003]"},
        {"0044", "F04 response error [0004]"},
        {"0139", "F13 response error [0009]"},
        {"1002", "Upload File does not exist"},
        {"1006", "fileCliRecv Error！"},
        {"1017", "Can not send F14 "},
        {"0020", "unknown: 0020"},
        {"7777", "unknown: 7777"},
    };
    // Codes without a text come back as "unknown: " followed by the code itself.
    for (const auto &c : cases)
        EXPECT_EQ(fileStatusText(c.first), c.second) << c.first;
}

TEST_F(Fixture, UploadSendsChunksOfAtMost1600AndAnEmptyLastOne)
{
    // 1610 bytes, so the expected chunks are 1600, then 10, then an empty closing chunk.
    const std::string data(1600 + 10, 'a');
    korztest::writeFileBytes(path("up"), data);
    thread.addRequest(makeUploadRequest("77", "101", path("up")));
    thread.step(); // idle -> start
    // F01 is sent only on the second step, and the answers are scripted after it.
    thread.step(); // F01
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].name, "F01");
    EXPECT_EQ(server.sent[0].record, "020101userdefi0908070000101");
    server.answer(serverRecord("0102", "0000"));
    server.answer(serverRecord("0104", "0000"));
    const FileResult r = run();
    EXPECT_EQ(r.FormID, "00000077");
    EXPECT_EQ(r.FileCode, "101");
    EXPECT_EQ(r.Status, "0000");
    EXPECT_EQ(r.Description, "Successful" + path("up"));
    ASSERT_EQ(server.sent.size(), 4u);
    // The F03 head is shared by every chunk. Each chunk puts the data length as 8 digits between
    // the head and the data.
    const std::string head = "020103userdefi0908070000";
    EXPECT_EQ(server.sent[1].record, head + "00001600" + data.substr(0, 1600));
    EXPECT_EQ(server.sent[2].record, head + "00000010" + data.substr(1600));
    EXPECT_EQ(server.sent[3].record, head + "00000000");
    // The notifier ran once, for the single result.
    EXPECT_EQ(notified, 1);
    // After a result the machine is back at Idle, ready for the next request.
    EXPECT_EQ(thread.TransferState(), TFixFileThread::TransferStep::Idle);
}

TEST_F(Fixture, EmptyUploadIsOneEmptyChunk)
{
    korztest::writeFileBytes(path("empty"), "");
    thread.addRequest(makeUploadRequest("1", "101", path("empty")));
    server.answer(serverRecord("0102", "0000"));
    server.answer(serverRecord("0104", "0000"));
    EXPECT_EQ(run().Status, "0000");
    ASSERT_EQ(server.sent.size(), 2u);
    // substr(24) skips the 24-character head: "02", "01", "03", the 8-character "userdefi" and the
    // 10-digit time.
    EXPECT_EQ(server.sent[1].record.substr(24), "00000000");
}

TEST_F(Fixture, MissingUploadIsReportedWithoutAMessage)
{
    thread.addRequest(makeUploadRequest("1", "101", path("none")));
    const FileResult r = run();
    EXPECT_EQ(r.Status, "1002");
    EXPECT_EQ(r.Description, "Upload File does not exist" + path("none"));
    // The missing file is caught before F01, so nothing reaches the server.
    EXPECT_TRUE(server.sent.empty());
}

TEST_F(Fixture, FailedF01IsReportedAndTheNextRequestServed)
{
    korztest::writeFileBytes(path("up"), "x");
    server.sendAnswer["F01"] = -6;
    thread.addRequest(makeUploadRequest("1", "101", path("up")));
    thread.addRequest(makeDownloadRequest("2", "202", path("down"), ' '));
    // The F01 send returns -6, and the upload ends with 1003. The download queued behind it still
    // runs normally.
    EXPECT_EQ(run().Status, "1003");
    server.answer(serverRecord("0112", "0000"));
    server.answer(chunk("hello"));
    server.answer(chunk(""));
    const FileResult r = run();
    EXPECT_EQ(r.FormID, "00000002");
    EXPECT_EQ(r.Status, "0000");
    EXPECT_EQ(korztest::readFileBytes(path("down")), "hello");
    EXPECT_EQ(server.sent.back().name, "F14");
    // The F14 that closes a download is the bare head, with no body.
    EXPECT_EQ(server.sent.back().record, "020114userdefi0908070000");
}

TEST_F(Fixture, UploadFailures)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::string>> answers;
        // f03 is what the scripted server returns for an F03 send. 0 lets the send succeed, and
        // kThrow makes it raise.
        int f03;
        const char *status;
    } cases[] = {
        {"F02 refused", {{1, serverRecord("0102", "0005")}}, 0, "0025"},
        {"F02 read fails", {{-4, ""}}, 0, "1005"},
        {"F02 read raises", {{kThrow, ""}}, 0, "1006"},
        {"F03 send fails", {{1, serverRecord("0102", "0000")}}, -6, "1007"},
        {"F03 send raises", {{1, serverRecord("0102", "0000")}}, kThrow, "1006"},
        {"not F04",
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0112", "0000")}},
         0,
         "1008"},
        {"F04: not stored",
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "0004")}},
         0,
         "0044"},
        {"F04: other digits",
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "0917")}},
         0,
         "0047"},
        // The protocol gives F04 no status: only four digits can refuse.
        {"F04 status blank",
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "    ")}},
         0,
         "0000"},
        {"F04 status not digits",
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "00x4")}},
         0,
         "0000"},
        {"F04 without a status",
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "").substr(0, 20)}},
         0,
         "0000"},
        {"F04 read fails", {{1, serverRecord("0102", "0000")}, {-4, ""}}, 0, "1009"},
        {"F04 read raises", {{1, serverRecord("0102", "0000")}, {kThrow, ""}}, 0, "1009"},
    };
    korztest::writeFileBytes(path("up"), "data");
    for (const auto &c : cases) {
        // assign discards anything the previous case left in the queue.
        server.answers.assign(c.answers.begin(), c.answers.end());
        // Assigned on every pass, so one case's F03 failure does not carry into the next case.
        server.sendAnswer["F03"] = c.f03;
        thread.addRequest(makeUploadRequest("1", "101", path("up")));
        EXPECT_EQ(run().Status, c.status) << c.what;
        // Each failure returns the machine to Idle, so the next case starts from the same state.
        EXPECT_EQ(thread.TransferState(), TFixFileThread::TransferStep::Idle) << c.what;
    }
    // None of the upload paths changed the source file.
    EXPECT_EQ(korztest::readFileBytes(path("up")), "data");
}

TEST_F(Fixture, DownloadFailuresLeaveTheLocalFileAlone)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::string>> answers;
        int f11;
        const char *status;
    } cases[] = {
        {"F11 send fails", {}, -6, "1011"},
        {"F11 send raises", {}, kThrow, "1010"},
        {"F12 refused", {{1, serverRecord("0112", "0003")}}, 0, "0123"},
        {"F12 read fails", {{-4, ""}}, 0, "1014"},
        {"F12 read raises", {{kThrow, ""}}, 0, "1012"},
        {"not F12", {{1, serverRecord("0104", "0000")}}, 0, "1013"},
        {"F13 refused", {{1, serverRecord("0112", "0000")}, {1, chunk("ab", "0002")}}, 0, "0132"},
        {"connection lost mid-file",
         {{1, serverRecord("0112", "0000")}, {1, chunk("ab")}, {-4, ""}},
         0,
         "1015"},
        {"F13 read raises", {{1, serverRecord("0112", "0000")}, {kThrow, ""}}, 0, "1018"},
    };
    korztest::writeFileBytes(path("down"), "old");
    for (const auto &c : cases) {
        server.answers.assign(c.answers.begin(), c.answers.end());
        server.sendAnswer["F11"] = c.f11;
        thread.addRequest(makeDownloadRequest("1", "5", path("down"), '2'));
        EXPECT_EQ(run().Status, c.status) << c.what;
    }
    EXPECT_EQ(korztest::readFileBytes(path("down")), "old");
    // The first F11 carries the file code padded to "005" followed by the request's '2' character.
    EXPECT_EQ(server.sent.front().record, "020111userdefi0908070000"
                                          "0052");
}

TEST_F(Fixture, DownloadEdges)
{
    // An empty file on the server, a chunk that claims more than it carries,
    // an F14 that cannot be sent: the file is saved all the same.
    server.answer(serverRecord("0112", "0000"));
    // A record of an unrelated type between F12 and the chunks is skipped, not treated as an
    // error.
    server.answer(serverRecord("0999", "0000"));      // ignored
    server.answer(chunk("abc").substr(0, 32) + "ab"); // claims 3, carries 2
    server.answer(chunk(""));
    // The F14 send fails, so the status is 1017. The file was already saved and keeps the bytes
    // received.
    server.sendAnswer["F14"] = -6;
    thread.addRequest(makeDownloadRequest("1", "5", path("down"), ' '));
    const FileResult r = run();
    EXPECT_EQ(r.Status, "1017");
    EXPECT_EQ(korztest::readFileBytes(path("down")), "ab");

    server.sendAnswer.clear();
    server.answer(serverRecord("0112", "0000"));
    // A chunk carrying status 0001 ends the download with that status. The description is the F13
    // text followed by the path.
    server.answer(chunk("", "0001"));
    thread.addRequest(makeDownloadRequest("1", "5", path("down"), ' '));
    const FileResult e = run();
    EXPECT_EQ(e.Status, "0001");
    EXPECT_EQ(e.Description, "F13 response error [0001]" + path("down"));

    server.answer(serverRecord("0112", "0000"));
    server.answer(chunk(""));
    // The target directory does not exist, so the save fails with 1016.
    thread.addRequest(makeDownloadRequest("1", "5", path("nodir/down"), ' '));
    EXPECT_EQ(run().Status, "1016");
}

// A download is written fresh beside its name and takes it when whole: what
// stands at the name or at an earlier build's ".part" name (a FIFO, a link
// to a file outside) never holds the transfer and is never written through.
TEST_F(Fixture, ADownloadNeverWaitsNorWritesThroughALink)
{
    const std::string outside = path("outside");
    const struct {
        const char *what;
        std::function<bool(const std::string &p)> make;
    } standing[] = {
        {"a FIFO", [](const std::string &p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
        {"a link to a file outside",
         [&](const std::string &p) { return ::symlink(outside.c_str(), p.c_str()) == 0; }},
    };
    // Each obstacle is tried both at the final name and at the ".part" name.
    for (const auto &s : standing)
        for (const std::string &at : {path("down"), path("down") + ".part"}) {
            SCOPED_TRACE(std::string(s.what) + " at " + at);
            // Both names are removed each round so that exactly one obstacle stands.
            std::remove(path("down").c_str());
            std::remove((path("down") + ".part").c_str());
            // Restored each round so that a write through the link in an earlier round cannot go
            // unnoticed.
            korztest::writeFileBytes(outside, "kept");
            ASSERT_TRUE(s.make(at));
            server.answer(serverRecord("0112", "0000"));
            server.answer(chunk("ab"));
            server.answer(chunk(""));
            thread.addRequest(makeDownloadRequest("1", "5", path("down"), ' '));
            {
                // The watchdog bounds the run, so an open that blocks on the FIFO fails the test
                // instead of hanging it.
                korztest::Watchdog watchdog(std::string("a download at ") + s.what, 10);
                EXPECT_EQ(run().Status, "0000");
            }
            EXPECT_EQ(korztest::readFileBytes(path("down")), "ab");
            // The link's target still holds its old bytes, so nothing was written through the
            // link.
            EXPECT_EQ(korztest::readFileBytes(outside), "kept");
        }
}
