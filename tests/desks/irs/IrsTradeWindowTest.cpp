// The IRS trade window and its confirmation dialog on the offscreen platform:
// both quote sets in the grid, the buttons that hide a set, the hidden tenor
// column, a double click on each of the four quote kinds, the dialog's close
// button after the time-out, its frame and layout, the section written at
// closing, and the window as the main window's menu creates it.
#include "DeskTestSupport.h"
#include "IrsDeskSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/CaptionSymbol.h"
#include "components/controls/Widget.h"
#include "components/grid/Colors.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MdiChildWindows.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/text/IniHelpers.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TIrsConTrdFrm.h"
#include "desks/irs/TfrmIrsTrade.h"
#include "platform/Clock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// A side of a tenor's book as 0533 carries it: "03B" ... "05S".
std::string irsBook(const std::string &tenor, const std::string &setSide, const std::string &entry)
{
    return "0533000000000900000000" + std::string("1") + tenor + setSide + "01" +
           (entry.empty() ? "0" : "1") + entry;
}

class IrsTradeWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setDeskLoggedIn([this] { return loggedIn; });
        env.user.Password = "pass1111";
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("群益證券"),
                              "0004=" + big5("元大證券"), "0005=" + big5("國泰證券")};
        area.resize(1100, 600);
        area.show();
        Form::setMdiArea(&area);
        for (const std::string &rec : {irsBook("05", "03B", "000810002001.8500005"),
                                       irsBook("05", "03S", "000820003001.9000002"),
                                       irsBook("05", "05B", "000830004001.7000001"),
                                       irsBook("05", "05S", "000840005002.0000003")})
            irs.irs.UpdateQuoteBook(rec);
        open();
    }
    void open()
    {
        window = new TfrmIrsTrade();
        ASSERT_TRUE(window->registered());
        window->FutherContentLbl->setText("Taibor");
        window->setTitleText(QString::fromUtf8("利率交換交易(Taibor)"));
        window->Show();
        SendMessage(window->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
        settle();
    }
    void TearDown() override
    {
        loggedIn = false;
        if (window)
            window->Close();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TIrsConTrdFrm *>(w))
                d->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        setDeskLoggedIn({});
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
    TIrsConTrdFrm *dialog() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TIrsConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    void doubleClick(int col, int row)
    {
        TNuGrid *g = window->TradeInfoGrid;
        g->SetCol(col);
        g->SetRow(row);
        window->TradeInfoGridDblClick();
        settle();
    }
    QString cell(int col, int row) const { return window->TradeInfoGrid->CellText(col, row); }

    LoggedInDealer env;
    IrsDesk irs;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    QMdiArea area;
    QPointer<TfrmIrsTrade> window;
    bool loggedIn = true;
};

TEST_F(IrsTradeWindowTest, TheBoardShowsBothQuoteSets)
{
    TNuGrid *g = window->TradeInfoGrid;
    EXPECT_EQ(window->Tag(), 202);
    EXPECT_EQ(window->Caption(), QString::fromUtf8("利率交換交易(Taibor) [** - 全部]"));
    EXPECT_EQ(g->ColCount(), 17);
    const char *titles[] = {"契約年限", "交易商", "量",    "3億買", "3億賣", "量",    "交易商",
                            "交易商",   "量",     "5億買", "5億賣", "量",    "交易商"};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(g->CellText(c, 0), QString::fromUtf8(titles[c])) << c;
    const char *row[] = {"5 年",     "大華證券", "5", "1.850", "1.900", "2",
                         "群益證券", "元大證券", "1", "1.700", "2.000", "3",
                         "國泰證券", "0",        "0", "0",     "0"};
    for (int c = 0; c < 17; ++c)
        EXPECT_EQ(cell(c, 1), QString::fromUtf8(row[c])) << c;
    // The title colours of the tenor and of each quote set.
    const std::pair<int, TColor> colours[] = {
        {0, TColor(0xCECEFF)}, {3, TColor(0xDDFFFF)}, {9, TColor(0xFDF9ED)}};
    for (const auto &[col, colour] : colours)
        EXPECT_EQ(g->Columns().Items(col).Title().Color(), colour) << col;
    // The title cells are painted in them.
    const QImage shot = g->grab().toImage();
    for (const auto &[col, colour] : colours) {
        const TRect r = g->CellRect(col, 0);
        EXPECT_EQ(shot.pixelColor(r.Left + 3, r.Top + 3), ColorToQColor(colour)) << col;
    }
    // A change of the 5億 sell side.
    const std::string change = irsBook("05", "05S", "000850003001.9900001");
    irs.irs.UpdateQuoteBook(change);
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, change);
    EXPECT_EQ(cell(10, 1), QStringLiteral("1.990"));
    EXPECT_EQ(cell(12, 1), QString::fromUtf8("群益證券"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("1.850"));
}

