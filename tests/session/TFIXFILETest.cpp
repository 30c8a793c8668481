// The file session component: requests queued from windows, results raised on
// the user-interface thread, and what a disconnect does to queued and running
// transfers.
#include "TFIXFILE.h"
#include "FileRequests.h"
#include "ScriptedFileServer.h"
#include "TestFiles.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <iterator>

using namespace korz;
using namespace korztest;

namespace
{

// A server that stops answering in the middle of a read until let go.
class StuckServer : public ScriptedServer
{
  public:
    // Guarded by m: stuck makes recv block, released ends the block, and inRead tells the test the
    // transfer thread is inside the read.
    std::mutex m;
    std::condition_variable cv;
    bool stuck = false, released = false, inRead = false;
    // When stuck, blocks the calling transfer thread until release and then fails with -4 and no
    // data; otherwise m is unlocked before the scripted answer is read.
    int recv(int size, std::string &out) override
    {
        std::unique_lock<std::mutex> g(m);
        if (stuck) {
            inRead = true;
            cv.wait(g, [this] { return released; });
            return -4;
        }
        g.unlock();
        return ScriptedServer::recv(size, out);
    }
    void release()
    {
        std::lock_guard<std::mutex> g(m);
        // Set under m before notifying, so a recv that has not reached the wait yet still sees it
        // through the predicate.
        released = true;
        cv.notify_all();
    }
};

// One raised result; onUiThread records whether the handler ran on the application's main thread.
struct Ack {
    std::string FormID, FileCode, Status, Description;
    bool onUiThread;
};

struct Component : ::testing::Test {
    QTemporaryDir dir;
    // The test's own reference; use_count later shows when the component's threads have let the
    // connection go.
    std::shared_ptr<StuckServer> server = std::make_shared<StuckServer>();
    TFIXFILE file;
    std::vector<Ack> acks;
    std::vector<std::string> log;
    // Captures every log message for the fixture's lifetime; the destructor puts the previous sink
    // back.
    LogSink oldSink = setLogSink([this](const std::string &t, int) { log.push_back(t); });

    Component()
    {
        file.Connector = [this](const FileConnectSettings &s) -> std::shared_ptr<FileConnection> {
            // Any other host gets no connection, which Connect reports as 1.
            if (s.Host != "127.0.0.1")
                return nullptr;
            return server;
        };
        file.OnFileTransferAck = [this](const std::string &f, const std::string &c,
                                        const std::string &st, const std::string &d) {
            acks.push_back({f, c, st, d, QThread::currentThread() == qApp->thread()});
        };
    }
    ~Component() override
    {
        file.Disconnect();
        setLogSink(oldSink);
    }
    std::string path(const char *name) { return QDir(dir.path()).filePath(name).toStdString(); }
    bool waitAcks(std::size_t n)
    {
        // Spins the event loop for up to 5000 ms so results posted to the main thread are
        // delivered; false on timeout.
        return QTest::qWaitFor([&] { return acks.size() >= n; }, 5000);
    }
};

} // namespace

TEST_F(Component, RequestsWhileDisconnectedAreRefused)
{
    // Refused with 1 because nothing is connected yet.
    EXPECT_EQ(file.AddUpload("1", "101", path("x")), 1);
    file.Host = "10.0.0.1";
    EXPECT_EQ(file.Connect(), 1);
    // With no Connector at all, Connect fails the same way even for the matching host.
    file.Connector = nullptr;
    file.Host = "127.0.0.1";
    EXPECT_EQ(file.Connect(), 1);
    EXPECT_FALSE(file.Connected());
    EXPECT_EQ(file.Disconnect(), -1);
}

TEST_F(Component, SettingsLongerThanTheLibraryTakesAreRefusedNotCut)
{
    std::string TFIXFILE::*const settings[] = {&TFIXFILE::SenderID, &TFIXFILE::TargetID,
                                               &TFIXFILE::BasePath, &TFIXFILE::Host,
                                               &TFIXFILE::Profile};
    std::string FileConnectSettings::*const passed[] = {
        &FileConnectSettings::SenderID, &FileConnectSettings::TargetID,
        &FileConnectSettings::BasePath, &FileConnectSettings::Host, &FileConnectSettings::Profile};
    const char *const names[] = {"SenderID", "TargetID", "BasePath", "Host", "Profile"};
    std::vector<FileConnectSettings> seen;
    file.Connector = [&](const FileConnectSettings &s) -> std::shared_ptr<FileConnection> {
        seen.push_back(s);
        return server;
    };
    // 6 bytes of "/data/" plus 95 gives 101, one over the limit; value.substr(1) is exactly 100
    // and is accepted.
    const std::string value = "/data/" + std::string(95, 'p'); // 101 bytes
    for (size_t i = 0; i < std::size(settings); ++i) {
        const std::string kept = file.*settings[i];
        file.*settings[i] = value;
        EXPECT_EQ(file.Connect(), 1) << names[i];
        EXPECT_FALSE(file.Connected());
        EXPECT_EQ(file.Description(), big5("FIX 無法連線：設定 ") + names[i] +
                                          big5(" 長 101 位元組，超過 100 位元組的上限：") + value);
        // One byte less reaches the library whole.
        file.*settings[i] = value.substr(1);
        ASSERT_EQ(file.Connect(), 0) << names[i];
        EXPECT_EQ(file.Description(), "");
        EXPECT_EQ(seen.back().*passed[i], value.substr(1)) << names[i];
        file.Disconnect();
        file.*settings[i] = kept;
    }
    // One Connector call per setting: the 101-byte attempts never reached it.
    EXPECT_EQ(seen.size(), std::size(settings));
}

