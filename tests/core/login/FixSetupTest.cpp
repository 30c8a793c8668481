/*
 * Tests the FIX settings dialog, both its model and its window, against a temporary
 * KORZClient.ini. FormCreate fills the fields from the ini: ports and heartbeat default when
 * absent, the sender IDs are derived from msgSenderID, and the file host follows the message host.
 * It also writes the Profile key at once. Edits to one field move the linked ones, and OK checks
 * every field before writing all the keys. The window adds a detail panel, opened with
 * Shift+Ctrl+F12, that must stay on screen.
 */
#include "CoreTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/FixSetupModel.h"
#include "core/login/TfrmFixSetup.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

class FixSetup : public ::testing::Test
{
  protected:
    std::string fix(const char *key) const
    {
        // The key is read back from the ini on every call; "<missing>" lets a test show that a key
        // was never written.
        return IniFile(ini).value("FIX", key).value_or("<missing>");
    }
    korztest::TempFiles files;
    ScriptedMessageBoxes boxes;
    // Members are initialised in declaration order, so files must come before ini and dir.
    std::string ini =
        files.write("KORZClient.ini", {"[FIX]", "msgSenderID=KORZT011", "msgHost=10.1.1.1",
                                       "FileHost=10.2.2.2", "fileSenderID=OTHER"});
    // The empty name gives the temporary folder with a trailing "/", so dir + "RazArav.ini" lies
    // inside it.
    std::string dir = files.path("");
};

} // namespace

TEST_F(FixSetup, OpensWithTheLinkedFieldsAndWritesTheProfileAtOnce)
{
    FixSetupModel m(ini, dir);
    m.FormCreate();
    EXPECT_EQ(m.edHeartBeat, "6");
    EXPECT_EQ(m.edMsgPort, "21188");
    EXPECT_EQ(m.edFilePort, "21288");
    EXPECT_EQ(m.edtGatewayIpAddress, "10.1.1.1");
    EXPECT_EQ(m.edFileHost, "10.1.1.1"); // follows the message host
    EXPECT_EQ(m.edtFIXSenderID, "KORZT01");
    EXPECT_EQ(m.edMsgSenderID, "KORZT011");
    EXPECT_EQ(m.edFileSenderID, "KORZT013");
    EXPECT_EQ(m.edMsgTargetID, "MsgSvr");
    EXPECT_EQ(m.edFileTargetID, "FileSvr");
    EXPECT_FALSE(m.detailShown);
    // Written although nothing was confirmed.
    EXPECT_EQ(fix("Profile"), dir + "RazArav.ini");

    m.edtFIXSenderIDChange("ABCDEFG");
    EXPECT_EQ(m.edMsgSenderID, "ABCDEFG1");
    EXPECT_EQ(m.edFileSenderID, "ABCDEFG3");
    m.edtGatewayIpAddressChange("127.0.0.9");
    EXPECT_EQ(m.edMsgHost, "127.0.0.9");
    EXPECT_EQ(m.edFileHost, "127.0.0.9");
    // Changing the message host alone moves only the file host; the gateway address keeps its
    // value.
    m.edMsgHostChange("127.0.0.8");
    EXPECT_EQ(m.edFileHost, "127.0.0.8");
    EXPECT_EQ(m.edtGatewayIpAddress, "127.0.0.9");

    // A sender identifier of exactly seven characters fills no FIX field.
    korztest::writeFileBytes(ini, "[FIX]\r\nmsgSenderID=KORZT01\r\nHeartBeat=abc\r\n");
    FixSetupModel seven(ini, dir);
    seven.FormCreate();
    EXPECT_EQ(seven.edtFIXSenderID, "");
    EXPECT_EQ(seven.edMsgSenderID, "KORZT01");
    // A heartbeat of "abc" falls back to "6".
    EXPECT_EQ(seven.edHeartBeat, "6");
}

