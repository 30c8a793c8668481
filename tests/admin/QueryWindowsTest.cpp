/*
 * Drives the dealer, bond and business-day query windows on a pinned clock through the fakes of
 * the query support. Each test opens a window and checks the request record it sends in
 * main.records. It feeds the window replies through WM_DISPATCHDATA and, for file replies, writes
 * the downloaded file before sending cmFileDone. Records are compared by offset: four characters
 * of function, eight of form ID and ten more, so offset 22 starts the data. Windows shown in an
 * MDI area are closed, and their deferred deletion runs before the area is unset.
 */
#include "AdminQuerySupport.h"
#include "CutTexts.h"
#include "ScriptedMessageBoxes.h"
#include "admin/TFrmBondQuery.h"
#include "admin/TFrmBrokerQuery.h"
#include "admin/TfrmOpenDateQuery.h"
#include "components/controls/ColorButton.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/PrintListPrinter.h"
#include "core/products/TOpt.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Joins the function, the form ID, a fixed six-character field, the error and the code with no
// separators. For example, reply("0115", id, "0000", "035") answers the bond window's 035 request,
// after which the test writes the file and sends cmFileDone.
std::string reply(const char *fun, const std::string &formID, const char *error, const char *code)
{
    return std::string(fun) + formID + "093016" + error + code;
}

// The window reacts inside this call, so each test can check the result on the very next line.
void dispatch(Form &w, int code, const std::string &text)
{
    SendMessage(w.Handle(), WM_DISPATCHDATA, code, text);
}

// A line of the bond data file "035": the bond, its short name (16) and
// name (48) as given, a coupon paid yearly to its principal in 2035.
std::string bondLine(const std::string &bond, const std::string &names)
{
    // Fields are joined with no separators, so every piece must keep its width. The caller pads
    // names to 16 + 48 = 64 characters; a shorter or longer piece would shift every later field.
    return bond +
           "1"
           "01" +
           names + "TWD" +
           "20250312"
           "20350312"
           "20250313"
           "1"
           "1"
           "1"
           "1"
           "1"
           " 0.000"
           " 1.6250" +
           std::string(30, '0') + " 10.00" + std::string(40, ' ') +
           "002"
           "002" +
           "025000000000" + std::string(10, ' ') + "20250305" + std::string(40, ' ') +
           " 1.6200"
           "100.0450"
           "NNYN"
           "001" +
           "20350312P2500000.00";
}

} // namespace

// Each test gets its own environment, fake main window, file fakes and scripted message boxes, so
// records, notices and boxes start empty.
class QueryWindowsTest : public ::testing::Test
{
  protected:
    QueryEnvironment env;
    QueryMain main;
    QueryFiles files;
    ScriptedMessageBoxes boxes;
    // Pinned to Monday 2026-08-03, which is why the business-day window opens on year 115 (2026 -
    // 1911) and month 8.
    ScopedClock clock{QDateTime(QDate(2026, 8, 3), QTime(9, 30, 15))};
};