TEST_F(Component, AFailedTransferRenewsTheConnectionWithTheSameSettings)
{
    // The renewal opens from the transfer thread.
    std::mutex m;
    // Both vectors are filled from the transfer thread during the renewal, so the test reads them
    // under m.
    std::vector<std::shared_ptr<ScriptedServer>> opened;
    std::vector<FileConnectSettings> seen;
    file.Connector = [&](const FileConnectSettings &s) -> std::shared_ptr<FileConnection> {
        std::lock_guard<std::mutex> g(m);
        seen.push_back(s);
        opened.push_back(std::make_shared<ScriptedServer>());
        return opened.back();
    };
    ASSERT_EQ(file.Connect(), 0);
    // The first read on the first connection fails with -4, giving ack status 1014 and then a
    // second Connector call.
    opened[0]->answers.push_back({-4, ""});
    ASSERT_EQ(file.AddDownload("1", "003", path("a"), ' '), 0);
    ASSERT_TRUE(waitAcks(1));
    EXPECT_EQ(acks[0].Status, "1014");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> g(m);
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen[1].Host, seen[0].Host);
    EXPECT_EQ(seen[1].SenderID, seen[0].SenderID);
    EXPECT_EQ(file.Disconnect(), 0);
    EXPECT_EQ(opened[0]->disconnects, 1);
    // Disconnect releases the renewed connection; the failed one was already released once.
    EXPECT_EQ(opened[1]->disconnects, 1) << "the connection in use is the one released";
}

TEST_F(Component, ResultsReachTheHandlerInRequestOrder)
{
    ASSERT_EQ(file.Connect(), 0);
    // Routes RequestUpload and RequestDownload to this component until old is restored.
    FileTransferQueue *old = setFileTransferQueue(&file);
    korztest::writeFileBytes(path("up"), "profile");
    server->answer(serverRecord("0102", "0000"));
    server->answer(serverRecord("0104", "0000"));
    server->answer(serverRecord("0112", "0003"));
    RequestUpload("31", "101", path("up"));
    RequestDownload("32", "7", path("down"), "5");
    ASSERT_TRUE(waitAcks(2));
    setFileTransferQueue(old);
    // Form IDs come back zero-padded to eight digits ("31" becomes "00000031"), file codes to
    // three ("7" becomes "007").
    EXPECT_EQ(acks[0].FormID, "00000031");
    EXPECT_EQ(acks[0].Status, "0000");
    // The description is "Successful" followed directly by the local path.
    EXPECT_EQ(acks[0].Description, "Successful" + path("up"));
    EXPECT_EQ(acks[1].FormID, "00000032");
    EXPECT_EQ(acks[1].FileCode, "007");
    EXPECT_EQ(acks[1].Status, "0123");
    EXPECT_TRUE(acks[0].onUiThread && acks[1].onUiThread);
    EXPECT_EQ(file.Disconnect(), 0);
    EXPECT_EQ(server->disconnects, 1);
}

TEST_F(Component, DisconnectDropsQueuedRequestsAndDoesNotHangOnAStuckRead)
{
    // Disconnect waits only 50 ms for the stuck transfer thread instead of hanging.
    file.StopWaitMs = 50;
    ASSERT_EQ(file.Connect(), 0);
    server->stuck = true;
    ASSERT_EQ(file.AddDownload("1", "5", path("a"), ' '), 0);
    // Waits until the download is blocked in recv, so the upload added next stays queued behind
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> g(server->m);
        return server->inRead;
    }));
    ASSERT_EQ(file.AddUpload("2", "101", path("profile")), 0);
    EXPECT_EQ(file.Disconnect(), 0);
    EXPECT_FALSE(file.Connected());
    ASSERT_EQ(log.size(), 2u);
    // The queued upload is dropped and logged with its padded form ID.
    EXPECT_EQ(log[0], "File transfer dropped at disconnect: form 00000002 file 101");

    // The next login starts with an empty queue; the old thread lets its
    // connection go once the read returns, and its result is never raised.
    server->release();
    std::shared_ptr<ScriptedServer> next = std::make_shared<ScriptedServer>();
    file.Connector = [next](const FileConnectSettings &) { return next; };
    ASSERT_EQ(file.Connect(), 0);
    // A count of 1 means the old thread dropped its reference once the released read returned -4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.use_count() == 1; }));
    // A short extra wait lets any late result arrive; none may, and the new connection must
    // receive nothing from the dropped upload.
    QTest::qWait(30);
    EXPECT_TRUE(acks.empty());
    EXPECT_TRUE(next->sent.empty());
}
