// The bond option calculator's window, keys typed into its real edits: the
// strike fields on leaving, the premium field's filter, Enter's way through
// both pages, and a bond chosen and priced through the window's messages.
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "platform/Clock.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

class OptCalculatorWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.ap->TimeOut = "30";
        env.opt.ProductCodes = {"A140101", "A140102", "B07061"};
        w = std::make_unique<TfrmOptCalculator>();
        ASSERT_TRUE(w->registered());
        w->Show();
        QApplication::setActiveWindow(w->window());
        settle();
    }
    void TearDown() override
    {
        w.reset();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // A bond chosen and its rates back: until then leaving the list puts
    // the focus back into it.
    void bondChosen()
    {
        w->cmbBondID->setCurrentIndex(w->cmbBondID->findText("A140101"));
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData,
                    header("0404") + "0000A140101001.5000001.5100");
        main.clear();
    }
    std::string header(const char *fun) const { return fun + w->deskFrame().FormID() + "093015"; }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    std::unique_ptr<TfrmOptCalculator> w;
};

TEST_F(OptCalculatorWindowTest, StrikeFieldsOnLeaving)
{
    bondChosen();
    const struct {
        const char *typed;
        bool leaves;
        const char *shown;
    } cases[] = {{"999.99", true, "999.99"}, {"1000", false, "1000"}, {"-99.99", true, "-99.99"},
                 {"-100", false, "-100"},    {"", true, ""},          {"1.5", true, "1.50"}};
    for (int s = 0; s < 3; ++s) {
        QLineEdit *edit = w->strikeEdits[size_t(s)];
        for (const auto &c : cases) {
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            QTest::keyClick(edit, Qt::Key_Tab);
            settle();
            EXPECT_EQ(edit->hasFocus(), !c.leaves) << s << " " << c.typed;
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << s << " " << c.typed;
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OptCalculatorWindowTest, PremiumFieldTakesDigitsOnly)
{
    bondChosen();
    w->PageControl1->setCurrentIndex(1);
    QLineEdit *edit = w->PremiumEdit;
    edit->setFocus();
    // Keypad digits and Backspace pass.
    QTest::keyClicks(edit, "7891", Qt::KeypadModifier);
    QTest::keyClicks(edit, "56");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "78915");
    EXPECT_EQ(boxes.count(), 0);
    // A letter empties the field with its box.
    QTest::keyClick(edit, Qt::Key_A);
    settle();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("輸入非數字，請檢查您的輸入。"));
    EXPECT_EQ(edit->text(), "");
    // In a full field any key, a digit or Enter too, shows the limit.
    QTest::keyClicks(edit, "123456789012");
    EXPECT_EQ(edit->text(), "123456789012");
    for (Qt::Key key : {Qt::Key_5, Qt::Key_Return, Qt::Key_Backspace}) {
        boxes.clear();
        QTest::keyClick(edit, key);
        ASSERT_EQ(boxes.count(), 1) << key;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("輸入已超過12位數字，請檢查您的輸入。"));
        EXPECT_EQ(edit->text(), "123456789012");
    }
    // Enter in a field not full moves on to 計算.
    boxes.clear();
    edit->setText("78915");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(w->btnCalculator->hasFocus());
    EXPECT_EQ(boxes.count(), 0);
}

// Tab and Shift+Tab leave the premium field, empty, typed or full, with no
// box (Shift pressed first is no key of the field's) and its text kept, as
// they leave every numeric field.
TEST_F(OptCalculatorWindowTest, TabLeavesThePremiumField)
{
    bondChosen();
    w->PageControl1->setCurrentIndex(1);
    QLineEdit *edit = w->PremiumEdit;
    for (const char *text : {"", "78915", "123456789012"}) {
        for (const Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::ShiftModifier}) {
            SCOPED_TRACE(std::string(text) + (mods ? " Shift+Tab" : " Tab"));
            edit->setText(text);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Tab, mods);
            settle();
            EXPECT_FALSE(edit->hasFocus());
            EXPECT_EQ(edit->text(), text);
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}

TEST_F(OptCalculatorWindowTest, EnterMovesThroughEachPage)
{
    bondChosen();
    w->strikeEdits[2]->setFocus();
    QTest::keyClick(w->strikeEdits[2], Qt::Key_Return);
    EXPECT_TRUE(w->btnCalculator->hasFocus());
    const struct {
        int page;
        QWidget *from, *to;
    } cases[] = {{0, w->edtNoRisk, w->edtRate},
                 {0, w->edtRate, w->edtVolatility},
                 {0, w->edtVolatility, w->strikeEdits[0]},
                 {0, w->strikeEdits[0], w->strikeEdits[1]},
                 {0, w->strikeEdits[1], w->strikeEdits[2]},
                 {0, w->strikeEdits[2], w->btnCalculator},
                 {1, w->edtNoRisk, w->edtRate},
                 {1, w->edtRate, w->StrikeRateEdit},
                 {1, w->StrikeRateEdit, w->rdoCall}};
    for (const auto &c : cases) {
        w->PageControl1->setCurrentIndex(c.page);
        c.from->setFocus();
        QTest::keyClick(c.from, Qt::Key_Return);
        EXPECT_TRUE(c.to->hasFocus()) << c.page << " " << c.from->objectName().toStdString();
    }
    EXPECT_TRUE(main.records().empty());
}

