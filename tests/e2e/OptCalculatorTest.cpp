// The bond option calculator against korzgw: opened from its menu item, a
// bond's rates from the bond spot market, premiums at three strikes priced
// by korzgw's model, a call's and a put's premium away from the money each
// giving back its volatility, and an
// expiry on a Saturday shown in red.
#include "MainWindowLogin.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QAction>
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

namespace
{

using korztest::waitFor;

class OptCalculatorAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmOptCalculator *openCalculator()
    {
        registerBondOptionWindows();
        if (QAction *item = main->Menu().item("mnuYield_Dollar"))
            item->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TfrmOptCalculator *>(w))
                return c;
        return nullptr;
    }
    static void type(QLineEdit *edit, const char *text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
};

TEST_F(OptCalculatorAtGateway, PremiumsImpliedVolatilityAndASaturdayExpiry)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return OptObj && !OptObj->ProductCodes.empty(); })) << logText();
    ASSERT_EQ(command("bond-spot A140101 2.0500 1.9500 2.0000 150000").compare(0, 2, "OK"), 0);
    TfrmOptCalculator *w = openCalculator();
    ASSERT_NE(w, nullptr) << logText();
    EXPECT_TRUE(w->isVisible());

    // Chosen from the list, then the list left: each asks for the rates.
    w->cmbBondID->setCurrentIndex(w->cmbBondID->findText("A140101"));
    w->dTrade->setFocus();
    ASSERT_TRUE(waitFor([w] { return !w->engine().busy() && !w->edtRate->text().isEmpty(); }))
        << logText() << shownText();
    EXPECT_EQ(w->edtNoRisk->text().toDouble(), 1.5);
    EXPECT_EQ(w->edtRate->text().toDouble(), 2.0);

    // Ninety days from a Tuesday to a Monday at 20%.
    w->dTrade->setDate(QDate(2026, 3, 3));
    w->dSettle->setDate(QDate(2026, 6, 1));
    type(w->edtVolatility, "20");
    type(w->strikeEdits[0], "1.9");
    type(w->strikeEdits[1], "2");
    type(w->strikeEdits[2], "2.1");
    QTest::mouseClick(w->btnCalculator, Qt::LeftButton);
    ASSERT_TRUE(waitFor([w] { return !w->lblC[0]->text().isEmpty(); })) << logText() << shownText();
    const struct {
        const char *call, *put;
    } priced[] = {{"136,787", "37,156"}, {"78,915", "78,915"}, {"40,632", "140,263"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->lblC[i]->text(), priced[i].call) << i;
        EXPECT_EQ(w->lblP[i]->text(), priced[i].put) << i;
    }
    EXPECT_FALSE(w->dSettle->styleSheet().contains("red"));
    EXPECT_EQ(w->lblDate1->text(), "2026/03/04");
    EXPECT_EQ(w->lblDate2->text(), "2026/06/02");

    // Each premium at 1.90, away from the money where call and put differ,
    // backed out to its volatility as the kind it is of.
    w->PageControl1->setCurrentIndex(1);
    const struct {
        QRadioButton *kind;
        const char *premium;
    } implied[] = {{w->rdoCall, "136787"}, {w->rdoPut, "37156"}};
    for (const auto &c : implied) {
        c.kind->click();
        ASSERT_TRUE(c.kind->isChecked());
        type(w->StrikeRateEdit, "1.9");
        type(w->PremiumEdit, c.premium);
        QTest::mouseClick(w->btnCalculator, Qt::LeftButton);
        ASSERT_TRUE(w->engine().busy());
        ASSERT_TRUE(waitFor([w] {
            return !w->engine().busy() && w->ImpliedVolatilityLabel->text() != "--" &&
                   !w->ImpliedVolatilityLabel->text().isEmpty();
        })) << c.premium
            << logText() << shownText();
        EXPECT_NEAR(w->ImpliedVolatilityLabel->text().toDouble(), 20.0, 0.01) << c.premium;
    }

    // An expiry on a Saturday is priced, its date in red.
    w->PageControl1->setCurrentIndex(0);
    w->dSettle->setDate(QDate(2026, 5, 30));
    QTest::mouseClick(w->btnCalculator, Qt::LeftButton);
    ASSERT_TRUE(waitFor([w] { return w->dSettle->styleSheet().contains("red"); }))
        << logText() << shownText();
    EXPECT_FALSE(w->lblC[0]->text().isEmpty());
    EXPECT_EQ(boxes.count(), 0) << shownText();
    w->Close();
}

} // namespace
