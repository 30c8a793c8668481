// Where every received record goes, what a sent record looks like in the log,
// and the main window's requests of the windows.
#include "core/main/RecordDispatcher.h"
#include "CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "LoginTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginSetup.h"
#include "core/login/LoginTable.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"
#include "platform/ClientFiles.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// FunCode + FormID (key padded to 8) + MsgTime + ErrorCode + body.
std::string rec(const std::string &code, const std::string &key = "0000",
                const std::string &err = "0000", const std::string &body = "")
{
    // Builds a received record in the host's layout. The 4-byte function code, the key left-padded
    // with '0' to 8 bytes, the fixed time "093000" and the 4-byte error code make a 22-byte
    // header, and the body starts after it. For example, rec("0513") gives "0513" + "00000000" +
    // "093000" + "0000", 22 bytes with no body, and a key of "IRS " becomes "0000IRS ".
    return code + PadLeft(key, 8, '0') + "093000" + err + body;
}

// Fixture for a logged-in session. It holds one recording window for each tag the tests address,
// and order lists the tags of the windows that receive a cmTCPData dispatch, in the order they
// receive it.
class Dispatch : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The user types 1, 2, 4 and 8 below each give a single product, and they add up to this
        // 15.
        objs.user.SetUserType("15"); // all four desks
        // Records that arrive before login are dropped, except the login reply, so every test
        // starts logged in.
        session.State.LoggedIn = true;
        // Tag 85 is the window that the refused-login case reads. The other tags are the targets
        // listed for the broadcast codes.
        for (int tag : {82,  101, 201, 301, 401, 102, 202, 302, 402, 105, 205, 305,
                        405, 106, 206, 306, 406, 209, 403, 505, 506, 507, 508, 85}) {
            windows.push_back(std::make_unique<RecordingForm>(tag));
            RecordingForm *w = windows.back().get();
            // Only WM_DISPATCHDATA messages carrying cmTCPData are counted, so other messages to a
            // window leave order untouched. The windows are held by unique_ptr, so the w captured
            // here stays valid while the vector grows.
            w->onMessage = [this, w](const WindowMessage &m) {
                if (m.msg == WM_DISPATCHDATA && m.wParam == cmTCPData)
                    order.push_back(w->Tag());
            };
        }
    }
    // Looks a window up by tag. It throws when none has that tag, so a wrong tag fails the test
    // instead of returning a dangling reference.
    RecordingForm &window(int tag)
    {
        for (auto &w : windows)
            if (w->Tag() == tag)
                return *w;
        throw std::runtime_error("no window");
    }

    ClientObjects objs;
    FakePort port;
    // Built on port, which is declared above it and so is constructed first.
    TMainSession session{port};
    // Collects each download the dispatcher asks for as the text "down <FormID> <code> <path>".
    RecordingFileQueue files;
    std::vector<std::unique_ptr<RecordingForm>> windows;
    std::vector<int> order;
};

} // namespace

