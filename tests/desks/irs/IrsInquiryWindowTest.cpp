// The IRS inquiry window and its confirmation dialog on the offscreen
// platform: the tenor combos, the inquiry sent from the button, a tenor typed
// into a combo refused by name, the answer grid without a menu, the framed
// row shared by the IRS windows only, and a trade on a quote through the IRS
// dialog.
#include "DeskTestSupport.h"
#include "InquiryWindowFixture.h"
#include "components/controls/EditNum.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/common/RowFrameOverlay.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "desks/irs/TfrmIrsConfirmInquiry.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "desks/irs/engine/IrsInquiryProfile.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class IrsInquiryWindowTest : public InquiryWindowFixture<TfrmIrsInquiry, TfrmIrsConfirmInquiry>
{
  protected:
    IrsInquiryWindowTest()
    {
        // Both the inquiry record and the FRA window read these groups. The "****" group lists
        // dealers 0002 and 0004, which appear in the inquiry as the count "002" followed by
        // "00020004".
        env.irs.InquiryGroups = {{"****", big5("主要報價商"), "0002,0004"},
                                 {"0002", big5("大華證券"), "0002"}};
        env.fra.InquiryGroups = env.irs.InquiryGroups;
    }
    // The FRA window's index label gets the same text for the same reason.
    void prepare(TfrmIrsInquiry &w) override { w.FutherContentLbl->setText("Taibor"); }
    // Types the text over what the combo shows, as the dealer would.
    static void typeInto(QComboBox *c, const char *text)
    {
        // The combo's text is cleared first, so the typed text replaces the current item rather
        // than being added to it.
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(c->lineEdit(), QString::fromUtf8(text));
    }
    void ask(TfrmIrsInquiry *w, const char *years, const char *months)
    {
        w->edtMoney->setValue(2.5);
        typeInto(w->cboYear, years);
        typeInto(w->cboMonth, months);
        QTest::mouseClick(w->cmdInquiry, Qt::LeftButton);
        settle();
    }
};

TEST_F(IrsInquiryWindowTest, AnInquiryByTenorItsAnswerAndATradeOnIt)
{
    QStringList years, months;
    for (int i = 0; i < window->cboYear->count(); ++i)
        years << window->cboYear->itemText(i);
    for (int i = 0; i < window->cboMonth->count(); ++i)
        months << window->cboMonth->itemText(i);
    EXPECT_EQ(years.join(","), "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(months.join(","), "0,3,6,9");
    EXPECT_EQ(window->cboYear->currentText(), "1");
    EXPECT_EQ(window->cboMonth->currentText(), "0");
    EXPECT_EQ(window->edtMoney->maxLength(), 4);
    EXPECT_EQ(window->grdInquire->CellText(1, 0), QString::fromUtf8("契約年限"));
    EXPECT_EQ(window->grdInquire->ColWidths(0), 88);
    EXPECT_EQ(window->grdQuote->ColWidths(0), 89);
    EXPECT_EQ(window->grdQuote->ColWidths(2), 31);
    EXPECT_EQ(window->grdQuote->ColWidths(11), 31);

    // The dealer picks 2 years from the list and types 6 months.
    window->edtMoney->setValue(2.5);
    // Item 1 of the year combo is "2". Together with the typed "6", this gives the tenor field
    // "0206" in the record.
    window->cboYear->setCurrentIndex(1);
    typeInto(window->cboMonth, "6");
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    ASSERT_EQ(main.records().size(), 1u) << boxes.lastText().toStdString();
    EXPECT_EQ(main.lastRecord(), "2101" + formId() + "093000" + "0000N00001I0001" + "0206" +
                                     "02.5" + "01" + "002" + "00020004");
    // Both tenor combos stay locked until the 2110 reply for serial 00001 and inquiry I0001
    // arrives.
    EXPECT_FALSE(window->cboYear->isEnabled());
    EXPECT_FALSE(window->cboMonth->isEnabled());
    receive("2110" + formId() + "093001" + "0000" + "00001" + "I0001");
    EXPECT_TRUE(window->cboYear->isEnabled());
    EXPECT_TRUE(window->cboMonth->isEnabled());
    EXPECT_EQ(window->grdInquire->CellText(1, 1), QString::fromUtf8("2年6月"));

    receive("2107" + formId() + "093002" + "0000" + "I0001" + "00007" + "0002" + "Bob       " +
            "Q0003" + "S" + "001.7000" + "060" + "07.5");
    EXPECT_EQ(window->grdQuote->CellText(9, 1), QString::fromUtf8("已報價"));
    // Return on column 9 of a quoted row opens the confirmation dialog.
    window->grdQuote->SetCol(9);
    window->grdQuote->SetRow(1);
    QTest::keyClick(window->grdQuote, Qt::Key_Return);
    settle();
    QPointer<TfrmIrsConfirmInquiry> d;
    // The dialog is a top-level widget, not a child of the window, so it is found among the
    // top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TfrmIrsConfirmInquiry *>(w))
            d = c;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Caption(), QString::fromUtf8("利率交換詢價交易確認"));
    EXPECT_EQ(d->Tag(), 208);
    // 328 x 221 under its own caption bar, widened to its status panels.
    EXPECT_EQ(d->height(), 221 + d->CaptionBar->sizeHint().height());
    EXPECT_GE(d->width(), 328);
    EXPECT_EQ(d->LabBond_Id->text(), QString::fromUtf8("2年6月"));
    bool tenorLabel = false;
    for (QLabel *l : d->findChildren<QLabel *>())
        tenorLabel = tenorLabel || l->text() == QString::fromUtf8("契約年限:");
    EXPECT_TRUE(tenorLabel);
    main.clear();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    // The trade record carries the quote's serial 00007, its quote number Q0003 and its rate.
    EXPECT_EQ(main.lastRecord(),
              "2116" + formId() + "093000" + "0000N00002T0002" + "00007" + "Q0003" + "001.7000");
    // A refused acknowledgement: the text alone in the bar.
    env.ap->ErrMsgList = {"0016=" + big5("報價已逾時")};
    receive("2117" + formId() + "093003" + "0016" + "00002" + "T0002");
    EXPECT_EQ(window->pnlInfo->text(), QString::fromUtf8("收到交易單回應錯誤[報價已逾時]"));
    // The dialog shows the refusal and closes with the notice code 104.
    settle();
    // The dialog closes through a deferred delete, so posted deletions are flushed before the
    // guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    const auto closes = main.texts(WM_CHILDREQUEST, cmFormClose);
    ASSERT_FALSE(closes.empty());
    EXPECT_EQ(closes.back().substr(0, 4), "104,");
}

