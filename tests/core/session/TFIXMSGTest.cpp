// The message session component against a scripted channel: connect codes,
// the polling thread's sends and receives, dispatch off and on, errors.
#include "core/session/TFIXMSG.h"
#include "core/session/FixChannels.h"
#include "core/session/TPollingThread.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace korz;

namespace
{

// m guards every field, because the polling thread calls send and recv while the test pushes
// answers and reads what was sent.
class ScriptedChannel : public MsgConnection
{
  public:
    std::mutex m;
    std::vector<std::pair<std::string, std::string>> sent; // name, line
    std::deque<std::pair<int, std::string>> incoming;
    // Returned by each send. -99 makes send throw instead.
    int sendAnswer = 0;
    int disconnects = 0;

    int send(const std::string &name, const std::string &line) override
    {
        std::lock_guard<std::mutex> g(m);
        sent.push_back({name, line});
        if (sendAnswer == -99)
            throw std::runtime_error("send");
        return sendAnswer;
    }
    int recv(int, std::string &out) override
    {
        std::lock_guard<std::mutex> g(m);
        if (incoming.empty())
            return 0;
        auto in = incoming.front();
        incoming.pop_front();
        out = in.second;
        // A positive code hands over the line and returns its length. Zero, meaning nothing
        // waiting, and negative codes are passed through as they are.
        return in.first > 0 ? static_cast<int>(out.size()) : in.first;
    }
    int disconnect() override
    {
        std::lock_guard<std::mutex> g(m);
        // Answers 0 only the first time and -2 after, and counts every call.
        return disconnects++ == 0 ? 0 : -2;
    }
    void push(int rc, const std::string &line = {})
    {
        std::lock_guard<std::mutex> g(m);
        incoming.push_back({rc, line});
    }
    std::size_t sentCount()
    {
        std::lock_guard<std::mutex> g(m);
        return sent.size();
    }
};

struct Channel : ::testing::Test {
    std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>();
    TFIXMSG msg;
    std::vector<std::string> data, errors;

    Channel()
    {
        // A one-millisecond interval keeps the polling rounds close together.
        msg.PInterval = 1;
        // Every connect succeeds with code 0 and hands out the same channel.
        msg.Connector = [this](const MsgConnectSettings &, int &code) {
            code = 0;
            return std::static_pointer_cast<MsgConnection>(channel);
        };
        msg.OnReceiveData = [this](const std::string &s) { data.push_back(s); };
        msg.OnReceiveError = [this](const std::string &s) { errors.push_back(s); };
    }
};

} // namespace

TEST(TFIXMSGConnect, CodesAndTexts)
{
    // Each case sets the code the connector reports and whether it returns a handle. The connect
    // result, ErrorCode, Description and the log line are then checked. For example, code 0 with
    // no handle gives 13, while a handle with code 0 connects.
    const struct {
        int code;
        bool handle;
        int expected;
        const char *text;
        const char *logLine; // the login's line: "FIX 無法連線" once
    } cases[] = {
        {0, false, 13, "無法建立 Gateway/Msg 連線 ErrorCode=0",
         "FIX 無法連線：無法建立 Gateway/Msg 連線 ErrorCode=0"},
        {1, false, 1, "FIX 無法連線：Gateway ip/port 錯誤或 Gateway 未啟動",
         "FIX 無法連線：Gateway ip/port 錯誤或 Gateway 未啟動"},
        {3, false, 3, "FIX 無法連線：錯誤的 TargetID", "FIX 無法連線：錯誤的 TargetID"},
        {11, false, 11, "FIX 無法連線：請檢查 Sender ID 參數",
         "FIX 無法連線：請檢查 Sender ID 參數"},
        {2, false, 2, "FIX 無法連線: 2", "FIX 無法連線: 2"},
        {-5, false, -5, "FIX 無法連線: -5", "FIX 無法連線: -5"},
        {0, true, 0, "Connected", "FIX 無法連線：Connected"},
    };
    for (const auto &c : cases) {
        TFIXMSG msg;
        std::string seenSender;
        // Exactly 100 bytes is accepted and reaches the connector whole, unlike the 101 bytes of
        // the next test.
        msg.SenderID = std::string(100, 's'); // the most the library takes
        msg.Connector = [&](const MsgConnectSettings &s, int &code) {
            seenSender = s.SenderID;
            code = c.code;
            return c.handle ? std::make_shared<ScriptedChannel>() : nullptr;
        };
        EXPECT_EQ(msg.Connect(), c.expected) << c.code;
        EXPECT_EQ(msg.ErrorCode(), c.expected);
        EXPECT_EQ(msg.Description(), big5(c.text));
        // A description that already carries the failure prefix is logged unchanged. "Connected"
        // gains the prefix.
        EXPECT_EQ(MsgConnectFailureLine(msg.Description()), big5(c.logLine));
        EXPECT_EQ(msg.Connected(), c.expected == 0);
        EXPECT_EQ(seenSender.size(), 100u);
        msg.Disconnect();
    }
}