// Each broadcast must reach exactly the listed windows in the listed order, because the whole
// order vector is compared.
TEST_F(Dispatch, BroadcastsGoToTheirWindowsByTag)
{
    struct Case {
        std::string code;
        std::vector<int> tags;
    } cases[] = {
        {"0513", {102, 505}}, {"0533", {202, 506}},
        {"0553", {302, 507}}, {"0573", {402, 508}},
        {"0543", {209}},      {"0516", {106}},
        {"0536", {206}},      {"0556", {306}},
        {"0576", {406}},      {"0522", {105}},
        {"0542", {205}},      {"0562", {305}},
        {"0582", {405}},      {"0585", {401, 403, 402}},
        {"0588", {82}},       {"0590", {101, 201, 301, 401}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each code, so each case sees only its own deliveries.
        order.clear();
        session.Dispatcher().DispatchHostRecord(rec(c.code, "0000", "0000", "0"));
        EXPECT_EQ(order, c.tags);
    }
    // A second 0590 with a different body checks that a window receives the record text unchanged,
    // header included.
    const std::string r = rec("0590", "0000", "0000", "3");
    session.Dispatcher().DispatchHostRecord(r);
    EXPECT_EQ(window(101).got.back().text, r);
}

// With user type 2, the 0513, 0553 and 0573 broadcasts reach no window, while 0533 still reaches
// both of its windows.
TEST_F(Dispatch, ProductBroadcastsNeedTheDeskRight)
{
    objs.user.SetUserType("2"); // IRS only
    for (const char *code : {"0513", "0553", "0573"})
        session.Dispatcher().DispatchHostRecord(rec(code));
    EXPECT_TRUE(order.empty());
    session.Dispatcher().DispatchHostRecord(rec("0533"));
    EXPECT_EQ(order, (std::vector<int>{202, 506}));
}

// Each product applies its own quote-book broadcast into its own book, and its
// inquiries open its own answer window, for a user with that product's right
// alone.
TEST_F(Dispatch, EachProductTakesItsOwnBookAndInquiries)
{
    // The option book broadcast addresses bond B000001, so the bond is given a strike before the
    // broadcast arrives.
    objs.opt.TradeBonds["B000001"].Strikes = {"100.00"};
    // Body up to the count of book entries (0): the product's key, the side.
    struct Product {
        // digit is the first digit of the product's inquiry code (digit + "102"), userType is the
        // right that enables this product alone, and answerMenu is the menu clicked to open the
        // product's answer window.
        std::string digit, userType, book, bookBody, answerMenu;
        std::function<int()> bookNodes;
    } products[] = {
        {"1", "1", "0513", "X0306S010", "mnuFraInquiryC",
         [this] { return int(objs.fra.FraQuoteNodes.size()); }},
        {"2", "2", "0533", "X0503B010", "mnuIRSInquiryC",
         [this] { return objs.irs.QuoteNodes.Count(); }},
        {"3", "4", "0553", "XB00000101B0", "mnuForInquiryC",
         [this] { return objs.bfor.QuoteNodes.Count(); }},
        {"4", "8", "0573", "XB0000010201CB0", "mnuOptInquiryC",
         [this] { return objs.opt.QuoteNodes.Count(); }},
    };
    const std::string inquiryBody = "I0001V09TxxxxxxxxxxT0042";
    for (const Product &user : products) {
        SCOPED_TRACE(user.answerMenu);
        objs.user.SetUserType(user.userType);
        // Nodes stay in the books from earlier rounds, so each round measures growth from its own
        // starting counts.
        std::vector<int> nodesBefore;
        for (const Product &p : products)
            nodesBefore.push_back(p.bookNodes());
        // Cleared so that only this round's menu clicks are checked.
        port.events.clear();
        for (const Product &p : products) {
            session.Dispatcher().DispatchHostRecord(rec(p.book, "0000", "0000", p.bookBody));
            session.Dispatcher().DispatchHostRecord(
                rec(p.digit + "102", "0000", "0000", inquiryBody));
        }
        // Only the enabled product's book grows, by exactly one node, and every other book is
        // unchanged.
        for (size_t i = 0; i < std::size(products); ++i)
            EXPECT_EQ(products[i].bookNodes() - nodesBefore[i], &products[i] == &user ? 1 : 0)
                << products[i].book;
        // Exactly one click is expected, on the enabled product's answer menu, so the other
        // products' inquiries open nothing.
        EXPECT_EQ(port.events, std::vector<std::string>{"click " + user.answerMenu});
    }
}

TEST_F(Dispatch, RepliesGoByKeyAndClosedWindowsLoseThem)
{
    RecordingForm trade(102);
    LogRecorder log;
    // 22 header bytes plus 1478 body bytes make a 1500-byte reply addressed by the window's own
    // key.
    const std::string reply = rec("1104", trade.key, "0000", std::string(1478, 'x'));
    session.Dispatcher().DispatchHostRecord(reply);
    ASSERT_EQ(trade.got.size(), 1u);
    EXPECT_EQ(trade.got[0].text, reply); // a long record arrives whole
    EXPECT_EQ(trade.got[0].command, cmTCPData);

    // Quote-list replies for a window's own query go to the window too.
    session.Dispatcher().DispatchHostRecord(rec("0512", trade.key, "0000", "ABC"));
    // A 0512 under a window's key is a reply for that window. Unlike 0512 under the main window's
    // key 00000000, it starts no download.
    EXPECT_EQ(trade.got.size(), 2u);
    EXPECT_TRUE(files.requests.empty());

    // Key 9876 belongs to no window, so the record is only logged with the closed-window message.
    session.Dispatcher().DispatchHostRecord(rec("0999", "9876"));
    EXPECT_TRUE(log.has(big5("視窗已關閉，無法轉送訊息"), 0));
}

TEST_F(Dispatch, ShortRecordsAndRecordsBeforeLoginAreDropped)
{
    LogRecorder log;
    // Four bytes is shorter than the 22-byte header. The log shows the limit and the actual
    // length, 4, in brackets.
    session.Dispatcher().DispatchHostRecord("0590");
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(log.has("GetFunCode < 22[4]", 1));

    // Logged out: a broadcast is now dropped after being logged.
    session.State.LoggedIn = false;
    session.Dispatcher().DispatchHostRecord(rec("0513"));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(log.contains(rec("0513"))); // logged at receipt all the same
    // The login reply passes: a refused login tells the login window.
    ScriptedMessageBoxes boxes;
    // The login reply under key VQR with error 0003 still passes. It stops the login timer and
    // hands the bare error code to window 85 without any message box.
    session.Dispatcher().DispatchHostRecord(rec("0202", "VQR", "0003"));
    EXPECT_TRUE(port.has("stop login timer"));
    EXPECT_EQ(window(85).got.back().text, "0003");
    EXPECT_EQ(boxes.count(), 0);
}

// Notices under the main window's key 00000000 turn their body's file code into a download for
// that key. 0115 maps known codes to fixed file names in the system folder, and the quote notices
// download into the download folder under the code's own name.
TEST_F(Dispatch, MainWindowFileNoticesStartDownloads)
{
    const std::string sys = objs.sys(), down = objs.down();
    struct Case {
        std::string record;
        std::string request; // empty: none
    } cases[] = {
        {rec("0115", "0000", "0000", "004"), "down 00000000 004 " + sys + "Login.tbl"},
        {rec("0115", "0000", "0000", "022"), "down 00000000 022 " + sys + "UserQuota.txt"},
        {rec("0115", "0000", "0000", "777"), ""},
        {rec("0512", "0000", "0000", "F12"), "down 00000000 F12 " + down + "F12"},
        {rec("0545", "0000", "0000", "P45"), "down 00000000 P45 " + down + "P45"},
        {rec("0584", "0000", "0000", "B84"), "down 00000000 B84 " + down + "B84"},
        {rec("0584", "0000", "0012", "B85"), ""},
        {rec("0596", "IRS ", "0000", "123"), "down 00000000 123 " + sys + "IrsDailyTrades.dat"},
        {rec("0596", "OPT ", "0000", "124"), "down 00000000 124 " + sys + "OptDailyTrades.dat"},
        {rec("0596", "IRS ", "0001", "125"), ""},
        {rec("0599", "0000", "0000", "Q99"), "down 00000000 Q99 " + down + "Q99"},
        // A file code must be three letters or digits to name a file.
        {rec("0599", "0000", "0000", "../"), ""},
        {rec("0512", "0000", "0000", "/et"), ""},
        {rec("0599", "0000", "0000", "A"), ""},
        // A notice fetches its own file only: never one of the login's files,
        // nor one another notice names.
        {rec("0552", "0000", "0000", "001"), ""},
        {rec("0572", "0000", "0000", "004"), ""},
        {rec("0584", "0000", "0000", "022"), ""},
        {rec("0532", "0000", "0000", "U01"), ""},
        {rec("0512", "0000", "0000", "999"), ""},
        {rec("0599", "0000", "0000", "003"), ""},
        {rec("0596", "FRA ", "0000", "001"), ""},
        {rec("0532", "0000", "0000", "F12"), ""},
        {rec("0572", "0000", "0000", "B85"), ""},
        {rec("0584", "0000", "0000", "P45"), ""},
        // The same notice naming its file again, and a file offered by the
        // code of one under way: one more fetch after it, asked for when it
        // ends.
        {rec("0512", "0000", "0000", "F12"), ""},
        {rec("0599", "0000", "0000", "F12"), ""},
    };
    // Each case is checked alone: it must ask for exactly its one download, or for none.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        files.requests.clear();
        session.Dispatcher().DispatchHostRecord(c.record);
        if (c.request.empty())
            EXPECT_TRUE(files.requests.empty());
        else
            EXPECT_EQ(files.requests, std::vector<std::string>{c.request});
    }
    // Each notice remembers the code it named. The IRS, forward and option notices here only named
    // refused codes, so their codes stay empty.
    EXPECT_EQ(session.State.FraQuoteCode, "F12");
    EXPECT_EQ(session.State.PublicQuoteCode, "P45");
    EXPECT_EQ(session.State.NoticeCode, "B85"); // remembered with an error too
    EXPECT_EQ(session.State.IrsQuoteCode, "");
    EXPECT_EQ(session.State.ForQuoteCode, "");
    EXPECT_EQ(session.State.OptQuoteCode, "");

    files.requests.clear();
    // Completing the F12 transfer releases the repeat that was queued behind it, and exactly one
    // more request follows.
    session.Dispatcher().FileTransferAck("00000000", "F12", "0000", "Successful");
    EXPECT_EQ(files.requests, std::vector<std::string>{"down 00000000 F12 " + down + "F12"});

    // 0597: the announcements again; the old file stays until the new one
    // takes its place whole.
    writeFileBytes(sys + "Bulletin.dat", "old");
    files.requests.clear();
    // 0597 asks again for the announcements under code 003. The request alone does not replace the
    // existing Bulletin.dat.
    session.Dispatcher().DispatchHostRecord(rec("0597"));
    EXPECT_EQ(files.requests,
              std::vector<std::string>{"down 00000000 003 " + sys + "Bulletin.dat"});
    EXPECT_EQ(readFileBytes(sys + "Bulletin.dat"), "old");
}

