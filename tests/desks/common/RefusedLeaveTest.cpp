// A field whose check refuses its value as the focus leaves it keeps the
// focus, and the mouse click that took the focus away does nothing: a real
// click on a button beside every field with a check on leaving (the option
// calculator's three strikes and its bond, and the editor of a grid that
// refuses to end an edit, as the quota window's pages do) neither sends nor
// changes anything, where the same click after a value the check takes acts.
// The clicks go the way of the platform's: through the window, so that
// the application sees the button down while the press moves the focus.
#define QTEST_QPA_MOUSE_HANDLING
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/text/CommandCodes.h"
#include "core/text/TextHelpers.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "platform/Clock.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// A grid whose edit ends only with a value in the cell, beside a button.
struct RefusingGrid : QWidget {
    RefusingGrid()
    {
        auto *l = new QHBoxLayout(this);
        grid = new TRCGrid;
        button = new QPushButton(QStringLiteral("OK"));
        l->addWidget(grid);
        l->addWidget(button);
        grid->SetColCount(2);
        grid->SetRowCount(2);
        grid->SetFixedRows(1);
        grid->SetFixedCols(0);
        grid->SetAutoSwitchEditing(true);
        grid->OnInquireCellEditable = [](TMyCustomGrid *, int, int, bool &editable) {
            editable = true;
        };
        grid->OnValidateEdit = [this](TMyCustomGrid *, int c, int r, bool &valid) {
            valid = !trimText(grid->Cells(c, r)).empty();
        };
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    // Keys typed into the grid's cell, as the dealer types them: the grid,
    // then its editor.
    void typeInCell(const char *keys)
    {
        grid->GotoCell(0, 1);
        grid->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(keys));
    }
    TRCGrid *grid;
    QPushButton *button;
    int clicks = 0;
};

class RefusedLeave : public ::testing::Test
{
  public:
    void SetUp() override
    {
        env.ap->TimeOut = "30";
        env.opt.ProductCodes = {"A140101", "A140102"};
        calc = std::make_unique<TfrmOptCalculator>();
        calc->Show();
        QApplication::setActiveWindow(calc->window());
        settle();
        ready();
    }
    // A bond chosen, its rates back (which ends any wait) and a volatility
    // typed: 計算 sends.
    void ready()
    {
        calc->cmbBondID->setCurrentIndex(calc->cmbBondID->findText("A140101"));
        SendMessage(calc->Handle(), WM_DISPATCHDATA, cmTCPData,
                    "0404" + calc->deskFrame().FormID() + "093015" + "0000A140101001.5000001.5100");
        settle();
        typeInto(calc->edtVolatility, "19.75");
        main.clear();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // The field's text replaced by keys typed into it.
    static void typeInto(QWidget *field, const char *keys)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromUtf8(keys));
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    std::unique_ptr<TfrmOptCalculator> calc;
};

} // namespace

