// The FRA inquiry answer window on the offscreen platform: rows with their
// three buttons over the cells, typing through the grid's editor, the
// buttons and the Alt keys sending their records, hiding a row with its
// buttons and the close rule.
#include "DeskTestSupport.h"
#include "InquiryAnswerWindowFixture.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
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

class FraInquiryAnswerWindowTest : public InquiryAnswerWindowFixture<TfrmFraInquiryC>
{
  protected:
    static std::string body(const std::string &ticket, const std::string &serial)
    {
        return serial + "0002" + "trader2   " + ticket + "0306" + "02.5" + "103015" + "01";
    }
    std::string list(const std::vector<std::string> &bodies)
    {
        std::string rec =
            "1115" + formID() + "093000" + "0000" + "0" + std::to_string(bodies.size());
        for (const std::string &b : bodies)
            rec += b;
        return rec;
    }
    void click(QPushButton *b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
};

TEST_F(FraInquiryAnswerWindowTest, ListShowsRowsWithButtonsOverTheirCells)
{
    EXPECT_EQ(main.records(), std::vector<std::string>{"1114" + formID() + "101112" + "0000"});
    EXPECT_FALSE(window->cmdReject->isEnabled());
    receive(list({body("I0001", "00001"), body("I0002", "00002")}));
    EXPECT_TRUE(window->cmdReject->isEnabled());
    EXPECT_TRUE(window->cmdDelete->isEnabled());
    TNuGrid *g = window->grdInquiry;
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->CellText(E::cTicket, 2), "I0002");
    EXPECT_EQ(g->CellText(E::cForm, 1), "3x6");
    EXPECT_EQ(g->CellText(E::cBuyState, 1), QString::fromUtf8("尚未報價"));
    // The time whole, its seconds too, beside the cell's margin.
    const QString time = g->CellText(E::cTime, 1);
    EXPECT_EQ(time.size(), 8);
    EXPECT_LE(QFontMetrics(g->Font().ToQFont()).horizontalAdvance(time) + 4,
              g->ColWidths(E::cTime));
    EXPECT_EQ(window->buttonRows(), 2);
    const auto rb = window->buttonsOfRow(2);
    ASSERT_NE(rb.quote, nullptr);
    const TRect cell = g->CellRect(E::cQuoteButton, 2);
    EXPECT_EQ(rb.quote->geometry().topLeft(), QPoint(cell.Left, cell.Top));
    EXPECT_EQ(rb.quote->width(), g->ColWidths(E::cQuoteButton) + 1);
    EXPECT_EQ(rb.quote->text(), QString::fromUtf8("申報"));
    EXPECT_TRUE(rb.noQuote->text().isEmpty());
}

TEST_F(FraInquiryAnswerWindowTest, TypedRateQuotedByButtonAndAltKeys)
{
    receive(list({body("I0001", "00001")}));
    main.clear();
    typeInto(E::cBuyRate, 1, "1234");
    EXPECT_EQ(window->engine().cell(E::cBuyRate, 1), "123.");
    window->engine().setCell(E::cBuyRate, 1, "1.25");
    window->grdInquiry->SetCells(E::cBuyRate, 1, "1.25");
    click(window->buttonsOfRow(1).quote);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(), "1105" + formID() + "101112" + "0000" + "N" + "00001" + "Q0001" +
                                     "I0001" + "00001" + "B" + "001.2500" + "02.5");
    EXPECT_EQ(window->grdInquiry->CellText(E::cBuyState, 1), QString::fromUtf8("申報中"));
    EXPECT_TRUE(window->pnlInfo->text().contains("Q0001"));

    // Alt+N on the current row: refused, a side was quoted.
    window->grdInquiry->SetRow(1);
    boxes.answer(mrOk);
    QTest::keyClick(window, Qt::Key_N, Qt::AltModifier);
    settle();
    EXPECT_TRUE(boxes.lastText().endsWith(QString::fromUtf8("無法申報不報價！")));
}

