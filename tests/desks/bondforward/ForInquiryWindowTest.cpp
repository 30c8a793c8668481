// The bond forward inquiry window and its confirmation dialog on the
// offscreen platform, keys typed into the real widgets: the target list
// dropped by any key and its item taken by Enter from the typed text, Enter
// in the amount moving on, a bond typed that is none of the list refused,
// the inquiry with its bond and contract date, a two-sided answer, "t", "T"
// and Enter on a quote opening the dialog with its contract date, bond and
// face amount.
#include "CutTexts.h"
#include "DeskTestSupport.h"
#include "InquiryWindowFixture.h"
#include "ScriptedMessageBoxes.h"
#include "components/nugrid/TNuGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/TfrmForConfirmInquiry.h"
#include "desks/bondforward/TfrmForInquiry.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QAbstractItemView>
#include <QAction>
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

class ForInquiryWindowTest : public InquiryWindowFixture<TfrmForInquiry, TfrmForConfirmInquiry>
{
  protected:
    ForInquiryWindowTest()
    {
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0004=" + big5("南山銀行")};
        env.bf.InquiryGroups = {{"****", big5("主要報價商"), "0002,0004"},
                                {"0002", big5("大華證券"), "0002"},
                                {"0004", big5("南山銀行"), "0004"}};
    }
    // An inquiry of 5 億 on A140102 two weeks ahead, sent and accepted, and a
    // two-sided answer of 大華證券.
    void inquiredAndAnswered()
    {
        window->edtDate->setDate(QDate(2024, 5, 20));
        window->cboBondID->setCurrentIndex(1);
        window->edtMoney->setValue(5);
        QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
        settle();
        ASSERT_EQ(main.records().size(), 1u) << boxes.lastText().toStdString();
        receive("3110" + formId() + "093001" + "0000" + "00001" + "I0001");
        for (const char *side : {"B", "S"})
            receive("3107" + formId() + "093002" + "0000" + "I0001" + "00007" + "0002" +
                    "Bob       " + (side[0] == 'B' ? "Q0003" : "Q0004") + side +
                    (side[0] == 'B' ? "001.6500" : "001.7000") + "060" + "05.0");
    }
};

TEST_F(ForInquiryWindowTest, TheWindowItsInquiryAndTheDialog)
{
    EXPECT_EQ(window->Caption(), QString::fromUtf8("(債券遠期-線上詢價)"));
    EXPECT_EQ(window->Tag(), 303);
    EXPECT_EQ(window->pnlHead->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xBD));
    EXPECT_FALSE(window->FutherContentLbl->isVisibleTo(window)) << "no rate index";
    EXPECT_EQ(window->edtDate->date(), QDate(2024, 5, 6));
    EXPECT_EQ(window->cboBondID->currentText(), QStringLiteral("A140101"));
    EXPECT_EQ(window->grdInquire->CellText(1, 0), QString::fromUtf8("契約到期日"));
    EXPECT_EQ(window->grdInquire->CellText(2, 0), QString::fromUtf8("債券期別"));
    inquiredAndAnswered();
    EXPECT_EQ(main.records()[0], "3101" + formId() + "093000" + "0000N00001I0001" + "A140102" +
                                     "20240520" + "05.0" + "002" + "00020004");
    EXPECT_EQ(window->grdInquire->CellText(1, 1), QStringLiteral("2024/05/20/"));
    EXPECT_EQ(window->grdInquire->CellText(2, 1), QStringLiteral("A140102"));
    // The date, the target and the answers whole in their cells.
    EXPECT_EQ(cutTexts(*window), "");
    EXPECT_EQ(window->grdQuote->CellText(5, 1) + "|" + window->grdQuote->CellText(6, 1),
              QStringLiteral("5.0|1.6500"));

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col;
        bool trades;
    } cases[] = {
        {Qt::Key_T, Qt::NoModifier, 9, true},      {Qt::Key_T, Qt::ShiftModifier, 9, true},
        {Qt::Key_Return, Qt::NoModifier, 4, true}, {Qt::Key_Y, Qt::NoModifier, 9, false},
        {Qt::Key_T, Qt::NoModifier, 1, false},
    };
    TNuGrid *g = window->grdQuote;
    for (const Case &c : cases) {
        g->SetCol(c.col);
        g->SetRow(1);
        QTest::keyClick(g, c.key, c.mods);
        settle();
        QPointer<TfrmForConfirmInquiry> d = openDialog();
        EXPECT_EQ(bool(d), c.trades) << c.key << " " << c.col;
        if (!d)
            continue;
        EXPECT_EQ(d->Caption(), QString::fromUtf8("債券遠期詢價交易確認"));
        EXPECT_EQ(d->LblDueDate->text(), QStringLiteral("2024/05/20"));
        EXPECT_EQ(d->LabBond_Id->objectName(), QStringLiteral("lblBondID"));
        EXPECT_EQ(d->LabBond_Id->text(), QStringLiteral("A140102"));
        EXPECT_EQ(d->lblAmount->text(), QStringLiteral("5.0"));
        EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8(c.col >= 7 ? "確定買進" : "確定賣出"));
        QTest::keyClick(d->txtPassword, Qt::Key_Escape);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d) << "Esc closes the dialog";
    }
    g->SetCol(9);
    QTest::keyClick(g, Qt::Key_T);
    settle();
    QPointer<TfrmForConfirmInquiry> d = openDialog();
    ASSERT_TRUE(d);
    main.clear();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    const std::string trade = main.lastRecord();
    EXPECT_EQ(trade.substr(0, 4) + trade.substr(33), "3116" + std::string("00007Q0004001.7000"));
    // The deal: the row shows it, the main window hears of it with the date.
    receive("3220" + formId() + "093010" + "0000" + trade.substr(28, 5) + "00007" + "Q0004" +
            "0002" + "005" + "001.7000" + "093010");
    EXPECT_EQ(window->grdQuote->CellText(9, 1), QString::fromUtf8("成交"));
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmDealNotice),
              std::vector<std::string>{big5("09：30：10 For 買進 2024/05/20/ 1.7000 大華證券")});
}