// The tenor column hidden through its item keeps one pixel; the others go.
TEST_F(IrsTradeWindowTest, HiddenColumnsThroughTheirItems)
{
    TNuGrid *g = window->TradeInfoGrid;
    const char *items[] = {"契約年限", "３億買商", "３億買量", "３億報價", "３億賣價",
                           "３億賣量", "３億賣商", "５億賣商", "５億買量", "５億買價",
                           "５億賣價", "５億賣量", "５億賣商"};
    ASSERT_EQ(window->columnItems.size(), 13u);
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(window->columnItems[size_t(c)]->text(), QString::fromUtf8(items[c])) << c;
    struct Case {
        int item;
        int width; // then
    };
    for (const Case &c : {Case{0, 1}, Case{5, -1}, Case{0, 70}, Case{5, 20}}) {
        window->columnItems[size_t(c.item)]->trigger();
        EXPECT_EQ(g->ColWidths(c.item), c.width) << c.item;
    }
}

// The caption bar holds Widget1, a symbol, and wdgReference and wdgFirm,
// their sets' digits (no buttons in the index panel). wdgReference hides the
// 3億 set, wdgFirm the 5億 set; every row is then 17 high and the window as
// wide as what is left; a second click shows them.
TEST_F(IrsTradeWindowTest, TheButtonsHideAndShowAQuoteSet)
{
    EXPECT_TRUE(window->UP_Panel->findChildren<QAbstractButton *>().isEmpty());
    const std::pair<TWidget *, char> glyphs[] = {
        {window->Widget1, 'v'}, {window->wdgReference, '3'}, {window->wdgFirm, '5'}};
    for (const auto &[b, glyph] : glyphs) {
        ASSERT_NE(b->captionWindow(), nullptr) << b->objectName().toStdString();
        EXPECT_EQ(b->captionWindow(), window->frame()) << b->objectName().toStdString();
        EXPECT_FALSE(b->ButtonRect().isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(b->Glyph(), QLatin1Char(glyph)) << b->objectName().toStdString();
        EXPECT_EQ(CaptionSymbol::shapeFor(b->Font(), b->Glyph()) == CaptionSymbol::Shape::None,
                  b != window->Widget1)
            << b->objectName().toStdString();
    }
    TNuGrid *g = window->TradeInfoGrid;
    EXPECT_EQ(window->wdgReference->Hint(), QString::fromUtf8("隱藏３億報價"));
    EXPECT_EQ(window->wdgFirm->Hint(), QString::fromUtf8("隱藏５億報價"));
    EXPECT_EQ(g->RowHeights(1), 24);
    const int wide = window->width();
    const auto click = [&](TWidget *b) {
        QTest::mouseClick(b->captionWindow(), Qt::LeftButton, {}, b->ButtonRect().center());
        settle();
    };
    struct Case {
        TWidget *button;
        const char *hint;
        const char *colStr;
    };
    const Case cases[] = {
        {window->wdgReference, "顯示３億報價", "TFFFFFFTTTTTT"},
        {window->wdgFirm, "顯示５億報價", "TFFFFFFFFFFFF"},
        {window->wdgReference, "隱藏３億報價", "TTTTTTTFFFFFF"},
        {window->wdgFirm, "隱藏５億報價", "TTTTTTTTTTTTT"},
    };
    for (const Case &c : cases) {
        click(c.button);
        EXPECT_EQ(c.button->Hint(), QString::fromUtf8(c.hint)) << c.colStr;
        EXPECT_EQ(window->engine().ColStr(), c.colStr);
        for (int col = 1; col < 13; ++col)
            EXPECT_EQ(g->ColWidths(col) == -1, c.colStr[col] == 'F') << c.colStr << " " << col;
        for (int r = 1; r < g->RowCount(); ++r)
            EXPECT_EQ(g->RowHeights(r), 17) << c.colStr << " row " << r;
    }
    EXPECT_EQ(window->width(), wide);
    click(window->wdgReference);
    EXPECT_LT(window->width(), wide);
}

// A double click on each quote kind: the dialog of the twins' form with the
// amount of the set; OK sends one unit, byte for byte.
TEST_F(IrsTradeWindowTest, EachKindTradesOneUnitOfItsSet)
{
    struct Case {
        int col;
        const char *side, *amount, *ticket, *rate;
        QColor colour;
    };
    const Case cases[] = {
        {3, "己方賣出", "3 億", "00081", "001.8500", QColor(204, 255, 204)},
        {5, "己方買進", "3 億", "00082", "001.9000", QColor(255, 193, 193)},
        {8, "己方賣出", "5 億", "00083", "001.7000", QColor(204, 255, 204)},
        {10, "己方買進", "5 億", "00084", "002.0000", QColor(255, 193, 193)},
    };
    for (const Case &c : cases) {
        main.clear();
        env.user.SeqNo = 41;
        irs.irs.TradeNumber = 6;
        doubleClick(c.col, 1);
        QPointer<TIrsConTrdFrm> d = dialog();
        ASSERT_TRUE(d) << c.col;
        EXPECT_EQ(d->Caption(), QString::fromUtf8("利率交換－交易確認"));
        EXPECT_EQ(d->Tag(), 207);
        EXPECT_EQ(d->edtQty, nullptr);
        ASSERT_NE(d->lbAmount, nullptr);
        EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8(c.amount)) << c.col;
        EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8(c.side)) << c.col;
        EXPECT_EQ(d->LabBond_Id->text(), QString::fromUtf8("5 年"));
        EXPECT_EQ(d->palette().color(QPalette::Window), c.colour) << c.col;
        QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        settle();
        ASSERT_EQ(main.records().size(), 1u) << c.col;
        EXPECT_EQ(main.lastRecord(), "2201" + window->deskFrame().FormID() + "093000" +
                                         "0000N00042T0007" + c.ticket + c.rate + "001")
            << c.col;
        // The window learnt the numbers and hands the acknowledgement on.
        const std::string ack =
            "2202" + window->deskFrame().FormID() + "0930000000" + "00042" + "T0007";
        SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, ack);
        EXPECT_EQ(d->StatusBar1[1]->text(), QString::fromUtf8("狀態:交易單已送達")) << c.col;
        d->Close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d) << c.col;
        EXPECT_TRUE(window->engine().openTrades().empty()) << c.col;
    }
}