TEST_F(FraInquiryAnswerWindowTest, TheSellAmountIsSelectedButNotEdited)
{
    receive(list({body("I0001", "00001")}));
    typeInto(E::cSellAmount, 1, "7");
    EXPECT_EQ(window->engine().currentCol(), E::cSellAmount);
    EXPECT_EQ(window->grdInquiry->CellText(E::cSellAmount, 1), "2.5");
    EXPECT_EQ(window->engine().cell(E::cSellAmount, 1), "2.5");
    // The state beside it is not selected.
    const TRect r = window->grdInquiry->CellRect(E::cSellState, 1);
    QTest::mouseClick(window->grdInquiry->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    settle();
    EXPECT_EQ(window->grdInquiry->Col(), E::cSellAmount);
}

// Alt+S, Alt+C and Alt+N typed while a rate is being edited: the edit is
// taken first, then the row's button acts.
TEST_F(FraInquiryAnswerWindowTest, AltKeysWhileARateIsEdited)
{
    struct Case {
        int col;
        const char *typed;
        Qt::Key key;
        const char *code; // the record sent, or null
        const char *tail; // its end
    } cases[] = {
        {E::cBuyRate, "1.25", Qt::Key_S, "1105", "I000100001B001.250002.5"},
        {E::cSellRate, "1.5", Qt::Key_S, "1105", "I000100001S001.500002.5"},
        {E::cBuyRate, "1.25", Qt::Key_N, "1103", "0I000100001"},
        {E::cBuyRate, "1.25", Qt::Key_Q, nullptr, nullptr}, // not the window's key
    };
    for (const Case &c : cases) {
        receive(list({body("I0001", "00001")}));
        main.clear();
        typeInto(c.col, 1, c.typed);
        QWidget *ed = window->grdInquiry->InplaceEditor();
        ASSERT_TRUE(ed && ed->isVisible()) << c.typed;
        QTest::keyClick(ed, c.key, Qt::AltModifier);
        settle();
        if (!c.code) {
            EXPECT_TRUE(main.records().empty());
        } else {
            ASSERT_EQ(main.records().size(), 1u) << c.typed << " " << c.key;
            const std::string rec = main.lastRecord();
            EXPECT_EQ(rec.substr(0, 4), c.code);
            const std::string tail = c.tail;
            EXPECT_EQ(rec.substr(rec.size() - tail.size()), tail) << rec;
        }
        loggedIn = false; // closes for good
        window->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        loggedIn = true;
        window = new TfrmFraInquiryC();
        window->Show();
        settle();
    }
}

// End is dropped in the grid, and in a cell's editor, where the caret stays
// (a quote window's editor takes it to the end); Ctrl with a letter is no
// key of the window.
TEST_F(FraInquiryAnswerWindowTest, KeysTheGridDrops)
{
    receive(list({body("I0001", "00001")}));
    typeInto(E::cBuyAmount, 1, "");
    TNuGrid *g = window->grdInquiry;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *reject; // the refusal button's caption after the key
    } cases[] = {
        {Qt::Key_End, Qt::NoModifier, "不接受詢價[&R]"},
        {Qt::Key_R, Qt::ControlModifier, "不接受詢價[&R]"},
        {Qt::Key_S, Qt::ControlModifier, "不接受詢價[&R]"},
    };
    for (const Case &c : cases) {
        QTest::keyClick(g, c.key, c.mods);
        settle();
        EXPECT_EQ(g->Col(), E::cBuyAmount) << c.key;
        EXPECT_EQ(window->cmdReject->text(), QString::fromUtf8(c.reject)) << c.key;
    }
    typeInto(E::cBuyRate, 1, "1.66");
    key(Qt::Key_Home);
    key(Qt::Key_End);
    key(Qt::Key_2);
    EXPECT_EQ(g->Col(), E::cBuyRate);
    EXPECT_EQ(window->engine().cell(E::cBuyRate, 1), "21.66");
    EXPECT_EQ(main.records().size(), 1u); // the list request only
}

TEST_F(FraInquiryAnswerWindowTest, NoQuoteDisablesTheRowsButtons)
{
    receive(list({body("I0001", "00001")}));
    main.clear();
    click(window->buttonsOfRow(1).noQuote);
    EXPECT_EQ(main.lastRecord(), "1103" + formID() + "101112" + "0000" + "0" + "I0001" + "00001");
    const auto rb = window->buttonsOfRow(1);
    EXPECT_FALSE(rb.quote->isEnabled());
    EXPECT_FALSE(rb.withdraw->isEnabled());
    EXPECT_FALSE(rb.noQuote->isEnabled());
    EXPECT_EQ(window->grdInquiry->CellText(E::cBuyRate, 1), "-");
}