TEST_F(Dispatch, InquiriesOpenTheAnswerWindowOrReachIt)
{
    // P102: body to byte 46 (dealer at 28-31, ticket at 42-46).
    const std::string body = "I0001" + std::string("V09T") + "xxxxxxxxxx" + "T0042";
    const std::string inquiry = rec("1102", "0000", "0000", body);

    // No answer window is open, so the inquiry clicks the answer menu and dispatches to no window.
    session.Dispatcher().DispatchHostRecord(inquiry);
    EXPECT_TRUE(port.has("click mnuFraInquiryC"));
    EXPECT_TRUE(order.empty()); // the new window queries for itself

    // An answer window registered with the port as child 104. Because it is minimized, the test
    // can show that an inquiry restores it to Normal and hands it the whole record.
    RecordingForm answer(104);
    answer.setWindowState(Form::State::Minimized);
    port.children[104] = &answer;
    session.Dispatcher().DispatchHostRecord(inquiry);
    EXPECT_EQ(answer.WindowState(), Form::State::Normal);
    ASSERT_EQ(answer.got.size(), 1u);
    EXPECT_EQ(answer.got[0].text, inquiry);

    // 1112 also reaches the open answer window. The 2112 below finds no window for its tag and is
    // only logged.
    session.Dispatcher().DispatchHostRecord(rec("1112", "0000", "0000", body));
    EXPECT_EQ(answer.got.size(), 2u);
    LogRecorder log;
    session.Dispatcher().DispatchHostRecord(rec("2112", "0000", "0000", body));
    EXPECT_TRUE(log.has(big5("找不到 iTag"), 0));

    // Automatic refusal of a dealer of the chosen no-inquiry group.
    objs.fra.NoInquiryGroups = {{"****", "g", "V01T,V09T"}};
    objs.fra.RefuseGroupIndex = 0;
    objs.fra.AutoRefuse = true;
    // The fixed clock supplies the 101112 that appears in the refusal's time field.
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12)));
    // The refusal is one line sent to the port: "02", code 1103, key 00000000, the time, error
    // 0000, "1", then the inquiry's ticket T0042 and its I0001. The answer window's count stays at
    // 2.
    session.Dispatcher().DispatchHostRecord(inquiry);
    EXPECT_EQ(answer.got.size(), 2u);
    ASSERT_EQ(port.lines.size(), 1u);
    EXPECT_EQ(port.lines[0], "02" + std::string("1103") + "00000000" + "101112" + "0000" + "1" +
                                 "T0042" + "I0001");
    EXPECT_TRUE(log.has(big5("主：送出拒收詢價"), 0));

    // Without the desk right nothing happens at all.
    objs.user.SetUserType("0");
    port.events.clear();
    session.Dispatcher().DispatchHostRecord(rec("2102", "0000", "0000", body));
    EXPECT_TRUE(port.events.empty());
}

