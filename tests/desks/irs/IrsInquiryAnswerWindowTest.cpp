// The IRS inquiry answer window on the offscreen platform: its caption and
// columns, the tenor of the inquiries of its list, three integer digits typed
// into an amount through the grid's editor, a quote by its row button, and a
// hidden row that frees its buttons.
#include "DeskTestSupport.h"
#include "InquiryAnswerWindowFixture.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/irs/TfrmIrsInquiryC.h"
#include "platform/Clock.h"

#include <QFontMetrics>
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

class IrsInquiryAnswerWindowTest : public InquiryAnswerWindowFixture<TfrmIrsInquiryC>
{
  protected:
    // An inquiry's body: 2 years 6 months, 2.5 億.
    static std::string body(const std::string &ticket, const std::string &serial)
    {
        return serial + "0002" + "trader2   " + ticket + "0206" + "02.5" + "103015" + "01";
    }
    std::string list(const std::vector<std::string> &bodies)
    {
        std::string rec =
            "2115" + formID() + "093000" + "0000" + "0" + std::to_string(bodies.size());
        for (const std::string &b : bodies)
            rec += b;
        return rec;
    }
};

TEST_F(IrsInquiryAnswerWindowTest, TheListShowsTheTenorsInTheDesksColumns)
{
    EXPECT_EQ(window->Caption(), QString::fromUtf8("(利率交換-詢價回覆)"));
    EXPECT_EQ(main.records(), std::vector<std::string>{"2114" + formID() + "101112" + "0000"});
    receive(list({body("I0001", "00001"), body("I0002", "00002")}));
    TNuGrid *g = window->grdInquiry;
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->CellText(E::cForm, 0), QString::fromUtf8("契約年期"));
    EXPECT_EQ(g->CellText(E::cForm, 1), QString::fromUtf8("02年06月"));
    EXPECT_EQ(g->CellText(E::cBuyAmount, 2), "2.5");
    EXPECT_EQ(g->CellText(E::cSellAmount, 2), "2.5");
    EXPECT_EQ(g->Columns().Items(E::cIndex).Alignment(), taRightJustify);
    EXPECT_EQ(g->Columns().Items(E::cForm).Alignment(), taLeftJustify);
    const int widths[][2] = {
        {E::cIndex, 60}, {E::cForm, 60}, {E::cBuyAmount, 50}, {E::cSellAmount, 50}};
    for (const auto &w : widths)
        EXPECT_EQ(g->ColWidths(w[0]), w[1]) << w[0];
    // The time column is never narrower than 55, nor than its hh:mm:ss.
    EXPECT_GE(g->ColWidths(E::cTime), 55);
    EXPECT_LE(QFontMetrics(g->Font().ToQFont()).horizontalAdvance(g->CellText(E::cTime, 1)) + 4,
              g->ColWidths(E::cTime));
    EXPECT_EQ(window->buttonRows(), 2);
}

TEST_F(IrsInquiryAnswerWindowTest, AmountsTakeThreeIntegerDigitsAndAreRefusedBeyondTheRecord)
{
    receive(list({body("I0001", "00001")}));
    main.clear();
    typeInto(E::cBuyAmount, 1, "1234");
    EXPECT_EQ(window->engine().cell(E::cBuyAmount, 1), "123.");
    typeInto(E::cBuyRate, 1, "1.25");
    QTest::mouseClick(window->buttonsOfRow(1).quote, Qt::LeftButton);
    settle();
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("買進金額：123.\r\n金額需小於100億，小數最多一位！"));
    // Within the record's room, the quote goes out.
    window->engine().setCell(E::cBuyAmount, 1, "12.5");
    window->grdInquiry->SetCells(E::cBuyAmount, 1, "12.5");
    QTest::mouseClick(window->buttonsOfRow(1).quote, Qt::LeftButton);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(), "2105" + formID() + "101112" + "0000" + "N" + "00001" + "Q0001" +
                                     "I0001" + "00001" + "B" + "001.2500" + "12.5");
}

TEST_F(IrsInquiryAnswerWindowTest, HiddenRowFreesItsButtons)
{
    receive(list({body("I0001", "00001"), body("I0002", "00002")}));
    QPointer<QPushButton> gone = window->buttonsOfRow(1).quote;
    window->engine().SelectCell(E::cBuyRate, 1);
    QTest::mouseClick(window->cmdDelete, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(window->buttonRows(), 1);
    EXPECT_EQ(window->grdInquiry->CellText(E::cTicket, 1), "I0002");
}

// Right at the end of a typed rate goes on to the sell rate, so typing on
// makes a second quote rather than a longer rate.
TEST_F(IrsInquiryAnswerWindowTest, RightAfterARateMovesToTheSellRate)
{
    receive(list({body("I0001", "00001")}));
    rightMovesToTheSellRate(1, "1.25", "1.30");
}

} // namespace