TEST_F(FixSetup, OkChecksThenWritesEveryKey)
{
    struct Case {
        // A pointer to member lets one loop spoil a different field in each case.
        std::string FixSetupModel::*field;
        const char *value;
        const char *box;
    };
    const Case cases[] = {
        {&FixSetupModel::edMsgHost, "", "請填寫正確 Message Channel 參數"},
        {&FixSetupModel::edFileSenderID, "", "請填寫正確 File Channel 參數"},
        {&FixSetupModel::edMsgPort, "abc", "Message Channel Port 應為數字"},
        {&FixSetupModel::edMsgPort, "-1", "Message Channel Port 應為數字"},
        {&FixSetupModel::edFilePort, "2x", "File Channel Port 應為數字"},
        {&FixSetupModel::edHeartBeat, "", "HeartBeat 應為數字"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh model with one bad field. FormCreate has already written Profile,
        // so a still-missing msgPort shows that the refused OK wrote nothing.
        FixSetupModel m(ini, dir);
        m.FormCreate();
        m.*c.field = c.value;
        boxes.clear();
        EXPECT_FALSE(m.btOKClick()) << c.box;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        EXPECT_EQ(fix("msgPort"), "<missing>") << c.box;
    }
    FixSetupModel m(ini, dir);
    m.FormCreate();
    m.edBasePath = "/tmp/fixlog";
    EXPECT_TRUE(m.btOKClick());
    EXPECT_EQ(fix("msgSenderID"), "KORZT011");
    EXPECT_EQ(fix("msgHost"), "10.1.1.1");
    EXPECT_EQ(fix("msgPort"), "21188");
    EXPECT_EQ(fix("fileSenderID"), "KORZT013");
    EXPECT_EQ(fix("FileHost"), "10.1.1.1");
    EXPECT_EQ(fix("FilePort"), "21288");
    EXPECT_EQ(fix("BasePath"), "/tmp/fixlog");
    EXPECT_EQ(fix("HeartBeat"), "6");
    // The existing key keeps its spelling: one fileSenderID line, not two.
    EXPECT_EQ(korztest::readFileBytes(ini).find("FileSenderID"), std::string::npos);
}

// Put low on the screen (as centred on a main window 768 pixels high), the
// dialog grows with its details past the screen's bottom: it moves up onto
// the screen whole, at its grown size.
TEST_F(FixSetup, ItsDetailsStayOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TfrmFixSetup w(ini, dir);
    // The dialog is placed 20 pixels above the bottom of the available area, so it fits while its
    // details are closed.
    w.move(screen.left() + 40, screen.bottom() - w.frameGeometry().height() - 20);
    w.Show();
    const int closed = w.height();
    ASSERT_TRUE(screen.contains(w.frameGeometry()));
    QTest::keyClick(&w, Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
    // Posted events are flushed so that any move the opening queued has taken effect before the
    // geometry is read.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(w.DetailPanel->isVisible());
    EXPECT_GT(w.height(), closed + 100);
    EXPECT_TRUE(screen.contains(w.frameGeometry()))
        << w.frameGeometry().bottom() << " below " << screen.bottom();
    // The dialog moves only vertically.
    EXPECT_EQ(w.x(), screen.left() + 40);
}

TEST_F(FixSetup, WindowFollowsTypingAndOpensItsDetailsWithShiftCtrlF12)
{
    TfrmFixSetup w(ini, dir);
    w.Show();
    EXPECT_EQ(w.Tag(), 1000);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.DetailPanel->isVisibleTo(&w));
    QTest::keyClick(&w, Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(w.DetailPanel->isVisibleTo(&w));
    EXPECT_EQ(w.Button6->text(), QString::fromUtf8("隱 藏"));

    w.edtFIXSenderID->clear();
    // Typing through QTest runs the same change handlers a user's keystrokes would.
    QTest::keyClicks(w.edtFIXSenderID, QStringLiteral("ABCDEFG"));
    EXPECT_EQ(w.edMsgSenderID->text(), QStringLiteral("ABCDEFG1"));
    EXPECT_EQ(w.edFileSenderID->text(), QStringLiteral("ABCDEFG3"));
    w.edtGatewayIpAddress->clear();
    QTest::keyClicks(w.edtGatewayIpAddress, QStringLiteral("127.0.0.5"));
    EXPECT_EQ(w.edMsgHost->text(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(w.edFileHost->text(), QStringLiteral("127.0.0.5"));
    w.edMsgPort->setText(QStringLiteral("31188"));
    // With valid fields, OK shows no box, writes the typed values and closes the window.
    w.btOK->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(fix("msgSenderID"), "ABCDEFG1");
    EXPECT_EQ(fix("msgPort"), "31188");
    EXPECT_FALSE(IsWindow(w.Handle())); // closed and freed
}
