/*
 * Tests the user-maintenance engine, which a manager of firm 0001 with id "boss" uses under a
 * 30-tick time-out. A 0593 query waits under a timer and then gives up. 0594 refusals, records too
 * short to read and file codes that are not plain names are each handled. A modify sends bytes
 * 106-107 carrying today's and the next day's status. Hooks catch the info line, and the frame is
 * registered before the engine exists and unregistered on teardown.
 */
#include "admin/engine/UserMaintainEngine.h"
#include "../../desks/DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"

#include <QDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

class UserEngine : public ::testing::Test
{
  protected:
    UserEngine()
    {
        // Registered first, so the engine sees a live frame during construction and all the tests.
        frame.Register();
        UserMaintainHooks hooks;
        hooks.info = [this](const std::string &t) { info = t; };
        UserMaintainSelf self;
        self.firm = "0001";
        self.id = "boss";
        self.manager = true;
        engine = std::make_unique<UserMaintainEngine>(frame, hooks, self, 30);
    }
    ~UserEngine() override { frame.Unregister(); }
    // A reply is the function code, "0000", the frame's key, the time field "101010" and the
    // 4-byte error code.
    std::string reply(const char *fn, const char *error) const
    {
        return std::string(fn) + "0000" + frame.Key() + "101010" + error;
    }
    korztest::LoggedInDealer env;
    korztest::MainStandIn main;
    korztest::MessageSink own;
    static FrameSpec userSpec()
    {
        FrameSpec s;
        s.tag = 97;
        return s;
    }
    DeskFrame frame{userSpec(), own.Handle()};
    ScriptedMessageBoxes boxes;
    std::unique_ptr<UserMaintainEngine> engine;
    std::string info;
};

} // namespace

TEST_F(UserEngine, TheReplyTimerGivesUpOnItsTimeOutPlusOneTick)
{
    engine->Query();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0593");
    // The query is a 23-byte record beginning "0593". Its timer ticks every 1050 ms.
    EXPECT_EQ(main.lastRecord().size(), 23u);
    EXPECT_EQ(engine->timer().interval(), 1050);
    for (int i = 0; i < 30; ++i)
        engine->Tick();
    // After 30 ticks it shows 29 seconds and is still querying. The 31st tick returns it to idle
    // with the retry text.
    EXPECT_EQ(info, "查詢使用者資料中...... 29 秒");
    EXPECT_EQ(engine->state(), UserState::Querying);
    engine->Tick();
    EXPECT_EQ(engine->state(), UserState::Idle);
    EXPECT_EQ(info, "Server未在時內回應,請重新查詢....");
}

TEST_F(UserEngine, RefusalsAndShortRecords)
{
    engine->Query();
    {
        korztest::LogRecorder log;
        // "0594000" is 7 bytes, too short to be a header, so the state is unchanged and one
        // level-1 line is logged.
        engine->ProcessRecord("0594000"); // shorter than a header: nothing changes
        EXPECT_EQ(engine->state(), UserState::Querying);
        EXPECT_EQ(log.count(1), 1);
    }
    engine->ProcessRecord(reply("0594", "0004"));
    EXPECT_EQ(engine->state(), UserState::Idle);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Refused with error 0004: the state returns to idle, and one box starts with the error header
    // and an opening bracket.
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("查詢使用者資料錯誤\r\n[")));

    // A file code that is no plain name is never downloaded.
    engine->Query();
    korztest::LogRecorder log;
    // "../" after a good header is a file code that is not a plain name, so the query ends idle
    // with the gateway message and a log line.
    engine->ProcessRecord(reply("0594", "0000") + "../");
    EXPECT_EQ(engine->state(), UserState::Idle);
    EXPECT_EQ(info, "無法查詢使用者資料 請檢查 Gateway ");
    EXPECT_GE(log.count(1), 1);
}

namespace
{

// A user of firm 0001 with today's and the next day's status.
UserInfo statusUser(const char *id, const char *number, char today, char next)
{
    UserInfo u;
    u.dealer = "0001";
    u.number = number;
    u.id = id;
    u.name = id;
    // Both days get rights 15, so only the status bytes differ between cases.
    u.rightsToday = u.rightsNext = 15;
    u.statusToday = today;
    u.statusNext = next;
    return u;
}

} // namespace

// Positions 106-107 of a modify: today's status from its box; the next day's
// is today's unless it shows a deletion or today's status is blank (a user
// added today), so a change of today's status also holds the next day.
TEST_F(UserEngine, TheNextDaysStatusOfAModify)
{
    struct Case {
        const char *what;
        char shownToday, shownNext; // the user's line
        char chosenToday;           // today's box as the manager leaves it
        const char *sent;
    } cases[] = {
        {"suspended from now on", 'A', 'A', 'S', "SS"},
        {"made active again", 'S', 'S', 'A', "AA"},
        {"today's status unchanged", 'A', 'S', 'A', "AA"},
        {"a deletion stays one", 'A', 'D', 'S', "SD"},
        {"a user added today keeps his next day", ' ', 'A', ' ', " A"},
    };
    const std::string file = env.ap->GetDownLoadDir() + "users.txt";
    QDir().mkpath(QString::fromStdString(env.ap->GetDownLoadDir()));
    for (const Case &c : cases) {
        {
            std::ofstream f(file, std::ios::binary);
            f << UserLineText(statusUser("boss", "10001", 'A', 'A')) << "\r\n"
              << UserLineText(statusUser("amy", "10002", c.shownToday, c.shownNext)) << "\r\n";
        }
        engine->LoadUserFile(file);
        engine->ChooseUser(1);
        ASSERT_EQ(engine->form.id, "amy") << c.what;
        ASSERT_TRUE(engine->Modify()) << c.what;
        engine->form.statusToday = c.chosenToday;
        main.clear();
        engine->Send();
        ASSERT_EQ(main.records().size(), 1u) << c.what;
        EXPECT_EQ(main.lastRecord().substr(105, 2), c.sent) << c.what;
        engine->ProcessRecord(reply("0402", "0099")); // refused: modifying again
        // Cancel leaves the engine idle before the next case reloads the file.
        engine->Cancel();
    }
}
