// A transfer takes only its own answers: after a failure that may leave
// answers of the failed transfer on the channel, the next transfer starts on a
// fresh connection, and an answer that names another file code fails the
// transfer it reached.
#include "ScriptedFileServer.h"
#include "TestFiles.h"
#include "core/session/FileTransferProtocol.h"
#include "core/session/RenewableFileConnection.h"
#include "core/session/TFixFileThread.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Each test gets its own temporary directory, a scripted server shared with the thread under test,
// and a pinned clock. The thread's renew hook is replaced so a test can count renewals and decide
// whether one succeeds.
struct Renewal : ::testing::Test {
    QTemporaryDir dir;
    // The thread holds the same server object, so the answers scripted through this reference are
    // what the thread's reads return.
    std::shared_ptr<ScriptedServer> serverPtr = std::make_shared<ScriptedServer>();
    ScriptedServer &server = *serverPtr;
    std::shared_ptr<TFixFileThread> threadPtr =
        std::make_shared<TFixFileThread>(serverPtr, "02", [] {});
    TFixFileThread &thread = *threadPtr;
    // The clock is pinned so that any time the thread stamps into its records is the same on every
    // run.
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 8, 7))};
    int renewals = 0;
    // Whatever the renew hook returns; a test sets this false to make every renewal fail.
    bool renewWorks = true;

    Renewal()
    {
        // A fresh connection holds nothing the old one had.
        thread.setRenew([this] {
            ++renewals;
            // Clearing the queue is what makes a renewal observable. Answers left behind by a
            // failed transfer vanish, so a later transfer that still read them would fail its
            // checks.
            server.answers.clear();
            return renewWorks;
        });
    }
    std::string path(const char *name) { return QDir(dir.path()).filePath(name).toStdString(); }
    FileResult run(int maxSteps = 200)
    {
        std::string line;
        // Stops early once a result is queued. If none appears within maxSteps, line stays empty
        // and the parsed result carries no status.
        for (int i = 0; i < maxSteps && !thread.popResult(line); ++i)
            thread.step();
        return parseFileResult(line);
    }
    void script(const std::vector<std::pair<int, std::string>> &answers)
    {
        // Appends rather than replaces, so answers from earlier calls are still ahead in the
        // queue. Tests that need an empty queue clear it first.
        server.answers.insert(server.answers.end(), answers.begin(), answers.end());
    }
};

} // namespace

TEST(FileTransferProtocol, WhichEndsLeaveTheChannelClean)
{
    // The malformed "0000x" and the empty string in the next list show that only exact
    // four-character codes from this list count as clean.
    for (const char *clean : {"0000", "0131", "0022", "0044", "0122", "1001", "1002", "1016"})
        EXPECT_TRUE(leavesChannelClean(clean)) << clean;
    for (const char *unclean : {"0132", "1003", "1005", "1008", "1009", "1013", "1014", "1015",
                                "1017", "1018", "0000x", ""})
        EXPECT_FALSE(leavesChannelClean(unclean)) << unclean;
    // The code field is trimmed of its padding: "  3" gives "3", while a blank field or a missing
    // field gives an empty code.
    EXPECT_EQ(answerFileCode(serverRecord("0112", "0000", "U01")), "U01");
    EXPECT_EQ(answerFileCode(serverRecord("0112", "0000", "  3")), "3");
    EXPECT_EQ(answerFileCode(serverRecord("0112", "0000", "   ")), "");
    EXPECT_EQ(answerFileCode(serverRecord("0112", "0000")), "");
}