TEST_F(Dispatch, HostNoticesAndTheirBoxes)
{
    ScriptedMessageBoxes boxes;
    // LoginState 3 drops to 1 when the host link is lost. The children are closed and only the
    // listed menus stay enabled, without a logout.
    session.State.LoginState = 3;
    session.Dispatcher().DispatchHostRecord(rec("0298", "0000", "0000"));
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("資訊伺服器與VQR主機失去連線\r\n您將僅能使用部份功能！"));
    EXPECT_EQ(session.State.LoginState, 1);
    EXPECT_TRUE(port.has("close children"));
    // The folder was weighed at the login: the bond market board stays.
    EXPECT_EQ(port.enabled(),
              (std::set<std::string>{"mnuAux", "mnuReport", "mnuAnnouncement0", "N5", "mnuFra",
                                     "mnuFraTransactionQuery", "mnuIRS", "mnuIRSTransactionQuery",
                                     "mnuFor", "mnuForTransactionQuery", "mnuOpt",
                                     "mnuOptTransactionQuery"}));
    EXPECT_FALSE(port.has("logout"));

    // A box is expected only for the error codes listed with one. For those codes the box, the
    // logout and ForcedLogout go together, and every other code leaves all three off.
    struct Case {
        std::string code, err;
        const char *box; // nullptr: no box, no logout
    } cases[] = {
        {"0298", "0001", "系統已恢復連線，請重新登入！"},
        {"0298", "0002", "系統已恢復連線，請於三分鐘後重新登入！"},
        {"0298", "0003", nullptr},
        {"0204", "0001", "相同的使用者登入,您將被切斷連線！"},
        {"0204", "0004", "您的使用者帳號已被刪除,您將被切斷連線！"},
        {"0204", "0000", nullptr},
        {"0204", "0002", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + c.err);
        boxes.clear();
        port.events.clear();
        // Reset for each case, so a case only sees the ForcedLogout it caused itself.
        session.State.ForcedLogout = false;
        session.Dispatcher().DispatchHostRecord(rec(c.code, "0000", c.err));
        EXPECT_EQ(boxes.count(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        }
        EXPECT_EQ(port.has("logout"), c.box != nullptr);
        EXPECT_EQ(session.State.ForcedLogout, c.box != nullptr);
    }
}

