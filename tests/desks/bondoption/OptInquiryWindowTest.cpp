// The bond option inquiry window and its confirmation dialog on the
// offscreen platform, keys typed into the real widgets: the strike box's
// rule, Enter in the strike and the amount moving on, the inquiry with its
// option terms, a premium answer and its dialog with "權利金：", a changed
// bond list keeping the box's text.
#include "DeskTestSupport.h"
#include "InquiryWindowFixture.h"
#include "components/nugrid/TNuGrid.h"
#include "desks/bondoption/TfrmOptConfirmInquiry.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class OptInquiryWindowTest : public InquiryWindowFixture<TfrmOptInquiry, TfrmOptConfirmInquiry>
{
  protected:
    OptInquiryWindowTest()
    {
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0004=" + big5("南山銀行")};
        env.opt.InquiryGroups = {{"0002", big5("大華證券"), "0002"},
                                 {"0004", big5("南山銀行"), "0004"}};
        areaWidth = 1100;
    }
};

// The header names the amount "金額：".
TEST_F(OptInquiryWindowTest, TheAmountsLabel)
{
    QStringList texts;
    for (QLabel *l : window->UP_Panel->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("金額："))) << texts.join(' ').toStdString();
    EXPECT_FALSE(texts.contains(QString::fromUtf8("交易金額：")));
}

// Characters typed one by one into the strike box, from a text set before.
TEST_F(OptInquiryWindowTest, TheStrikeBoxTakesWhatTheRuleAllows)
{
    struct Case {
        const char *before, *typed, *after;
    } cases[] = {
        {"", "1234", "123."},      {"", "12.345", "12.34"}, {"", "1.2.3", "1.23"},
        {"", "9999999", "999.99"}, {"12.34", "5", "12.34"}, {"", "a1", "a1"},
    };
    for (const Case &c : cases) {
        window->edtBondRate->setText(QString::fromLatin1(c.before));
        window->edtBondRate->setFocus();
        window->edtBondRate->end(false);
        QTest::keyClicks(window->edtBondRate, QString::fromLatin1(c.typed));
        EXPECT_EQ(window->edtBondRate->text().toStdString(), c.after) << c.typed;
    }
    // Backspace, Ctrl+A and Delete pass.
    window->edtBondRate->setText(QStringLiteral("12.34"));
    window->edtBondRate->end(false);
    QTest::keyClick(window->edtBondRate, Qt::Key_Backspace);
    QTest::keyClick(window->edtBondRate, '5');
    EXPECT_EQ(window->edtBondRate->text(), QStringLiteral("12.35"));
    QTest::keyClick(window->edtBondRate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->edtBondRate, Qt::Key_Delete);
    EXPECT_EQ(window->edtBondRate->text(), QString());
}

// Enter in the strike and in the amount moves on.
TEST_F(OptInquiryWindowTest, EnterMovesOn)
{
    for (QWidget *box :
         {static_cast<QWidget *>(window->edtBondRate), static_cast<QWidget *>(window->edtMoney)}) {
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), box) << box->objectName().toStdString();
    }
}

