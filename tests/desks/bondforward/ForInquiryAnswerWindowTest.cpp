// The bond forward inquiry answer window on the offscreen platform, keys
// typed into the real grid: a window opened for an inquiry lists it after
// the list came, with the bond and the contract's maturity; the typing rule
// and the keys of the editable cells; a quote by Alt+S after the order
// question of yields; automatic refusal with the whole-market group; the
// deletion of the last inquiry resets the grid.
#include "DeskTestSupport.h"
#include "InquiryAnswerWindowFixture.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/TfrmForInquiryC.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;
using E = InquiryAnswerEngine;

namespace
{

class ForInquiryAnswerWindowTest : public InquiryAnswerWindowFixture<TfrmForInquiryC>
{
  protected:
    ForInquiryAnswerWindowTest() { opensAtOnce = false; }
    // An inquiry's body: bond A140101, maturity 2024/05/20, 2.5 億.
    static std::string body(const std::string &ticket, const std::string &serial,
                            const std::string &firm = "0002")
    {
        return serial + firm + "trader2   " + ticket + "A140101" + "20240520" + "02.5" + "103015";
    }
    std::string inquiry(const std::string &ticket, const std::string &serial) const
    {
        return "3102" + std::string("00000000") + "103016" + "0000" + body(ticket, serial);
    }
    std::string list(const std::vector<std::string> &bodies)
    {
        std::string rec =
            "3115" + formID() + "093000" + "0000" + "0" + std::to_string(bodies.size());
        for (const std::string &b : bodies)
            rec += b;
        return rec;
    }
    std::string deletion(const std::string &ticket, const std::string &serial) const
    {
        return "3112" + std::string("00000000") + "101700" + "0000" + serial + ticket;
    }
};

TEST_F(ForInquiryAnswerWindowTest, OpenedForAnInquiryItListsItAfterTheList)
{
    open();
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券遠期-詢價回覆"));
    EXPECT_EQ(main.records(), std::vector<std::string>{"3114" + formID() + "101112" + "0000"});
    EXPECT_EQ(window->pnlInfo->text(), QString::fromUtf8("要求詢價單資料"));
    EXPECT_FALSE(window->cmdReject->isEnabled());
    TNuGrid *g = window->grdInquiry;
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_TRUE(shown(E::cTicket).isEmpty());
    // The inquiry the window was opened for comes with the list.
    receive(list({body("I0007", "00003"), body("I0008", "00004", "0003")}));
    EXPECT_TRUE(window->cmdReject->isEnabled());
    ASSERT_EQ(g->RowCount(), 3);
    struct Cell {
        int col;
        const char *text;
    };
    const Cell cells[] = {
        {E::cTime, "10:30:15"},  {E::cTicket, "I0007"},       {E::cTrader, "trader2"},
        {E::cIndex, "A140101"},  {E::cForm, "2024/05/20"},    {E::cBuyState, "尚未報價"},
        {E::cBuyAmount, "2.5"},  {E::cBuyRate, ""},           {E::cSellRate, ""},
        {E::cSellAmount, "2.5"}, {E::cSellState, "尚未報價"},
    };
    for (const Cell &c : cells)
        EXPECT_EQ(shown(c.col), QString::fromUtf8(c.text)) << c.col;
    EXPECT_EQ(shown(E::cBroker), fromBig5(env.bf.GetBrokerName("0002")));
    EXPECT_EQ(shown(E::cTicket, 2), "I0008");
    const char *titles[] = {"時間", "單號", "證券商", "交易員", "債券期別", "契約到期日",
                            "狀態", "金額", "買進",   "賣出",   "金額",     "狀態",
                            "計時", "報價", "追回",   "不報價"};
    const int widths[] = {55, 45, 55, 55, 55, 66, 60, 32, 55, 55, 32, 60, 55, 55, 55, 55};
    for (int c = 0; c < E::kColumns; ++c) {
        EXPECT_EQ(shown(c, 0), QString::fromUtf8(titles[c])) << c;
        // The time, the bond and the date are never narrower than their
        // text in the grid's font.
        if (c == E::cTime || c == E::cIndex || c == E::cForm) {
            EXPECT_GE(g->ColWidths(c), widths[c]) << c;
            EXPECT_LE(QFontMetrics(g->Font().ToQFont()).horizontalAdvance(shown(c)) + 4,
                      g->ColWidths(c))
                << c;
        } else {
            EXPECT_EQ(g->ColWidths(c), widths[c]) << c;
        }
    }
    EXPECT_EQ(window->buttonRows(), 2);
    // The same inquiry again as a record of its own: still one row.
    receive(inquiry("I0007", "00003"));
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(window->pnlInfo->text(), QString::fromUtf8("收到詢價單：I0007 [ 交易商：") +
                                           fromBig5(env.bf.GetBrokerName("0002")) +
                                           QString::fromUtf8("   交易員：trader2    ]"));
}

// Opened by the main window for an arriving inquiry while another window
// has the keys, it takes them in its grid as Show does: the yield typed
// next goes into its current cell, without a click.
TEST_F(ForInquiryAnswerWindowTest, OpenedForAnInquiryItTakesTheKeys)
{
    auto *other = new Form(Form::Style::MDIChild);
    auto *edit = new QLineEdit(other);
    other->Show();
    QApplication::setActiveWindow(&area);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    open();
    EXPECT_EQ(area.activeSubWindow(), window->frame());
    EXPECT_TRUE(window->grdInquiry->hasFocus());
    receive(list({body("I0001", "00001")}));
    TNuGrid *g = window->grdInquiry;
    ASSERT_EQ(g->Row(), 1);
    const int col = g->Col();
    for (const char *k = "1.3"; *k; ++k) {
        QTest::keyClick(QApplication::focusWidget(), *k);
        settle();
    }
    EXPECT_EQ(window->engine().cell(col, 1), "1.3") << col;
    EXPECT_EQ(edit->text(), "");
    other->Close();
}

TEST_F(ForInquiryAnswerWindowTest, TheEditableCellsTakeThreeDigitsAndFourDecimals)
{
    open();
    receive(list({body("I0001", "00001")}));
    struct Case {
        int col;
        const char *keys;
        const char *text;
    };
    // Each case in another cell than the one before, whose editor it closes.
    const Case cases[] = {
        {E::cBuyRate, "1234", "123."},          {E::cSellRate, "1.23456", "1.2345"},
        {E::cBuyAmount, "1234", "123."},        {E::cSellRate, "12a.5", "12.5"},
        {E::cBuyAmount, "12.34567", "12.3456"}, {E::cBuyRate, "123.45678", "123.4567"},
    };
    for (const Case &c : cases) {
        window->engine().setCell(c.col, 1, "");
        window->grdInquiry->SetCells(c.col, 1, "");
        typeInto(c.col, 1, c.keys);
        EXPECT_EQ(window->engine().cell(c.col, 1), c.text) << c.keys;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ForInquiryAnswerWindowTest, KeysKeepToTheEditableCells)
{
    open();
    receive(list({body("I0001", "00001")}));
    TNuGrid *g = window->grdInquiry;
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {E::cSellAmount, Qt::Key_Right, E::cSellAmount},
        {E::cSellAmount, Qt::Key_Tab, E::cSellAmount},
        {E::cSellRate, Qt::Key_Tab, E::cSellAmount},
        {E::cBuyAmount, Qt::Key_End, E::cSellAmount},
        {E::cBuyRate, Qt::Key_End, E::cSellAmount},
    };
    for (const Case &c : cases) {
        clickCell(c.from, 1);
        ASSERT_EQ(g->Col(), c.from);
        key(c.key);
        EXPECT_EQ(g->Col(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(g->Row(), 1);
    }
}

// Alt+S on a row whose sell yield lies above its buy yield asks first; a
// side that waits for its reply takes no key.
TEST_F(ForInquiryAnswerWindowTest, AQuoteByAltSAfterTheOrderQuestion)
{
    open();
    receive(list({body("I0001", "00006")}));
    main.clear();
    typeInto(E::cBuyRate, 1, "1.25");
    typeInto(E::cSellRate, 1, "1.3");
    boxes.answer(mrNo);
    key(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(
        QString::fromUtf8("提醒您:\r\n\r\n買進利率應大於或等於賣出利率！")));
    EXPECT_TRUE(main.records().empty());
    boxes.answer(mrYes);
    key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(main.records(),
              (std::vector<std::string>{
                  "3105" + formID() + "101112" + "0000" + "N00001Q0001I000100006B001.250002.5",
                  "3105" + formID() + "101112" + "0000" + "N00002Q0002I000100006S001.300002.5"}));
    EXPECT_EQ(shown(E::cBuyState), QString::fromUtf8("申報中"));
    boxes.clear();
    typeInto(E::cBuyAmount, 1, "3");
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("申報中,不可修改！"));
    EXPECT_EQ(window->engine().cell(E::cBuyAmount, 1), "2.5");
}

TEST_F(ForInquiryAnswerWindowTest, AutomaticRefusalWithTheWholeMarketGroup)
{
    env.bf.NoInquiryList = {{"****", big5("全市場"), "A"}};
    env.bf.NoInquiryIndex = 0;
    open();
    receive(list({body("I0001", "00001")}));
    main.clear();
    clickCell(E::cBuyRate, 1);
    key(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(env.bf.NoInquiryOn);
    EXPECT_EQ(window->cmdReject->text(), QString::fromUtf8("接受詢價[&I]"));
    EXPECT_EQ(window->Panel2->text(), QString::fromUtf8("不接受[****]詢價"));
    // Every inquiry now is refused with a 3103 whose flag is "1".
    receive(inquiry("I0002", "00002"));
    EXPECT_EQ(main.records(), std::vector<std::string>{"3103" + formID() + "101112" + "0000" + "1" +
                                                       "I0002" + "00002"});
    EXPECT_EQ(window->grdInquiry->RowCount(), 2);
    // Its deletion only writes the log line.
    receive(deletion("I0002", "00002"));
    EXPECT_TRUE(log.has(big5("債券遠期-詢價回覆***拒收詢價單:I0002"), 0));
    EXPECT_EQ(window->grdInquiry->RowCount(), 2);
    EXPECT_EQ(shown(E::cTicket), "I0001");
    // Alt+I switches it off again.
    key(Qt::Key_I, Qt::AltModifier);
    EXPECT_FALSE(env.bf.NoInquiryOn);
    EXPECT_EQ(window->Panel2->text(), QString::fromUtf8("接受全市場詢價"));
}

TEST_F(ForInquiryAnswerWindowTest, DeletingTheLastInquiryResetsTheGrid)
{
    open();
    receive(list({body("I0001", "00001"), body("I0002", "00002")}));
    TNuGrid *g = window->grdInquiry;
    receive(deletion("I0001", "00001"));
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(shown(E::cTicket), "I0002");
    EXPECT_EQ(window->pnlInfo->text(), QString::fromUtf8("詢價單刪除！I0001"));
    const TRect cell = g->CellRect(E::cQuoteButton, 1);
    ASSERT_NE(window->buttonsOfRow(1).quote, nullptr);
    EXPECT_EQ(window->buttonsOfRow(1).quote->geometry().topLeft(), QPoint(cell.Left, cell.Top));
    receive(deletion("I0002", "00002"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_TRUE(shown(E::cTicket).isEmpty());
    EXPECT_TRUE(shown(E::cIndex).isEmpty());
    EXPECT_EQ(window->buttonRows(), 0);
    EXPECT_TRUE(window->engine().inquiries().empty());
}

// The hide button hides the current row, but not while its buy quote runs;
// no record goes.
TEST_F(ForInquiryAnswerWindowTest, HidingTheCurrentRowUnlessItsQuoteRuns)
{
    open();
    receive(list({body("I0001", "00001"), body("I0002", "00002")}));
    main.clear();
    typeInto(E::cBuyRate, 2, "1.25");
    key(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(main.records().size(), 1u);
    receive("3106" + formID() + "101500" + "0000" + "00001" + "Q0001" + "060");
    ASSERT_EQ(shown(E::cBuyState, 2), QString::fromUtf8("已報價"));
    clickCell(E::cSellRate, 2);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("買進報價正在報價計秒中！\r\n不顯示此筆詢價將會收不到報價成交訊息！"
                                "\r\n不允許不顯示詢價！"));
    EXPECT_EQ(window->grdInquiry->RowCount(), 3);
    QPointer<QPushButton> gone = window->buttonsOfRow(1).quote;
    clickCell(E::cSellRate, 1);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(window->grdInquiry->RowCount(), 2);
    EXPECT_EQ(shown(E::cTicket), "I0002");
    EXPECT_EQ(window->buttonRows(), 1);
    EXPECT_EQ(main.records().size(), 1u);
}

// Closed while the dealer is logged in with inquiries listed, the window is
// minimised; logged out, it closes and tells the main window its tag.
TEST_F(ForInquiryAnswerWindowTest, CloseMinimisesWhileInquiriesAreListed)
{
    open();
    receive(list({body("I0001", "00001")}));
    window->Close();
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->registered());
    EXPECT_TRUE(main.texts(WM_CHILDREQUEST, cmFormClose).empty());
    const std::string handle = std::to_string(window->Handle());
    loggedIn = false;
    window->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmFormClose), std::vector<std::string>{"304," + handle});
}

// Right at the end of a typed rate goes on to the sell rate, so typing on
// makes a second quote rather than a longer rate.
TEST_F(ForInquiryAnswerWindowTest, RightAfterARateMovesToTheSellRate)
{
    open();
    receive(list({body("I0001", "00001")}));
    rightMovesToTheSellRate(1, "1.30", "1.25");
}

} // namespace