TEST(TFIXMSGConnect, SettingsLongerThanTheLibraryTakesAreRefusedNotCut)
{
    std::string TFIXMSG::*const settings[] = {&TFIXMSG::SenderID, &TFIXMSG::TargetID,
                                              &TFIXMSG::BasePath, &TFIXMSG::Host,
                                              &TFIXMSG::Profile,  &TFIXMSG::EncodeKey};
    const char *const names[] = {"SenderID", "TargetID", "BasePath",
                                 "Host",     "Profile",  "EncodeKey"};
    for (size_t i = 0; i < std::size(settings); ++i) {
        TFIXMSG msg;
        int calls = 0;
        msg.Connector = [&](const MsgConnectSettings &, int &code) {
            ++calls;
            code = 0;
            return std::make_shared<ScriptedChannel>();
        };
        // 6 plus 95 bytes gives 101, one over the limit.
        const std::string value = "/data/" + std::string(95, 'p');
        msg.*settings[i] = value;
        EXPECT_EQ(msg.Connect(), TFIXMSG::kSettingTooLong) << names[i];
        // The long setting is refused before the connector is ever called.
        EXPECT_EQ(calls, 0) << names[i];
        EXPECT_FALSE(msg.Connected());
        EXPECT_EQ(msg.Description(), big5("FIX 無法連線：設定 ") + names[i] +
                                         big5(" 長 101 位元組，超過 100 位元組的上限：") + value);
    }
}

TEST(TFIXMSGTexts, MessageNamesAndErrors)
{
    // The two digits after "02" pick a prefix from this map, and the next two digits follow it: 01
    // and 05 give "F05". An unknown code such as 99 leaves just "03". The 15-byte record gets
    // "XXX".
    const std::map<std::string, std::string> names = {{"01", "F"}, {"31", "BQ"}};
    EXPECT_EQ(messageNameOf("02" + std::string(13, '0'), names), "XXX");
    EXPECT_EQ(messageNameOf("020105userdefi0000", names), "F05");
    EXPECT_EQ(messageNameOf("023103userdefi0000", names), "BQ03");
    EXPECT_EQ(messageNameOf("029903userdefi0000", names), "03");
    EXPECT_EQ(sendErrorText(-4), "input msgName is not the same msg ..");
    // A send code without a text gives an empty string. A receive code without one gives "unKnown
    // Error" followed by the code.
    EXPECT_EQ(sendErrorText(-7), "");
    EXPECT_EQ(recvErrorText(-4), "network error when try to recevie message. ");
    EXPECT_EQ(recvErrorText(-8), "unKnown Error -8");
}

TEST_F(Channel, SendsAndReceivesThroughTheThread)
{
    // Sent before Connect, this line never reaches the channel, so the count below covers only the
    // two sends after it.
    msg.Send("dropped before connect");
    ASSERT_EQ(msg.Connect(), 0);
    msg.Send("020105userdefi0000body");
    msg.Send("02" + std::string(13, '1'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->sentCount() == 2; }));
    EXPECT_EQ(channel->sent[0].first, "F05");
    EXPECT_EQ(channel->sent[1].first, "XXX");
    // The record holds a NUL. The handler receives only the bytes before it, "abc".
    channel->push(1, std::string("abc\0def", 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.size() == 1; }));
    EXPECT_EQ(data[0], "abc");
    EXPECT_EQ(msg.Disconnect(), 0);
    // The second Disconnect finds nothing connected.
    EXPECT_EQ(msg.Disconnect(), -1);
}

TEST_F(Channel, AnErrorTakesNoHeldRecordAndItsDisconnectDropsThem)
{
    ASSERT_EQ(msg.Connect(), 0);
    // With dispatch off, received records are held instead of being handed to OnReceiveData.
    msg.SetDispatch(false);
    channel->push(1, "first");
    channel->push(1, "second");
    // Once the channel is empty, the thread has taken both records and holds them.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> g(channel->m);
        return channel->incoming.empty();
    }));
    // The throwing send raises one error and ends the connection.
    channel->sendAnswer = -99;
    msg.Send("020105userdefi0000body");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }));
    QTest::qWait(20);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(errors,
              std::vector<std::string>{"Out:execute msgCliSend Error->020105userdefi0000body"});
    EXPECT_FALSE(msg.Connected());

    // Turning dispatch back on hands out nothing: the error's disconnect dropped the held records.
    msg.SetDispatch(true);
    EXPECT_TRUE(data.empty());
    std::string line = "unchanged";
    // PopReceived leaves its argument untouched when nothing is held.
    msg.PopReceived(line);
    EXPECT_EQ(line, "unchanged");
}