TEST_F(QueryWindowsTest, DealerChosenFromTheListIsQueriedAndShown)
{
    // Entries are code=name with the name in Big5; the combo shows them as "code - name".
    env.ap->BrokerList = {"0001=" + big5("台灣第一銀行"), "0002=" + big5("大華證券")};
    QPointer<TFrmBrokerQuery> window = new TFrmBrokerQuery;
    TFrmBrokerQuery &w = *window;
    ASSERT_TRUE(w.registered());
    ASSERT_EQ(w.cboBrokerID->count(), 2);
    EXPECT_EQ(w.cboBrokerID->itemText(1), QString::fromUtf8("0002 - 大華證券"));
    EXPECT_TRUE(main.records.empty()); // filling the list queries nothing

    // Choosing an item sends the 0411 query at once, with the chosen code at offset 22, and the
    // query button stays disabled until the reply comes.
    w.cboBrokerID->setCurrentIndex(1);
    ASSERT_EQ(main.records.size(), 1u);
    EXPECT_EQ(main.records[0], "0411" + w.deskFrame().FormID() +
                                   "0930150000"
                                   "0002");
    EXPECT_FALSE(w.btnQuery->isEnabled());

    std::string rec = "0412" + w.deskFrame().FormID() +
                      "0930160000"
                      "0002";
    // The reply is a fixed 327-character record: the name at 33, two dates and a letter at 238,
    // then four 18-character product blocks from 255 (255 + 4 × 18 = 327).
    rec.resize(327, ' ');
    rec.replace(33, 8, big5("大華證券"));
    rec.replace(238, 17, "2006040400000000A");
    // The first block's twelve digits 000000056789 are shown with one decimal as 5678.9億元. The
    // filled first block enables grpFRA, while the blank blocks leave grpIRS disabled.
    rec.replace(255, 18, "YYY000000056789   ");
    dispatch(w, cmTCPData, rec);
    EXPECT_TRUE(w.btnQuery->isEnabled());
    EXPECT_EQ(w.labels["xlName"]->text(), QString::fromUtf8("大華證券"));
    EXPECT_EQ(w.labels["xlFraCL"]->text(), QString::fromUtf8("5678.9億元"));
    // The opening date 20060404 becomes 民國95年04月04日 because 2006 - 1911 = 95. The advanced group
    // Grp3 shows because that date is present.
    EXPECT_EQ(w.labels["xlStartDate"]->text(), QString::fromUtf8("民國95年04月04日"));
    EXPECT_TRUE(w.Grp3->isVisibleTo(&w));
    EXPECT_TRUE(w.productBoxes.at("grpFRA")->isEnabled());
    EXPECT_FALSE(w.productBoxes.at("grpIRS")->isEnabled());

    // Typing a text without " - " sends four blanks as the dealer code.
    w.cboBrokerID->setEditText("0003");
    QTest::mouseClick(w.btnQuery, Qt::LeftButton);
    ASSERT_EQ(main.records.size(), 2u);
    EXPECT_EQ(main.records[1].substr(22), "    ");
    // A new query clears the previous dealer's name before its reply arrives.
    EXPECT_EQ(w.labels["xlName"]->text(), "");

    const WindowHandle handle = w.Handle();
    const std::string key = w.deskFrame().Key();
    // Close tells the main window the handle and deletes the window later. Running the deferred
    // deletions then shows that it was freed and that its registry key was released.
    w.Close();
    ASSERT_FALSE(main.notices.empty());
    EXPECT_EQ(main.notices.back(), "310:93," + std::to_string(handle));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()); // freed, and gone from the registry
    EXPECT_FALSE(env.ap->FormList.KeyInUse(key));
}

// Every caption and value stays whole in the main window's MDI area once the
// widest values a reply can carry are shown, with and without the advanced group.
TEST_F(QueryWindowsTest, DealerQueryShowsEveryTextWhole)
{
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    Form::setMdiArea(&area);
    env.ap->BrokerList = {"0002=" + big5("大華證券")};
    auto *w = new TFrmBrokerQuery;
    w->Show();
    EXPECT_EQ(w->width(), 651); // its form's client width
    EXPECT_EQ(cutTexts(*w), "");
    QWidget *frame = w->frame();
    // At the right edge the frame has no room to grow rightwards, so the later check shows the
    // widened window was kept inside the viewport.
    frame->move(area.viewport()->width() - frame->width(), 0); // at the right edge

    // Every field is filled to its full width, and 9s in all four blocks give the widest limit,
    // 99999999999.9億元, so cutTexts sees the labels at their longest.
    std::string rec = "0412" + w->deskFrame().FormID() + "0930160000" + "0002";
    rec.resize(327, ' ');
    rec.replace(33, 16, big5("大華國際綜合證券"));
    rec.replace(49, 20, "Great China Sec Corp");
    rec.replace(79, 60, big5("臺北市中正區重慶南路一段一百二十三巷四十五弄六十七號八樓之九"));
    rec.replace(139, 1, "2");
    rec.replace(151, 10, big5("歐陽大名人"));
    rec.replace(178, 60, big5("臺北市中正區重慶南路一段一百二十三巷四十五弄六十七號八樓之九"));
    rec.replace(238, 17, "2006040420301231S");
    for (size_t block = 255; block < 327; block += 18)
        rec.replace(block, 18, "YYY999999999999100");
    dispatch(*w, cmTCPData, rec);
    ASSERT_EQ(w->labels["xlFraCL"]->text(), QString::fromUtf8("99999999999.9億元"));
    ASSERT_TRUE(w->Grp3->isVisibleTo(w));
    EXPECT_EQ(cutTexts(*w), "");
    EXPECT_LE(frame->geometry().right(), area.viewport()->width()); // grown into the area

    rec.replace(238, 8, "        "); // no opening date: the advanced group goes
    dispatch(*w, cmTCPData, rec);
    ASSERT_FALSE(w->Grp3->isVisibleTo(w));
    EXPECT_EQ(cutTexts(*w), "");
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Unset only after the window is deleted, so no later test meets this local area.
    Form::setMdiArea(nullptr);
}

