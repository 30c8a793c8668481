// The desk window frame with stand-in windows: registration, records to the
// main window, the command table, the notices as data, the dialog links.
#include "desks/common/frame/engine/DeskFrame.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace korz;
using namespace korztest;

namespace
{

// The clock is held at 09:08:07, which is why headers built during a test carry 090807 as their
// time.
class DeskFrameTest : public ::testing::Test
{
  protected:
    LoggedInDealer env;
    MainStandIn main;
    MessageSink window;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7))};
};

TEST_F(DeskFrameTest, RegistersGivesTheHeaderAndUnregisters)
{
    FrameSpec spec;
    spec.tag = 102;
    DeskFrame f(spec, window.Handle());
    ASSERT_TRUE(f.Register());
    // The first window registered gets key 0001, and its form id is that key zero-padded to eight
    // digits.
    EXPECT_EQ(f.Key(), "0001");
    EXPECT_EQ(f.FormID(), "00000001");
    // The header is built from the code, the form id, the clock's hhmmss and four zeros: 1201 +
    // 00000001 + 090807 + 0000.
    EXPECT_EQ(f.Header("1201"), "1201000000010908070000");
    // A code followed by this form id is routed back to the frame's window. After Unregister the
    // lookup gives -1 and the form list is empty.
    EXPECT_EQ(FindTargetForm("1202" + f.FormID()), window.Handle());
    f.Unregister();
    EXPECT_EQ(FindTargetForm("1202" + f.FormID()), -1);
    EXPECT_TRUE(env.ap->FormList.Items().empty());
}

TEST_F(DeskFrameTest, AFullRegistryRefusesTheWindow)
{
    for (int i = 0; i < 9997; ++i) {
        std::string key;
        WindowHandle h = 1000 + i;
        FormRegistry(101, frRegister, key, h);
    }
    DeskFrame f(FrameSpec{}, window.Handle());
    EXPECT_FALSE(f.Register());
    EXPECT_FALSE(f.registered());
    // The refusal shows exactly one box, of the error kind, and adds one entry that log.count(1)
    // counts.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
    EXPECT_EQ(log.count(1), 1);
}

TEST_F(DeskFrameTest, RecordsOfEveryFormGoAsOneRecordBelow1024Bytes)
{
    // The same size rule holds for each of the three send forms. Main is cleared on every pass so
    // each pass checks only its own records.
    for (SendForm form : {SendForm::Buffer, SendForm::Whole, SendForm::Parts}) {
        main.clear();
        FrameSpec spec;
        spec.sendForm = form;
        spec.sendMark = LogMark::SentInquiry;
        DeskFrame f(spec, window.Handle());
        ASSERT_TRUE(f.Register());
        // 1101 plus 1019 bytes makes 1023 bytes, and that record goes through. One byte more makes
        // 1024, which is refused, so main holds only the first record, whole.
        const std::string ok = "1101" + std::string(1019, 'x');
        EXPECT_TRUE(f.SendChildTCPData(ok));
        EXPECT_FALSE(f.SendChildTCPData(ok + "y"));
        EXPECT_EQ(main.records(), std::vector<std::string>{ok});
        // Closed for good (its code may still run after a box), it sends nothing.
        f.Unregister();
        EXPECT_FALSE(f.SendChildTCPData(ok));
        EXPECT_EQ(main.records(), std::vector<std::string>{ok});
    }
    EXPECT_EQ(log.count(1), 3);
    // The sendMark SentInquiry shows in the logged text as the C->S(I) prefix written before the
    // record.
    EXPECT_TRUE(log.has("C->S(I)1101" + std::string(1019, 'x'), 0));
}

TEST_F(DeskFrameTest, TheCommandTableDecidesWhatRunsAndTheResult)
{
    FrameSpec spec;
    // spec.result is what a dispatch returns when the handler leaves its result untouched, when no
    // handler exists, or when the handler throws.
    spec.result = 1;
    DeskFrame f(spec, window.Handle());
    std::string seen;
    f.setCommand(cmTCPData, [&](const std::string &text, std::intptr_t &) { seen = text; });
    // A handler sets the result through its reference argument, so this call returns 42 instead of
    // spec.result.
    f.setCommand(cmGetScrollPos, [](const std::string &, std::intptr_t &r) { r = 42; });
    f.setCommand(cmSort,
                 [](const std::string &, std::intptr_t &) { throw std::runtime_error("x"); });
    EXPECT_EQ(f.ReceiveDispatchData(cmTCPData, "1020abc"), 1);
    EXPECT_EQ(seen, "1020abc");
    EXPECT_EQ(f.ReceiveDispatchData(cmGetScrollPos, ""), 42);
    EXPECT_EQ(f.ReceiveDispatchData(cmPrint, "x"), 1); // not handled: ignored
    EXPECT_EQ(f.ReceiveDispatchData(cmSort, ""), 1);   // a failure stays inside
    EXPECT_EQ(log.count(1), 1);
}