// Closing an empty window tells the main window "303," and its handle.
TEST_F(ForInquiryWindowTest, ClosingTellsTheMainWindowItsTag)
{
    const std::string handle = std::to_string(window->Handle());
    main.clear();
    window->Close();
    settle();
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmFormClose), std::vector<std::string>{"303," + handle});
    EXPECT_EQ(boxes.count(), 0);
}

// Any key drops the target list, Enter takes the first item holding the
// typed text; Enter in the amount moves on; a bond typed that is none of the
// list is refused, one of the list is taken.
TEST_F(ForInquiryWindowTest, EntryKeys)
{
    QComboBox *target = window->cboBrokerName;
    struct Case {
        int before;
        QString typed;
        QString taken;
    } cases[] = {
        {0, QStringLiteral("04"), QString::fromUtf8("0004   南山銀行")},
        {0, QStringLiteral("2"), QString::fromUtf8("0002   大華證券")},
        {2, QStringLiteral("*"), QString::fromUtf8("****   主要報價商")},
    };
    for (const Case &c : cases) {
        target->setCurrentIndex(c.before);
        target->setFocus();
        QTest::keyClick(target, c.typed.at(0).toLatin1());
        ASSERT_TRUE(target->view()->isVisible()) << "a key drops the list";
        QTest::keyClicks(target->view(), c.typed.mid(1));
        QTest::keyClick(target->view(), Qt::Key_Return);
        EXPECT_FALSE(target->view()->isVisible());
        EXPECT_EQ(target->currentText(), c.taken) << c.typed.toStdString();
    }

    window->edtMoney->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->edtMoney);
    QTest::keyClick(window->edtMoney, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), window->edtMoney) << "Enter moves on";

    window->edtMoney->setValue(5);
    window->edtDate->setDate(QDate(2024, 5, 7));
    struct Bond {
        const char *typed;
        bool sent;
    } bonds[] = {{"A1401", false}, {"Z999999", false}, {"A140102", true}};
    for (const Bond &b : bonds) {
        main.clear();
        boxes.clear();
        window->cboBondID->lineEdit()->selectAll();
        QTest::keyClicks(window->cboBondID->lineEdit(), QString::fromLatin1(b.typed));
        QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
        settle();
        EXPECT_EQ(main.records().size(), b.sent ? 1u : 0u) << b.typed;
        if (!b.sent) {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入可電腦議價的債券代號!!"));
        }
    }
    EXPECT_EQ(main.lastRecord().substr(33, 15), "A14010220240507");
}

// The test items, reached only through the hidden menu and asking first,
// feed their samples in the records' full layout: the two-sided answer to
// the window's inquiry I0002 with its amounts, and the deal on its buy quote.
TEST_F(ForInquiryWindowTest, TestItemsFeedFullRecords)
{
    EXPECT_FALSE(window->mnuTests->menuAction()->isVisible());
    window->ShowTestMenu();
    EXPECT_TRUE(window->mnuTests->menuAction()->isVisible());
    auto item = [&](const char *caption) {
        for (QAction *a : window->testItems)
            if (a->text() == QString::fromUtf8(caption))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    env.bf.IOINumber = 1;
    env.bf.TradeNumber = 1;
    window->edtDate->setDate(QDate(2024, 5, 20));
    window->edtMoney->setValue(5);
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    ASSERT_EQ(window->engine().InquiryNo(), "I0002");
    for (const char *caption : {"詢價回應", "雙邊報價"}) {
        boxes.answer(mrYes);
        ASSERT_TRUE(item(caption)) << caption;
        item(caption)->trigger();
        settle();
    }
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("測試：以假資料「雙邊報價」代替主機回覆，確定執行？"));
    ASSERT_TRUE(window->engine().inquiryAccepted());
    EXPECT_EQ(window->grdQuote->CellText(5, 1) + "|" + window->grdQuote->CellText(8, 1),
              QStringLiteral("5.0|5.0"));
    window->grdQuote->SetCol(4);
    window->grdQuote->SetRow(1);
    QTest::keyClick(window->grdQuote, Qt::Key_T);
    settle();
    ASSERT_TRUE(openDialog());
    ASSERT_EQ(window->engine().answers().FindQuote("00002", "Q0001")->TradeTicket, "T0002");
    boxes.answer(mrYes);
    item("交易單成功")->trigger();
    settle();
    EXPECT_EQ(window->grdQuote->CellText(4, 1), QString::fromUtf8("成交"));
}

} // namespace