// The client width stays the form's 651 after the replies of the sample
// market's firms, which bring the advanced group (a limit of 5678.9億元, a
// closing date of a three-digit year, a suspended firm, products with and
// without rights), every text whole.
TEST_F(QueryWindowsTest, DealerQueryKeepsItsWidthWithTheAdvancedGroup)
{
    QMdiArea area;
    area.resize(1024, 728);
    area.show();
    Form::setMdiArea(&area);
    // Two firms: one with zeros as its closing date and the letter A, and one closing 2026-11-30
    // with the letter S. Their blocks mix Y and N.
    const struct {
        const char *code, *name, *english, *address, *dates;
        const char *blocks[4];
    } firms[] = {
        {"0002",
         "大華證券",
         "Dah Hwa Securities",
         "台北市信義區松仁路100號8樓",
         "2006040400000000A",
         {"YYN000000056789010", "YYY000000004000010", "YYN000000001500010", "YYN000000000800010"}},
        {"0005",
         "中興綜合證券",
         "Chung Hsing Sec",
         "台北市大安區敦化南路二段201號",
         "2003090120261130S",
         {"NNN000000000000005", "NNY000000000000005", "YYN000000000700005", "YNN000000000000005"}},
    };
    env.ap->BrokerList = {"0002=" + big5("大華證券"), "0005=" + big5("中興綜合證券")};
    auto *w = new TFrmBrokerQuery;
    w->Show();
    ASSERT_EQ(w->width(), 651);
    // The same window receives each reply in turn, so its width must stay 651 through content both
    // larger and smaller than before.
    for (const auto &f : firms) {
        SCOPED_TRACE(f.code);
        std::string rec = "0412" + w->deskFrame().FormID() + "0930160000" + f.code;
        rec.resize(327, ' ');
        const std::string name = big5(f.name);
        // Each name replaces only its own byte length, so a shorter one leaves the record's blanks
        // after it.
        rec.replace(33, name.size(), name);
        rec.replace(49, std::strlen(f.english), f.english);
        rec.replace(69, 8, "53125678");
        const std::string address = big5(f.address);
        rec.replace(79, address.size(), address);
        rec.replace(139, 1, "2");
        rec.replace(140, 11, "02 27201234");
        rec.replace(151, 6, big5("陳美玲"));
        rec.replace(161, 11, "02 27205678");
        rec.replace(172, 2, "12");
        rec.replace(178, address.size(), address);
        rec.replace(238, 17, f.dates);
        for (size_t b = 0; b < 4; ++b)
            rec.replace(255 + 18 * b, 18, f.blocks[b]);
        dispatch(*w, cmTCPData, rec);
        ASSERT_TRUE(w->Grp3->isVisibleTo(w));
        EXPECT_EQ(w->width(), 651);
        EXPECT_EQ(cutTexts(*w), "");
    }
    // The last firm's closing date 20261130 gives year 2026 - 1911 = 115.
    EXPECT_EQ(w->labels["xlEndDate"]->text(), QString::fromUtf8("民國115年11月30日"));
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form::setMdiArea(nullptr);
}

