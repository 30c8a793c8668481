// The commands each administration window's engine answers on its frame by
// itself, without its view: each goes through the frame's dispatch and shows
// in the engine; the codes leave the frame with the engine.
#include "GroupWindowSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/BondQueryEngine.h"
#include "admin/engine/BrokerQueryEngine.h"
#include "admin/engine/OpenDateQueryEngine.h"
#include "admin/engine/QuotaEngine.h"
#include "admin/engine/UserMaintainEngine.h"
#include "core/text/CommandCodes.h"
#include "platform/Clock.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// Fixture shared by every row. It holds one group-window environment, a sink whose handle the
// frames are built on, the download queue, scripted message boxes and a log recorder, all under a
// clock fixed at 09:30:15.
class AdminEngineCommands : public ::testing::Test
{
  public:
    AdminEngineCommands()
    {
        // The 0003 error text is set so that a refusal with that code resolves to a known message.
        // The dealer query row expects "錯誤:查無資料".
        w.env.ap->ErrMsgList = {"0003=" + b5("查無資料")};
        w.env.ap->TimeOut = "30";
    }
    // A registered frame of the window kind, as its view would hold it.
    DeskFrame &newFrame(int tag)
    {
        // A frame left by the previous row is unregistered before it is replaced, so it no longer
        // stays registered while the next row's frame is built.
        if (frame)
            frame->Unregister();
        // Recorded records, boxes and downloads are cleared so that each row's lastCode, box text
        // and download counts see only its own traffic.
        w.main.clear();
        boxes.clear();
        files.downloads.clear();
        FrameSpec spec;
        spec.tag = tag;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        // Registration is expected to succeed; a failure is reported but the frame is still
        // returned.
        EXPECT_TRUE(frame->Register());
        return *frame;
    }
    void send(int code, const std::string &text = std::string())
    {
        // This goes through the frame's dispatch rather than calling the engine, so only codes
        // that an engine registered on the frame reach it.
        frame->ReceiveDispatchData(code, text);
    }
    std::string reply(const char *code, const char *error, const std::string &body) const
    {
        // A reply record is made of a function code, the frame's form ID, the time 093016, a
        // four-character error code and the body. For example, reply("0412", "0003", "") is a
        // refusal with no body.
        return code + frame->FormID() + "093016" + error + body;
    }
    // Returns the function code, the first four characters of the last record sent to the main
    // window.
    std::string lastCode() const { return w.main.lastRecord().substr(0, 4); }

    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    GroupWindowEnv w;
    MessageSink self;
    QueryFiles files;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    // Replaced for each row by newFrame. The drive functions reach it through t.frame.
    std::unique_ptr<DeskFrame> frame;
};

using AdminCommandsDrive = std::function<std::vector<int>(AdminEngineCommands &)>;

struct AdminCommandsRow {
    const char *engine;
    int tag;
    // The codes the engine answers; its view adds only those that need widgets.
    std::vector<int> codes;
    // Builds the engine on the frame and sends it its commands through the
    // frame; gives the frame's codes while the engine lived.
    AdminCommandsDrive drive;
};

// Codes are read straight after construction, before any command, so they show what the engine
// registered by itself. Query sends 0411 and disables inputs. The 0412 refusal with 0003 enables
// them again and shows the text from ErrMsgList.
std::vector<int> dealerQuery(AdminEngineCommands &t)
{
    BrokerQueryEngine e(*t.frame, BrokerQueryHooks{}, 30);
    const std::vector<int> codes = t.frame->commandCodes();
    e.Query("0009 - x");
    EXPECT_EQ(t.lastCode(), "0411");
    EXPECT_FALSE(e.inputsEnabled());
    t.send(cmTCPData, t.reply("0412", "0003", ""));
    EXPECT_TRUE(e.inputsEnabled());
    EXPECT_EQ(t.boxes.lastText(), QString::fromUtf8("錯誤:查無資料"));
    return codes;
}

// Request 0121, then 0122 and 0115 replies naming file 073, queue one download. A file-done notice
// with status 0000 ends in acknowledgement 0116, with inputs enabled again.
std::vector<int> businessDays(AdminEngineCommands &t)
{
    OpenDateQueryEngine e(*t.frame, OpenDateHooks{}, 30);
    const std::vector<int> codes = t.frame->commandCodes();
    e.btnQueryClick();
    EXPECT_EQ(t.lastCode(), "0121");
    t.send(cmTCPData, t.reply("0122", "0000", "073"));
    t.send(cmTCPData, t.reply("0115", "0000", "073"));
    EXPECT_EQ(t.files.downloads.size(), 1u);
    // The file is written before the file-done notice, so it exists in the download folder when
    // that notice is handled.
    QueryEnvironment::write(t.w.env.ap->GetDownLoadDir() + "073", std::string(31, '1') + "\r\n");
    t.send(cmFileDone, "0000073"
                       "0FileName");
    EXPECT_EQ(t.lastCode(), "0116");
    EXPECT_TRUE(e.inputsEnabled());
    return codes;
}