TEST_F(Dispatch, SentRecordsAreLoggedWithoutPasswords)
{
    LogRecorder log;
    // The login record's fields fall at these offsets: the 22-byte header, the user "dealer01" at
    // 22-29, the password "Secret#1" at 30-37, then the rest.
    const std::string login = "0201" + std::string("0000 VQR") + "093000" + "0000" + "dealer01" +
                              "Secret#1" + "V02T" + "01000";
    // A child's request is sent as "02" + record. The log shows the record with its password
    // replaced by 8 asterisks.
    session.Dispatcher().WMChildRequest(cmTCPData, login);
    EXPECT_EQ(port.lines, std::vector<std::string>{"02" + login});
    // The 8 asterisks cover login bytes 30-37, which are bytes 32-39 of the logged line after its
    // "02" prefix.
    const std::string logged = "02" + login.substr(0, 30) + "********" + login.substr(38);
    EXPECT_TRUE(log.has(big5("送出 ") + "L01==>" + logged, 0));

    // The user maintenance record's password at 36-43, also when it comes back.
    const std::string maint = "0401" + std::string("00000012") + "093000" + "0000" + "V02T" +
                              "dealer02 " + "pw123456" + "rest";
    EXPECT_EQ(HostRecord::MaskPasswords(maint), maint.substr(0, 35) + "********" + "rest");
    // The same masking applies when the maintenance record is received and logged.
    session.Dispatcher().DispatchHostRecord(maint);
    // Neither password may appear in any logged line, sent or received.
    for (const auto &l : log.lines) {
        EXPECT_EQ(l.first.find("Secret#1"), std::string::npos) << l.first;
        EXPECT_EQ(l.first.find("pw123456"), std::string::npos) << l.first;
    }
    // A record cut inside the password shows none of it either.
    EXPECT_EQ(HostRecord::MaskPasswords(login.substr(0, 34)), login.substr(0, 30) + "********");
    // A broadcast's bytes at the same offsets are not a password, so the record comes back
    // unchanged.
    EXPECT_EQ(HostRecord::MaskPasswords("0513" + std::string(40, '1')),
              "0513" + std::string(40, '1'));
}

TEST_F(Dispatch, FileCompletionsGoToTheirRequester)
{
    RecordingForm query(105);
    LogRecorder log;
    // A FormID of "0000" + the window's key routes the completion to that window as cmFileDone.
    // Its text is the status, the code, "0" and "FileName".
    session.Dispatcher().FileTransferAck("0000" + query.key, "Q05", "0000", "ok");
    ASSERT_EQ(query.got.size(), 1u);
    EXPECT_EQ(query.got[0].command, cmFileDone);
    EXPECT_EQ(query.got[0].text, "0000Q050FileName");
    EXPECT_TRUE(log.has(" Code=Q05 Status=0000 Des=ok FormID=0000" + query.key, 0));

    // A closed window's completion is dropped; the keep-alive's normal result
    // is not logged.
    session.Dispatcher().FileTransferAck("00009876", "Q05", "0000", "ok");
    log.lines.clear();
    // Code 999 with status 0001 leaves no Code= line, while the same code with 0000 does. A later
    // 0001 logs the heartbeat line with its 60-second interval.
    session.Dispatcher().FileTransferAck("00000000", "999", "0001", "ok");
    EXPECT_FALSE(log.contains(" Code="));
    session.Dispatcher().FileTransferAck("00000000", "999", "0000", "ok");
    EXPECT_TRUE(log.has(" Code=999 Status=0000 Des=ok FormID=00000000", 0));
    session.Dispatcher().FileTransferAck("00000000", "999", "0001", "ok");
    EXPECT_TRUE(log.has("File Channel HeartBeating... Time Interval [ 60 Sec ]", 0));

    // The default profile's upload for a new user reaches nobody.
    session.Dispatcher().FileTransferAck("0000UPLD", "U01", "0000", "ok");
    EXPECT_EQ(query.got.size(), 1u);
}

