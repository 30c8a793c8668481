// The FRA inquiry window and its confirmation dialog on the offscreen
// platform: the target combo from the inquiry groups, the end month filled in,
// the inquiry sent from the button, answers in the answer grid, the dialog
// opened on a quote and its trade record, and the test items that only the
// hidden test menu reaches and that ask before they act.
#include "DeskTestSupport.h"
#include "InquiryWindowFixture.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/EditNum.h"
#include "components/grid/Colors.h"
#include "components/grid/TMyBrush.h"
#include "components/grid/TMyFont.h"
#include "components/nugrid/TNuGrid.h"
#include "desks/common/RowFrameOverlay.h"
#include "desks/fra/TfrmFraConfirmInquiry.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class FraInquiryWindowTest : public InquiryWindowFixture<TfrmFraInquiry, TfrmFraConfirmInquiry>
{
  protected:
    FraInquiryWindowTest()
    {
        env.fra.InquiryGroups = {{"****", big5("主要報價商"), "0002,0004"},
                                 {"0002", big5("大華證券"), "0002"}};
    }
    void prepare(TfrmFraInquiry &w) override { w.FutherContentLbl->setText("Taibor"); }
};

TEST_F(FraInquiryWindowTest, AnInquiryItsAnswerAndATradeOnIt)
{
    EXPECT_EQ(window->cboBrokerName->count(), 2);
    EXPECT_EQ(window->cboBrokerName->currentText(), QString::fromUtf8("****   主要報價商"));
    // The dealer clicks into the amount and types 2.5 (億).
    QApplication::setActiveWindow(window);
    QTest::mouseClick(window->edtMoney, Qt::LeftButton);
    settle();
    QTest::keyClicks(window->edtMoney, QStringLiteral("2.5"));
    window->edtM1->setTextAsFloat(3);
    window->edtM1KeyUp();
    EXPECT_EQ(window->edtM2->text(), QStringLiteral("6"));
    main.clear();
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    ASSERT_EQ(main.records().size(), 1u) << boxes.lastText().toStdString();
    EXPECT_EQ(main.lastRecord(), "1101" + formId() + "093000" + "0000N00001I0001" + "0306" +
                                     "02.5" + "01" + "002" + "00020004");
    EXPECT_FALSE(window->cmdInquiry->isEnabled());
    receive("1110" + formId() + "093001" + "0000" + "00001" + "I0001");
    EXPECT_TRUE(window->cmdInquiry->isEnabled());
    EXPECT_EQ(window->pnlInfo->text(), QString::fromUtf8("新增詢價單：I0001 成功！"));
    EXPECT_EQ(window->grdInquire->CellText(0, 1), QString::fromUtf8("主要報價商"));
    EXPECT_EQ(window->grdInquire->CellText(1, 1), QStringLiteral("3X6"));

    receive("1107" + formId() + "093002" + "0000" + "I0001" + "00007" + "0002" + "Bob       " +
            "Q0003" + "S" + "001.7000" + "060" + "07.5");
    EXPECT_EQ(window->grdQuote->CellText(0, 1), QStringLiteral("0002"));
    EXPECT_EQ(window->grdQuote->CellText(9, 1), QString::fromUtf8("已報價"));
    EXPECT_EQ(window->grdQuote->CellText(8, 1), QStringLiteral("7.5"));
    window->grdQuote->SetCol(9);
    window->grdQuote->SetRow(1);
    window->grdQuoteDblClick();
    settle();
    QPointer<TfrmFraConfirmInquiry> d;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TfrmFraConfirmInquiry *>(w))
            d = c;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8("確定買進"));
    EXPECT_EQ(d->LabTrader->text(), QStringLiteral("0002Bob"));
    // The amount of the quote, not the inquiry's 2.5.
    EXPECT_EQ(d->lblAmount->text(), QStringLiteral("7.5"));
    EXPECT_EQ(d->StatusBar1[1]->text(), QString::fromUtf8("報價單號:Q0003"));
    main.clear();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::mouseClick(d->BtnOK, Qt::LeftButton);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    // The window attached T0001 when it opened the dialog; the dialog draws its own.
    EXPECT_EQ(main.lastRecord(),
              "1116" + formId() + "093000" + "0000N00002T0002" + "00007" + "Q0003" + "001.7000");
    EXPECT_FALSE(d->BtnOK->isEnabled());
    EXPECT_EQ(window->engine().answers().FindQuote("00007", "Q0003")->TradeTicket, "T0002");
    // While the dialog is open the window does not close.
    window->Close();
    settle();
    EXPECT_TRUE(window);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("交易確認中無法關閉！"));
}