std::vector<int> bondQuery(AdminEngineCommands &t)
{
    BondQueryEngine e(*t.frame, BondQueryHooks{}, 30);
    const std::vector<int> codes = t.frame->commandCodes();
    e.btnQueryClick("A140101");
    t.send(cmTCPData, t.reply("0122", "0000", "035"));
    t.send(cmTCPData, t.reply("0115", "0000", "035"));
    EXPECT_EQ(t.files.downloads.size(), 1u);
    // The notice is built from status 0001 followed by file 035, so the engine shows the transfer
    // error box instead of reading a file.
    t.send(cmFileDone, "0001"
                       "0350FileName");
    EXPECT_EQ(t.boxes.lastText(),
              QString::fromUtf8("債券資料查詢：下載檔案錯誤[0001]File Code 不正確"));
    EXPECT_TRUE(e.inputsEnabled());
    return codes;
}

// The user is a manager of firm 1030. Query sends 0593, and the 0594 reply naming U01 queues a
// download. Transfer status 0003 returns the engine to Idle and passes the gateway message to the
// info hook.
std::vector<int> userMaintenance(AdminEngineCommands &t)
{
    std::string info;
    UserMaintainHooks hooks;
    hooks.info = [&](const std::string &text) { info = text; };
    UserMaintainSelf self;
    self.firm = "1030";
    self.id = "boss";
    self.manager = true;
    UserMaintainEngine e(*t.frame, hooks, self, 30);
    const std::vector<int> codes = t.frame->commandCodes();
    e.Query();
    EXPECT_EQ(t.lastCode(), "0593");
    t.send(cmTCPData, t.reply("0594", "0000", "U01"));
    EXPECT_EQ(t.files.downloads.size(), 1u);
    t.send(cmFileDone, "0003U01");
    EXPECT_EQ(e.state(), UserState::Idle);
    EXPECT_EQ(info, "無法查詢使用者資料 請檢查 Gateway ");
    return codes;
}

// Opening and moving to tab 3 sends 0121. Transfer status 0003 leaves the special part Idle with
// the failure status text.
std::vector<int> dealerGroups(AdminEngineCommands &t)
{
    BrokerGroupEngine e(
        *t.frame, [] {}, 30);
    const std::vector<int> codes = t.frame->commandCodes();
    e.Open();
    e.ChangeTab(3);
    EXPECT_EQ(t.lastCode(), "0121");
    t.send(cmTCPData, t.reply("0122", "0000", "027"));
    t.send(cmTCPData, t.reply("0115", "0000", "027"));
    EXPECT_EQ(t.files.downloads.size(), 1u);
    t.send(cmFileDone, "0003"
                       "0270FileName");
    EXPECT_EQ(e.special().status, b5("檔案傳輸失敗!"));
    EXPECT_EQ(e.special().state(), SuspendedState::Idle);
    return codes;
}

// cmInitQuery starts the 0121 request with no other call. Transfer status 0003 is logged at level
// 0, and the request that follows names file 0220.
std::vector<int> tradingQuotas(AdminEngineCommands &t)
{
    QuotaEngine e(*t.frame, QuotaHooks{}, true);
    const std::vector<int> codes = t.frame->commandCodes();
    t.send(cmInitQuery);
    EXPECT_EQ(t.lastCode(), "0121");
    // The window's mark: the file code and "0" before its key.
    const std::string formId = "0250" + t.frame->Key();
    EXPECT_EQ(t.w.main.lastRecord().substr(4, 8), formId);
    t.send(cmTCPData, "0122" + formId + "093016" + "0000");
    t.send(cmTCPData, "0115" + formId + "093016" + "0000" + "025");
    EXPECT_EQ(t.files.downloads.size(), 1u);
    t.send(cmFileDone, "0003"
                       "0250FileName");
    EXPECT_TRUE(t.log.has(big5("檔案傳送錯誤 sFileCode =025 Status=0003"), 0));
    // The traders' file is asked for next.
    EXPECT_EQ(t.w.main.lastRecord().substr(4, 4), "0220");
    return codes;
}

} // namespace

// For each row a fresh frame is registered, the drive runs, and the codes it saw are compared in
// order with the row's list. After the drive returns, its engine is destroyed.
TEST_F(AdminEngineCommands, EachEngineAnswersItsRecordCommandsWithoutItsView)
{
    const AdminCommandsRow rows[] = {
        {"dealer query", 93, {cmTCPData}, dealerQuery},
        {"business days", 92, {cmTCPData, cmFileDone}, businessDays},
        {"bond query", 94, {cmTCPData, cmFileDone}, bondQuery},
        {"user maintenance", 97, {cmTCPData, cmFileDone}, userMaintenance},
        {"dealer groups", 95, {cmTCPData, cmFileDone}, dealerGroups},
        {"trading quotas", 96, {cmTCPData, cmFileDone, cmInitQuery}, tradingQuotas},
    };
    for (const AdminCommandsRow &r : rows) {
        // Labels any failure with the row's engine name.
        SCOPED_TRACE(r.engine);
        newFrame(r.tag);
        EXPECT_EQ(r.drive(*this), r.codes);
        // Gone with the engine: the frame runs nothing of it any more.
        EXPECT_TRUE(frame->commandCodes().empty());
        // No code was set twice.
        EXPECT_EQ(log.count(2), 0);
    }
    // The fixture has no destructor, so the last row's frame is unregistered here.
    frame->Unregister();
}