TEST_F(IrsInquiryWindowTest, ATypedTenorIsRefusedByItsField)
{
    struct Case {
        const char *years, *months, *box;
    } cases[] = {
        {"abc", "6", "契約年限的「年」需為0到99的整數！"},
        {"100", "0", "契約年限的「年」需為0到99的整數！"},
        {"-1", "3", "契約年限的「年」需為0到99的整數！"},
        {"2", "x", "契約年限的「月」需為0到99的整數！"},
        {"0", "0", "契約年限不可為0年0月！"},
    };
    // Each refused tenor shows a box, sends no record and leaves the inquiry button enabled.
    for (const Case &c : cases) {
        boxes.clear();
        ask(window, c.years, c.months);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << c.years << "/" << c.months;
        EXPECT_TRUE(main.records().empty());
        EXPECT_TRUE(window->cmdInquiry->isEnabled());
    }
    ask(window, "0", "6");
    ASSERT_EQ(main.records().size(), 1u);
    // The tenor field starts at offset 33, so 0 years and 6 months give "0006". Only 0 years with
    // 0 months is refused.
    EXPECT_EQ(main.lastRecord().substr(33, 4), "0006");
}

TEST_F(IrsInquiryWindowTest, TheAnswerGridHasNoMenu)
{
    auto *fra = new TfrmFraInquiry();
    others.push_back(fra);
    fra->Show();
    settle();
    struct Case {
        TDeskInquiryForm *window;
        bool menu;
    } cases[] = {{window, false}, {fra, true}};
    for (const Case &c : cases) {
        TNuGrid *g = c.window->grdQuote;
        const TRect cell = g->CellRect(3, 1);
        QTest::mouseClick(g->viewport(), Qt::RightButton, Qt::NoModifier,
                          QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
        settle();
        EXPECT_EQ(c.window->popMnuInquiry->isVisible(), c.menu)
            << c.window->Caption().toStdString();
        // The FRA menu is hidden so that it does not stay open after the loop.
        c.window->popMnuInquiry->hide();
    }
}

// The clicked inquiry row is framed in every IRS inquiry window, in no FRA one.
TEST_F(IrsInquiryWindowTest, TheFramedRowIsOneForTheIrsWindows)
{
    *IrsInquiryProfile().framedRow = 0;
    *FraInquiryProfile().framedRow = 0;
    // A second IRS window is opened to check that both IRS windows frame the same row.
    TfrmIrsInquiry *second = open();
    ASSERT_TRUE(second);
    others.push_back(second);
    auto *fra = new TfrmFraInquiry();
    others.push_back(fra);
    fra->FutherContentLbl->setText("Taibor");
    fra->Show();
    settle();
    ask(window, "2", "6");
    ask(second, "3", "0");
    fra->edtMoney->setValue(2.5);
    fra->edtM1->setTextAsFloat(3);
    // The value is set without a key press, so the key-up handler is called directly.
    fra->edtM1KeyUp();
    QTest::mouseClick(fra->cmdInquiry, Qt::LeftButton);
    settle();
    // All three inquiries must have gone out, so each window has a row to click.
    ASSERT_EQ(main.records().size(), 3u) << boxes.lastText().toStdString();
    for (TDeskInquiryForm *w : std::initializer_list<TDeskInquiryForm *>{window, second, fra})
        EXPECT_TRUE(w->rowFrame()->frameRect().isEmpty());
    TNuGrid *g = window->grdInquire;
    const TRect cell = g->CellRect(0, 1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    settle();
    // One click in the first IRS window frames the row in both IRS windows, while the FRA window
    // stays unframed.
    EXPECT_FALSE(window->rowFrame()->frameRect().isEmpty());
    EXPECT_FALSE(second->rowFrame()->frameRect().isEmpty());
    EXPECT_TRUE(fra->rowFrame()->frameRect().isEmpty());
}

} // namespace