TEST_F(Renewal, TheRestOfAFailedDownloadNeverBecomesTheNextFile)
{
    // The announcements: one chunk the library could not read, the rest
    // still on its way; then the base data.
    script({{1, serverRecord("0112", "0000")}, {-4, ""}, {1, chunk("news")}, {1, chunk("")}});
    thread.addRequest(makeDownloadRequest("0", "003", path("Bulletin.dat"), ' '));
    // The chunk read fails after F12 was accepted, so the result is 1015 and the channel is
    // renewed once. That renewal drops the "news" chunk and the empty chunk still queued.
    EXPECT_EQ(run().Status, "1015");
    EXPECT_EQ(renewals, 1);
    // Scripted only after the renewal, so these are the only answers the second download can read.
    script({{1, serverRecord("0112", "0000")}, {1, chunk("base")}, {1, chunk("")}});
    thread.addRequest(makeDownloadRequest("0", "001", path("gzipbasic"), ' '));
    const FileResult r = run();
    EXPECT_EQ(r.Status, "0000");
    EXPECT_EQ(readFileBytes(path("gzipbasic")), "base");
    // The failed download created nothing at its path.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("Bulletin.dat"))));
    // The successful second download did not renew again.
    EXPECT_EQ(renewals, 1);
}

TEST_F(Renewal, OnlyEndsThatMayLeaveAnswersRenewTheConnection)
{
    writeFileBytes(path("up"), "profile");
    struct Case {
        const char *what;
        bool download;
        std::vector<std::pair<int, std::string>> answers;
        const char *status;
        int renewals;
    } cases[] = {
        {"downloaded", true, {{1, serverRecord("0112", "0000")}, {1, chunk("")}}, "0000", 0},
        {"empty file",
         true,
         {{1, serverRecord("0112", "0000")}, {1, chunk("", "0001")}},
         "0001",
         0},
        {"refused", true, {{1, serverRecord("0112", "0002")}}, "0122", 0},
        {"a chunk refused",
         true,
         {{1, serverRecord("0112", "0000")}, {1, chunk("a", "0009")}},
         "0139",
         1},
        {"not an F12", true, {{1, chunk("left over")}}, "1013", 1},
        {"read fails", true, {{-4, ""}}, "1014", 1},
        {"uploaded",
         false,
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "0000")}},
         "0000",
         0},
        {"not stored",
         false,
         {{1, serverRecord("0102", "0000")}, {1, serverRecord("0104", "0004")}},
         "0044",
         0},
        {"F04 read fails", false, {{1, serverRecord("0102", "0000")}, {-4, ""}}, "1009", 1},
    };
    for (const Case &c : cases) {
        // Both the counter and the queue are reset so that each case is judged on its own answers.
        renewals = 0;
        server.answers.clear();
        script(c.answers);
        // Downloads ask for file code "5" and uploads for "U01". None of these answers names a
        // file, so the file code check passes them all.
        thread.addRequest(c.download ? makeDownloadRequest("1", "5", path("down"), ' ')
                                     : makeUploadRequest("1", "U01", path("up")));
        // In the "empty file" case, the expected 0001 is what a 0131 ending reports, as
        // RequestAndResultLines shows; 0131 is in the clean list, so that case does not renew.
        EXPECT_EQ(run().Status, c.status) << c.what;
        EXPECT_EQ(renewals, c.renewals) << c.what;
    }
}

TEST_F(Renewal, AnAnswerNamingAnotherFileFailsTheTransfer)
{
    writeFileBytes(path("up"), "profile");
    struct Case {
        const char *what;
        bool download;
        std::vector<std::pair<int, std::string>> answers;
        const char *status;
    } cases[] = {
        {"F12 of another file", true, {{1, serverRecord("0112", "0000", "003")}}, "1013"},
        {"F12 of this file",
         true,
         {{1, serverRecord("0112", "0000", "001")}, {1, chunk("")}},
         "0000"},
        {"F12 naming none",
         true,
         {{1, serverRecord("0112", "0000", "   ")}, {1, chunk("")}},
         "0000"},
        {"F02 of another file", false, {{1, serverRecord("0102", "0000", "003")}}, "1005"},
        {"F04 of another file",
         false,
         {{1, serverRecord("0102", "0000", "U01")}, {1, serverRecord("0104", "0000", "001")}},
         "1008"},
        {"F02 and F04 of this file",
         false,
         {{1, serverRecord("0102", "0000", "U01")}, {1, serverRecord("0104", "0000", "U01")}},
         "0000"},
    };
    for (const Case &c : cases) {
        renewals = 0;
        server.answers.clear();
        script(c.answers);
        // The download asks for "001", so an answer naming "003" belongs to another file. An
        // answer with a blank code matches any file.
        thread.addRequest(c.download ? makeDownloadRequest("1", "001", path("down"), ' ')
                                     : makeUploadRequest("1", "U01", path("up")));
        const std::string status = run().Status;
        EXPECT_EQ(status, c.status) << c.what;
        // A transfer fails on a mismatched code and then renews like any other unclean ending, so
        // exactly the transfers not ending in 0000 renew once.
        EXPECT_EQ(renewals, status == "0000" ? 0 : 1) << c.what;
    }
}

