#include "admin/TfrmBpRange.h"
#include "../desks/DeskTestSupport.h"
#include "CutTexts.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/MdiChildWindows.h"
#include "core/products/TFor.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class TfrmBpRangeTest : public ::testing::Test
{
  protected:
    // Sets up the state the window reads as it opens: the firm names it joins to the codes in the
    // list, the manager flag that decides whether company fields are editable, and the name shown
    // in its user label. The test-menu variable is cleared so no test buttons are built unless a
    // test sets it.
    TfrmBpRangeTest()
    {
        env.ap->BrokerList = {"0001=" + big5("台灣第一銀行"), "0002=" + big5("大華證券")};
        env.user.IsManager = true;
        env.user.UserName = big5("王經理");
        // The window finds the three product objects through these globals; pointing them at
        // fixture members gives each test fresh ranges.
        IrsObj = &irs;
        ForObj = &bf;
        OptObj = &opt;
        qunsetenv("KORZ_TEST_MENU");
    }
    ~TfrmBpRangeTest() override
    {
        qunsetenv("KORZ_TEST_MENU");
        // Reset so no later test reaches the destroyed members through the globals.
        IrsObj = nullptr;
        ForObj = nullptr;
        OptObj = nullptr;
    }
    // The window shown and active, its query answered with two firms.
    TfrmBpRange *open(bool answered = true)
    {
        window = new TfrmBpRange;
        // Kept apart from the window because the window is deleted by closeWindow, and setRecord
        // still needs the ID afterwards.
        formID = window->deskFrame().FormID();
        window->show();
        // Made active so setFocus and the key clicks reach its fields.
        QApplication::setActiveWindow(window);
        if (answered)
            dispatch(list());
        return window;
    }
    std::string list() const
    {
        // Two firms. 0001 has the groups 005 010 015 020, shown as 5, 10, 15, 20. 0002's first
        // field shows -1 and its last shows 1.
        return "0410" + window->deskFrame().FormID() + "0930160000" + "002" + "0002x00000000001" +
               "0001005010015020";
    }
    void dispatch(const std::string &rec)
    {
        // Enters through the same message the main window uses for host data, so the window parses
        // it as a real reply.
        SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, rec);
    }
    std::string setRecord(const std::string &body) const
    {
        // Expected set request: 0407, this window's form ID, the frozen 09:30:15 time, then the
        // firm code and four three-digit ranges. For example, 0001 012 010 015 020 after the first
        // field is changed from 5 to 12.
        return "0407" + formID + "0930150000" + body;
    }
    std::vector<std::string> sets() const
    {
        std::vector<std::string> out;
        // main.records() also holds the 0409 query, so only 0407 records count as sends.
        for (const std::string &r : main.records())
            if (r.compare(0, 4, "0407") == 0)
                out.push_back(r);
        return out;
    }
    void retype(QLineEdit *edit, const char *keys)
    {
        // Three Backspaces from the end clear any range of up to three digits; an empty keys then
        // leaves the field empty.
        edit->setFocus();
        edit->end(false);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    }
    std::optional<std::string> iniValue(const char *key) const
    {
        // Reads the COMMON section of the logged-in group's ini, where the personal ranges are
        // written; an empty value and a missing key stay distinct.
        return IniFile(env.groupIni()).value("COMMON", key);
    }
    // The background at a field's left, where its right-aligned text is not.
    static QColor fieldBackground(QLineEdit *e)
    {
        return e->grab().toImage().pixelColor(4, e->height() / 2);
    }
    void closeWindow()
    {
        if (window)
            window->Close();
        // Runs the deferred delete that Close queues, so the window is gone and the QPointer reads
        // null before the test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared first so time is frozen before the login and the products are built.
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    LoggedInDealer env;
    TIrs irs;
    TFor bf;
    TOpt opt;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    QPointer<TfrmBpRange> window;
    std::string formID;
};

} // namespace

