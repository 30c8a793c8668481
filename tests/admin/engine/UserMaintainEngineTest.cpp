#include "admin/engine/UserMaintainEngine.h"
#include "../../desks/DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using namespace korz;

namespace
{

class UserEngine : public ::testing::Test
{
  protected:
    UserEngine()
    {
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
        s.registryTag = 97;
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
    EXPECT_EQ(main.lastRecord().size(), 23u);
    EXPECT_EQ(engine->timer().interval(), 1050);
    for (int i = 0; i < 30; ++i)
        engine->Tick();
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
        engine->ProcessRecord("0594000"); // shorter than a header: nothing changes
        EXPECT_EQ(engine->state(), UserState::Querying);
        EXPECT_EQ(log.count(1), 1);
    }
    engine->ProcessRecord(reply("0594", "0004"));
    EXPECT_EQ(engine->state(), UserState::Idle);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("查詢使用者資料錯誤\r\n[")));

    // A file code that is no plain name is never downloaded.
    engine->Query();
    korztest::LogRecorder log;
    engine->ProcessRecord(reply("0594", "0000") + "../");
    EXPECT_EQ(engine->state(), UserState::Idle);
    EXPECT_EQ(info, "無法查詢使用者資料 請檢查 Gateway ");
    EXPECT_GE(log.count(1), 1);
}