TEST_F(Renewal, AConnectionThatCannotBeRenewedServesNoRequestUntilItIs)
{
    renewWorks = false;
    script({{-4, ""}});
    thread.addRequest(makeDownloadRequest("1", "5", path("down"), ' '));
    // The read failure triggers one renewal attempt, and renewWorks makes it fail.
    EXPECT_EQ(run().Status, "1014");
    EXPECT_EQ(renewals, 1);

    // Tried again before the next request: still none, so nothing is sent.
    server.sent.clear();
    thread.addRequest(makeDownloadRequest("2", "6", path("down"), ' '));
    // Renewal is retried and fails again, so the download reports 1011 without sending anything.
    // 1011 is the same status the "F11 send fails" case gets.
    EXPECT_EQ(run().Status, "1011");
    writeFileBytes(path("up"), "x");
    thread.addRequest(makeUploadRequest("3", "U01", path("up")));
    // The upload reports 1003, the same status a failed F01 gets, and also sends nothing.
    EXPECT_EQ(run().Status, "1003");
    EXPECT_TRUE(server.sent.empty());

    renewWorks = true;
    const int before = renewals;
    thread.addRequest(makeDownloadRequest("4", "7", path("down"), ' '));
    // The answers are scripted only after these steps because the renew hook clears the queue.
    // Scripting them first would wipe them.
    for (int i = 0; i < 3; ++i)
        thread.step(); // renewed, F11 sent
    EXPECT_EQ(renewals, before + 1);
    script({{1, serverRecord("0112", "0000")}, {1, chunk("ok")}, {1, chunk("")}});
    EXPECT_EQ(run().Status, "0000");
    EXPECT_EQ(readFileBytes(path("down")), "ok");
}

TEST(RenewableFileConnection, RenewReleasesTheOldAndOpensANewOne)
{
    auto first = std::make_shared<ScriptedServer>();
    std::vector<std::shared_ptr<ScriptedServer>> opened;
    bool opens = true;
    // The factory opens a new server on each call, or returns null once opens is false.
    RenewableFileConnection c(first, [&]() -> std::shared_ptr<FileConnection> {
        if (!opens)
            return nullptr;
        opened.push_back(std::make_shared<ScriptedServer>());
        return opened.back();
    });
    EXPECT_EQ(c.send("F11", "x"), 0);
    ASSERT_TRUE(c.renew());
    // A successful renew disconnects the initial connection once.
    EXPECT_EQ(first->disconnects, 1);
    EXPECT_EQ(c.send("F11", "y"), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->sent.size(), 1u);
    // The initial server got only the send made before the renew; the second send went to the new
    // one.
    EXPECT_EQ(first->sent.size(), 1u);

    opens = false;
    EXPECT_FALSE(c.renew());
    // A renew whose factory gives null still disconnects the connection it replaces.
    EXPECT_EQ(opened[0]->disconnects, 1);
    std::string out;
    // With no connection open, both send and recv return negative values.
    EXPECT_LT(c.send("F11", "z"), 0);
    EXPECT_LT(c.recv(2048, out), 0);
    EXPECT_EQ(c.disconnect(), 0) << "nothing open: nothing to release";
    // renew() was called twice here, but only the successful call is counted.
    EXPECT_EQ(c.renewals(), 1);
}