TEST_F(Dispatch, ChildRequestsAndDealNotices)
{
    auto &d = session.Dispatcher();
    // Four notices into three panels, newest first: "4", "3", then the second notice, while the
    // first falls off. Each notice plays the sound.
    EXPECT_TRUE(d.WMChildRequest(cmDealNotice, big5("買進 1")));
    EXPECT_TRUE(d.WMChildRequest(cmDealNotice, big5("賣出 2")));
    EXPECT_TRUE(d.WMChildRequest(cmDealNotice, "3"));
    EXPECT_TRUE(d.WMChildRequest(cmDealNotice, "4"));
    EXPECT_EQ(port.panels, (std::array<std::string, 3>{"4", "3", big5("賣出 2")}));
    EXPECT_TRUE(port.has("sound"));

    EXPECT_TRUE(d.WMChildRequest(cmPrint, ""));
    EXPECT_TRUE(port.has("print"));
    EXPECT_TRUE(d.WMChildRequest(cmOpenUserMaintain, ""));
    EXPECT_TRUE(port.has("click mnuUserMaintain"));
    // Activation, deactivation, closing and the unknown code 400 are all accepted. The three codes
    // below return false.
    for (int code : {int(cmFormActivate), int(cmFormDeactivate), int(cmFormClose), 400})
        EXPECT_TRUE(d.WMChildRequest(code, "1,2"));
    for (int code : {cmLogin, cmLoginCancel, cmShowSystemLog})
        EXPECT_FALSE(d.WMChildRequest(code, ""));

    // A relogin logs out by force, then asks for the login menu by a posted request.
    EXPECT_TRUE(d.WMChildRequest(cmRelogin, ""));
    EXPECT_TRUE(session.State.ForcedLogout);
    EXPECT_TRUE(port.has("logout"));
    // The login-menu request is posted, not run inside WMChildRequest. It only shows once the
    // posted events are delivered.
    EXPECT_FALSE(port.has("posted " + std::to_string(cmLoginMenu)));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(port.has("posted " + std::to_string(cmLoginMenu)));
}

TEST_F(Dispatch, DailyDealsAreAppendedToOneFileOfTheRun)
{
    // The fixed date gives the file name AllDailyTrades-2024-03-01.dat in the log folder.
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12)));
    // Deals of different products go to the same file, each whole record followed by "\r\n".
    session.Dispatcher().DispatchHostRecord(rec("0595", "FRA ", "0000", "1A"));
    session.Dispatcher().DispatchHostRecord(rec("0595", "IRS ", "0000", "2B"));
    const std::string path = session.Dispatcher().DailyTradesPath();
    EXPECT_EQ(path, objs.ap->GetLogDir() + "AllDailyTrades-2024-03-01.dat");
    // Closes the file before it is read back.
    session.Dispatcher().CloseDailyTrades();
    EXPECT_EQ(readFileBytes(path), rec("0595", "FRA ", "0000", "1A") + "\r\n" +
                                       rec("0595", "IRS ", "0000", "2B") + "\r\n");
}