// A channel that fails while the base data loads: the next login's first
// record is its own login reply, not the ended session's.
TEST_F(Channel, RecordsHeldForAnEndedConnectionNeverReachTheNext)
{
    std::vector<std::string> log;
    LogSink old = setLogSink([&](const std::string &t, int) { log.push_back(t); });
    ASSERT_EQ(msg.Connect(), 0);
    msg.SetDispatch(false);
    channel->push(1, "old login reply");
    channel->push(1, "old broadcast");
    // A receive error after two held records ends the connection.
    channel->push(-4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !msg.Connected(); }));
    // Nothing is left held once the connection has ended.
    EXPECT_EQ(msg.Waiting(), 0u);

    auto next = std::make_shared<ScriptedChannel>();
    msg.Connector = [&](const MsgConnectSettings &, int &code) {
        code = 0;
        return std::static_pointer_cast<MsgConnection>(next);
    };
    ASSERT_EQ(msg.Connect(), 0);
    next->push(1, "new login reply");
    // The new record arrives before dispatch is turned back on, so the new Connect dispatches
    // again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !data.empty(); }));
    QTest::qWait(20);
    msg.SetDispatch(true);
    setLogSink(old);
    EXPECT_EQ(data, std::vector<std::string>{"new login reply"});
    // A single line reports the two records dropped at the disconnect.
    EXPECT_EQ(log, std::vector<std::string>{big5("訊息通道：斷線時捨棄 2 筆已收到的記錄")});
    msg.Disconnect();
}

// The error line of a refused login goes to the message log: its password
// is starred as in every other log line.
TEST_F(Channel, AFailedSendOfALoginShowsNoPassword)
{
    ASSERT_EQ(msg.Connect(), 0);
    channel->sendAnswer = -6;
    // The eight bytes after the user name are the field that the error line shows as eight stars.
    msg.Send("020201VQR     0930150000dealer1 Zq7Secr 012302100");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }));
    // A -6 answer gives the "FixSend error" text, unlike the thrown send above.
    EXPECT_EQ(errors, std::vector<std::string>{
                          "Out:FixSend error->020201VQR     0930150000dealer1 ********012302100"});
}

TEST_F(Channel, ReleasedRecordsKeepTheirOrderAcrossAHandlersWaitAndANewHold)
{
    ASSERT_EQ(msg.Connect(), 0);
    msg.SetDispatch(false);
    channel->push(1, "first");
    channel->push(1, "second");
    // Waiting counts the records held for the user-interface thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg.Waiting() == 2; }));
    msg.OnReceiveData = [this](const std::string &s) {
        data.push_back(s);
        if (s == "first") {
            // A box: events run while it is open, and a record arrives.
            channel->push(1, "third");
            // Running the event loop inside the handler lets the thread take "third" while "first"
            // is still being handled.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                std::lock_guard<std::mutex> g(channel->m);
                return channel->incoming.empty();
            }));
            QTest::qWait(20);
        }
        if (s == "third")
            msg.SetDispatch(false); // as a login reply does
    };
    msg.SetDispatch(true);
    // Checked straight after SetDispatch(true): it hands out the held records before returning,
    // and "third" comes after "second", not before it.
    EXPECT_EQ(data, (std::vector<std::string>{"first", "second", "third"}));

    // Held again by the handler: the next record waits for the next release.
    channel->push(1, "fourth");
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg.Waiting() == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(data.size(), 3u);
    msg.SetDispatch(true);
    // The released record is handed out within SetDispatch(true).
    EXPECT_EQ(data.back(), "fourth");
    msg.Disconnect();
}

TEST_F(Channel, AReceiveErrorIsReportedOnceAndDisconnects)
{
    ASSERT_EQ(msg.Connect(), 0);
    // Five errors are queued, but the first ends the connection, so only one is reported.
    for (int i = 0; i < 5; ++i)
        channel->push(-4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !msg.Connected(); }));
    QTest::qWait(20);
    EXPECT_EQ(errors, std::vector<std::string>{"Rcv:network error when try to recevie message. "});
    // The channel is disconnected exactly once.
    EXPECT_EQ(channel->disconnects, 1);
    EXPECT_EQ(msg.Disconnect(), -1);
}