// "關 閉" is off from the sending; the time-out brings it back, and it closes
// the dialog without a question.
TEST_F(IrsTradeWindowTest, TheCloseButtonAfterTheTimeOut)
{
    doubleClick(9, 1);
    QPointer<TIrsConTrdFrm> d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->BtnCancel->text(), QString::fromUtf8("關 閉"));
    EXPECT_TRUE(d->BtnCancel->isEnabled());
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::mouseClick(d->BtnOK, Qt::LeftButton);
    settle();
    EXPECT_FALSE(d->BtnCancel->isEnabled());
    for (int i = 0; i < 29; ++i)
        d->engine().timer1().tick();
    EXPECT_FALSE(d->BtnCancel->isEnabled());
    d->engine().timer1().tick();
    EXPECT_TRUE(d->BtnCancel->isEnabled());
    EXPECT_EQ(boxes.count(), 1);
    QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(window->engine().openTrades().empty());
}

// The trade window's mends hold for IRS: OK while logged out sends nothing,
// and the logout closes the window and its dialogs without a question.
TEST_F(IrsTradeWindowTest, ALogoutClosesTheDialogsAndTheyTradeNoMore)
{
    main.clear();
    doubleClick(10, 1);
    QPointer<TIrsConTrdFrm> d = dialog();
    ASSERT_TRUE(d);
    loggedIn = false;
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    settle();
    EXPECT_TRUE(main.records().empty());
    window->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(d);
    EXPECT_EQ(boxes.count(), 0);
}

// The dialog's frame and rows: tag 207, notices with 103, the amount's row in
// place of the quantity's, the keys' way through it.
TEST_F(IrsTradeWindowTest, TheDialogsFrameAndRows)
{
    main.clear();
    QPointer<TIrsConTrdFrm> d = new TIrsConTrdFrm();
    ASSERT_TRUE(d->registered());
    d->Show();
    d->activateWindow();
    QApplication::setActiveWindow(d);
    QCoreApplication::processEvents();
    std::vector<std::string> captions;
    for (QLabel *l : d->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (l->text().endsWith(':') && l != d->StatusBar1[0] && l != d->StatusBar1[1] &&
            l != d->StatusBar1[2])
            captions.push_back(l->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"契約年限:", "買賣別:", "交易對象:", "成交利率:",
                                                  "密碼:", "交易金額:"}));
    std::vector<std::string> order;
    QWidget *w = d->txtPassword;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) &&
            w->parentWidget() == d->txtPassword->parentWidget()) {
            auto *b = qobject_cast<QAbstractButton *>(w);
            order.push_back((b ? b->text() : w->objectName()).toStdString());
        }
        w = w->nextInFocusChain();
    } while (w != d->txtPassword && order.size() < 20);
    EXPECT_EQ(order, (std::vector<std::string>{"txtPassword", "儲存密碼", "確定交易", "關 閉"}));
    EXPECT_TRUE(d->BtnOK->isDefault());
    const std::string handle = std::to_string(d->Handle());
    d->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    std::vector<std::pair<int, std::string>> notices;
    for (const WindowMessage &m : main.received)
        if (m.msg == WM_CHILDREQUEST && m.wParam != cmFormDeactivate)
            notices.emplace_back(int(m.wParam), m.text);
    ASSERT_GE(notices.size(), 2u);
    for (size_t i = 0; i + 1 < notices.size(); ++i)
        EXPECT_EQ(notices[i], (std::pair<int, std::string>{cmFormActivate, "103,0"})) << i;
    EXPECT_EQ(notices.back(), (std::pair<int, std::string>{cmFormClose, "103," + handle}));
}