// The window, an inquiry in premiums sent by typing, the premium answer in
// its column and the dialog with the option's terms and "權利金：".
TEST_F(OptInquiryWindowTest, APremiumInquiryAndItsDialog)
{
    EXPECT_EQ(window->Caption(), QString::fromUtf8("(債券選擇權-線上詢價)"));
    EXPECT_EQ(window->Tag(), 403);
    EXPECT_EQ(window->pnlHead->palette().color(QPalette::Window), QColor(0xEA, 0xFF, 0xEA));
    EXPECT_EQ(window->cboBondID->currentText(), QStringLiteral("A140101"));
    EXPECT_EQ(window->edtDate->date(), QDate(2024, 5, 6));
    EXPECT_EQ(window->callPut->checkedId(), 0);
    EXPECT_EQ(window->quoteType->checkedId(), 0);
    EXPECT_EQ(window->grdQuote->ColCount(), 13);
    EXPECT_EQ(window->grdQuote->CellText(2, 0), QString::fromUtf8("報價方式"));
    EXPECT_EQ(window->grdInquire->CellText(2, 0), QString::fromUtf8("履約利率"));

    window->edtBondRate->setFocus();
    QTest::keyClicks(window->edtBondRate, QStringLiteral("1.5"));
    window->callPut->button(1)->click();
    window->quoteType->button(1)->click();
    window->edtMoney->setValue(5);
    window->edtDate->setDate(QDate(2024, 5, 20));
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    ASSERT_EQ(main.records().size(), 1u) << boxes.lastText().toStdString();
    EXPECT_EQ(main.records()[0], "4101" + formId() + "093000" + "0000N00001I0001" + "A140101" +
                                     "20240520" + "001.50" + "F" + "P" + "05.0" + "001" + "0002");
    EXPECT_EQ(window->grdInquire->CellText(2, 1), QStringLiteral("1.50"));
    EXPECT_EQ(window->grdInquire->CellText(4, 1), QStringLiteral("Put"));
    EXPECT_EQ(window->grdInquire->CellText(5, 1), QStringLiteral("2024/05/20"));
    receive("4110" + formId() + "093001" + "0000" + "00001" + "I0001");
    receive("4107" + formId() + "093002" + "0000" + "I0001" + "00007" + "0002" + "Bob       " +
            "Q0003" + "B" + "00000875" + "060" + "05.0");
    // Switched to volatilities after sending: the quote stays a premium.
    window->quoteType->button(0)->click();
    EXPECT_EQ(window->grdQuote->CellText(2, 1), QString::fromUtf8("權利金"));
    EXPECT_EQ(window->grdQuote->CellText(7, 1), QStringLiteral("875"));

    window->grdQuote->SetCol(5);
    window->grdQuote->SetRow(1);
    QTest::keyClick(window->grdQuote, Qt::Key_T);
    settle();
    QPointer<TfrmOptConfirmInquiry> d = openDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Caption(), QString::fromUtf8("債券選擇權詢價交易確認"));
    EXPECT_EQ(d->Tag(), 308);
    EXPECT_EQ(d->lblCallPut->text(), QStringLiteral("Put"));
    EXPECT_EQ(d->LabBond_Id->text(), QStringLiteral("A140101"));
    EXPECT_EQ(d->lblBondRate->text(), QStringLiteral("1.50"));
    EXPECT_EQ(d->LblDueDate->text(), QStringLiteral("2024/05/20"));
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("875"));
    auto *caption = d->findChild<QLabel *>(QStringLiteral("lblQuoteType"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QString::fromUtf8("權利金："));
    main.clear();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4) + main.lastRecord().substr(33),
              "4116" + std::string("00007Q000300000875"));
}

// A changed bond list (0585) refills the box and keeps its text.
TEST_F(OptInquiryWindowTest, AChangedBondListKeepsTheText)
{
    window->cboBondID->setCurrentIndex(1);
    ASSERT_EQ(window->cboBondID->currentText(), QStringLiteral("A140102"));
    env.opt.TradeBonds.erase("A140102");
    env.opt.TradeBonds["C000001"] = {"C000001", true, {"001.00"}};
    receive("0585" + std::string("00000000") + "093000" + "0000");
    EXPECT_EQ(window->cboBondID->currentText(), QStringLiteral("A140102"));
    QStringList items;
    for (int i = 0; i < window->cboBondID->count(); ++i)
        items << window->cboBondID->itemText(i);
    EXPECT_EQ(items, (QStringList{"A140101", "B07061 ", "C000001"}));
}

// The test items' quotes are the option's own: they answer inquiry I0005
// with a volatility and an amount each side.
TEST_F(OptInquiryWindowTest, TestItemsFeedTheOptionsOwnQuotes)
{
    window->ShowTestMenu();
    env.opt.IOINumber = 4;
    window->edtBondRate->setFocus();
    QTest::keyClicks(window->edtBondRate, QStringLiteral("1.5"));
    window->edtMoney->setValue(5);
    window->edtDate->setDate(QDate(2024, 5, 20));
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    ASSERT_EQ(window->engine().InquiryNo(), "I0005");
    receive("4110" + formId() + "093001" + "0000" + "00001" + "I0005");
    QAction *both = nullptr;
    for (QAction *a : window->testItems)
        if (a->text() == QString::fromUtf8("雙邊報價"))
            both = a;
    ASSERT_TRUE(both);
    boxes.answer(mrYes);
    both->trigger();
    settle();
    QStringList row;
    for (int c = 5; c <= 10; ++c)
        row << window->grdQuote->CellText(c, 1);
    EXPECT_EQ(row, (QStringList{QString::fromUtf8("已報價"), "12.3", "123.4567", "765.4321", "34.5",
                                QString::fromUtf8("已報價")}));
}

} // namespace