TEST_F(QueryWindowsTest, BusinessDaysOfAMonthOnTheButtons)
{
    // The window opens on the clock's month, with the year in Minguo years.
    TfrmOpenDateQuery w;
    ASSERT_TRUE(w.registered());
    EXPECT_EQ(w.edtYear->text(), "115");
    EXPECT_EQ(w.edtMonth->text(), "8");
    QTest::mouseClick(w.btnQuery, Qt::LeftButton);
    ASSERT_EQ(main.records.size(), 1u);
    // After the file code 073, the typed year 115 goes out as 2026 and month 8 as 08.
    EXPECT_EQ(main.records[0].substr(22, 10), "073"
                                              "2026081");
    // The inputs stay disabled while the download is pending and come back after cmFileDone.
    EXPECT_FALSE(w.edtYear->isEnabled());

    // After both replies exactly one download has been requested.
    dispatch(w, cmTCPData, reply("0122", w.deskFrame().FormID(), "0000", "073"));
    dispatch(w, cmTCPData, reply("0115", w.deskFrame().FormID(), "0000", "073"));
    ASSERT_EQ(files.downloads.size(), 1u);
    // One character per day of August: '1' is a business day and '0' is not, so the fourteenth
    // character, a '0', makes the 14th a holiday.
    env.writeDownload("073", "0011111001111000111110011111001\r\n");
    dispatch(w, cmFileDone,
             "0000073"
             "0FileName");
    EXPECT_TRUE(w.edtYear->isEnabled());
    // August 1, 2026 is a Saturday, so in a week that starts on Sunday it takes button 6. The 31st
    // is button 6 + 30 = 36, the 14th button 19 and the 4th button 9.
    EXPECT_EQ(w.dayButtons[6]->text(), "1");
    EXPECT_TRUE(w.dayButtons[6]->isEnabled());
    EXPECT_EQ(w.dayButtons[36]->text(), "31");
    EXPECT_TRUE(w.dayButtons[19]->styleSheet().contains("red"));  // the 14th, a holiday
    EXPECT_TRUE(w.dayButtons[9]->styleSheet().contains("black")); // Tuesday the 4th
    EXPECT_EQ(w.panDate->text(), QString::fromUtf8("民國 115  年 8  月之電腦議價交易營業日期表"));
}

// A firm code typed into the dealer combo and Enter queries that dealer: the
// typed text is neither completed to the first dealer nor added to the list.
TEST_F(QueryWindowsTest, DealerCodeTypedAndEnter)
{
    env.ap->BrokerList = {"0001=" + big5("台灣第一銀行"), "0002=" + big5("大華證券")};
    struct Case {
        const char *typed;
        const char *code; // the 0411's dealer code
    } cases[] = {
        {"0002", "0002"},
        {"0001", "0001"},
        {"0002 - ", "0002"},
        {"9", "    "}, // no dealer: sent as the text stands (four blanks)
    };
    for (const Case &c : cases) {
        main.records.clear();
        // A fresh window per case, so one case's typed text and focus do not carry into the next.
        TFrmBrokerQuery w;
        QTest::keyClicks(w.cboBrokerID, QString::fromUtf8(c.typed));
        EXPECT_TRUE(main.records.empty()) << c.typed << ": typing queries nothing";
        QTest::keyClick(w.cboBrokerID, Qt::Key_Return);
        ASSERT_EQ(main.records.size(), 1u) << c.typed;
        EXPECT_EQ(main.records[0].substr(22), c.code) << c.typed;
        EXPECT_EQ(w.cboBrokerID->count(), 2);
    }
}

// Enter in the year and the month moves on; Enter on 查詢 presses it.
TEST_F(QueryWindowsTest, BusinessDaysByTheKeys)
{
    TfrmOpenDateQuery w;
    w.show();
    // Key clicks and focus checks need the window shown and active.
    QApplication::setActiveWindow(&w);
    w.edtYear->setFocus();
    w.edtYear->clear();
    QTest::keyClicks(w.edtYear, "115");
    QTest::keyClick(w.edtYear, Qt::Key_Return);
    EXPECT_TRUE(w.edtMonth->hasFocus());
    // Enter in a field only moves the focus; the query is sent only by Enter on the button.
    EXPECT_TRUE(main.records.empty());
    w.edtMonth->clear();
    QTest::keyClicks(w.edtMonth, "3");
    QTest::keyClick(w.edtMonth, Qt::Key_Return);
    EXPECT_TRUE(w.btnQuery->hasFocus());
    EXPECT_TRUE(main.records.empty());
    QTest::keyClick(w.btnQuery, Qt::Key_Return);
    ASSERT_EQ(main.records.size(), 1u);
    // The typed 115 and 3 go out as 2026 and 03.
    EXPECT_EQ(main.records[0].substr(22, 10), "073"
                                              "2026031");
}