// open(false) leaves the query unanswered: the only record sent is the 0409 query, and the company
// fields hold 0 until the list arrives.
TEST_F(TfrmBpRangeTest, OpensWithTheFirmsAndThePersonalRanges)
{
    // Shown in the first personal field.
    env.fra.QuoteRange = 12;
    TfrmBpRange &w = *open(false);
    ASSERT_TRUE(w.registered());
    EXPECT_EQ(w.Tag(), 84);
    EXPECT_EQ(w.Caption(), QString::fromUtf8("報價範圍設定"));
    EXPECT_EQ(main.records(),
              std::vector<std::string>{"0409" + w.deskFrame().FormID() + "0930150000"});
    EXPECT_EQ(w.lblUserName->text(), QString::fromUtf8("王經理"));
    EXPECT_EQ(w.edtPersonal[0]->text(), "12");
    EXPECT_EQ(w.edtCompany[0]->text(), "0");
    EXPECT_EQ(w.btQueryReply, nullptr); // no test menu, no test buttons
    EXPECT_TRUE(w.findChildren<QPushButton *>().isEmpty());

    dispatch(list());
    ASSERT_EQ(w.cboBroker->count(), 2);
    EXPECT_EQ(w.cboBroker->itemText(0), QString::fromUtf8("0001 台灣第一銀行"));
    EXPECT_EQ(w.cboBroker->currentText(), QString::fromUtf8("0001 台灣第一銀行"));
    EXPECT_EQ(w.edtCompany[3]->text(), "20");
    EXPECT_FALSE(w.edtCompany[0]->isReadOnly());
    // An editable company field has the personal fields' background; the read-only test checks the
    // reverse.
    EXPECT_EQ(fieldBackground(w.edtCompany[0]), fieldBackground(w.edtPersonal[0]));
    // Choosing the second firm reloads all four company fields from its list entry.
    w.cboBroker->setCurrentIndex(1);
    EXPECT_EQ(w.edtCompany[0]->text(), "-1");
    EXPECT_EQ(w.edtCompany[3]->text(), "1");
    EXPECT_EQ(cutTexts(w), "");
    closeWindow();
    EXPECT_TRUE(window.isNull());
}

// The first company field starts at 5; edited fields turn italic until the host confirms with
// 0408.
TEST_F(TfrmBpRangeTest, CompanyFieldsTakeDigitsAndEnterSendsOnce)
{
    TfrmBpRange &w = *open();
    QLineEdit *fra = w.edtCompany[0];
    fra->setFocus();
    fra->end(false);
    QTest::keyClick(fra, Qt::Key_Backspace); // "5" goes
    QTest::keyClicks(fra, "1a-2.");          // only the digits are typed
    EXPECT_EQ(fra->text(), "12");
    EXPECT_TRUE(fra->font().italic());
    EXPECT_FALSE(w.edtCompany[1]->font().italic());
    QTest::keyClick(fra, Qt::Key_Return);
    // Only the first group changes: 005 becomes 012.
    EXPECT_EQ(sets(), std::vector<std::string>{setRecord("0001012010015020")});
    EXPECT_TRUE(w.edtCompany[1]->hasFocus()); // moved on, without a second 0407
    EXPECT_EQ(w.pnlStatus->text(), QString::fromUtf8("送出設定公司報價範圍.."));

    // Emptied and left: three zeros.
    retype(w.edtCompany[1], "");
    EXPECT_EQ(w.edtCompany[1]->text(), "");
    w.edtCompany[2]->setFocus();
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets().back(), setRecord("0001012000015020"));

    // The 0408 answer clears the italic mark and sets the success status.
    dispatch("0408" + w.deskFrame().FormID() + "0930170000");
    EXPECT_FALSE(fra->font().italic());
    EXPECT_EQ(w.pnlStatus->text(), QString::fromUtf8("修改公司報價範圍成功"));
    // Another window taking the focus is no leave.
    retype(w.edtCompany[2], "3");
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(boxes.count(), 0);
    closeWindow(); // the change goes out as the window closes
    EXPECT_EQ(sets().size(), 3u);
    EXPECT_EQ(sets().back(), setRecord("0001012000003020"));
}

