/*
 * Exercises the broker group window on a group ini built by GroupWindowEnv: two quote groups and
 * one inquiry group, each value a count followed by broker codes. The fixture builds and shows the
 * window, points the global PrintList at its own vector, and undoes both when it is torn down.
 * Helpers reach a tab's buttons and a product panel's colour, and click tabs and list rows as a
 * user would. Tests check what the engine writes back to the ini, the status lines and boxes, the
 * clipboard and print output, and the suspended-list tab's query and timer.
 */
#include "admin/TfrmBrokerGRP.h"
#include "GroupWindowSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/PrintListPrinter.h"
#include "core/text/CommandCodes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class BrokerGroupWindow : public ::testing::Test
{
  protected:
    // Quote groups 銀行 (1010, 1020) and VIP (1050), and inquiry group 主要. The count leads each
    // value, matching the 2,1060,1070 that a new two-broker group is written as.
    BrokerGroupWindow()
        : env("[FRA_QUOTATION_BROKER]\r\n銀行=2,1010,1020\r\nVIP=1,1050\r\n"
              "[FRA_INQUIRY_BROKER]\r\n主要=2,1020,1040\r\n")
    {
        PrintList = &printList;
        window = new TfrmBrokerGRP;
        window->show();
    }
    ~BrokerGroupWindow() override
    {
        // If the window has already deleted itself, data() is null and deleting null does nothing.
        // PrintList is reset so no later test writes into the freed vector.
        delete window.data();
        PrintList = nullptr;
    }
    TfrmBrokerGRP &w() { return *window; }
    QToolButton *button(int tab, GroupButton b) { return w().page(tab)->buttons[size_t(b)]; }
    QColor panelColour(int p) { return w().panels[size_t(p)]->palette().color(QPalette::Window); }
    void clickTab(int tab)
    {
        QTabBar *bar = w().PageControl->tabBar();
        // Clicks the tab's centre on the bar, so the change arrives as a user's click rather than
        // through setCurrentIndex.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    void pick(QListWidget *list, int row)
    {
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // Ctrl adds the row without clearing earlier picks; the list is scrolled first so the row
        // has an on-screen rect.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }

    GroupWindowEnv env;
    QueryFiles files;
    ScriptedMessageBoxes boxes;
    std::vector<std::string> printList;
    QPointer<TfrmBrokerGRP> window;
};

} // namespace

TEST_F(BrokerGroupWindow, OpensOnTheFraQuoteGroups)
{
    EXPECT_EQ(w().Caption(), u("證券商群組設定"));
    EXPECT_EQ(w().size(), QSize(537, 400));
    EXPECT_TRUE(w().registered());
    EXPECT_EQ(w().Tag(), 95);
    EXPECT_EQ(panelColour(0), QColor(0, 255, 255));
    EXPECT_EQ(panelColour(2), QColor(192, 220, 192));
    BrokerGroupPage *quote = w().page(0);
    EXPECT_EQ(quote->cboGroup->currentText(), u("銀行"));
    EXPECT_EQ(quote->lstSelected->count(), 2);
    // All eight brokers are listed for choosing.
    EXPECT_EQ(quote->lstAll->count(), 8);
    EXPECT_EQ(quote->pnlStatus->text(), u("組合〔銀行〕資料查詢成功！"));
    // The name box is shown only while a group is being added.
    EXPECT_FALSE(quote->edtName->isVisible());
    EXPECT_EQ(quote->moves[1]->toolTip(), u("全部加入"));
    // The inquiry tab has no add-all button.
    EXPECT_FALSE(w().page(1)->moves[1]->isVisible());
    // Tab 3 opens on the suspended-trading list.
    EXPECT_EQ(w().page(3)->cboGroup->currentText(), u("暫停交易對象名單"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BrokerGroupWindow, TheGroupBoxTakesCapitalsAndEnterShowsTheGroup)
{
    BrokerGroupPage *quote = w().page(0);
    QLineEdit *edit = quote->cboGroup->lineEdit();
    edit->selectAll();
    // Typed in lower case, held in upper case.
    QTest::keyClicks(edit, "vip");
    EXPECT_EQ(quote->cboGroup->currentText(), "VIP");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(quote->pnlStatus->text(), u("組合〔VIP〕資料查詢成功！"));
    ASSERT_EQ(quote->lstSelected->count(), 1);
    EXPECT_EQ(quote->lstSelected->item(0)->text(), u("1050 - 券商1050"));
    // The query ends and the tab is left idle.
    EXPECT_EQ(w().engine().tab(0).state(), GroupTabState::Idle);

    // An unknown name: its box, nothing listed.
    edit->selectAll();
    QTest::keyClicks(edit, "xy");
    // Keypad Enter acts like Return.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(boxes.lastText(), u("組合〔XY〕沒有券商存在！"));
    EXPECT_EQ(quote->lstSelected->count(), 0);
}

TEST_F(BrokerGroupWindow, ADealerAddsAGroupWithTheButtonsAndLists)
{
    BrokerGroupPage *quote = w().page(0);
    // Add starts editing: the button stays checked, the group box is disabled and the add arrow is
    // enabled.
    QTest::mouseClick(button(0, GroupButton::Add), Qt::LeftButton);
    ASSERT_TRUE(quote->edtName->isVisible());
    EXPECT_EQ(quote->lblName->text(), u("請輸入新組合之名稱："));
    EXPECT_EQ(quote->edtName->text(), u("未命名"));
    EXPECT_TRUE(button(0, GroupButton::Add)->isChecked());
    EXPECT_FALSE(quote->cboGroup->isEnabled());
    EXPECT_TRUE(quote->moves[0]->isEnabled());

    // The name box takes ten bytes: five Chinese characters.
    quote->edtName->clear();
    for (const QChar c : u("一二三四五六")) {
        // Key code 0 with text only, so each character arrives as typed input and meets the byte
        // limit, unlike setText.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(quote->edtName, &press);
    }
    EXPECT_EQ(quote->edtName->text(), u("一二三四五"));
    quote->edtName->setText(u("同業"));

    // Items 1 and 3 are selected directly; the add arrow moves both.
    quote->lstAll->item(1)->setSelected(true);
    quote->lstAll->item(3)->setSelected(true);
    QTest::mouseClick(quote->moves[0], Qt::LeftButton);
    ASSERT_EQ(quote->lstSelected->count(), 2);
    // A double click adds every selected entry, as the button does: two
    // chosen with Shift, the second double-clicked.
    quote->lstAll->scrollToItem(quote->lstAll->item(6));
    auto at = [](QListWidget *l, int i) { return l->visualItemRect(l->item(i)).center(); };
    QTest::mouseClick(quote->lstAll->viewport(), Qt::LeftButton, {}, at(quote->lstAll, 5));
    QTest::mouseClick(quote->lstAll->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      at(quote->lstAll, 6));
    QTest::mouseDClick(quote->lstAll->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                       at(quote->lstAll, 6));
    ASSERT_EQ(quote->lstSelected->count(), 4);
    EXPECT_EQ(quote->lstSelected->item(2)->text(), u("1060 - 券商1060"));
    EXPECT_EQ(quote->lstSelected->item(3)->text(), u("1070 - 券商1070"));
    // And one in the chosen list removes every selected entry.
    QTest::mouseClick(quote->lstSelected->viewport(), Qt::LeftButton, {},
                      at(quote->lstSelected, 0));
    QTest::mouseClick(quote->lstSelected->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      at(quote->lstSelected, 1));
    QTest::mouseDClick(quote->lstSelected->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                       at(quote->lstSelected, 1));
    // The first two entries are removed, leaving 1060 and 1070, which Send writes with their count
    // of 2.
    ASSERT_EQ(quote->lstSelected->count(), 2);

    QTest::mouseClick(button(0, GroupButton::Send), Qt::LeftButton);
    EXPECT_EQ(env.value("FRA_QUOTATION_BROKER", "同業"), std::optional<std::string>("2,1060,1070"));
    EXPECT_EQ(quote->pnlStatus->text(), u("新增組合〔同業〕資料成功！"));
    EXPECT_FALSE(quote->edtName->isVisible());
    EXPECT_EQ(quote->cboGroup->currentText(), u("同業"));
    EXPECT_EQ(quote->cboGroup->count(), 4);
    EXPECT_EQ(boxes.count(), 0);
}

// "全部加入" on the no-inquiry tab while a quote group is being made leaves
// the quote group the two dealers chosen for it.
TEST_F(BrokerGroupWindow, AnotherTabsWholeMarketStaysOnItsTab)
{
    BrokerGroupPage *quote = w().page(0);
    QTest::mouseClick(button(0, GroupButton::Add), Qt::LeftButton);
    quote->edtName->setText("TWO");
    // Rows 0 and 4 are 1010 and 1050, as the saved value 2,1010,1050 confirms.
    pick(quote->lstAll, 0);
    pick(quote->lstAll, 4);
    QTest::mouseClick(quote->moves[0], Qt::LeftButton);
    ASSERT_EQ(quote->lstSelected->count(), 2);

    clickTab(2);
    ASSERT_EQ(w().PageControl->currentIndex(), 2);
    QTest::mouseClick(button(2, GroupButton::Add), Qt::LeftButton);
    // Add-all on tab 2 fills that tab's list alone.
    QTest::mouseClick(w().page(2)->moves[1], Qt::LeftButton);
    EXPECT_EQ(w().page(2)->lstSelected->count(), 8);

    clickTab(0);
    QTest::mouseClick(button(0, GroupButton::Send), Qt::LeftButton);
    EXPECT_EQ(env.value("FRA_QUOTATION_BROKER", "TWO"), std::optional<std::string>("2,1010,1050"));
    EXPECT_EQ(quote->pnlStatus->text(), u("新增組合〔TWO〕資料成功！"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BrokerGroupWindow, APanelClickSwitchesTheProduct)
{
    // Panel 2 becomes the active, cyan panel and panel 0 turns grey-green; tab 0 reloads for the
    // new product.
    QTest::mouseClick(w().panels[2], Qt::LeftButton);
    EXPECT_EQ(w().engine().activeProduct(), 2);
    EXPECT_EQ(panelColour(2), QColor(0, 255, 255));
    EXPECT_EQ(panelColour(0), QColor(192, 220, 192));
    // No bond forward quote groups: only the whole market.
    EXPECT_EQ(w().page(0)->cboGroup->count(), 1);
    EXPECT_EQ(w().page(0)->cboGroup->currentText(), u("全市場"));
    EXPECT_EQ(w().page(0)->lstSelected->count(), 8);
}

TEST_F(BrokerGroupWindow, CopyAndPrint)
{
    // cmCopy puts the shown quote group on the clipboard with CR-separated lines.
    SendMessage(w().Handle(), WM_DISPATCHDATA, cmCopy, std::string());
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        u("交易商群組設定-報價組合\r組合名稱：\t銀行\r債券：\r1010 - 券商1010\r1020 - 券商1020\r"));
    SendMessage(w().Handle(), WM_DISPATCHDATA, cmPrint, std::string());
    ASSERT_EQ(printList.size(), 11u);
    // Each print also sends one cmPrint child request to the main window.
    EXPECT_EQ(env.main.texts(WM_CHILDREQUEST, cmPrint).size(), 1u);

    w().PageControl->setCurrentIndex(3);
    SendMessage(w().Handle(), WM_DISPATCHDATA, cmCopy, std::string());
    // On tab 3, copy empties the clipboard and print empties printList, yet print still sends its
    // request.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    SendMessage(w().Handle(), WM_DISPATCHDATA, cmPrint, std::string());
    EXPECT_TRUE(printList.empty());
    EXPECT_EQ(env.main.texts(WM_CHILDREQUEST, cmPrint).size(), 2u);
}

TEST_F(BrokerGroupWindow, TheSpecialTabQueriesWhenShownAndTheWindowClosesWithItsNotice)
{
    env.main.clear();
    // Showing tab 3 sends one 0121 query and starts its answer timer; the query button stays
    // pressed and disabled while the window waits.
    w().PageControl->setCurrentIndex(3);
    ASSERT_EQ(env.main.records().size(), 1u);
    EXPECT_EQ(env.main.lastRecord().substr(0, 4), "0121");
    EXPECT_FALSE(button(3, GroupButton::Query)->isEnabled());
    EXPECT_TRUE(button(3, GroupButton::Query)->isChecked());
    EXPECT_TRUE(w().engine().special().timer().running());
    // Read before closing, because the window is freed afterwards.
    const std::string handle = std::to_string(w().Handle());
    w().deskFrame().FormActivate();
    EXPECT_EQ(env.main.texts(WM_CHILDREQUEST, cmFormActivate), std::vector<std::string>{"45,0"});
    w().Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The close notice carries the window's tag 95 and its handle.
    EXPECT_EQ(env.main.texts(WM_CHILDREQUEST, cmFormClose),
              std::vector<std::string>{"95," + handle});
}

// A late answer ignored while the dealer changes the suspended list ends the
// wait it belonged to: no time-out box breaks into the edit.
TEST_F(BrokerGroupWindow, ALateAnswerDuringAnEditEndsItsWait)
{
    clickTab(3);
    SuspendedListEngine &special = w().engine().special();
    // These ticks run out the wait for the query: one time-out box.
    for (int i = 0; i < 31; ++i)
        special.timer().tick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u("Server 未在時間內回應結果！"));

    // The answer comes late: its file is fetched.
    const std::string id = w().deskFrame().FormID();
    // A reply arriving after the time-out restarts the timer to wait for its file.
    SendMessage(w().Handle(), WM_DISPATCHDATA, cmTCPData, "0115" + id + "1010100000027");
    ASSERT_TRUE(special.timer().running());
    // The dealer starts an edit before that file arrives.
    QTest::mouseClick(button(3, GroupButton::Modify), Qt::LeftButton);
    QTest::mouseClick(w().page(3)->moves[1], Qt::LeftButton);
    ASSERT_EQ(w().page(3)->lstSelected->count(), 8);

    // The file notice ends the wait even though the edit ignores its content. Forty more ticks
    // raise no box, and the edit, its eight brokers and the enabled Send button all stay.
    SendMessage(w().Handle(), WM_DISPATCHDATA, cmFileDone, std::string("00000270FileName"));
    for (int i = 0; i < 40; ++i)
        special.timer().tick();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(special.state(), SuspendedState::Modifying);
    EXPECT_EQ(w().page(3)->lstSelected->count(), 8);
    EXPECT_TRUE(button(3, GroupButton::Send)->isEnabled());
}
