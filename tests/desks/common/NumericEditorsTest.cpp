// Typing over a selection replaces it, in every kind of numeric editor of
// the desks: a grid cell filtered by its window (the inquiry answers), a
// grid cell with its limits (the quotes), the trade confirmation's
// quantity, the inquiry's amount and month boxes, the option inquiry's
// strike and the calculator's rate, strike and premium fields. A filter
// that counted the selected characters refused the first key once the
// entry was full, so a rate shown selected could not be typed over.
// Every word gesture on a value takes all of it, so that a value typed next
// replaces it: the edits' words broke at "." and ",", so a rate typed over
// after a double-click, Ctrl+Shift+Left or a word deletion kept the part on
// the other side of the point.
#include "DeskTestSupport.h"
#include "EditWordGestures.h"
#include "FraQuoteRow.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/EditNum.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/TfrmForInquiryC.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "desks/bondoption/TfrmOptInquiryC.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "desks/fra/TfrmFraQuote.h"
#include "desks/irs/TfrmIrsInquiryC.h"
#include "platform/Clock.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// The editor to type into, with a full entry in it, and the text the entry
// ends with.
struct Editor {
    QWidget *keys = nullptr;
    std::function<QString()> text;
};

class NumericEditors : public ::testing::Test
{
  public:
    void SetUp() override
    {
        setDeskLoggedIn([] { return true; });
        env.user.Password = "pass1111";
        env.ap->TimeOut = "30";
        area.resize(1300, 600);
        area.show();
        Form::setMdiArea(&area);
    }
    void TearDown() override
    {
        setDeskLoggedIn([] { return false; });
        closeAll();
        Form::setMdiArea(nullptr);
        setDeskLoggedIn({});
    }
    void closeAll()
    {
        for (QPointer<Form> &f : opened)
            if (f)
                f->Close();
        opened.clear();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    template <class W> W *show(W *w)
    {
        opened.push_back(w);
        w->Show();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->frame())) {
            QApplication::setActiveWindow(&area);
            area.setActiveSubWindow(sub);
        } else {
            QApplication::setActiveWindow(w->window());
        }
        settle();
        return w;
    }
    // Keys into the widget; into a grid's editor once it opened.
    static void type(QWidget *w, const char *keys)
    {
        for (const char *k = keys; *k; ++k) {
            QWidget *to = w;
            if (auto *g = qobject_cast<TMyCustomGrid *>(w))
                if (g->InplaceEditor() && g->InplaceEditor()->isVisible())
                    to = g->InplaceEditor();
            QTest::keyClick(to, *k);
            settle();
        }
    }
    // Clicks a grid's cell, as the dealer would.
    static void click(TMyCustomGrid *g, int col, int row)
    {
        g->setFocus();
        const TRect r = g->CellRect(col, row);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        settle();
    }

    // An inquiry answer window with one inquiry (the desk's list record).
    template <class W> W *answerWindow(const char *code, const std::string &body)
    {
        W *w = show(new W());
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData,
                    code + w->deskFrame().FormID() + "093000" + "0000" + "01" + body);
        settle();
        return w;
    }
    TfrmFraInquiryC *fraAnswers()
    {
        return answerWindow<TfrmFraInquiryC>("1115", "00001" + std::string("0002") + "trader2   " +
                                                         "I0001" + "0306" + "02.5" + "103015" +
                                                         "01");
    }
    TfrmIrsInquiryC *irsAnswers()
    {
        return answerWindow<TfrmIrsInquiryC>("2115", "00001" + std::string("0002") + "trader2   " +
                                                         "I0001" + "0206" + "02.5" + "103015" +
                                                         "01");
    }
    TfrmForInquiryC *forAnswers()
    {
        return answerWindow<TfrmForInquiryC>("3115", "00001" + std::string("0002") + "trader2   " +
                                                         "I0001" + "A140101" + "20240520" + "02.5" +
                                                         "103015");
    }
    // An option inquiry that asks for premiums (at most 7 characters).
    TfrmOptInquiryC *optAnswers()
    {
        return answerWindow<TfrmOptInquiryC>("4115", "00001" + std::string("0002") + "trader2   " +
                                                         "I0001" + "A140101" + "20240520" +
                                                         "01.500" + "FC" + "02.5" + "103015");
    }

    // A quote window's row with a rate of 1.670, its rate cell current.
    Editor quoteRate()
    {
        TfrmFraQuote *w = new TfrmFraQuote();
        w->FutherContentLbl->setText("Taibor");
        show(w);
        QuoteWindowEngine &e = w->engine();
        keyWholeMarket3x6(e, "5");
        e.model().cell(4, 1).text = "1.670";
        e.changed();
        w->DataGrid->setFocus();
        w->DataGrid->GotoCell(4, 1);
        return Editor{w->DataGrid,
                      [w] { return QString::fromStdString(w->DataGrid->Cells(4, 1)); }};
    }
    // The calculator with a bond chosen: until then leaving the empty bond
    // list puts the focus back into it.
    TfrmOptCalculator *calculator()
    {
        env.opt.ProductCodes = {"A140101"};
        TfrmOptCalculator *w = show(new TfrmOptCalculator());
        w->cmbBondID->setCurrentIndex(w->cmbBondID->findText("A140101"));
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData,
                    "0404" + w->deskFrame().FormID() + "093015" + "0000A140101001.5000001.5100");
        settle();
        return w;
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    QMdiArea area;
    std::vector<QPointer<Form>> opened;
};