// A deal the file cannot take is logged with the file's own name and why.
TEST_F(Dispatch, AFailedDailyDealNamesTheFileAndWhy)
{
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12)));
    const std::string path = objs.ap->GetLogDir() + "AllDailyTrades-2024-03-01.dat";
    const std::string deal = rec("0595", "FRA ", "0000", "1A");
    // Two ways a write can fail: a folder standing at the file's name, or a file that cannot grow.
    const struct {
        const char *what;
        bool folder; // a folder at its name; else the file, on a full disk
        std::string why;
    } cases[] = {
        {"a folder at its name", true, ClientFiles::whyText(ClientFiles::Why::Folder)},
        {"a full disk", false, std::strerror(EFBIG)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Closes any file left open by the previous case, so its path can be removed and reopened.
        session.Dispatcher().CloseDailyTrades();
        // Clears the path whether the previous case left a folder or a file there.
        QDir(QString::fromStdString(path)).removeRecursively();
        QFile::remove(QString::fromStdString(path));
        if (c.folder)
            QDir().mkpath(QString::fromStdString(path));
        else
            session.Dispatcher().DispatchHostRecord(deal); // made, and kept open
        LogRecorder log;
        {
            // A size limit equal to the file's current size makes the next append fail with EFBIG.
            // The limit ends with this block, before the check.
            std::unique_ptr<FileSizeLimit> disk;
            if (!c.folder)
                disk = std::make_unique<FileSizeLimit>(readFileBytes(path).size());
            session.Dispatcher().DispatchHostRecord(deal);
        }
        // The log line at level 1 must name the path and the reason. On failure the last log line
        // is printed.
        EXPECT_TRUE(log.has(ClientFiles::cannot(ClientFiles::Act::Write, path, c.why), 1))
            << (log.lines.empty() ? "" : log.lines.back().first);
    }
    // Closes the file so later tests start without it open.
    session.Dispatcher().CloseDailyTrades();
}

namespace
{

// A product's file of the login and its broadcasts: the first restates a side
// the file holds (the host made the file after it), the second changes the
// other side after the file was made. Each carries its side's whole state, so
// applied after the file, both leave the book as the host has it.
struct LoginFile {
    const char *what;
    // reply is the notice naming the file, fileLine is the file's content, restated repeats a side
    // the file already holds, and changed replaces the other side.
    std::string reply, fileLine, restated, changed;
    std::function<std::string()> shown; // what the broadcasts address
    std::string after;                  // shown once the file and both are in
};

// A node's buy and sell entries.
std::string nodeSides(const TQNode *n)
{
    if (!n)
        return "none";
    std::string out;
    for (const auto *side : {&n->BuyList, &n->SellList}) {
        out += "[";
        for (const std::string &e : *side)
            out += e + ";";
        out += "]";
    }
    return out;
}

} // namespace

TEST_F(Dispatch, BroadcastsWhileALoginFileIsOnItsWayApplyAfterIt)
{
    objs.opt.TradeBonds["B000001"].Strikes = {"100.00"};
    // buy and sell are the file's two sides, while s1 and s2 are the sell side the changed
    // broadcast sends.
    const std::string buy = bookEntry("00001", "001.6500"), sell = bookEntry("00002", "001.7000"),
                      s1 = bookEntry("00091", "001.6800"), s2 = bookEntry("00092", "001.6900");
    // The expected book keeps the file's buy, which the restated broadcast repeats. The file's
    // sell entry is replaced by s1 and s2.
    const std::string book = "[" + buy + ";][" + s1 + ";" + s2 + ";]";
    const LoginFile logins[] = {
        {"FRA", rec("0512", "0000", "0000", "F12"), "010306" + buy + sell,
         rec("0513", "0000", "0000", "X0306B011" + buy),
         rec("0513", "0000", "0000", "X0306S012" + s1 + s2),
         [this] {
             // An empty FRA book shows as "none", like a missing node.
             return objs.fra.FraQuoteNodes.empty()
                        ? std::string("none")
                        : nodeSides(objs.fra.FraQuoteNodes.front().get());
         },
         book},
        {"IRS", rec("0532", "0000", "0000", "I32"), "010503" + buy + sell,
         rec("0533", "0000", "0000", "X0503B011" + buy),
         rec("0533", "0000", "0000", "X0503S012" + s1 + s2),
         [this] { return nodeSides(objs.irs.FindIrsNode("05", "03", "", "", "01")); }, book},
        {"IRS public", rec("0545", "0000", "0000", "P45"), "010503001.6500001.7000",
         rec("0543", "0000", "0000", "X0503B011001.6500"),
         rec("0543", "0000", "0000", "X0503S012001.6800001.6900"),
         [this] { return nodeSides(objs.irs.FindPublicNode("05", "03", "", "", "01")); },
         "[001.6500;][001.6800;001.6900;]"},
        {"bond forward", rec("0552", "0000", "0000", "B52"), "B00000101" + buy + sell,
         rec("0553", "0000", "0000", "XB00000101B1" + buy),
         rec("0553", "0000", "0000", "XB00000101S2" + s1 + s2),
         [this] { return nodeSides(objs.bfor.FindNode("B000001", "01", "", "")); }, book},
        {"bond option", rec("0572", "0000", "0000", "O72"), "B0000010201C" + buy + sell,
         rec("0573", "0000", "0000", "XB0000010201CB1" + buy),
         rec("0573", "0000", "0000", "XB0000010201CS2" + s1 + s2),
         [this] { return nodeSides(objs.opt.FindNode("B000001", "02", "100.00", "C")); }, book},
        {"traded option bonds", rec("0584", "0000", "0000", "N84"), "B000002Y02100.00  101.00  ",
         rec("0585", "0000", "0000", "B000002Y02100.00101.00"),
         rec("0585", "0000", "0000", "B000002N01102.50"),
         [this] {
             const auto it = objs.opt.TradeBonds.find("B000002");
             if (it == objs.opt.TradeBonds.end())
                 return std::string("none");
             // Shows the bond's flag as Y or N, followed by its strikes. The file line gives Y
             // with two strikes, and the changed broadcast leaves N with 102.50 alone.
             std::string out(1, it->second.Flag ? 'Y' : 'N');
             for (const std::string &s : it->second.Strikes)
                 out += " " + s;
             return out;
         },
         "N 102.50"},
    };

    // The login asks for every desk's files; the replies name them.
    for (int p = 0; p < 4; ++p)
        session.Table().QueryAllQuote(p);
    for (const LoginFile &f : logins)
        session.Dispatcher().DispatchHostRecord(f.reply);
    // One download for each of the six replies.
    ASSERT_EQ(files.requests.size(), std::size(logins)) << "each file asked for";
    for (const LoginFile &f : logins) {
        session.Dispatcher().DispatchHostRecord(f.restated);
        session.Dispatcher().DispatchHostRecord(f.changed);
        // While its file is awaited, a broadcast changes nothing that can be seen.
        EXPECT_EQ(f.shown(), "none") << f.what << ": nothing before its file";
    }
    for (const LoginFile &f : logins) {
        // The file code is the three body bytes after the 22-byte header of the reply.
        const std::string code = midText(f.reply, 23, 3);
        // Writes the content where the download would have put it. The completion below uses the
        // same "status + code + 0 + FileName" text as cmFileDone.
        writeFileBytes(objs.down() + code, f.fileLine + "\r\n");
        session.Login().HandleFileDone("0000" + code + "0FileName");
        // Once the file is applied, the held broadcasts follow it and give the host's book.
        EXPECT_EQ(f.shown(), f.after) << f.what;
    }
}

