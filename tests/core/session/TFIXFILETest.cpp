// The file session component: requests queued from windows, results raised on
// the user-interface thread, and what a disconnect does to queued and running
// transfers.
#include "core/session/TFIXFILE.h"
#include "ScriptedFileServer.h"
#include "TestFiles.h"
#include "core/session/FileRequests.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include "core/session/LibraryFileConnection.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

// A server that stops answering in the middle of a read until let go.
class StuckServer : public ScriptedServer
{
  public:
    // Guards the three flags below. It is a separate lock from the base class's, so a read parked
    // here does not hold the lock that send() and the scripted answers use.
    std::mutex m;
    std::condition_variable cv;
    // The test sets stuck before the transfer starts. inRead tells the test that the transfer
    // thread has entered the parked read. released lets that read return.
    bool stuck = false, released = false, inRead = false;
    // While stuck, the read parks until release() and then returns -4 as a failed receive.
    // Otherwise m is let go before the scripted answers are read, so the two locks are never held
    // together.
    int recv(int size, std::string &out) override
    {
        std::unique_lock<std::mutex> g(m);
        if (stuck) {
            inRead = true;
            // The predicate covers spurious wake-ups and a release() that ran before the wait
            // began.
            cv.wait(g, [this] { return released; });
            return -4;
        }
        g.unlock();
        return ScriptedServer::recv(size, out);
    }
    // Sets released under m and wakes every parked read. Calling it again changes nothing.
    void release()
    {
        std::lock_guard<std::mutex> g(m);
        released = true;
        cv.notify_all();
    }
    // As the library does: ending the connection ends a read waiting on it.
    int disconnect() override
    {
        // Releasing first lets a read parked on this connection return when the component
        // disconnects. The base call then counts the disconnect and answers 0 the first time and
        // -2 after.
        release();
        return ScriptedServer::disconnect();
    }
};

// One result raised through OnFileTransferAck. onUiThread records whether the handler ran on the
// application's main thread.
struct Ack {
    std::string FormID, FileCode, Status, Description;
    bool onUiThread;
};

struct Component : ::testing::Test {
    QTemporaryDir dir;
    // Held by shared_ptr because the connector hands this same server to the component. The
    // disconnect test waits for use_count to fall back to 1.
    std::shared_ptr<StuckServer> server = std::make_shared<StuckServer>();
    TFIXFILE file;
    std::vector<Ack> acks;
    std::vector<std::string> log;
    // Members are built in declaration order, so log already exists when this sink starts pushing
    // into it. The previous sink is kept to be put back in the destructor.
    LogSink oldSink = setLogSink([this](const std::string &t, int) { log.push_back(t); });

    Component()
    {
        file.Connector = [this](const FileConnectSettings &s) -> std::shared_ptr<FileConnection> {
            if (s.Host != "127.0.0.1")
                return nullptr;
            return server;
        };
        file.OnFileTransferAck = [this](const std::string &f, const std::string &c,
                                        const std::string &st, const std::string &d) {
            // Compares the calling thread with qApp's thread to record where the handler ran.
            acks.push_back({f, c, st, d, QThread::currentThread() == qApp->thread()});
        };
    }
    ~Component() override
    {
        // Disconnecting before the sink is restored means lines logged while the session ends
        // still land in log.
        file.Disconnect();
        setLogSink(oldSink);
    }
    std::string path(const char *name) { return QDir(dir.path()).filePath(name).toStdString(); }
    bool waitAcks(std::size_t n)
    {
        // qWaitFor keeps the event loop running, so results raised on the user-interface thread
        // can arrive. It gives up after 5000 ms.
        return QTest::qWaitFor([&] { return acks.size() >= n; }, 5000);
    }
};

} // namespace

TEST_F(Component, RequestsWhileDisconnectedAreRefused)
{
    // A request made before any Connect is refused with 1.
    EXPECT_EQ(file.AddUpload("1", "101", path("x")), 1);
    file.Host = "10.0.0.1";
    EXPECT_EQ(file.Connect(), 1);
    // With no connector at all, even the accepted host cannot connect.
    file.Connector = nullptr;
    file.Host = "127.0.0.1";
    EXPECT_EQ(file.Connect(), 1);
    EXPECT_FALSE(file.Connected());
    // Disconnect answers -1 when nothing is connected.
    EXPECT_EQ(file.Disconnect(), -1);
}

