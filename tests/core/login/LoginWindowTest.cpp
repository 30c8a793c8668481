#include "CoreTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginModel.h"
#include "core/objects/TUserData.h"
#include "core/text/CommandCodes.h"
#include "platform/IniFile.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Stands in for the main window: the requests it receives.
class MainStandIn : public MessageReceiver
{
  public:
    // Keeps wParam and text of each request; the message id is not recorded.
    std::intptr_t handleMessage(const WindowMessage &m) override
    {
        received.push_back({int(m.wParam), m.text});
        return 0;
    }
    std::vector<std::pair<int, std::string>> received;
};

class LoginWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The ini has no Broker ID, which is why the first test sees the default written back.
        ini = files.write("KORZClient.ini", {"[COMMON]", "User ID=dealer1"});
        // The first entry has trailing blanks; the tests expect it listed without them as "0001 -
        // Dealer One".
        files.write("PlixBrokerList", {"0001Dealer One      ", "0123Dealer Two"});
        UserData = &user;
        model = std::make_unique<LoginModel>(ini, files.path("plixbrokerlist"), main.Handle());
        model->onClose = [this] { ++closes; };
        model->FormCreate();
    }
    // Clears the global before user is destroyed.
    void TearDown() override { UserData = nullptr; }
    std::string common(const char *key) const
    {
        // "<missing>" separates an absent key from an empty value.
        return IniFile(ini).value("COMMON", key).value_or("<missing>");
    }

    korztest::TempFiles files;
    korztest::LogRecorder log;
    ScriptedMessageBoxes boxes;
    MainStandIn main;
    TUserData user;
    std::string ini;
    std::unique_ptr<LoginModel> model;
    int closes = 0;
};

} // namespace

TEST_F(LoginWindow, OpensWithTheStoredDealerAndUser)
{
    EXPECT_EQ(common("Broker ID"), "0000"); // the default is written back
    EXPECT_EQ(model->BrokerText, "0000");
    EXPECT_EQ(model->UserID, "dealer1");
    EXPECT_EQ(model->Password, "");
    EXPECT_EQ(model->ServerIndex, 0);
    EXPECT_EQ(model->BrokerItems,
              (std::vector<std::string>{"0001 - Dealer One", "0123 - Dealer Two"}));
    EXPECT_TRUE(log.has("msBroker_ID=0000", 0));
}

TEST_F(LoginWindow, LoginRecordByteForByte)
{
    model->BrokerText = "0123 - Dealer Two";
    model->UserID = "dealer1";
    model->Password = "pass1111";
    model->ServerIndex = 1;
    ASSERT_TRUE(model->cmdLoginClick("093015"));
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].first, cmLogin);
    // 47 characters; the text sent to the main window carries "1" in front of it.
    const std::string rec = "0201VQR     0930150000dealer1 pass1111012302100";
    ASSERT_EQ(rec.size(), 47u);
    EXPECT_EQ(main.received[0].second, "1" + rec);
    EXPECT_EQ(common("Broker ID"), "0123");
    EXPECT_EQ(common("User ID"), "dealer1");
    EXPECT_EQ(user.UserID, "dealer1");
    EXPECT_EQ(user.Password, "pass1111");
    EXPECT_EQ(user.BrokerID, "0123");
    EXPECT_FALSE(model->LoginEnabled);
    EXPECT_TRUE(model->InputReadOnly);

    // Longer fields are cut, shorter ones padded with blanks.
    model->UserID = "u";
    model->Password = "longpassword";
    EXPECT_EQ(model->BuildLoginRecord("000001"), "0201VQR     0000010000u       longpass012302100");
}

TEST_F(LoginWindow, ChecksStopTheLogin)
{
    // Three characters fail the broker check, and the stored Broker ID stays "0000".
    model->BrokerText = "123";
    EXPECT_FALSE(model->cmdLoginClick("093015"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("券商代號不足4位！"));
    EXPECT_EQ(common("Broker ID"), "0000");

    // The broker passes and is saved to the ini before the empty user ID stops the login, so
    // nothing is sent and the login stays enabled.
    model->BrokerText = "0123 - Dealer Two";
    model->UserID = "";
    EXPECT_FALSE(model->cmdLoginClick("093015"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請填入 帳號 資料"));
    EXPECT_EQ(common("Broker ID"), "0123");
    EXPECT_EQ(common("User ID"), "dealer1");
    EXPECT_TRUE(main.received.empty());
    EXPECT_TRUE(model->LoginEnabled);
}

TEST_F(LoginWindow, AnswersOfTheMainWindow)
{
    struct Case {
        int command;
        std::string text;
        int answer; // scripted answer of the box
        const char *box;
        bool cancelled;
    };
    const Case cases[] = {
        {cmTCPData, "0002", mrOk, "Broker ID 無效", true},
        {cmTCPData, "0003", mrNo, "密碼錯誤!,重試?", true},
        {cmTCPData, "0003", mrYes, "密碼錯誤!,重試?", false},
        {cmTCPData, "0004", mrOk, "帳號已被停用！請檢查帳號", true},
        {cmTCPData, "0009", mrOk, "登入失敗！", true},
        {cmTCPData, "ab", mrOk, "登入失敗！", true},
        {cmConnectFail, "", mrOk, "無法與 Gateway 連線[測試主機]", true},
        // Why, as the log says it (Big5).
        {cmConnectFail, big5("FIX 無法連線: -2002"), mrOk,
         "無法與 Gateway 連線[測試主機]\r\nFIX 無法連線: -2002", true},
    };
    // Each case starts from the state after a sent login: input locked, login disabled, boxes and
    // counters cleared.
    for (const Case &c : cases) {
        main.received.clear();
        boxes.clear();
        closes = 0;
        model->ServerIndex = 1;
        model->LoginEnabled = false;
        model->InputReadOnly = true;
        boxes.answer(c.answer);
        model->WMDispatchData(c.command, c.text);
        const std::string what = std::to_string(c.command) + " " + c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << what;
        EXPECT_EQ(closes, c.cancelled ? 1 : 0) << what;
        ASSERT_EQ(main.received.size(), c.cancelled ? 1u : 0u) << what;
        // A cancelled answer sends one cmLoginCancel and closes once; the retry answer (mrYes)
        // unlocks the input instead.
        if (c.cancelled)
            EXPECT_EQ(main.received[0].first, cmLoginCancel);
        else
            EXPECT_TRUE(model->LoginEnabled && !model->InputReadOnly && model->CancelEnabled);
    }

    // Accepted: the window closes without a box; other commands do nothing.
    boxes.clear();
    closes = 0;
    // cmConnectOK alone does not close the window; only the "0000" reply closes it, with no box
    // shown.
    model->WMDispatchData(cmConnectOK, "ConnectOK");
    EXPECT_EQ(closes, 0);
    model->WMDispatchData(cmTCPData, "0000");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(boxes.count(), 0);
}