// An engine's commands leave the frame with it; the view's stay. A code set
// twice (a view answering what its engine answers) is an error in the log.
TEST_F(DeskFrameTest, AnEnginesCommandsGoWithItAndACodeIsSetOnce)
{
    DeskFrame f(FrameSpec{}, window.Handle());
    std::vector<std::string> seen;
    f.setCommand(cmCopy, [&](const std::string &, std::intptr_t &) { seen.push_back("view"); });
    {
        // The engine's commands live only as long as this FrameCommands. Its set accepts a handler
        // taking only the text or one that also writes the result.
        FrameCommands engine(f);
        engine.set(cmTCPData, [&](const std::string &text) { seen.push_back("engine " + text); });
        engine.set(cmFileDone, [&](const std::string &, std::intptr_t &r) { r = 7; });
        // The list puts the engine's codes ahead of cmCopy, even though cmCopy was set first.
        EXPECT_EQ(f.commandCodes(), (std::vector<int>{cmTCPData, cmFileDone, cmCopy}));
        f.ReceiveDispatchData(cmTCPData, "1020abc");
        EXPECT_EQ(f.ReceiveDispatchData(cmFileDone, "0000515"), 7);
        // No code has been set twice yet, so log.count(2) is still zero.
        EXPECT_EQ(log.count(2), 0);
    }
    // Destroying the engine removed its codes, so the next cmTCPData reaches no handler and adds
    // nothing to seen.
    EXPECT_EQ(f.commandCodes(), std::vector<int>{cmCopy});
    f.ReceiveDispatchData(cmTCPData, "1020def");
    f.ReceiveDispatchData(cmCopy, "");
    EXPECT_EQ(seen, (std::vector<std::string>{"engine 1020abc", "view"}));

    FrameCommands engine(f);
    engine.set(cmPrint, [&](const std::string &) { seen.push_back("engine print"); });
    f.setCommand(cmPrint,
                 [&](const std::string &, std::intptr_t &) { seen.push_back("view print"); });
    // Setting cmPrint on the frame after the engine set it is the duplicate that log.count(2)
    // counts. From then on the view's handler is the one that runs.
    EXPECT_EQ(log.count(2), 1);
    f.ReceiveDispatchData(cmPrint, "");
    EXPECT_EQ(seen.back(), "view print");
    // The view's command is not the engine's to take away.
    f.dropCommands(&engine);
    EXPECT_TRUE(f.handles(cmPrint));
}

// The notices each window kind gives, by its data.
TEST_F(DeskFrameTest, NoticesAreTheWindowsData)
{
    struct Case {
        const char *window;
        FrameNotices notices;
        int tag;
        std::vector<std::pair<int, std::string>> expected; // after activate, deactivate, close
    };
    // The handle as decimal text, which the deactivate and close notices carry.
    const std::string h = std::to_string(window.Handle());
    FrameNotices quote;
    quote.close = FrameNotices::Close::OwnTag;
    FrameNotices trade;
    trade.activate = true;
    trade.activateCode = "11";
    trade.activateNumber = 100;
    trade.close = FrameNotices::Close::Code;
    trade.closeCode = "11";
    FrameNotices inquiry = trade;
    inquiry.activateCode = "14";
    inquiry.activateNumber = 0;
    inquiry.closeCode = "14";
    inquiry.deactivate = true;
    // Close::OwnTag sends the tag given to FormClose, while Close::Code sends closeCode; both are
    // followed by the handle. Activation sends code and number, and deactivation sends the handle
    // alone, only when enabled. Default notices send nothing.
    const Case cases[] = {
        {"quote", quote, 1012, {{cmFormClose, "1012," + h}}},
        {"trade", trade, 102, {{cmFormActivate, "11,100"}, {cmFormClose, "11," + h}}},
        {"inquiry",
         inquiry,
         103,
         {{cmFormActivate, "14,0"}, {cmFormDeactivate, h}, {cmFormClose, "14," + h}}},
        {"automatic trade", FrameNotices{}, 505, {}},
    };
    for (const Case &c : cases) {
        main.clear();
        FrameSpec spec;
        spec.notices = c.notices;
        DeskFrame f(spec, window.Handle());
        f.FormActivate();
        f.FormDeactivate();
        f.FormClose(c.tag);
        std::vector<std::pair<int, std::string>> got;
        // wParam carries the command code and text carries the notice's payload.
        for (const WindowMessage &m : main.received)
            got.emplace_back(int(m.wParam), m.text);
        EXPECT_EQ(got, c.expected) << c.window;
    }
}