TEST_F(QueryWindowsTest, BondShownFlagsStayAndItPrints)
{
    // The product codes fill the bond combo. OptObj and PrintList are globals that point at
    // locals, so the window lives in an inner block and both globals are cleared after it is
    // destroyed.
    TOpt opt;
    opt.ProductCodes = {"A140101", "A140102"};
    OptObj = &opt;
    std::vector<std::string> printList;
    PrintList = &printList;
    QueryEnvironment::write(env.ap->GetSystemDataDir() + "bondtype",
                            "01" + big5("中央政府公債") + "\r\n");
    {
        TFrmBondQuery w;
        ASSERT_TRUE(w.registered());
        ASSERT_EQ(w.cboBrokerID->count(), 2);
        EXPECT_FALSE(w.btnPrint->isEnabled());
        // Item 1 is A140102, the second product code, which the 035 request carries at offset 25.
        w.cboBrokerID->setCurrentIndex(1);
        QTest::mouseClick(w.btnQuery, Qt::LeftButton);
        ASSERT_EQ(main.records.size(), 1u);
        EXPECT_EQ(main.records[0].substr(22, 10), "035"
                                                  "A140102");

        dispatch(w, cmTCPData, reply("0115", w.deskFrame().FormID(), "0000", "035"));
        // Blank names keep the line's width. The line's type code 01 is looked up in the bondtype
        // file written above.
        const std::string line = bondLine("A140102", std::string(16 + 48, ' '));
        env.writeDownload("035", line + "\r\n");
        dispatch(w, cmFileDone,
                 "0000035"
                 "0FileName");
        // No box means the line was accepted; if a box does show, its text is printed.
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(w.labels["xlBondType"]->text(), QString::fromUtf8("中央政府公債"));
        EXPECT_EQ(w.grdPayment->RowCount(), 2);
        EXPECT_EQ(fromBig5(w.grdPayment->Cells(2, 1)), QString::fromUtf8("本金"));
        EXPECT_TRUE(w.btnPrint->isEnabled());

        QAbstractButton *benchmark = w.flags.at("chkBenchmark_Issue");
        QAbstractButton *bank = w.flags.at("chkBank");
        EXPECT_TRUE(benchmark->isChecked());
        // Clicks do not change the flags: they only display the bond's values.
        QTest::mouseClick(benchmark, Qt::LeftButton);
        QTest::mouseClick(bank, Qt::LeftButton);
        EXPECT_TRUE(benchmark->isChecked());
        EXPECT_FALSE(bank->isChecked());

        QTest::mouseClick(w.btnPrint, Qt::LeftButton);
        // Printing notifies the main window with cmPrint and an empty argument, and it fills
        // PrintList with Big5 lines, the first titled 債券資料.
        EXPECT_EQ(main.notices.back(), std::to_string(cmPrint) + ":");
        ASSERT_GT(printList.size(), 10u);
        EXPECT_EQ(fromBig5(printList[0]).trimmed(), QString::fromUtf8("債券資料"));
    }
    PrintList = nullptr;
    OptObj = nullptr;
}

// A bond's longest names and the payments' titles stay whole in the main
// window's MDI area.
TEST_F(QueryWindowsTest, BondQueryShowsEveryTextWhole)
{
    TOpt opt;
    opt.ProductCodes = {"A140101"};
    OptObj = &opt;
    QueryEnvironment::write(env.ap->GetSystemDataDir() + "bondtype",
                            "01" + big5("中央政府公債") + "\r\n");
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    Form::setMdiArea(&area);
    auto *w = new TFrmBondQuery;
    w->Show();
    QTest::mouseClick(w->btnQuery, Qt::LeftButton);
    dispatch(*w, cmTCPData, reply("0115", w->deskFrame().FormID(), "0000", "035"));
    // The short name is padded to 16 bytes and the full name to 48, the widths the line gives
    // them.
    std::string names = big5("一一四甲一公債");
    names.resize(16, ' ');
    names += big5("中華民國一百十四年度甲類第一期中央政府建設公債");
    names.resize(16 + 48, ' ');
    env.writeDownload("035", bondLine("A140101", names) + "\r\n");
    dispatch(*w, cmFileDone,
             "0000035"
             "0FileName");
    // On failure the last box's text shows why the line was not taken.
    ASSERT_EQ(w->labels["xlFull_Name"]->text().toStdString(),
              "中華民國一百十四年度甲類第一期中央政府建設公債")
        << boxes.lastText().toStdString();
    EXPECT_EQ(cutTexts(*w), "");
    // The payments' two-line title "利息/本金" in a title row of two lines.
    EXPECT_GE(w->grdPayment->RowHeights(0), 2 * w->grdPayment->fontMetrics().height());
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form::setMdiArea(nullptr);
    OptObj = nullptr;
}