TEST_F(RefusedLeave, AFieldRefusedOnLeavingCancelsTheClickThatTookTheFocus)
{
    RefusingGrid grid;
    using Field = std::function<QWidget *(RefusedLeave &, RefusingGrid &)>;
    using Button = std::function<QAbstractButton *(RefusedLeave &, RefusingGrid &)>;
    using Acted = std::function<bool(RefusedLeave &, RefusingGrid &)>;
    // A calculator strike with the keys typed into it.
    const auto strike = [](size_t i, const char *keys) -> Field {
        return [i, keys](RefusedLeave &t, RefusingGrid &) {
            typeInto(t.calc->strikeEdits[i], keys);
            return t.calc->strikeEdits[i];
        };
    };
    // The grid's cell with the keys typed, and Backspace to empty it.
    const auto cell = [](bool emptied) -> Field {
        return [emptied](RefusedLeave &, RefusingGrid &g) {
            g.typeInCell("5");
            if (emptied)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            return QApplication::focusWidget();
        };
    };
    const Field noBond = [](RefusedLeave &t, RefusingGrid &) {
        t.calc->cmbBondID->setCurrentIndex(-1);
        t.calc->cmbBondID->setFocus();
        return static_cast<QWidget *>(t.calc->cmbBondID);
    };
    const Button calculate = [](RefusedLeave &t, RefusingGrid &) { return t.calc->btnCalculator; };
    const Button clean = [](RefusedLeave &t, RefusingGrid &) { return t.calc->cleanBtn1; };
    const Button gridButton = [](RefusedLeave &, RefusingGrid &g) { return g.button; };
    // 計算 sends the premiums' request; 清空輸入 empties the volatility to its
    // zero; the grid's button counts its clicks.
    const Acted sent = [](RefusedLeave &t, RefusingGrid &) { return !t.main.records().empty(); };
    const Acted sentStrike = [](RefusedLeave &t, RefusingGrid &) {
        return !t.main.records().empty() && t.main.lastRecord().find("001.55") != std::string::npos;
    };
    const Acted cleaned = [](RefusedLeave &t, RefusingGrid &) {
        return t.calc->edtVolatility->text() == QStringLiteral("0.0000");
    };
    const Acted clicked = [](RefusedLeave &, RefusingGrid &g) { return g.clicks > 0; };
    const struct {
        const char *what;
        Field type; // types the value; the field that has the focus then
        Button button;
        Acted acted; // what the click did
        bool refused;
    } cases[] = {
        {"strike 1 \"1.1.55\", 計算", strike(0, "1.1.55"), calculate, sent, true},
        {"strike 2 \"1.1.55\", 計算", strike(1, "1.1.55"), calculate, sent, true},
        {"strike 3 \"1000\", 計算", strike(2, "1000"), calculate, sent, true},
        {"strike 2 \"1.55\", 計算", strike(1, "1.55"), calculate, sentStrike, false},
        {"strike 2 \"1.1.55\", 清空輸入", strike(1, "1.1.55"), clean, cleaned, true},
        // The bond: leaving it with no bond chosen, as the window opens, puts
        // the focus back into it.
        {"no bond, 計算", noBond, calculate, sent, true},
        {"a grid's cell emptied, its button", cell(true), gridButton, clicked, true},
        {"a grid's cell typed, its button", cell(false), gridButton, clicked, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool gridCase = std::string(c.what).find("grid") != std::string::npos;
        QWidget *window = gridCase ? static_cast<QWidget *>(&grid) : calc->window();
        window->show();
        QApplication::setActiveWindow(window);
        settle();
        boxes.clear();
        QWidget *field = c.type(*this, grid);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(c.button(*this, grid), Qt::LeftButton);
        settle();
        EXPECT_EQ(c.acted(*this, grid), !c.refused);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        if (c.refused) {
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus &&
                        (focus == field || field->isAncestorOf(focus) ||
                         (gridCase && (focus == grid.grid || grid.grid->isAncestorOf(focus)))))
                << "the focus left the field";
        }
        // Every field takes a value again for the next case.
        for (QLineEdit *e : calc->strikeEdits)
            e->clear();
        ready();
        grid.grid->SetCells(0, 1, "1");
        grid.clicks = 0;
        if (gridCase)
            grid.hide();
    }
}

// A click whose release the program never sees (let go outside it) is over
// at the next move with no button down: from then on clicks act again.
TEST_F(RefusedLeave, AClickWhoseReleaseWentElsewhereEndsAtTheNextMove)
{
    RefusingGrid grid;
    grid.show();
    QApplication::setActiveWindow(&grid);
    settle();
    grid.typeInCell("5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::mousePress(grid.button, Qt::LeftButton);
    settle();
    const QPoint at = grid.button->rect().center();
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons down) {
        QMouseEvent e(type, at, grid.button->mapToGlobal(at), button, down, Qt::NoModifier);
        QApplication::sendEvent(grid.button, &e);
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    grid.grid->SetCells(0, 1, "1");
    grid.button->setFocus();
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_EQ(grid.clicks, 1);
    QTest::mouseRelease(grid.button, Qt::LeftButton); // the platform's state, for the next test
    settle();
}