TEST_F(DeskFrameTest, DialogLinks)
{
    MessageSink owner, dialog;
    DeskFrame d(FrameSpec{}, dialog.Handle());
    // The owner is given as decimal text and read back as a handle.
    d.SetOwner(std::to_string(owner.Handle()));
    EXPECT_EQ(d.Owner(), owner.Handle());
    EXPECT_TRUE(d.ReportToOwner(cmConfirmSend, "Q0001T000100012"));
    EXPECT_TRUE(d.ReportToOwner(cmDialogReply, "3x6    Q0001FB"));
    EXPECT_TRUE(DeskFrame::SendToDialog(dialog.Handle(), cmDialogReply, "rec"));
    EXPECT_TRUE(DeskFrame::SendToDialog(dialog.Handle(), cmInquiryConfirm, ""));
    EXPECT_TRUE(DeskFrame::BringDialogToFront(dialog.Handle()));
    // Delivers posted messages before the test counts what each window received.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(owner.received.size(), 2u);
    EXPECT_EQ(owner.received[0].wParam, cmConfirmSend);
    EXPECT_EQ(owner.received[1].text, "3x6    Q0001FB");
    // The dialog received the two SendToDialog messages in order, then WM_BRINGTOFRONT as its own
    // message type rather than a command code.
    ASSERT_EQ(dialog.received.size(), 3u);
    EXPECT_EQ(dialog.received[0].wParam, cmDialogReply);
    EXPECT_EQ(dialog.received[1].wParam, cmInquiryConfirm);
    EXPECT_EQ(dialog.received[2].msg, WM_BRINGTOFRONT);
    // A closed owner is not written to; a handle that is no number is none.
    d.SetOwner("12x");
    EXPECT_FALSE(d.ReportToOwner(cmDialogReply, ""));
    EXPECT_FALSE(DeskFrame::SendToDialog(0, cmDialogReply, ""));
}

TEST(LayoutText, SplitAtTheFirstComma)
{
    std::string file = "keep", section = "keep";
    // The text is split at the first comma only, so later commas stay in the section: a,b,c gives
    // a and b,c.
    EXPECT_TRUE(SplitLayoutText("/a/b.ini,MDIForm2", file, section));
    EXPECT_EQ(file, "/a/b.ini");
    EXPECT_EQ(section, "MDIForm2");
    EXPECT_TRUE(SplitLayoutText("a,b,c", file, section));
    EXPECT_EQ(section, "b,c");
    file = section = "keep";
    // Without a comma the call returns false and leaves both outputs as they were.
    EXPECT_FALSE(SplitLayoutText("no comma", file, section));
    EXPECT_EQ(file, "keep");
}

TEST(ReplyWaits, OneShotAndTickCounter)
{
    OneShotWait once(30000);
    int expired = 0;
    once.setOnExpired([&] { ++expired; });
    // A tick before start does nothing.
    once.tick(); // not started
    once.start();
    EXPECT_TRUE(once.running());
    once.tick();
    once.tick();
    // By the second tick after start, the wait has expired once and stopped itself.
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(once.running());
    once.setInterval(0); // an interval of 0 never runs
    once.start();
    EXPECT_FALSE(once.running());

    TickWait ticks;
    std::vector<int> seen;
    ticks.setOnTick([&](int n) { seen.push_back(n); });
    ticks.setOnExpired([&] { seen.push_back(-1); });
    // Counting to 3, five ticks report 1, 2 and 3, then one expiry (-1). Once the wait stops,
    // later ticks report nothing.
    ticks.start(3);
    for (int i = 0; i < 5; ++i)
        ticks.tick();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, -1}));
    EXPECT_FALSE(ticks.running());
}

} // namespace