// A cell of an inquiry answer window, clicked.
template <class Window>
std::function<Editor(NumericEditors &)> answerCell(Window *(NumericEditors::*answers)(), int col)
{
    return [answers, col](NumericEditors &t) {
        Window *w = (t.*answers)();
        t.click(w->grdInquiry, col, 1);
        return Editor{w->grdInquiry,
                      [w, col] { return QString::fromStdString(w->engine().cell(col, 1)); }};
    };
}

// An edit, or the spin box holding one.
QLineEdit *editOf(QWidget *w)
{
    auto *edit = qobject_cast<QLineEdit *>(w);
    return edit ? edit : w->findChild<QLineEdit *>();
}

Editor lineEditor(QWidget *w)
{
    QLineEdit *edit = editOf(w);
    return Editor{w, [edit] { return edit->text(); }};
}

} // namespace

TEST_F(NumericEditors, TypingOverASelectionReplacesIt)
{
    using Answer = InquiryAnswerEngine;
    struct Case {
        const char *what;
        std::function<Editor(NumericEditors &)> open;
        bool selectAll; // Ctrl+A first; else entering selected the text
        const char *typed, *expected;
    };
    auto lineEdit = [](QLineEdit *e) {
        e->setFocus();
        settle();
        return Editor{e, [e] { return e->text(); }};
    };
    const Case cases[] = {
        {"inquiry answer: a typed rate",
         [](NumericEditors &t) {
             TfrmFraInquiryC *w = t.fraAnswers();
             t.click(w->grdInquiry, Answer::cSellRate, 1);
             type(w->grdInquiry, "1.70");
             return Editor{
                 w->grdInquiry->InplaceEditor(),
                 [w] { return QString::fromStdString(w->engine().cell(Answer::cSellRate, 1)); }};
         },
         true, "1.9", "1.9"},
        {"inquiry answer: a cell holding a rate, typed on",
         [](NumericEditors &t) {
             TfrmFraInquiryC *w = t.fraAnswers();
             t.click(w->grdInquiry, Answer::cSellRate, 1);
             type(w->grdInquiry, "1.70");
             QTest::keyClick(w->grdInquiry->InplaceEditor(), Qt::Key_Return);
             EXPECT_FALSE(w->grdInquiry->InplaceEditor()->isVisible());
             t.click(w->grdInquiry, Answer::cSellRate, 1);
             return Editor{
                 w->grdInquiry,
                 [w] { return QString::fromStdString(w->engine().cell(Answer::cSellRate, 1)); }};
         },
         false, "1.9", "1.9"},
        {"inquiry answer: the inquiry's amount, typed on",
         [](NumericEditors &t) {
             TfrmFraInquiryC *w = t.fraAnswers(); // 2.5: its one decimal typed
             t.click(w->grdInquiry, Answer::cBuyAmount, 1);
             return Editor{
                 w->grdInquiry,
                 [w] { return QString::fromStdString(w->engine().cell(Answer::cBuyAmount, 1)); }};
         },
         false, "3", "3"},
        {"option inquiry answer: a premium of 7 characters",
         [](NumericEditors &t) {
             TfrmOptInquiryC *w = t.optAnswers();
             const int col = w->engine().grid().rate(0);
             t.click(w->grdInquiry, col, 1);
             type(w->grdInquiry, "1234567");
             return Editor{w->grdInquiry->InplaceEditor(),
                           [w, col] { return QString::fromStdString(w->engine().cell(col, 1)); }};
         },
         true, "89", "89"},
        {"quote: a cell holding a rate, typed on", [](NumericEditors &t) { return t.quoteRate(); },
         false, "1.7", "1.7"},
        {"trade confirmation: the quantity",
         [](NumericEditors &t) {
             TFraConTrdFrm *d = t.show(new TFraConTrdFrm());
             d->edtQty->setMaximum(5);
             d->edtQty->setValue(1);
             d->edtQty->setFocus();
             return Editor{d->edtQty, [d] { return d->edtQty->text(); }};
         },
         true, "3", "3"},
        {"inquiry: the amount box",
         [lineEdit](NumericEditors &t) {
             TfrmFraInquiry *w = t.show(new TfrmFraInquiry());
             w->edtMoney->setValue(12.5);
             return lineEdit(w->edtMoney);
         },
         true, "3", "3"},
        {"inquiry: the month box",
         [lineEdit](NumericEditors &t) {
             TfrmFraInquiry *w = t.show(new TfrmFraInquiry());
             w->edtM1->setText("12");
             return lineEdit(w->edtM1);
         },
         true, "6", "6"},
        {"option inquiry: the strike",
         [lineEdit](NumericEditors &t) {
             TfrmOptInquiry *w = t.show(new TfrmOptInquiry());
             w->edtBondRate->setText("1.50");
             return lineEdit(w->edtBondRate);
         },
         true, "2.2", "2.2"},
        {"calculator: a rate",
         [lineEdit](NumericEditors &t) {
             TfrmOptCalculator *w = t.calculator();
             w->edtNoRisk->setText("1.5000");
             return lineEdit(w->edtNoRisk);
         },
         true, "2.1", "2.1"},
        {"calculator: a strike",
         [lineEdit](NumericEditors &t) {
             TfrmOptCalculator *w = t.calculator();
             w->strikeEdits[0]->setText("999.99");
             return lineEdit(w->strikeEdits[0]);
         },
         true, "1.5", "1.5"},
        {"calculator: the premium",
         [lineEdit](NumericEditors &t) {
             TfrmOptCalculator *w = t.calculator();
             w->PageControl1->setCurrentIndex(1);
             w->PremiumEdit->setText("123456789012");
             return lineEdit(w->PremiumEdit);
         },
         true, "77", "77"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const Editor e = c.open(*this);
        ASSERT_TRUE(e.keys);
        if (c.selectAll) {
            ASSERT_TRUE(e.keys->hasFocus());
            QTest::keyClick(e.keys, Qt::Key_A, Qt::ControlModifier);
            settle();
        }
        type(e.keys, c.typed);
        EXPECT_EQ(e.text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        closeAll();
    }
}

TEST_F(NumericEditors, EveryWordGestureTakesTheWholeValueAndTypingReplacesIt)
{
    using Answer = InquiryAnswerEngine;
    struct Case {
        const char *what;
        std::function<Editor(NumericEditors &)> open;
        const char *value, *typed;
        // A grid's cell editor hands Ctrl+Delete to the grid, or refuses it
        // in a numeric cell; the quote window takes it as its Delete.
        CtrlDelete ctrlDelete = CtrlDelete::DeletesTheRun;
    };
    const CtrlDelete grid = CtrlDelete::LeavesTheValue;
    const Case cases[] = {
        {"FRA answer: a rate", answerCell(&NumericEditors::fraAnswers, Answer::cSellRate), "1.77",
         "1.66", grid},
        {"FRA answer: an amount", answerCell(&NumericEditors::fraAnswers, Answer::cBuyAmount),
         "2.5", "3.5", grid},
        {"IRS answer: a rate", answerCell(&NumericEditors::irsAnswers, Answer::cBuyRate), "1.905",
         "1.85", grid},
        {"bond forward answer: a rate", answerCell(&NumericEditors::forAnswers, Answer::cSellRate),
         "1.25", "1.3", grid},
        {"option answer: a premium",
         [](NumericEditors &t) {
             TfrmOptInquiryC *w = t.optAnswers();
             const int col = w->engine().grid().rate(0);
             t.click(w->grdInquiry, col, 1);
             return Editor{w->grdInquiry,
                           [w, col] { return QString::fromStdString(w->engine().cell(col, 1)); }};
         },
         "12.345", "2.5", grid},
        {"quote: a rate", [](NumericEditors &t) { return t.quoteRate(); }, "1.660", "1.55", grid},
        {"inquiry: the amount",
         [](NumericEditors &t) { return lineEditor(t.show(new TfrmFraInquiry())->edtMoney); },
         "3.5", "12.5"},
        {"inquiry: a month",
         [](NumericEditors &t) { return lineEditor(t.show(new TfrmFraInquiry())->edtM1); }, "12",
         "6"},
        {"option inquiry: the strike",
         [](NumericEditors &t) { return lineEditor(t.show(new TfrmOptInquiry())->edtBondRate); },
         "1.50", "2.25"},
        {"calculator: the risk-free rate",
         [](NumericEditors &t) { return lineEditor(t.calculator()->edtNoRisk); }, "0.0000", "1.5"},
        {"calculator: the volatility",
         [](NumericEditors &t) { return lineEditor(t.calculator()->edtVolatility); }, "19.75",
         "19.5"},
        {"calculator: a strike",
         [](NumericEditors &t) { return lineEditor(t.calculator()->strikeEdits[0]); }, "999.99",
         "1.5"},
        {"calculator: the premium",
         [](NumericEditors &t) {
             TfrmOptCalculator *w = t.calculator();
             w->PageControl1->setCurrentIndex(1);
             return lineEditor(w->PremiumEdit);
         },
         "1234567", "77"},
        {"trade confirmation: the quantity",
         [](NumericEditors &t) {
             TFraConTrdFrm *d = t.show(new TFraConTrdFrm());
             d->edtQty->setMaximum(50);
             return lineEditor(d->edtQty);
         },
         "12", "34"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const Editor e = c.open(*this);
        ASSERT_TRUE(e.keys);
        // The value typed in afresh: into a grid's cell (its editor opens
        // with the first key) or over the edit's selected text.
        auto reset = [&]() -> QLineEdit * {
            auto *grid = qobject_cast<TMyCustomGrid *>(e.keys);
            QLineEdit *edit = grid ? grid->InplaceEditor() : editOf(e.keys);
            if (!grid)
                e.keys->setFocus();
            if (edit && edit->isVisible())
                QTest::keyClick(keysTo(edit), Qt::Key_A, Qt::ControlModifier);
            type(e.keys, c.value);
            return grid ? grid->InplaceEditor() : edit;
        };
        expectWordGesturesTypeOver(reset, QString::fromLatin1(c.value),
                                   QString::fromLatin1(c.typed), e.text, c.ctrlDelete);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        closeAll();
    }
}

// A digit typed with the caret anywhere in a value goes in there where the
// value it makes fits the editor, and only there: a filter that judged the
// text as a whole counted a digit typed in front of a rate's point as one
// more decimal, so Home and a digit in front of 1.66 (11.66 fits) changed
// nothing, and 1.66 went out.
TEST_F(NumericEditors, ADigitTypedAtAnyCaretGoesInWhereTheValueFits)
{
    using Answer = InquiryAnswerEngine;
    struct Case {
        const char *what;
        std::function<Editor(NumericEditors &)> open;
        const char *value;
        char digit;
        // What the editor keeps after the digit, by caret from the start.
        std::vector<const char *> kept;
    };
    const Case cases[] = {
        // Three characters before the point, two after it.
        {"FRA answer: a rate",
         answerCell(&NumericEditors::fraAnswers, Answer::cSellRate),
         "1.66",
         '1',
         {"11.66", "11.66", "1.66", "1.66", "1.66"}},
        {"FRA answer: a full whole part",
         answerCell(&NumericEditors::fraAnswers, Answer::cBuyRate),
         "12.5",
         '3',
         {"312.5", "132.5", "123.5", "12.35", "12.53"}},
        {"FRA answer: a rate without its point",
         answerCell(&NumericEditors::fraAnswers, Answer::cBuyRate),
         "123",
         '4',
         {"123", "123", "123", "123."}},
        // Two before the point, one after it.
        {"FRA answer: an amount",
         answerCell(&NumericEditors::fraAnswers, Answer::cBuyAmount),
         "2.5",
         '1',
         {"12.5", "21.5", "2.5", "2.5"}},
        {"IRS answer: a rate",
         answerCell(&NumericEditors::irsAnswers, Answer::cBuyRate),
         "1.905",
         '2',
         {"21.905", "12.905", "1.905", "1.905", "1.905", "1.905"}},
        {"bond forward answer: a rate",
         answerCell(&NumericEditors::forAnswers, Answer::cSellRate),
         "1.25",
         '3',
         {"31.25", "13.25", "1.325", "1.235", "1.253"}},
        // Seven characters, digits anywhere.
        {"option answer: a premium",
         [](NumericEditors &t) {
             TfrmOptInquiryC *w = t.optAnswers();
             const int col = w->engine().grid().rate(0);
             t.click(w->grdInquiry, col, 1);
             return Editor{w->grdInquiry,
                           [w, col] { return QString::fromStdString(w->engine().cell(col, 1)); }};
         },
         "12.345",
         '6',
         {"612.345", "162.345", "126.345", "12.6345", "12.3645", "12.3465", "12.3456"}},
        {"quote: a rate",
         [](NumericEditors &t) { return t.quoteRate(); },
         "1.660",
         '1',
         {"11.660", "11.660", "1.166", "1.616", "1.661", "1.660"}},
        // One decimal.
        {"inquiry: the amount",
         [](NumericEditors &t) { return lineEditor(t.show(new TfrmFraInquiry())->edtMoney); },
         "3.5",
         '1',
         {"13.5", "31.5", "3.5", "3.5"}},
        {"option inquiry: the strike",
         [](NumericEditors &t) { return lineEditor(t.show(new TfrmOptInquiry())->edtBondRate); },
         "1.50",
         '2',
         {"21.50", "12.50", "1.50", "1.50", "1.50"}},
        {"option inquiry: a full strike",
         [](NumericEditors &t) { return lineEditor(t.show(new TfrmOptInquiry())->edtBondRate); },
         "12.5",
         '3',
         {"312.5", "132.5", "123.5", "12.35", "12.53"}},
        {"calculator: the risk-free rate",
         [](NumericEditors &t) { return lineEditor(t.calculator()->edtNoRisk); },
         "1.5",
         '2',
         {"21.5", "12.5", "1.25", "1.52"}},
        {"calculator: a strike",
         [](NumericEditors &t) { return lineEditor(t.calculator()->strikeEdits[0]); },
         "1.50",
         '2',
         {"21.50", "12.50", "1.250", "1.520", "1.502"}},
        {"calculator: the premium",
         [](NumericEditors &t) {
             TfrmOptCalculator *w = t.calculator();
             w->PageControl1->setCurrentIndex(1);
             return lineEditor(w->PremiumEdit);
         },
         "125",
         '7',
         {"7125", "1725", "1275", "1257"}},
        {"trade confirmation: the quantity",
         [](NumericEditors &t) {
             TFraConTrdFrm *d = t.show(new TFraConTrdFrm());
             d->edtQty->setMaximum(500);
             return lineEditor(d->edtQty);
         },
         "12",
         '3',
         {"312", "132", "123"}},
    };
    for (const Case &c : cases) {
        const Editor e = c.open(*this);
        ASSERT_TRUE(e.keys) << c.what;
        const int length = int(std::strlen(c.value));
        ASSERT_EQ(c.kept.size(), size_t(length) + 1) << c.what;
        for (int caret = 0; caret <= length; ++caret) {
            SCOPED_TRACE(std::string(c.what) + ", " + c.value + " with the caret at " +
                         std::to_string(caret));
            boxes.clear();
            // The value typed afresh: into a grid's cell (its editor opens
            // with the first key) or over the edit's selected text.
            auto *grid = qobject_cast<TMyCustomGrid *>(e.keys);
            QLineEdit *edit = grid ? grid->InplaceEditor() : editOf(e.keys);
            if (!grid)
                e.keys->setFocus();
            if (edit && edit->isVisible())
                QTest::keyClick(keysTo(edit), Qt::Key_A, Qt::ControlModifier);
            type(e.keys, c.value);
            edit = grid ? grid->InplaceEditor() : edit;
            ASSERT_TRUE(edit && edit->isVisible());
            ASSERT_EQ(edit->text().toStdString(), c.value);
            // Home, then Right to the caret, as the dealer places it.
            QTest::keyClick(keysTo(edit), Qt::Key_Home);
            for (int k = 0; k < caret; ++k)
                QTest::keyClick(keysTo(edit), Qt::Key_Right);
            settle();
            ASSERT_EQ(edit->cursorPosition(), caret);
            QTest::keyClicks(keysTo(edit), QString(QChar(c.digit)));
            settle();
            EXPECT_EQ(e.text().toStdString(), c.kept[size_t(caret)]);
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        }
        closeAll();
    }
}
