/*
 * Drives the user-maintenance window against a user file that SetUp writes fresh for every test:
 * three users of firm 0001, where boss's rights value checks today's Manager box and newuser has
 * status 'F'. open fills in the logged-in user, builds the window, lets it post its query, clears
 * the records and loads the file through DownloadTestFile. Tests click buttons and type into
 * edits, then read the records MainStandIn captured at fixed byte offsets. Replies come back
 * through ReceiveDispatchData, and ScriptedMessageBoxes records every box text.
 */
#include "admin/TfrmUserMaintain.h"
#include "../desks/DeskTestSupport.h"
#include "CutTexts.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Builds one user line for firm 0001 with the name equal to the ID and today's rights and status
// equal to the next day's; a test changes single fields (dealer, statusNext) afterwards.
UserInfo lineUser(const char *id, const char *number, std::uint32_t rights, char status)
{
    UserInfo u;
    u.dealer = "0001";
    u.number = number;
    u.id = id;
    u.name = id;
    u.rightsToday = u.rightsNext = rights;
    u.statusToday = u.statusNext = status;
    return u;
}

class UserMaintainView : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Tests that need other users append to or rewrite this file before calling open, because
        // open is what reads it.
        const std::string file = env.ap->GetDownLoadDir() + "testUserData.txt";
        QDir().mkpath(QString::fromStdString(env.ap->GetDownLoadDir()));
        std::ofstream f(file, std::ios::binary);
        f << UserLineText(lineUser("boss", "10001", 2147483663u, 'A')) << "\r\n"
          << UserLineText(lineUser("dealer1", "10002", 15, 'A')) << "\r\n"
          << UserLineText(lineUser("newuser", "10003", 15, 'F')) << "\r\n";
    }
    // The logged-in user is filled in before the window is built. firstLogin becomes LoginKind "F"
    // or "N", and firmIrs is the only firm right a test turns off.
    void open(const char *id, bool manager, bool firstLogin, bool firmIrs = true)
    {
        env.user.UserID = id;
        env.user.IsManager = manager;
        env.user.LoginKind = firstLogin ? "F" : "N";
        env.user.FirmFra = env.user.FirmFor = env.user.FirmOpt = true;
        env.user.FirmIrs = firmIrs;
        w = std::make_unique<TfrmUserMaintain>();
        QCoreApplication::processEvents(); // the query it posts to itself
        // Drops the posted query's record, so tests count only the records they cause themselves.
        main.clear();
        w->DownloadTestFile();
        QCoreApplication::processEvents(); // a first login's modify
    }
    korztest::LoggedInDealer env;
    korztest::MainStandIn main;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TfrmUserMaintain> w;
};

} // namespace

TEST_F(UserMaintainView, AFirstLoginMustSetAPasswordAndLogsInAgain)
{
    open("newuser", false, true);
    // A first login opens straight into Modifying with the firm list disabled.
    ASSERT_EQ(w->engine().state(), UserState::Modifying);
    EXPECT_FALSE(w->CboBrokerID->isEnabled());
    EXPECT_TRUE(w->btnUserModify->isChecked());
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請修改密碼！"));
    EXPECT_TRUE(main.records().empty());

    w->edtUserPwd->setText("fresh12");
    w->edtUserpwdConfirm->setText("fresh12");
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    ASSERT_EQ(main.records().size(), 1u);
    const std::string rec = main.lastRecord();
    EXPECT_EQ(rec.substr(0, 4), "0401");
    // From byte 22 come the five-byte number, then the ID and the password, each padded to eight:
    // "newuser" and "fresh12" both take one trailing space.
    EXPECT_EQ(rec.substr(22, 5 + 8 + 8), "10003newuser fresh12 ");
    // The two bytes at 105 hold the same 'F' pair that newuser's line has for today and the next
    // day.
    EXPECT_EQ(rec.substr(105, 2), "FF");
    // The last byte is 'M' for this modify and 'I' for an add.
    EXPECT_EQ(rec.back(), 'M');
    EXPECT_EQ(w->engine().state(), UserState::ModifySent);

    // The reply echoes the 14 bytes after the record's command code. The relogin request is
    // posted, so events are processed before it is counted.
    w->deskFrame().ReceiveDispatchData(cmTCPData, "0402" + rec.substr(4, 14) + "0000");
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("密碼已設定成功\r\n請重新使用新設密碼登入！"));
    QCoreApplication::processEvents();
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmRelogin).size(), 1u);
}