TEST_F(Component, SettingsLongerThanTheLibraryTakesAreRefusedNotCut)
{
    // The three arrays line up index for index, so one loop sets, checks and names each setting.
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
    // "/data/" is 6 bytes plus 95 more, giving 101: one over the 100-byte limit the description
    // names.
    const std::string value = "/data/" + std::string(95, 'p'); // 101 bytes
    for (size_t i = 0; i < std::size(settings); ++i) {
        // kept puts the setting back after each round, so only one setting is long at a time.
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
        // The 100-byte value reaches the connector whole, not cut.
        EXPECT_EQ(seen.back().*passed[i], value.substr(1)) << names[i];
        file.Disconnect();
        file.*settings[i] = kept;
    }
    // One entry per setting means the 101-byte rounds never reached the connector.
    EXPECT_EQ(seen.size(), std::size(settings));
}

TEST_F(Component, AFailedTransferRenewsTheConnectionWithTheSameSettings)
{
    // The renewal opens from the transfer thread.
    std::mutex m;
    // Each connector call makes a new ScriptedServer, so the first connection and the renewed one
    // can be told apart. m is needed because the renewal calls the connector from the transfer
    // thread while the test reads seen.
    std::vector<std::shared_ptr<ScriptedServer>> opened;
    std::vector<FileConnectSettings> seen;
    file.Connector = [&](const FileConnectSettings &s) -> std::shared_ptr<FileConnection> {
        std::lock_guard<std::mutex> g(m);
        seen.push_back(s);
        opened.push_back(std::make_shared<ScriptedServer>());
        return opened.back();
    };
    ASSERT_EQ(file.Connect(), 0);
    // The first read fails with -4, which fails the download.
    opened[0]->answers.push_back({-4, ""});
    ASSERT_EQ(file.AddDownload("1", "003", path("a"), ' '), 0);
    ASSERT_TRUE(waitAcks(1));
    // The failed download is reported with status 1014.
    EXPECT_EQ(acks[0].Status, "1014");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> g(m);
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen[1].Host, seen[0].Host);
    EXPECT_EQ(seen[1].SenderID, seen[0].SenderID);
    EXPECT_EQ(file.Disconnect(), 0);
    // The first connection was ended once during the renewal; Disconnect then ends only the
    // renewed one.
    EXPECT_EQ(opened[0]->disconnects, 1);
    EXPECT_EQ(opened[1]->disconnects, 1) << "the connection in use is the one released";
}

TEST_F(Component, ResultsReachTheHandlerInRequestOrder)
{
    ASSERT_EQ(file.Connect(), 0);
    // Routes the free functions RequestUpload and RequestDownload to this component. The previous
    // queue is put back afterwards.
    FileTransferQueue *old = setFileTransferQueue(&file);
    korztest::writeFileBytes(path("up"), "profile");
    // The scripted answers are consumed in order by the upload and then the download.
    server->answer(serverRecord("0102", "0000"));
    server->answer(serverRecord("0104", "0000"));
    server->answer(serverRecord("0112", "0003"));
    RequestUpload("31", "101", path("up"));
    RequestDownload("32", "7", path("down"), "5");
    ASSERT_TRUE(waitAcks(2));
    setFileTransferQueue(old);
    // Form IDs are zero-padded to 8 digits ("31" becomes "00000031"), and the file code to 3
    // digits ("7" becomes "007").
    EXPECT_EQ(acks[0].FormID, "00000031");
    EXPECT_EQ(acks[0].Status, "0000");
    EXPECT_EQ(acks[0].Description, "Successful" + path("up"));
    EXPECT_EQ(acks[1].FormID, "00000032");
    EXPECT_EQ(acks[1].FileCode, "007");
    // The server's status 0003 on the download reaches the handler as 0123.
    EXPECT_EQ(acks[1].Status, "0123");
    EXPECT_TRUE(acks[0].onUiThread && acks[1].onUiThread);
    EXPECT_EQ(file.Disconnect(), 0);
    EXPECT_EQ(server->disconnects, 1);
}