TEST_F(FraInquiryAnswerWindowTest, HiddenRowFreesItsButtons)
{
    receive(list({body("I0001", "00001"), body("I0002", "00002")}));
    QPointer<QPushButton> gone = window->buttonsOfRow(1).quote;
    window->engine().SelectCell(E::cBuyRate, 1);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(window->buttonRows(), 1);
    EXPECT_EQ(window->grdInquiry->RowCount(), 2);
    EXPECT_EQ(window->grdInquiry->CellText(E::cTicket, 1), "I0002");
    // The remaining row's buttons moved up with it.
    const TRect cell = window->grdInquiry->CellRect(E::cQuoteButton, 1);
    EXPECT_EQ(window->buttonsOfRow(1).quote->geometry().topLeft(), QPoint(cell.Left, cell.Top));
}

TEST_F(FraInquiryAnswerWindowTest, CloseMinimisesWhileInquiriesAreShown)
{
    receive(list({body("I0001", "00001")}));
    window->Close();
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->registered());
    loggedIn = false;
    window->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmFormClose).size(), 1u);
}

TEST_F(FraInquiryAnswerWindowTest, RefusalButtonSwitchesTheMode)
{
    receive(list({}));
    QTest::mouseClick(window->cmdReject, Qt::LeftButton);
    settle();
    EXPECT_TRUE(env.fra.NoInquiryOn);
    EXPECT_EQ(window->cmdReject->text(), QString::fromUtf8("接受詢價[&I]"));
    EXPECT_TRUE(window->cboNoAskGrp->isEnabled());
    EXPECT_TRUE(window->Label1->isEnabled());
    QTest::mouseClick(window->cmdReject, Qt::LeftButton);
    settle();
    EXPECT_FALSE(env.fra.NoInquiryOn);
    EXPECT_EQ(window->Panel2->text(), QString::fromUtf8("接受全市場詢價"));
}

// Right at the end of a typed rate goes on to the sell rate, so typing on
// makes a second quote rather than a longer rate.
TEST_F(FraInquiryAnswerWindowTest, RightAfterARateMovesToTheSellRate)
{
    receive(list({body("I0001", "00001")}));
    rightMovesToTheSellRate(1, "1.25", "1.30");
}

} // namespace

// Right on a rate whose whole text is selected (Enter ended the edit and
// Enter opened it again, or Ctrl+A) moves on to the sell rate as Right at
// its end does; with the caret inside or a part selected it stays in the
// editor.
TEST_F(FraInquiryAnswerWindowTest, RightOnAWholeSelectedRateMovesToTheSellRate)
{
    struct Case {
        const char *what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; // after the rate
        bool movesOn;
    };
    const Case cases[] = {
        {"Enter, Enter", {{Qt::Key_Return, {}}, {Qt::Key_Return, {}}}, true},
        {"Ctrl+A", {{Qt::Key_A, Qt::ControlModifier}}, true},
        {"Left", {{Qt::Key_Left, {}}}, false},
        {"Shift+Left", {{Qt::Key_Left, Qt::ShiftModifier}}, false},
    };
    receive(list({body("I0001", "00001")}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        typeInto(E::cBuyRate, 1, "1.25");
        for (const auto &[k, mods] : c.keys)
            key(k, mods);
        TInplaceEdit *ed = window->grdInquiry->InplaceEditor();
        ASSERT_TRUE(ed->isVisible());
        if (c.movesOn) {
            EXPECT_EQ(ed->selectedText(), "1.25");
        }
        key(Qt::Key_Right);
        EXPECT_EQ(window->grdInquiry->Col(), c.movesOn ? E::cSellRate : E::cBuyRate);
        EXPECT_EQ(window->engine().cell(E::cBuyRate, 1), "1.25");
        // The rate emptied again for the next case.
        typeInto(E::cBuyRate, 1, "");
        QTest::keyClick(keyTarget(), Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        ASSERT_EQ(window->engine().cell(E::cBuyRate, 1), "");
    }
}