TEST_F(UserMaintainView, ButtonsFollowTheRightsOfTheLoggedInUser)
{
    open("dealer1", false, false);
    ASSERT_EQ(w->engine().state(), UserState::Browsing);
    EXPECT_TRUE(w->CboUserName->isEnabled());
    EXPECT_FALSE(w->btnUserAddNew->isEnabled());
    EXPECT_FALSE(w->btnUserDel->isEnabled());
    // A non-manager may modify only his own line, so choosing boss at index 0 disables Modify.
    EXPECT_TRUE(w->btnUserModify->isEnabled()); // his own line
    w->engine().ChooseUser(0);                  // boss
    EXPECT_FALSE(w->btnUserModify->isEnabled());
    EXPECT_TRUE(w->today[UserRight::Manager]->isChecked());
}

TEST_F(UserMaintainView, AManagerAddsAUser)
{
    open("boss", true, false);
    QTest::mouseClick(w->btnUserAddNew, Qt::LeftButton);
    ASSERT_EQ(w->engine().state(), UserState::Adding);
    // The confirm edit is visible unless the window itself was never shown, as here without Show.
    EXPECT_TRUE(w->edtUserpwdConfirm->isVisible() || !w->isVisible());
    EXPECT_FALSE(w->nextDay[UserRight::Manager]->isEnabled());
    EXPECT_TRUE(w->nextDay[UserRight::Fra]->isEnabled());
    w->cboUserBrokerID->setEditText("0001");
    w->edtUser_ID->setText("dealer1");
    w->edtName->setText("Amy");
    w->edtUserPwd->setText("pw1");
    w->edtUserpwdConfirm->setText("pw1");
    w->nextDay[UserRight::Fra]->setChecked(true);
    w->nextDay[UserRight::For]->setChecked(true);
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    // dealer1 is already in the file, so the ID is refused before anything is sent.
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("使用者 ID 重覆!請修正"));
    EXPECT_TRUE(main.records().empty());
    w->edtUser_ID->setText("amy");
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    ASSERT_EQ(main.records().size(), 1u);
    const std::string rec = main.lastRecord();
    // An added user goes out with number "99999", and "amy" is padded to eight bytes.
    EXPECT_EQ(rec.substr(22, 5 + 8), "99999amy     ");
    // These twelve bytes follow the two checked next-day boxes, Fra and For, and are compared
    // whole.
    EXPECT_EQ(rec.substr(95, 12), "0000000005AA");
    EXPECT_EQ(rec.back(), 'I');
}

// The boxes count characters, the record bytes: an ID typed longer than
// the record's eight bytes (a Chinese character counting two) is refused
// with a box, the ID box keeping the focus, and nothing is sent; one of
// eight bytes goes whole.
TEST_F(UserMaintainView, AnIdLongerThanTheRecordsEightBytesIsRefused)
{
    open("boss", true, false);
    w->Show();
    QTest::mouseClick(w->btnUserAddNew, Qt::LeftButton);
    ASSERT_EQ(w->engine().state(), UserState::Adding);
    w->cboUserBrokerID->setEditText("0001");
    // Letters from the keyboard, Chinese from an input method's commit.
    const auto type = [](QLineEdit *box, const char *utf8) {
        box->setFocus();
        box->clear();
        for (const QChar c : QString::fromUtf8(utf8)) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(box, QString(c));
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    };
    type(w->edtName, "陳美");
    type(w->edtUserPwd, "pw1");
    type(w->edtUserpwdConfirm, "pw1");
    const QString refused =
        QString::fromUtf8("使用者代號不可超過8個位元組(一個中文字佔2個),請重新輸入!");
    // Both IDs go over eight bytes: five Chinese characters make 10, and seven letters plus one
    // character make 9. The four characters "陳美玲王" make exactly 8.
    for (const char *id : {"陳美玲王大", "abcdefg陳"}) {
        SCOPED_TRACE(id);
        type(w->edtUser_ID, id);
        ASSERT_EQ(w->edtUser_ID->text(), QString::fromUtf8(id)); // the box took it all
        // Focus is moved off the ID box first, so the later focus check shows that the refusal put
        // it back.
        w->edtName->setFocus();
        boxes.clear();
        QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), refused);
        EXPECT_EQ(w->focusWidget(), w->edtUser_ID);
        EXPECT_TRUE(main.records().empty());
        EXPECT_EQ(w->engine().state(), UserState::Adding);
    }
    type(w->edtUser_ID, "陳美玲王");
    boxes.clear();
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(main.records().size(), 1u);
    // The four characters fill all eight ID bytes in Big5, so no padding follows them.
    EXPECT_EQ(main.lastRecord().substr(22, 5 + 8), "99999" + big5("陳美玲王"));
    w.reset();
}