TEST_F(Component, DisconnectDropsQueuedRequestsAndDoesNotHangOnAStuckRead)
{
    // A short StopWaitMs keeps Disconnect from waiting long on the parked thread.
    file.StopWaitMs = 50;
    ASSERT_EQ(file.Connect(), 0);
    server->stuck = true;
    ASSERT_EQ(file.AddDownload("1", "5", path("a"), ' '), 0);
    // Waiting until the download is inside its parked read makes sure the upload added next stays
    // queued behind it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> g(server->m);
        return server->inRead;
    }));
    ASSERT_EQ(file.AddUpload("2", "101", path("profile")), 0);
    EXPECT_EQ(file.Disconnect(), 0);
    EXPECT_FALSE(file.Connected());
    // The first of the two log lines names the dropped upload, form 00000002, file 101.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], big5("斷線時捨棄檔案傳輸：表單 00000002 檔案 101"));
    // StuckServer's disconnect also releases the parked read.
    EXPECT_EQ(server->disconnects, 1) << "the connection is ended at once";

    // The next login starts with an empty queue; the old thread ends with its
    // read, and its result is never raised.
    std::shared_ptr<ScriptedServer> next = std::make_shared<ScriptedServer>();
    file.Connector = [next](const FileConnectSettings &) { return next; };
    ASSERT_EQ(file.Connect(), 0);
    // A use_count of 1 means neither the old thread nor the component still holds the old server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.use_count() == 1; }));
    // Gives a late result a chance to be raised, so that its absence means something.
    QTest::qWait(30);
    EXPECT_TRUE(acks.empty());
    // The dropped upload is not replayed on the new connection.
    EXPECT_TRUE(next->sent.empty());
}

// Through the library: a file server that stops in the middle of a message.
// The disconnect ends the connection the transfer thread waits on, so the
// server sees it closed at once, not when some time-out runs out.
TEST_F(Component, AStuckDownloadIsEndedByTheDisconnect)
{
    // A real listener on loopback. Port 0 in the zeroed address lets the system pick a free port,
    // which getsockname reads back.
    int lsn = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(lsn, (sockaddr *)&a, sizeof a));
    ASSERT_EQ(0, listen(lsn, 1));
    socklen_t len = sizeof a;
    getsockname(lsn, (sockaddr *)&a, &len);
    std::atomic<int> closedAfterMs{-1};
    std::atomic<bool> halfSent{false};
    // Accepts one connection and reads the first request. It then sends the start of a message and
    // measures how long the client takes to close, waiting at most 4000 ms.
    std::thread gateway([&] {
        int c = accept(lsn, nullptr, nullptr);
        char buf[4096];
        if (c < 0 || ::recv(c, buf, sizeof buf, 0) <= 0)
            return;
        // The header announces a longer body than is ever sent, so the library keeps waiting for
        // the rest.
        const std::string half = "8=FIX.4.3\x01"
                                 "9=120\x01"
                                 "35=UF12\x01";
        ::send(c, half.data(), half.size(), MSG_NOSIGNAL);
        halfSent = true;
        const auto start = std::chrono::steady_clock::now();
        pollfd p = {c, POLLIN, 0};
        // A readable socket whose recv returns 0 is an orderly close by the client.
        if (poll(&p, 1, 4000) == 1 && ::recv(c, buf, sizeof buf, 0) == 0)
            closedAfterMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
        close(c);
    });
    // Uses the real library connection instead of a scripted one.
    file.Connector = libraryFileConnector;
    file.BasePath = dir.path().toStdString();
    file.Profile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";
    file.Port = ntohs(a.sin_port);
    file.StopWaitMs = 50;
    ASSERT_EQ(file.Connect(), 0);
    ASSERT_EQ(file.AddDownload("1", "5", path("a"), ' '), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return halfSent.load(); }));
    QTest::qWait(100); // the thread takes the half and waits for the rest
    EXPECT_EQ(file.Disconnect(), 0);
    gateway.join();
    close(lsn);
    EXPECT_GE(closedAfterMs.load(), 0);
    // Well under the gateway's 4000 ms poll, so the close came from the disconnect rather than a
    // time-out.
    EXPECT_LT(closedAfterMs.load(), 1000);
    // The last log line is the component's note that it ended the connection of a thread still
    // waiting for the host.
    EXPECT_EQ(log.back(), big5("檔案通道：傳輸執行緒仍在等候主機回應，結束其連線"));
    EXPECT_TRUE(acks.empty());
}