// A field entered by a click or Tab shows its range selected, and the keys
// that edit pass the digit filter: what is typed replaces the range.
TEST_F(TfrmBpRangeTest, AClickedOrTabbedFieldIsTypedOver)
{
    struct Step {
        char what; // c click the company field, t Tab from the firm box, k key
        int arg;   // the field, or the key
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Each body is what follows the firm code: the first field's new value, then the untouched 010
    // 015 020. Right or Left collapses the click's selection beside the lone 5, so Backspace or
    // Delete removes it before the digit is typed. In the copy case, field 1's selected 10 is
    // copied, then pasted over field 0's selected 5 to give 010.
    const struct {
        const char *name;
        std::vector<Step> steps;
        const char *body; // the 0407 sent by Enter
    } cases[] = {
        {"click, Ctrl+A, 4", {{'c', 0}, {'k', Qt::Key_A, ctrl}, {'k', Qt::Key_4}}, "004010015020"},
        {"click, 4", {{'c', 0}, {'k', Qt::Key_4}}, "004010015020"},
        {"click, End, Ctrl+A, 4",
         {{'c', 0}, {'k', Qt::Key_End}, {'k', Qt::Key_A, ctrl}, {'k', Qt::Key_4}},
         "004010015020"},
        {"Tab, 4", {{'t', 0}, {'k', Qt::Key_4}}, "004010015020"},
        {"click, Right, Backspace, 7",
         {{'c', 0}, {'k', Qt::Key_Right}, {'k', Qt::Key_Backspace}, {'k', Qt::Key_7}},
         "007010015020"},
        {"click, Left, Delete, 8",
         {{'c', 0}, {'k', Qt::Key_Left}, {'k', Qt::Key_Delete}, {'k', Qt::Key_8}},
         "008010015020"},
        {"the IRS range copied and pasted",
         {{'c', 1}, {'k', Qt::Key_C, ctrl}, {'c', 0}, {'k', Qt::Key_V, ctrl}},
         "010010015020"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared and reopened per case, so sets() sees only this case's send.
        main.clear();
        TfrmBpRange &w = *open();
        for (const Step &s : c.steps) {
            if (s.what == 'c') {
                QTest::mouseClick(w.edtCompany[size_t(s.arg)], Qt::LeftButton);
            } else if (s.what == 't') {
                w.cboBroker->setFocus();
                // Tab from the firm box must land on the first company field, as the check after
                // the steps requires.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(s.arg), s.mods);
            }
        }
        ASSERT_EQ(QApplication::focusWidget(), w.edtCompany[0]);
        QTest::keyClick(w.edtCompany[0], Qt::Key_Return);
        EXPECT_EQ(sets(), std::vector<std::string>{setRecord(std::string("0001") + c.body)});
        EXPECT_EQ(boxes.count(), 0);
        closeWindow();
    }
}

// Tab and Shift+Tab leave each of the eight fields as any other control;
// a personal range changed and left by Tab is kept without Enter.
TEST_F(TfrmBpRangeTest, TabAndShiftTabMoveThroughTheFields)
{
    TfrmBpRange &w = *open();
    // All eight fields, the company ones first.
    std::vector<QLineEdit *> fields(w.edtCompany.begin(), w.edtCompany.end());
    fields.insert(fields.end(), w.edtPersonal.begin(), w.edtPersonal.end());
    for (QLineEdit *f : fields) {
        SCOPED_TRACE(f->objectName().toStdString());
        f->setFocus();
        // Tab must move focus off the field, Shift+Tab must bring it back, and Backtab must move
        // it off again; no field may swallow the key.
        QTest::keyClick(f, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        ASSERT_NE(next, f);
        QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), f);
        QTest::keyClick(f, Qt::Key_Backtab);
        EXPECT_NE(QApplication::focusWidget(), f);
    }
    // Left by Tab, a personal change is stored on the product object and in the ini, and sends no
    // 0407.
    retype(w.edtPersonal[2], "12");
    QTest::keyClick(w.edtPersonal[2], Qt::Key_Tab);
    EXPECT_EQ(bf.QuoteRange, 12);
    EXPECT_EQ(iniValue("ForBpRange"), std::optional<std::string>("12"));
    EXPECT_EQ(w.edtPersonal[2]->text(), "12");
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(boxes.count(), 0);
    closeWindow();
}

TEST_F(TfrmBpRangeTest, MinusOneIsRefusedAndKeepsTheWindowOpen)
{
    TfrmBpRange &w = *open();
    // Second firm: its fields hold -1, 0, 0, 1.
    w.cboBroker->setCurrentIndex(1);
    w.edtCompany[1]->setFocus();
    // Enter on the second field is still refused, because the first field holds -1.
    QTest::keyClick(w.edtCompany[1], Qt::Key_Return);
    EXPECT_TRUE(sets().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("公司報價範圍錯誤！遠期利率[FRA]須為0到999的整數，不予送出"));

    // With a change pending, Close tries to send; the refusal raises a second box and keeps the
    // window open.
    retype(w.edtCompany[2], "4");
    w.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(boxes.count(), 2);

    // Typed over, it goes.
    retype(w.edtCompany[0], "8");
    QTest::keyClick(w.edtCompany[0], Qt::Key_Return);
    // With 8 in place of -1, the row goes: 008, the untouched 000, the pending 004 and 001.
    EXPECT_EQ(sets(), std::vector<std::string>{setRecord("0002008000004001")});
    closeWindow();
}

TEST_F(TfrmBpRangeTest, WithoutTheManagerRightTheCompanyFieldsAreReadOnly)
{
    env.user.IsManager = false;
    TfrmBpRange &w = *open();
    for (QLineEdit *e : w.edtCompany) {
        EXPECT_TRUE(e->isReadOnly());
        // They look it: not the editable personal fields' background.
        EXPECT_NE(fieldBackground(e), fieldBackground(w.edtPersonal[0]));
    }
    w.edtCompany[0]->setFocus();
    // The 9 is dropped and the field keeps 5; neither Enter nor the close sends anything.
    QTest::keyClicks(w.edtCompany[0], "9");
    EXPECT_EQ(w.edtCompany[0]->text(), "5");
    QTest::keyClick(w.edtCompany[0], Qt::Key_Return);
    closeWindow();
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TfrmBpRangeTest, PersonalRangesByTheKeys)
{
    // Set before opening, so the third personal field shows 7; the ini holds that untouched 7 once
    // the first field is entered.
    bf.QuoteRange = 7;
    TfrmBpRange &w = *open();
    retype(w.edtPersonal[0], "25");
    EXPECT_TRUE(w.edtPersonal[0]->font().italic());
    // Enter stores the value on the product object and in the ini, clears the italic mark and
    // moves to the next field.
    QTest::keyClick(w.edtPersonal[0], Qt::Key_Return);
    EXPECT_TRUE(w.edtPersonal[1]->hasFocus());
    EXPECT_FALSE(w.edtPersonal[0]->font().italic());
    EXPECT_EQ(env.fra.QuoteRange, 25);
    EXPECT_EQ(iniValue("FraBpRange"), std::optional<std::string>("25"));
    EXPECT_EQ(iniValue("ForBpRange"), std::optional<std::string>("7"));

    // Emptied and left for another field: 0 now, written empty.
    retype(w.edtPersonal[1], "");
    w.edtPersonal[2]->setFocus();
    EXPECT_EQ(irs.QuoteRange, 0);
    EXPECT_EQ(iniValue("IrsBpRange"), std::optional<std::string>(""));
    // Changed and closed.
    retype(w.edtPersonal[3], "3");
    // Closing stores a pending personal change as Enter would.
    closeWindow();
    EXPECT_EQ(opt.QuoteRange, 3);
    EXPECT_EQ(iniValue("OptBpRange"), std::optional<std::string>("3"));
    EXPECT_TRUE(sets().empty());
}

// The logout and 結束 send the profile up before the windows close: a
// personal range typed and not yet entered goes with it, the window left open.
TEST_F(TfrmBpRangeTest, TheLogoutsStoreWritesAPersonalRangeNotYetEntered)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Opens the window as a child of this area, which is the set of windows the logout walks.
    // Reset at the end so no later test sees the destroyed area.
    Form::setMdiArea(&area);
    window = new TfrmBpRange;
    formID = window->deskFrame().FormID();
    window->Show();
    dispatch(list());
    retype(window->edtPersonal[3], "3");
    EXPECT_TRUE(MdiChildWindows::StoreWindowSettings());
    EXPECT_EQ(opt.QuoteRange, 3);
    EXPECT_EQ(iniValue("OptBpRange"), std::optional<std::string>("3"));
    EXPECT_TRUE(window && window->Visible());
    closeWindow();
    Form::setMdiArea(nullptr);
}