// The rate index stands apart from the combo's label ("Taibor 詢價對象：").
TEST_F(FraInquiryWindowTest, TheHeadersLabelsStandApart)
{
    window->FutherContentLbl->setText(QStringLiteral("Taibor"));
    settle();
    QLabel *target = nullptr, *amount = nullptr, *unit = nullptr, *contract = nullptr;
    for (QLabel *l : window->UP_Panel->findChildren<QLabel *>()) {
        if (l->text() == QString::fromUtf8("詢價對象："))
            target = l;
        if (l->text() == QString::fromUtf8("交易金額："))
            amount = l;
        if (l->text() == QString::fromUtf8("億"))
            unit = l;
        if (l->text().startsWith(QString::fromUtf8("契約形式")))
            contract = l;
    }
    ASSERT_TRUE(target && amount && unit && contract);
    // So do the amount's unit and the contract's label ("億 契約形式：").
    EXPECT_GE(contract->x() - (unit->x() + unit->fontMetrics().horizontalAdvance(unit->text())),
              10);
    const QFontMetrics fm(window->FutherContentLbl->font());
    const QRect index = window->FutherContentLbl->geometry();
    EXPECT_GE(index.width(), fm.horizontalAdvance(QStringLiteral("Taibor")));
    EXPECT_GE(target->x() - (index.x() + fm.horizontalAdvance(QStringLiteral("Taibor"))), 10);
}

TEST_F(FraInquiryWindowTest, EveryTextReadsOnItsBackground)
{
    // The main window colours the header as the rate index: Taibor is white on navy.
    const QColor navy(0x29, 0x1B, 0x6D);
    QPalette panel = window->UP_Panel->palette();
    panel.setColor(QPalette::Window, navy);
    window->UP_Panel->setPalette(panel);
    window->UP_Panel->setAutoFillBackground(true);
    QPalette label = window->FutherContentLbl->palette();
    label.setColor(QPalette::Window, navy);
    label.setColor(QPalette::WindowText, Qt::white);
    window->FutherContentLbl->setPalette(label);
    settle();
    const auto labels = window->UP_Panel->findChildren<QLabel *>();
    ASSERT_GE(labels.size(), 5);
    for (QLabel *l : labels) {
        const QColor text = l->palette().color(l->foregroundRole());
        EXPECT_GE(std::abs(qGray(text.rgb()) - qGray(navy.rgb())), 128) << l->text().toStdString();
    }

    // A cell drawn selected keeps the highlight's text colour; the styles stay.
    const struct {
        TNuGrid *grid;
        int col;
        TGridDrawState state;
        TColor colour;
        bool bold;
    } cells[] = {
        {window->grdQuote, 0, 0, clBlue, false},
        {window->grdQuote, 0, gdSelected | gdFocused, clHighlightText, false},
        {window->grdQuote, 3, 0, clBackground, false},
        {window->grdQuote, 3, gdSelected, clHighlightText, false},
        {window->grdQuote, 11, gdSelected, clHighlightText, true},
        {window->grdInquire, 1, 0, clBackground, true},
        {window->grdInquire, 0, gdSelected | gdFocused, clHighlightText, true},
    };
    for (const auto &c : cells) {
        TMyBrush brush;
        TMyFont font;
        font.SetColor(clHighlightText);
        c.grid->OnGetCellColor(c.grid, 1, c.col, c.state, brush, font);
        EXPECT_EQ(font.Color(), c.colour) << c.col << " " << c.state;
        EXPECT_EQ(font.HasStyle(fsBold), c.bold) << c.col << " " << c.state;
    }
}

