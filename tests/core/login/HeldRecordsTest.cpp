// Records that arrive while the base data loads are held by the message
// component and dispatched in arrival order once it is loaded, a second
// login reply among them.
#include "GzipFile.h"
#include "LoginTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginSetup.h"
#include "core/main/RecordDispatcher.h"
#include "core/session/TFIXMSG.h"

#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>

using namespace korz;
using namespace korztest;

namespace
{

// A fake connection fed by the test; the mutex guards the queue between push and recv.
class AnsweringChannel : public MsgConnection
{
  public:
    int send(const std::string &, const std::string &) override { return 0; }
    // recv returns 0 when nothing is queued, and otherwise the length of the record it hands out.
    int recv(int, std::string &out) override
    {
        std::lock_guard<std::mutex> g(m);
        if (incoming.empty())
            return 0;
        out = incoming.front();
        incoming.pop_front();
        return int(out.size());
    }
    int disconnect() override { return 0; }
    void push(const std::string &rec)
    {
        std::lock_guard<std::mutex> g(m);
        // "02" goes ahead of the code, which is why the receive handler below takes the code at
        // offset 2.
        incoming.push_back("02" + rec);
    }
    bool drained()
    {
        std::lock_guard<std::mutex> g(m);
        return incoming.empty();
    }
    std::mutex m;
    std::deque<std::string> incoming;
};

// The recording port whose message channel is a real message component.
class ChannelPort : public FakePort
{
  public:
    explicit ChannelPort(TFIXMSG &msg) : msg_(msg) {}
    // Queued lines and dispatch switches go both to the recording fake and to the real message
    // component, so the login's "dispatch off" really holds records.
    void QueueHostLine(const std::string &line) override
    {
        FakePort::QueueHostLine(line);
        msg_.Send(line);
    }
    void SetDispatch(bool on) override
    {
        FakePort::SetDispatch(on);
        msg_.SetDispatch(on);
    }

  private:
    TFIXMSG &msg_;
};

std::string hostRecord(const std::string &code, const std::string &err,
                       const std::string &body = "")
{
    // A record is the code, eight zeros, the time 093000, the 4-byte error, then the body.
    return code + "00000000" + "093000" + err + body;
}

} // namespace

TEST(HeldRecords, ReleasedInArrivalOrderAfterTheBaseData)
{
    ClientObjects objs;
    objs.user.UserID = "dealer01";
    auto channel = std::make_shared<AnsweringChannel>();
    TFIXMSG msg;
    msg.PInterval = 1;
    // Connect gets the fake channel with code 0 instead of opening a real connection.
    msg.Connector = [&](const MsgConnectSettings &, int &code) {
        code = 0;
        return std::static_pointer_cast<MsgConnection>(channel);
    };
    ChannelPort port(msg);
    TMainSession session(port);
    RecordingFileQueue files;
    std::vector<std::string> order;
    // Records each dispatched record's 4-byte code in order before handing the record on.
    msg.OnReceiveData = [&](const std::string &line) {
        order.push_back(line.substr(2, 4));
        session.Dispatcher().FixReceiveData(line);
    };
    // The form with tag 101 is where the 0590 records land, as the checks below show.
    RecordingForm quotes(101);
    ScriptedMessageBoxes boxes;
    ASSERT_EQ(msg.Connect(), 0);
    msg.SetDispatch(true);

    // The accepted reply sets LoginState to 1 and, last of all, turns dispatch off.
    channel->push(hostRecord("0202", "0000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.State.LoginState == 1; }, 2000));
    EXPECT_EQ(port.events.back(), "dispatch off");

    // Arrive while the downloads run: held.
    channel->push(hostRecord("0590", "0000", "1"));
    channel->push(hostRecord("0202", "1000", "N"));
    channel->push(hostRecord("0590", "0000", "2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->drained(); }, 2000));
    // Once the channel is drained, a short wait shows that the three records were taken but not
    // dispatched.
    QTest::qWait(20);
    EXPECT_EQ(order, std::vector<std::string>{"0202"});
    EXPECT_TRUE(quotes.got.empty());

    // The base data arrives and is loaded: the held records follow in order.
    archive *a = archive_write_new();
    archive_write_set_format_ustar(a);
    const std::string tarPath = objs.down() + "korz.tar";
    ASSERT_EQ(archive_write_open_filename(a, tarPath.c_str()), ARCHIVE_OK);
    archive_entry *e = archive_entry_new();
    archive_entry_set_pathname(e, "errmsg");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, 0);
    archive_write_header(a, e);
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    writeGzip(objs.down() + "gzipbasic", "korz", readFileBytes(tarPath));
    session.Login().HandleFileDone("0000001"
                                   "0FileName");
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 4; }, 2000));
    // The first reply came before the hold; the three held records follow in arrival order.
    EXPECT_EQ(order, (std::vector<std::string>{"0202", "0590", "0202", "0590"}));
    ASSERT_EQ(quotes.got.size(), 2u);
    EXPECT_EQ(quotes.got[0].text, hostRecord("0590", "0000", "1"));
    EXPECT_EQ(quotes.got[1].text, hostRecord("0590", "0000", "2"));
    // The second reply was handled between them: the login table asked for.
    EXPECT_EQ(objs.user.LoginKind, "N");
    ASSERT_FALSE(port.lines.empty());
    // The second reply, with body N, set LoginKind and queued an 0121 request line.
    EXPECT_EQ(port.lines[0].substr(0, 6), "020121");
    msg.Disconnect();
}