// A firm code typed into the firm list and Enter shows that firm's users; a
// code that is no firm of the list is said, and the list stays.
TEST_F(UserMaintainView, AFirmCodeTypedIntoTheFirmList)
{
    {
        // The appended firm 0002 user gives the firm list its second item.
        UserInfo other = lineUser("dealer2", "20001", 15, 'A');
        other.dealer = "0002";
        std::ofstream f(env.ap->GetDownLoadDir() + "testUserData.txt",
                        std::ios::binary | std::ios::app);
        f << UserLineText(other) << "\r\n";
    }
    open("boss", true, false);
    struct Case {
        const char *typed;
        const char *firm; // the firm shown after Enter
        const char *box;  // the box said, or null
    } cases[] = {
        {"0002", "0002", nullptr},
        {"0009", "0002", "請輸入正確交易商代號！"},
        {" 0001 ", "0001", nullptr},
    };
    // Each case clears the combo's own line edit, so the typed code is the only text in it.
    QLineEdit *typing = w->CboBrokerID->lineEdit();
    ASSERT_NE(typing, nullptr);
    // "0009" leaves the list on 0002 from the case before, and " 0001 " is found despite its
    // spaces.
    for (const Case &c : cases) {
        boxes.clear();
        typing->clear();
        QTest::keyClicks(w->CboBrokerID, QString::fromUtf8(c.typed));
        QTest::keyClick(w->CboBrokerID, Qt::Key_Return);
        EXPECT_TRUE(w->CboBrokerID->currentText().startsWith(c.firm)) << c.typed;
        EXPECT_EQ(w->CboBrokerID->count(), 2) << "nothing typed becomes an item";
        if (c.box) {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << c.typed;
        } else {
            EXPECT_EQ(boxes.count(), 0) << c.typed;
            ASSERT_GT(w->CboUserName->count(), 0);
            // The firm code's last digit picks the user expected first: 20001 of firm 0002,
            // otherwise boss's 10001.
            EXPECT_TRUE(w->CboUserName->itemText(0).endsWith(c.firm[3] == '2' ? "20001" : "10001"))
                << c.typed;
        }
    }
}