// A reply that names no file it could fetch ends the wait: what waited for it
// is applied there and then.
TEST_F(Dispatch, BroadcastsWaitNoLongerThanAFileThatWillNotCome)
{
    const std::string buy = bookEntry("00001", "001.6500");
    const struct {
        const char *what;
        int product; // whose files the login asks for
        std::string broadcast, reply;
        std::function<bool()> applied;
    } cases[] = {
        {"FRA, an unsafe file code", 0, rec("0513", "0000", "0000", "X0306B011" + buy),
         rec("0512", "0000", "0000", "/et"), [this] { return !objs.fra.FraQuoteNodes.empty(); }},
        {"IRS public quotes, an unsafe file code", 1,
         rec("0543", "0000", "0000", "X0503B011001.6500"), rec("0545", "0000", "0000", "../"),
         [this] { return objs.irs.FindPublicNode("05", "03", "", "", "01") != nullptr; }},
        {"traded option bonds, an error", 3, rec("0585", "0000", "0000", "B000002Y01100.00"),
         rec("0584", "0000", "0012", "N84"),
         [this] { return objs.opt.TradeBonds.count("B000002") == 1; }},
        {"bond forward, the base data's code", 2, rec("0553", "0000", "0000", "XB00000101B1" + buy),
         rec("0552", "0000", "0000", "001"),
         [this] { return objs.bfor.FindNode("B000001", "01", "", "") != nullptr; }},
        {"traded option bonds, the base data's code", 3,
         rec("0585", "0000", "0000", "B000003Y01100.00"), rec("0584", "0000", "0000", "001"),
         [this] { return objs.opt.TradeBonds.count("B000003") == 1; }},
    };
    // Each case starts a wait for one product, holds a broadcast, and then sends a reply that
    // names no fetchable file. The reply has an unsafe code, an error, or the base data's code
    // 001.
    for (const auto &c : cases) {
        session.Table().QueryAllQuote(c.product);
        session.Dispatcher().DispatchHostRecord(c.broadcast);
        EXPECT_FALSE(c.applied()) << c.what;
        session.Dispatcher().DispatchHostRecord(c.reply);
        EXPECT_TRUE(c.applied()) << c.what;
    }
    // None of the replies asked for a download.
    EXPECT_TRUE(files.requests.empty());
}