TEST_F(OptCalculatorWindowTest, BondChosenThenPricedAndTheExpiryRed)
{
    EXPECT_TRUE(w->cmbBondID->hasFocus());
    // No bond yet: leaving the list comes back to it and asks nothing.
    w->edtNoRisk->setFocus();
    EXPECT_TRUE(w->cmbBondID->hasFocus());
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(w->lblHint->isVisible());
    w->cmbBondID->setCurrentIndex(w->cmbBondID->findText("A140101"));
    EXPECT_FALSE(w->lblHint->isVisible());
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(), header("0403") + "0000A140101");
    for (QWidget *c : std::initializer_list<QWidget *>{w->cmbBondID, w->btnCalculator, w->edtRate,
                                                       w->strikeEdits[1], w->dSettle})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    std::string reply = header("0404") + "0000A140101001.5000001.5100";
    SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData, reply);
    EXPECT_TRUE(w->btnCalculator->isEnabled());
    // The host's rates in the edits' display form; the implied volatility
    // of the other page keeps its dashes.
    EXPECT_EQ(w->edtNoRisk->text(), "1.5000");
    EXPECT_EQ(w->edtRate->text(), "1.5100");
    EXPECT_EQ(w->ImpliedVolatilityLabel->text(), "--");

    w->edtVolatility->setFocus();
    QTest::keyClicks(w->edtVolatility, "20");
    w->strikeEdits[0]->setFocus();
    QTest::keyClicks(w->strikeEdits[0], "1.5");
    QTest::keyClick(w->strikeEdits[0], Qt::Key_Return);
    w->dSettle->setDate(QDate(2026, 3, 28));
    QTest::mouseClick(w->btnCalculator, Qt::LeftButton);
    ASSERT_EQ(main.records().size(), 2u);
    EXPECT_EQ(main.lastRecord().substr(22), "A140101202603022026032800"
                                            "1.5000001.5100020.0000001.50            ");
    std::string priced = header("0406") + "0001";
    priced.resize(175, ' ');
    priced.replace(69, 8, "20260303");
    priced.replace(77, 8, "20260330");
    priced.replace(85, 30, "  1.50000000012345000000067890");
    SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData, priced);
    EXPECT_EQ(w->lblC[0]->text(), "12,345");
    EXPECT_EQ(w->lblP[0]->text(), "67,890");
    EXPECT_EQ(w->lblDate2->text(), "2026/03/30");
    EXPECT_TRUE(w->dSettle->styleSheet().contains("red"));
    EXPECT_EQ(boxes.count(), 0);

    // A refusal: the window has its inputs back and shows the dashes while
    // the box is up.
    QTest::mouseClick(w->btnCalculator, Qt::LeftButton);
    bool readyUnderTheBox = false;
    boxes.onShow([&](const MessageBoxRequest &) {
        readyUnderTheBox = w->btnCalculator->isEnabled() && w->lblC[0]->text() == "--";
    });
    std::string refused = header("0406") + "0035";
    refused.resize(175, ' ');
    SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData, refused);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(readyUnderTheBox);
    EXPECT_TRUE(w->edtVolatility->hasFocus());
}

TEST_F(OptCalculatorWindowTest, CreationEmptiesTheEditsAndLabels)
{
    for (QLineEdit *e :
         {static_cast<QLineEdit *>(w->edtNoRisk), static_cast<QLineEdit *>(w->edtRate),
          static_cast<QLineEdit *>(w->edtVolatility)})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(w->ImpliedVolatilityLabel->text(), "--");
    EXPECT_EQ(w->lblC[0]->text(), "");
    EXPECT_EQ(w->dTrade->date(), QDate(2026, 3, 2));
    EXPECT_EQ(w->dSettle->date(), QDate(2026, 3, 2));
}

// A rate the dealer typed over the host's stays in its edit through the
// calculation and its reply, and goes out again with the next 計算.
TEST_F(OptCalculatorWindowTest, ATypedRateStaysWhatIsSent)
{
    bondChosen();
    w->edtVolatility->setFocus();
    QTest::keyClicks(w->edtVolatility, "20");
    w->edtRate->setFocus();
    w->edtRate->selectAll();
    QTest::keyClicks(w->edtRate, "2.5");
    std::string priced = header("0406") + "0000";
    priced.resize(175, ' ');
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(w->btnCalculator, Qt::LeftButton);
        ASSERT_EQ(main.records().size(), size_t(round + 1));
        EXPECT_EQ(main.lastRecord().substr(53, 8), "002.5000") << round;
        EXPECT_EQ(w->edtRate->text().toDouble(), 2.5) << round;
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData, priced);
        EXPECT_EQ(w->edtRate->text().toDouble(), 2.5) << round;
        EXPECT_EQ(w->edtNoRisk->text(), "1.5000") << round;
    }
    EXPECT_EQ(boxes.count(), 0);
}