TEST_F(Channel, AThrowingHandlerIsLoggedAndTheNextRecordFollows)
{
    std::vector<std::string> log;
    LogSink old = setLogSink([&](const std::string &t, int) { log.push_back(t); });
    msg.OnReceiveData = [this](const std::string &s) {
        data.push_back(s);
        if (s == "bad")
            throw std::runtime_error("boom");
    };
    ASSERT_EQ(msg.Connect(), 0);
    msg.SetDispatch(false);
    channel->push(1, "bad");
    channel->push(1, "good");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard<std::mutex> g(channel->m);
        return channel->incoming.empty();
    }));
    msg.SetDispatch(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.size() == 2; }));
    setLogSink(old);
    EXPECT_EQ(data, (std::vector<std::string>{"bad", "good"}));
    EXPECT_EQ(log, std::vector<std::string>{big5("訊息通道的處理失敗：boom")});
    msg.Disconnect();
}

namespace
{

// What was queued before a disconnect reaches the channel first (the logout
// record), within the bound; a dead channel does not hold the caller.
TEST_F(Channel, WaitSentLetsQueuedLinesOutBeforeTheDisconnect)
{
    msg.PInterval = 5;
    ASSERT_EQ(msg.Connect(), 0);
    for (int i = 0; i < 5; ++i)
        msg.Send("020203" + std::string(16, char('0' + i)));
    // Returns true once all five queued lines have gone out within 2000 ms.
    EXPECT_TRUE(msg.WaitSent(2000));
    EXPECT_EQ(channel->sentCount(), 5u);
    msg.Disconnect();
    // A Send after the disconnect queues nothing, so the wait returns true at once.
    msg.Send("after");
    EXPECT_TRUE(msg.WaitSent(2000)) << "nothing queued";

    // A send that hangs in the library: the wait gives up at its bound.
    struct Hanging : ScriptedChannel {
        std::atomic<bool> release{false};
        int send(const std::string &name, const std::string &line) override
        {
            // The library's send is stuck until the test sets release, checking every millisecond.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ScriptedChannel::send(name, line);
        }
    };
    auto hanging = std::make_shared<Hanging>();
    TFIXMSG slow;
    slow.PInterval = 1;
    slow.Connector = [&](const MsgConnectSettings &, int &code) {
        code = 0;
        return std::static_pointer_cast<MsgConnection>(hanging);
    };
    ASSERT_EQ(slow.Connect(), 0);
    slow.Send("0202030000000000000000");
    // The 30 ms bound runs out while the send is stuck, so the wait answers false.
    EXPECT_FALSE(slow.WaitSent(30));
    hanging->release = true;
    EXPECT_TRUE(slow.WaitSent(2000));
    slow.Disconnect();
}

} // namespace

// A burst larger than what waits for the user-interface thread: the thread
// takes records only while there is room, nothing is lost or reordered, and
// lines queued meanwhile still go out.
TEST_F(Channel, ABurstArrivesWholeAndInOrderWhileHeld)
{
    const int kBurst = 1000;
    ASSERT_EQ(msg.Connect(), 0);
    msg.SetDispatch(false);
    for (int i = 0; i < kBurst; ++i)
        channel->push(1, "rec" + std::to_string(i));
    // The thread stops taking records once kHeldMax are held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg.Waiting() == MsgQueues::kHeldMax; }));
    QTest::qWait(20);
    EXPECT_EQ(msg.Waiting(), MsgQueues::kHeldMax);
    {
        std::lock_guard<std::mutex> g(channel->m);
        // Whatever the thread has not taken is still waiting in the channel.
        EXPECT_EQ(channel->incoming.size(), kBurst - MsgQueues::kHeldMax);
    }
    // Sending still works while the receive side is full.
    msg.Send("020105userdefi0000body");
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->sentCount() == 1; }));

    msg.SetDispatch(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.size() == static_cast<size_t>(kBurst); }));
    for (int i = 0; i < kBurst; ++i)
        ASSERT_EQ(data[i], "rec" + std::to_string(i));
    msg.Disconnect();
}

// The pause after an idle round is long here: a queued line must end it, and
// so must the stop.
TEST_F(Channel, AQueuedLineAndTheStopEndThePause)
{
    msg.PInterval = 60000;
    ASSERT_EQ(msg.Connect(), 0);
    QTest::qWait(20); // the first round found nothing: the thread pauses
    msg.Send("020105userdefi0000body");
    EXPECT_TRUE(QTest::qWaitFor([&] { return channel->sentCount() == 1; }));
    std::atomic<bool> ended{false};
    std::thread stopper([&] {
        msg.Disconnect();
        ended = true;
    });
    const bool promptly = QTest::qWaitFor([&] { return ended.load(); }, 5000);
    stopper.join();
    EXPECT_TRUE(promptly);
}