// After an accepted change nothing can be started during the pause before the
// re-query: the new user file would throw it away.
TEST_F(UserMaintainView, AnAcceptedChangeEnablesNothingUntilTheUsersAreReadAgain)
{
    open("boss", true, false);
    // Index 1 is dealer1, following the order of the file.
    w->engine().ChooseUser(1); // dealer1
    QTest::mouseClick(w->btnUserModify, Qt::LeftButton);
    ASSERT_EQ(w->engine().state(), UserState::Modifying);
    EXPECT_TRUE(w->CboUserStatus->isEnabled());
    EXPECT_FALSE(w->cboNextDayStatus->isEnabled()); // follows today's, never chosen
    w->CboUserStatus->setCurrentIndex(1);
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    ASSERT_EQ(main.records().size(), 1u);
    const std::string formID = main.lastRecord().substr(4, 8);
    // The accepted reply carries the modify record's form ID from bytes 4 to 11.
    w->deskFrame().ReceiveDispatchData(cmTCPData, "0402" + formID + "1010100000");

    auto nothingEnabled = [this] {
        for (QWidget *c : std::initializer_list<QWidget *>{
                 w->btnUserQuery, w->btnUserAddNew, w->btnUserModify, w->btnUserDel, w->btnSendVQR,
                 w->btnCancel, w->CboBrokerID, w->CboUserName})
            if (c->isEnabled())
                return c->objectName().toStdString();
        return std::string();
    };
    EXPECT_TRUE(w->tmrWaitUpdate.Enabled());
    EXPECT_EQ(nothingEnabled(), "");
    // The timer slot is called directly, and it posts the 0593 re-query; until the file arrives,
    // every control checked stays disabled.
    w->tmrWaitUpdateTimer();
    QCoreApplication::processEvents(); // its posted query
    ASSERT_EQ(main.records().size(), 2u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0593");
    EXPECT_EQ(nothingEnabled(), "");

    // The user file again: dealer1 selected, the buttons back.
    QFile::copy(QString::fromStdString(env.ap->GetDownLoadDir() + "testUserData.txt"),
                QString::fromStdString(env.ap->GetDownLoadDir() + "UXX"));
    w->deskFrame().ReceiveDispatchData(cmTCPData, "0594" + formID + "1010110000UXX");
    w->deskFrame().ReceiveDispatchData(cmFileDone, "0000UXX0FileName");
    ASSERT_EQ(w->engine().state(), UserState::Browsing);
    EXPECT_EQ(w->edtUser_ID->text(), "dealer1");
    EXPECT_TRUE(w->btnUserModify->isEnabled());
    EXPECT_TRUE(w->CboUserName->isEnabled());
}

// The window does not follow korzgw's next day by itself: while browsing,
// "查詢" reads the users again. An ID its list shows deleted from the next
// day is not refused by the window, whose list may be from before the day
// turned: korzgw judges it. Any other ID of the firm the window refuses.
TEST_F(UserMaintainView, QueryAsksAgainAndAnIdDeletedFromTheNextDayMayBeAddedAgain)
{
    {
        UserInfo deleted = lineUser("dealer1", "10002", 15, 'A');
        // dealer1 stays active today but is deleted from the next day.
        deleted.statusNext = 'D';
        std::ofstream f(env.ap->GetDownLoadDir() + "testUserData.txt", std::ios::binary);
        f << UserLineText(lineUser("boss", "10001", 2147483663u, 'A')) << "\r\n"
          << UserLineText(deleted) << "\r\n"
          << UserLineText(lineUser("newuser", "10003", 15, 'F')) << "\r\n";
    }
    open("boss", true, false);
    w->Show();
    ASSERT_EQ(w->engine().state(), UserState::Browsing);
    ASSERT_TRUE(w->btnUserQuery->isEnabled());
    QTest::mouseClick(w->btnUserQuery, Qt::LeftButton);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0593");
    // Querying disables "查詢" until DownloadTestFile brings back the users, and browsing then
    // starts on boss.
    EXPECT_EQ(w->engine().state(), UserState::Querying);
    EXPECT_FALSE(w->btnUserQuery->isEnabled());
    w->DownloadTestFile(); // the users again
    ASSERT_EQ(w->engine().state(), UserState::Browsing);
    EXPECT_EQ(w->edtUser_ID->text(), "boss");

    struct Case {
        const char *id;
        bool sent; // else refused by the window
    } cases[] = {{"newuser", false}, {"dealer1", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        main.clear();
        boxes.clear();
        QTest::mouseClick(w->btnUserAddNew, Qt::LeftButton);
        ASSERT_EQ(w->engine().state(), UserState::Adding);
        w->cboUserBrokerID->setEditText("0001");
        for (auto [box, text] : {std::pair<QLineEdit *, const char *>{w->edtUser_ID, c.id},
                                 {w->edtName, "Amy"},
                                 {w->edtUserPwd, "pw1"},
                                 {w->edtUserpwdConfirm, "pw1"}})
            QTest::keyClicks(box, QString::fromUtf8(text));
        QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
        if (c.sent) {
            EXPECT_EQ(boxes.count(), 0);
            ASSERT_EQ(main.records().size(), 1u);
            EXPECT_EQ(main.lastRecord().substr(22, 5 + 8), "99999dealer1 ");
            EXPECT_EQ(main.lastRecord().back(), 'I');
            EXPECT_EQ(w->engine().state(), UserState::AddSent);
        } else {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("使用者 ID 重覆!請修正"));
            EXPECT_TRUE(main.records().empty());
            // Cancel ends the refused add, so the next case can press the add button again.
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
        }
    }
    w.reset();
}

// In the main window's MDI area every caption stays whole, browsing and with
// the send panel; the statuses sit in the rights' group box.
TEST_F(UserMaintainView, EveryTextIsShownWhole)
{
    // The window is placed in this area through Form::setMdiArea, which is cleared again only
    // after the window is destroyed.
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    Form::setMdiArea(&area);
    // With firmIrs off, the IRS right's label carries the no-right text checked below.
    open("boss", true, false, false);
    w->Show();
    // cutTexts lists every text shown cut; an empty result means each one is whole.
    EXPECT_EQ(cutTexts(*w), "");
    const int browsing = w->frame()->height();
    QStringList inGroup;
    for (QLabel *l : w->grpType->findChildren<QLabel *>())
        inGroup << l->text();
    EXPECT_TRUE(inGroup.contains(QString::fromUtf8("目前狀態：")));
    EXPECT_TRUE(inGroup.contains(QString::fromUtf8("次日狀態：")));
    EXPECT_TRUE(inGroup.contains(QString::fromUtf8("利率交換IRS(交易商無權限)")));

    w->engine().ChooseUser(1);
    QTest::mouseClick(w->btnUserModify, Qt::LeftButton);
    EXPECT_TRUE(w->Panel2->isVisibleTo(w.get()));
    // Modifying shows the send panel, and the frame grows taller than it was while browsing.
    EXPECT_GT(w->frame()->height(), browsing); // grown by the send panel
    EXPECT_EQ(cutTexts(*w), "");
    w.reset();
    Form::setMdiArea(nullptr);
}