// A quote file left in the download folder is not read into IrsObj: the
// window shows the live book.
TEST_F(IrsTradeWindowTest, AStaleQuoteFileIsNotLoaded)
{
    const std::string dir = env.ap->GetDownLoadDir();
    QDir().mkpath(QString::fromStdString(dir));
    QFile f(QString::fromStdString(dir + "IrsQuoteQryResult.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("010203000990009001.0000001000980009009.0000001\r\n");
    f.close();
    const int nodes = irs.irs.QuoteNodes.Count();
    window->Close();
    settle();
    open();
    EXPECT_EQ(irs.irs.QuoteNodes.Count(), nodes);
    EXPECT_EQ(cell(3, 1), QStringLiteral("1.850"));
}

// Closing writes the recent tenors and the shown columns into section
// "IrsTrade" of the user's Group.ini and marks the profile changed; the close
// notice is "202," and the handle.
TEST_F(IrsTradeWindowTest, ClosingWritesItsSection)
{
    window->engine().CboBondChange(2);
    window->columnItems[4]->trigger();
    ProfileChanged = false;
    main.clear();
    const std::string handle = std::to_string(window->Handle());
    window->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(fromBig5(ReadIniValue("IrsTrade", "BondIDs", env.groupIni())),
              QString::fromUtf8("** - 全部,05 - 5 年"));
    EXPECT_EQ(ReadIniValue("IrsTrade", "ColStr", env.groupIni()), "TTTTFTTTTTTTT");
    EXPECT_TRUE(ProfileChanged);
    EXPECT_FALSE(main.texts(WM_CHILDREQUEST, cmFormClose).empty());
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmFormClose).back(), "202," + handle);
}

// The logout and 結束 send the profile up before the windows close: what
// the open window's close writes, the logout's store writes first, the
// window left open.
TEST_F(IrsTradeWindowTest, TheLogoutsStoreWritesItsSectionBeforeItCloses)
{
    window->engine().CboBondChange(2);
    window->columnItems[4]->trigger();
    EXPECT_TRUE(MdiChildWindows::StoreWindowSettings());
    EXPECT_EQ(fromBig5(ReadIniValue("IrsTrade", "BondIDs", env.groupIni())),
              QString::fromUtf8("** - 全部,05 - 5 年"));
    EXPECT_EQ(ReadIniValue("IrsTrade", "ColStr", env.groupIni()), "TTTTFTTTTTTTT");
    EXPECT_TRUE(window && window->Visible());
}

// The class the main window's IRS trade menu creates, and its title text.
TEST_F(IrsTradeWindowTest, TheMainWindowsClass)
{
    registerIrsWindows();
    const ChildWindowClass *cls = childWindowClass("TfrmIrsTrade");
    ASSERT_TRUE(cls && cls->create && cls->setTitleText);
    QPointer<Form> f = cls->create();
    ASSERT_TRUE(f);
    auto *t = qobject_cast<TfrmIrsTrade *>(f.data());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Caption(), QString::fromUtf8("利率交換-交易輸入"));
    // The prefix shows from the first reading of the book on.
    t->FutherContentLbl->setText("Taibor");
    cls->setTitleText(*f, QString::fromUtf8("利率交換交易(Taibor)"));
    EXPECT_EQ(t->Caption(), QString::fromUtf8("利率交換-交易輸入"));
    SendMessage(t->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
    EXPECT_EQ(t->Caption(), QString::fromUtf8("利率交換交易(Taibor) [** - 全部]"));
    f->Close();
    setChildWindowClass("TfrmIrsTrade", {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