TEST_F(FraInquiryWindowTest, AClickedInquiryRowIsFramedInRed)
{
    const auto redAt = [](const QImage &img, const QPoint &p) {
        return img.pixelColor(p) == QColor(Qt::red);
    };
    TNuGrid *g = window->grdInquire;
    const TRect cell = g->CellRect(0, 1);
    const QPoint inRow((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    // An empty row is not framed.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, inRow);
    settle();
    EXPECT_TRUE(window->rowFrame()->frameRect().isEmpty());

    window->edtMoney->setValue(2.5);
    window->edtM1->setTextAsFloat(3);
    window->edtM1KeyUp();
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, inRow);
    settle();
    const QRect frame = window->rowFrame()->frameRect();
    ASSERT_FALSE(frame.isEmpty());
    // Around both shown columns of the row, two rectangles a pixel apart.
    EXPECT_EQ(frame.left(), cell.Left);
    EXPECT_EQ(frame.right(), g->CellRect(1, 1).Right - 1);
    const QImage img = g->viewport()->grab().toImage();
    const int midY = (frame.top() + frame.bottom()) / 2;
    for (const QPoint &p : {frame.topLeft(), frame.bottomRight(), QPoint(frame.left() + 1, midY),
                            QPoint(frame.right() - 1, midY)})
        EXPECT_TRUE(redAt(img, p)) << p.x() << "," << p.y();
    EXPECT_FALSE(redAt(img, QPoint(frame.left() + 2, midY)));
    // The answer grid gets no frame.
    const QImage answers = window->grdQuote->viewport()->grab().toImage();
    bool anyRed = false;
    for (int y = 0; y < answers.height() && !anyRed; ++y)
        for (int x = 0; x < answers.width() && !anyRed; ++x)
            anyRed = answers.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_FALSE(anyRed);
}

TEST_F(FraInquiryWindowTest, TestItemsAreHiddenAndAskFirst)
{
    EXPECT_FALSE(window->mnuTests->menuAction()->isVisible());
    window->ShowTestMenu();
    EXPECT_TRUE(window->mnuTests->menuAction()->isVisible());
    QAction *reply = nullptr;
    for (QAction *a : window->testItems)
        if (a->text() == QString::fromUtf8("單邊報價"))
            reply = a;
    ASSERT_TRUE(reply);
    boxes.answer(mrNo);
    reply->trigger();
    settle();
    EXPECT_EQ(window->engine().answers().quotes().size(), 0u);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("測試：以假資料「單邊報價」代替主機回覆，確定執行？"));
    // Yes: the record is handled as if received (here: not this window's inquiry).
    boxes.answer(mrYes);
    reply->trigger();
    settle();
    EXPECT_TRUE(log.contains(big5("詢價：收到非詢價單的報價 略過")));
    EXPECT_TRUE(main.records().empty());
}

// Enter, 't' and 'T' typed into the answer grid trade on the current quote;
// in the dialog Enter presses 確定交易 (the default button) and Esc 離開.
TEST_F(FraInquiryWindowTest, KeysOfTheAnswerGridAndTheDialog)
{
    window->edtMoney->setValue(2.5);
    window->edtM1->setTextAsFloat(3);
    window->edtM1KeyUp();
    QTest::mouseClick(window->cmdInquiry, Qt::LeftButton);
    settle();
    receive("1110" + formId() + "093001" + "0000" + "00001" + "I0001");
    receive("1107" + formId() + "093002" + "0000" + "I0001" + "00007" + "0002" + "Bob       " +
            "Q0003" + "S" + "001.7000" + "060" + "02.5");
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool trades;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true}, {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_T, Qt::NoModifier, true},      {Qt::Key_T, Qt::ShiftModifier, true},
        {Qt::Key_Y, Qt::NoModifier, false},     {Qt::Key_T, Qt::ControlModifier, false},
    };
    TNuGrid *g = window->grdQuote;
    for (const Case &c : cases) {
        g->SetCol(9);
        g->SetRow(1);
        QTest::keyClick(g, c.key, c.mods);
        settle();
        QPointer<TfrmFraConfirmInquiry> d = openDialog();
        EXPECT_EQ(bool(d), c.trades) << c.key << " " << c.mods;
        if (!d)
            continue;
        QTest::keyClick(d->txtPassword, Qt::Key_Escape);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d) << "Esc closes the dialog";
    }
    QTest::keyClick(g, Qt::Key_Return);
    settle();
    QPointer<TfrmFraConfirmInquiry> d = openDialog();
    ASSERT_TRUE(d);
    main.clear();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "1116");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

// Enter in the amount moves on; a key in the target list opens it.
TEST_F(FraInquiryWindowTest, EntryKeys)
{
    window->edtMoney->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->edtMoney);
    QTest::keyClick(window->edtMoney, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), window->edtMoney) << "Enter moves on";
    EXPECT_TRUE(main.records().empty());

    QTest::keyClick(window->cboBrokerName, Qt::Key_0);
    EXPECT_TRUE(window->cboBrokerName->view()->isVisible()) << "a key opens the list";
    window->cboBrokerName->hidePopup();
}

} // namespace