// A burst is handed out in slices: what the event loop has to do meanwhile
// (here an event and a timer that a handler starts) runs between two slices,
// not after the whole burst, and the records keep their order.
TEST_F(Channel, ABurstIsHandedOutInSlicesBetweenOtherWork)
{
    const int kBurst = 50;
    // A slice of 0 ms hands out one record at a time.
    msg.DispatchSliceMs = 0; // one record a slice
    int eventAt = -1, timerAt = -1;
    QTimer timer;
    timer.setSingleShot(true);
    // Records how many records had been handed out when the timer fired.
    QObject::connect(&timer, &QTimer::timeout, [&] { timerAt = static_cast<int>(data.size()); });
    msg.OnReceiveData = [&](const std::string &s) {
        data.push_back(s);
        // On the first record, a queued call and a 0 ms timer are started. Their positions show
        // where other work ran during the burst.
        if (data.size() == 1) {
            QMetaObject::invokeMethod(
                &msg, [&] { eventAt = static_cast<int>(data.size()); }, Qt::QueuedConnection);
            timer.start(0);
        }
    };
    {
        // All 50 records are in place before Connect, so the burst is there on the first round.
        std::lock_guard<std::mutex> g(channel->m);
        for (int i = 0; i < kBurst; ++i)
            channel->incoming.push_back({1, "rec" + std::to_string(i)});
    }
    ASSERT_EQ(msg.Connect(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.size() == static_cast<size_t>(kBurst); }));
    // The queued call runs right after the first slice, not after the whole burst.
    EXPECT_EQ(eventAt, 1);
    // The timer fires after the first or second slice.
    EXPECT_LE(timerAt, 2);
    EXPECT_GE(timerAt, 1);
    for (int i = 0; i < kBurst; ++i)
        ASSERT_EQ(data[i], "rec" + std::to_string(i));
    msg.Disconnect();
}

namespace
{

// A channel with a readiness descriptor, as the library's: a byte in a pipe
// for every answer that waits.
class ReadyChannel : public ScriptedChannel
{
  public:
    ReadyChannel()
    {
        // Both descriptors are non-blocking. If pipe2 fails, both stay -1, which the test's first
        // check catches.
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            fds[0] = fds[1] = -1;
    }
    ~ReadyChannel() override
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    int readyFd() override { return fds[0]; }
    // Each answer other than 0 consumes one readiness byte. An answer without its byte fails the
    // test.
    int recv(int size, std::string &out) override
    {
        const int rc = ScriptedChannel::recv(size, out);
        char byte;
        if (rc != 0 && read(fds[0], &byte, 1) != 1)
            ADD_FAILURE() << "an answer without its byte";
        return rc;
    }
    // Queues the answer and writes one byte, which makes the descriptor readable and wakes the
    // waiting thread.
    void arrive(int rc, const std::string &line = {})
    {
        push(rc, line);
        ASSERT_EQ(write(fds[1], "r", 1), 1);
    }
    int fds[2] = {-1, -1};
};

} // namespace

// The pause is far longer than the test: a record that arrives while the
// thread waits, and the channel's end, are taken as they come.
TEST(TFIXMSGReadiness, ARecordOrTheEndArrivingDuringThePauseIsTakenAtOnce)
{
    auto channel = std::make_shared<ReadyChannel>();
    ASSERT_GE(channel->readyFd(), 0);
    TFIXMSG msg;
    // The pause is far longer than the test, so only readiness can explain prompt delivery.
    msg.PInterval = 600000;
    msg.Connector = [&](const MsgConnectSettings &, int &code) {
        code = 0;
        return std::static_pointer_cast<MsgConnection>(channel);
    };
    std::vector<std::string> data, errors;
    msg.OnReceiveData = [&](const std::string &s) { data.push_back(s); };
    msg.OnReceiveError = [&](const std::string &s) { errors.push_back(s); };
    ASSERT_EQ(msg.Connect(), 0);
    QTest::qWait(20); // the first round found nothing: the thread waits
    channel->arrive(1, "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.size() == 1; }));
    channel->arrive(1, "second");
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.size() == 2; }));
    EXPECT_EQ(data, (std::vector<std::string>{"first", "second"}));
    // The receive error arriving during the wait is reported and ends the connection.
    channel->arrive(-4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }));
    EXPECT_FALSE(msg.Connected());
}
