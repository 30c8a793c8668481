// The IRS public quote display on the offscreen platform: tag, size and its
// two grids, a tenor chosen with the keys shows the public prices, a matching
// broadcast through WM_DISPATCHDATA refreshes them, the main window's
// emptying through PublicQuoteContent, and closing without a notice.
#include "DeskTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/main/ChildFormRoles.h"
#include "core/products/TIrs.h"
#include "core/text/CommandCodes.h"
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Builds a public-quote broadcast record. After the fixed prefix come the tenor, the quote set,
// the side, "01", the price count and the prices. Each price is eight characters, so the count is
// prices.size() / 8. For example, "0001.5000002.000" has 16 characters, so the count is 2. The
// count is written without padding, so ten or more prices take two digits.
std::string displayQuote(const std::string &tenor, const std::string &set, char side,
                         const std::string &prices)
{
    return "0543000000000930000000X" + tenor + set + side + "01" +
           std::to_string(prices.size() / 8) + prices;
}

class IrsPublicQuoteDisplayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        irs.ProductCodes = {"01", "02"};
        irs.ProductKeys = irs.ProductCodes;
        irs.ProductNames = {big5("1 年"), big5("2 年")};
        // Seeds the book before the window opens: tenor 02, set 03, buy side 1.500 and 2.000.
        // These are the prices shown later when "2 年" is chosen.
        irs.UpdatePublicQuoteBook(displayQuote("02", "03", 'B', "0001.5000002.000"));
        // IrsObj is set before the window is built and cleared in TearDown only after the window
        // has been deleted.
        IrsObj = &irs;
        area.resize(1000, 700);
        area.show();
        Form::setMdiArea(&area);
        window = new TIrsPublicMarketOuoteFrm();
        ASSERT_TRUE(window->registered());
        // What the main window sets up from the menu.
        window->setCaption(QString::fromUtf8("利率交換(Taibor) - 公開報價"));
        window->FutherContentLbl->setText(QStringLiteral("Taibor"));
        window->Show();
    }
    void TearDown() override
    {
        // window is a QPointer, so it is already null when a test closed it itself, as
        // ClosingGivesNoNotice does.
        if (window)
            window->Close();
        // Runs the deferred delete so the window is gone before the MDI area is detached.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setMdiArea(nullptr);
        IrsObj = nullptr;
    }
    // Collects column col from row 1 to the last row, skipping the title row. With RowCount 7 this
    // gives six values.
    std::vector<std::string> cells(TRoseColoredGrid *g, int col) const
    {
        std::vector<std::string> out;
        for (int r = 1; r < g->RowCount(); ++r)
            out.push_back(g->Cells(col, r));
        return out;
    }

    LoggedInDealer env;
    MainStandIn main;
    ScriptedMessageBoxes boxes;
    TIrs irs;
    QMdiArea area;
    QPointer<TIrsPublicMarketOuoteFrm> window;
};

} // namespace

TEST_F(IrsPublicQuoteDisplayTest, ATenorChosenWithTheKeysShowsItsPrices)
{
    EXPECT_EQ(window->Tag(), 209);
    EXPECT_EQ(window->size(), QSize(448, 305));
    for (TRoseColoredGrid *g : {window->RCGrid3e, window->RCGrid5e}) {
        ASSERT_EQ(g->ColCount(), 3);
        EXPECT_EQ(g->RowCount(), 2);
        EXPECT_EQ(g->Cells(0, 0), big5("項目"));
        EXPECT_EQ(g->Cells(1, 0), big5("買價"));
        EXPECT_EQ(g->Cells(2, 0), big5("賣價"));
        EXPECT_EQ(g->ColWidths(1), 85);
    }
    // Three entries: the "請選擇" placeholder plus the two product names.
    EXPECT_EQ(window->YearCMB->count(), 3);
    EXPECT_EQ(window->YearCMB->currentText(), QString::fromUtf8("請選擇"));

    window->YearCMB->setFocus();
    QTest::keyClick(window->YearCMB, Qt::Key_Down);
    // Two Down presses from the placeholder at index 0 reach index 2, "2 年".
    QTest::keyClick(window->YearCMB, Qt::Key_Down);
    EXPECT_EQ(window->YearCMB->currentText(), QString::fromUtf8("2 年"));
    // One title row plus six price rows. Sides without a price show "--".
    ASSERT_EQ(window->RCGrid3e->RowCount(), 7);
    EXPECT_EQ(cells(window->RCGrid3e, 1),
              (std::vector<std::string>{"1.5", "2", "--", "--", "--", "--"}));
    EXPECT_EQ(cells(window->RCGrid5e, 1), std::vector<std::string>(6, "--"));

    // The main window applies the broadcast to IrsObj, then hands it on.
    const std::string rec = displayQuote("02", "05", 'S', "0001.750");
    // The book must hold the new price before the message arrives; the message only makes the
    // window redraw from it.
    irs.UpdatePublicQuoteBook(rec);
    SendMessage(window->Handle(), WM_DISPATCHDATA, cmTCPData, rec);
    // Column 2 is the sell side, so the 'S' record lands there.
    EXPECT_EQ(cells(window->RCGrid5e, 2),
              (std::vector<std::string>{"1.75", "--", "--", "--", "--", "--"}));

    // The main window empties it before it closes it.
    auto *content = dynamic_cast<PublicQuoteContent *>(window.data());
    ASSERT_NE(content, nullptr);
    content->CleanFormContent();
    EXPECT_EQ(window->YearCMB->currentIndex(), 0);
    EXPECT_EQ(window->RCGrid3e->RowCount(), 2);
    // Emptying leaves one data row holding a single space.
    EXPECT_EQ(cells(window->RCGrid5e, 0), std::vector<std::string>{" "});
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(IrsPublicQuoteDisplayTest, ClosingGivesNoNotice)
{
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer is null once the deferred delete has run.
    EXPECT_FALSE(window);
    EXPECT_TRUE(main.received.empty());
}