TEST_F(TfrmBpRangeTest, AFaultyListClosesTheWindow)
{
    TfrmBpRange &w = *open(false);
    // One firm whose ranges hold letters: the window shows a box and deletes itself. open(false)
    // keeps the good list from being dispatched first.
    dispatch("0410" + w.deskFrame().FormID() + "0930160000" + "001" + "0001abc010015020");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("報價範圍錯誤！請查明後再重新開啟"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(TfrmBpRangeTest, TestButtonsOnlyWithTheTestMenuAndAfterAYes)
{
    // Set before the window is built; test 1 shows that no buttons exist without it.
    qputenv("KORZ_TEST_MENU", "1");
    TfrmBpRange &w = *open(false);
    ASSERT_NE(w.btQueryReply, nullptr);
    ASSERT_NE(w.btSetReply, nullptr);
    EXPECT_TRUE(w.btQueryReply->isVisibleTo(&w));
    EXPECT_EQ(cutTexts(w), "");

    // With No, the fake reply is not applied and the firm box stays empty.
    boxes.answer(mrNo);
    QTest::mouseClick(w.btQueryReply, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("測試：以假資料「查詢回應」代替主機回覆，確定執行？"));
    EXPECT_EQ(w.cboBroker->count(), 0);

    // With Yes, a five-firm fake list is applied in place of a host answer.
    boxes.answer(mrYes);
    QTest::mouseClick(w.btQueryReply, Qt::LeftButton);
    EXPECT_EQ(w.cboBroker->count(), 5);
    EXPECT_EQ(w.edtCompany[2]->text(), "500");

    boxes.answer(mrYes);
    QTest::mouseClick(w.btSetReply, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("測試：以假資料「設定回應」代替主機回覆，確定執行？"));
    EXPECT_EQ(w.pnlStatus->text(), QString::fromUtf8("修改公司報價範圍成功"));
    EXPECT_TRUE(main.records().size() == 1u); // the query alone: the buttons send nothing
    closeWindow();
}
